// The frame both comparison pages stand in: the header with the CSV export, the choice of A and B
// among the project's versions, and what shows before a comparison is there. The page's own view of a
// comparison goes inside.
import type { ReactNode } from "react";
import { useActions, useSelection } from "../../state/AppContext";
import { moduleById } from "../../catalogue/modules";
import type { ModuleId } from "../../catalogue/modules";
import { ErrorBox, Loading, NoScheduleState, PageHeader, saveTextFile, toCsv } from "../../components";
import type { CsvCell } from "../../components";
import { rejectionText } from "../../engine/bridge";
import { CompareBar } from "./CompareBar";
import { NothingToCompare } from "./NothingToCompare";
import { hasComparable } from "./versions";
import type { VersionComparisonState } from "./useVersionComparison";
import type { CompareReply } from "../../engine/versionTypes";

export interface ComparisonFrameProps {
  moduleId: ModuleId;
  comparison: VersionComparisonState;
  /** the status beside A and B while a comparison runs */
  busyText: string;
  /** the export's file is "{project}-{exportName}.csv"; its notice "Exported {exportLabel} to {path}" */
  exportName: string;
  exportLabel: string;
  exportRows: (reply: CompareReply) => CsvCell[][];
  children: (reply: CompareReply) => ReactNode;
}

export function ComparisonFrame({ moduleId, comparison, busyText, exportName, exportLabel, exportRows, children }: ComparisonFrameProps) {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const { list, a, b, setA, setB, reply, error, busy } = comparison;

  const exportCsv = async () => {
    if (!reply) return;
    try {
      const path = await saveTextFile(`${project?.shortName ?? "project"}-${exportName}.csv`, toCsv(exportRows(reply)));
      if (path) setNotice({ kind: "success", text: `Exported ${exportLabel} to ${path}` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const header = (
    <PageHeader
      module={moduleById(moduleId)}
      actions={
        <button type="button" className="btn" disabled={!reply} onClick={() => void exportCsv()}>
          Export CSV
        </button>
      }
    />
  );
  if (!selection) {
    return (
      <div className="page-stack">
        {header}
        <NoScheduleState />
      </div>
    );
  }
  return (
    <div className="page-stack">
      {header}
      {!list && !error && <Loading />}
      {list && !hasComparable(list) && <NothingToCompare list={list} />}
      {list && <CompareBar list={list} a={a} b={b} setA={setA} setB={setB} status={busy ? busyText : null} />}
      {error && <ErrorBox error={error} />}
      {reply && children(reply)}
    </div>
  );
}
