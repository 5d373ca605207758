// A page's CSV export: the rows written as CSV and saved through the save step; a failure is an error notice.
import { useCallback } from "react";
import { useActions } from "../state/AppContext";
import { rejectionText } from "../engine/bridge";
import { saveTextFile } from "../engine/files";
import { toCsv } from "./csv";
import type { CsvCell } from "./csv";

/** Saves the rows under the file name; answers the saved path, or null when cancelled or failed. */
export type CsvExport = (fileName: string, rows: () => CsvCell[][], savedText?: (path: string) => string) => Promise<string | null>;

/**
 * The page's export: the rows are built when the export runs, so that a failure to build them is shown
 * like a failure to write; with `savedText`, a saved file is announced in a success notice.
 */
export function useCsvExport(): CsvExport {
  const { setNotice } = useActions();
  return useCallback(
    async (fileName, rows, savedText) => {
      try {
        const path = await saveTextFile(fileName, toCsv(rows()));
        if (path && savedText) setNotice({ kind: "success", text: savedText(path) });
        return path;
      } catch (e) {
        setNotice({ kind: "error", text: rejectionText(e) });
        return null;
      }
    },
    [setNotice],
  );
}
