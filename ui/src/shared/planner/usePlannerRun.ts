// One planner request sent on a button: the shown reply with the base scenario it was made on, the
// running flag and the error line; a change of project clears the reply and drops a request still on
// its way.
import { useEffect, useRef, useState } from "react";
import { useSelection } from "../../state/AppContext";
import { useCsvExport } from "../../components";
import type { CsvCell } from "../../components";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { ReplyOf } from "../../engine/commands";

type PlannerCommand = "compression_run" | "recovery_run";

export function usePlannerRun<C extends PlannerCommand>(command: C) {
  const { selection, project } = useSelection();
  const saveCsv = useCsvExport();
  const [shown, setShown] = useState<{ reply: ReplyOf<C>; base: number | null } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  // Only the answer to the newest request of the current project counts.
  const latest = useRef(0);
  const key = selection ? `${selection.datasetId}:${selection.projectId}` : "";
  useEffect(() => {
    ++latest.current;
    setShown(null);
    setError(null);
    setRunning(false);
  }, [key]);
  useEffect(() => () => void ++latest.current, []);

  /** Sends the request, or shows its problem; an error keeps the previous reply. */
  const send = async (request: { config: Record<string, unknown> } | { problem: string }, base: number | null): Promise<ReplyOf<C> | null> => {
    if (!selection) return null;
    if ("problem" in request) {
      setError(request.problem);
      return null;
    }
    const sent = ++latest.current;
    setError(null);
    setRunning(true);
    try {
      const reply = (await callEngine(command, { datasetId: selection.datasetId, projectId: selection.projectId, config: request.config })) as ReplyOf<C>;
      if (sent !== latest.current) return null;
      setShown({ reply, base });
      return reply;
    } catch (e) {
      if (sent === latest.current) setError(rejectionText(e));
      return null;
    } finally {
      if (sent === latest.current) setRunning(false);
    }
  };

  /** Saves the rows as "{prefix}-{project short name}.csv". */
  const exportCsv = (prefix: string, rows: () => CsvCell[][]) => saveCsv(`${prefix}-${project?.shortName ?? "project"}.csv`, rows);

  return { reply: shown?.reply ?? null, replyBase: shown?.base ?? null, error, running, send, exportCsv };
}
