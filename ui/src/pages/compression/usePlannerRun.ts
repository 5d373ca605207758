// One planner request sent on a button: the shown reply with the base scenario it was made on, the
// running flag and the error line; a change of project clears the reply.
import { useEffect, useState } from "react";
import { useActions, useSelection } from "../../app/AppContext";
import { saveTextFile, toCsv } from "../../components";
import type { CsvCell } from "../../components";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { ReplyOf } from "../../engine/commands";

type PlannerCommand = "compression_run" | "recovery_run";

export function usePlannerRun<C extends PlannerCommand>(command: C) {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const [shown, setShown] = useState<{ reply: ReplyOf<C>; base: number | null } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const key = selection ? `${selection.datasetId}:${selection.projectId}` : "";
  useEffect(() => {
    setShown(null);
    setError(null);
  }, [key]);

  /** Sends the request, or shows its problem; an error keeps the previous reply. */
  const send = async (request: { config: Record<string, unknown> } | { problem: string }, base: number | null): Promise<ReplyOf<C> | null> => {
    if (!selection) return null;
    if ("problem" in request) {
      setError(request.problem);
      return null;
    }
    setError(null);
    setRunning(true);
    try {
      const reply = (await callEngine(command, { datasetId: selection.datasetId, projectId: selection.projectId, config: request.config })) as ReplyOf<C>;
      setShown({ reply, base });
      return reply;
    } catch (e) {
      setError(rejectionText(e));
      return null;
    } finally {
      setRunning(false);
    }
  };

  /** Saves the rows as "{prefix}-{project short name}.csv". */
  const exportCsv = async (prefix: string, rows: CsvCell[][]) => {
    try {
      await saveTextFile(`${prefix}-${project?.shortName ?? "project"}.csv`, toCsv(rows));
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  return { reply: shown?.reply ?? null, replyBase: shown?.base ?? null, error, running, send, exportCsv };
}
