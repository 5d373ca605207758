// The compression page's state: the planner's settings, the goal (days to save or a finish date), the
// run and its reply, and the tab of the result shown (the changes again after every run).
import { useState } from "react";
import { useSelection } from "../../state/AppContext";
import { useScenarioContext } from "../../shared/scenario/scenarioHooks";
import { compressionConfig, compressionCsv, defaultCompressionSettings, netCostCard, stopWarning } from "../../shared/planner/compressionModel";
import type { CompressionSettings } from "../../shared/planner/compressionModel";
import { usePlannerRun } from "../../shared/planner/usePlannerRun";

export type CompressionTab = "changes" | "steps" | "impact";
export type GoalKind = "days" | "date";

/** The goal being set: days to save or a finish date, both texts as typed. */
export interface CompressionGoal {
  kind: GoalKind;
  setKind: (kind: GoalKind) => void;
  days: string;
  setDays: (days: string) => void;
  date: string;
  setDate: (date: string) => void;
}

export function useCompressionState() {
  const { selection } = useSelection();
  const { context, error: contextError } = useScenarioContext();
  const [settings, setSettings] = useState<CompressionSettings>(defaultCompressionSettings);
  const [goalKind, setGoalKind] = useState<GoalKind>("days");
  const [days, setDays] = useState("10");
  const [date, setDate] = useState("");
  const { reply, replyBase, error: runError, running, send, exportCsv } = usePlannerRun("compression_run");
  const [tab, setTab] = useState<CompressionTab>("changes");
  const change = (c: Partial<CompressionSettings>) => setSettings((s) => ({ ...s, ...c }));
  const currency = context?.costs.currency ?? null;

  const compress = async () => {
    const goal = goalKind === "days" ? { kind: "days" as const, days } : { kind: "date" as const, date };
    if (await send(compressionConfig(settings, goal), settings.scenarioId)) setTab("changes");
  };
  const exportResult = () => {
    if (reply) void exportCsv("compression", () => compressionCsv(reply));
  };

  const goal: CompressionGoal = { kind: goalKind, setKind: setGoalKind, days, setDays, date, setDate };
  return {
    selection, context, contextError, settings, change, goal, reply, replyBase, runError, running, compress, exportResult, tab, setTab, currency,
    net: reply ? netCostCard(reply, settings.indirectCostPerDay, currency) : null,
    warning: reply ? stopWarning(reply) : null,
  };
}
