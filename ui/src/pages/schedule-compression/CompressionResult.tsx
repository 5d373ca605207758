// A compression's result: the engine's base warning, the cards, the reasons it stopped, the time–cost
// curve and the tabs of its changes, its step log and the schedule impact, with the note on the method.
import { Note, Panel, StatCard, TabBar, formatDate, formatMoney, formatNumber } from "../../components";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import "../../shared/scenario/scenario.css";
import { actionCounts, curveEyebrow } from "../../shared/planner/compressionModel";
import type { CompressionReply } from "../../shared/planner/compressionModel";
import { CompressionChanges, CompressionSteps } from "./CompressionTables";
import { TimeCostCurve } from "./TimeCostCurve";
import type { CompressionTab, useCompressionState } from "./useCompressionState";

type State = ReturnType<typeof useCompressionState>;

export function CompressionResult({
  reply,
  currency,
  net,
  warning,
  tab,
  setTab,
}: {
  reply: CompressionReply;
  currency: string | null;
  net: State["net"];
  warning: State["warning"];
  tab: CompressionTab;
  setTab: (tab: CompressionTab) => void;
}) {
  return (
    <>
      <EngineBaseWarning result={reply.result} />
      <div className="sc-cards">
        <StatCard label="Current finish (engine)" value={formatDate(reply.baseFinish)} sub={`target ${formatDate(reply.target)}`} />
        <StatCard
          label="Compressed finish"
          value={formatDate(reply.achievedFinish)}
          sub={reply.met ? "target met" : "target not reached"}
          tone={reply.met ? "ok" : "bad"}
        />
        <StatCard label="Days saved" value={`${formatNumber(reply.daysSaved, 1)} d`} sub={actionCounts(reply)} />
        <StatCard
          label="Direct cost"
          value={formatMoney(reply.directCost, currency)}
          sub={reply.costData ? "crash premiums + fast-track allowance" : "no labour cost data — uses your per-day values"}
        />
        {net && <StatCard label="Net of indirect savings" value={net.value} sub={net.sub} tone={net.good ? "ok" : undefined} />}
      </div>
      {warning && <div className="sc-warning">{warning}</div>}
      {reply.warnings.map((w, i) => (
        <div key={i} className="muted">
          ⚠ {w}
        </div>
      ))}
      <Panel title="Time–cost trade-off" eyebrow={curveEyebrow(reply)}>
        <TimeCostCurve curve={reply.curve} />
      </Panel>
      <Panel>
        <TabBar
          tabs={[
            { id: "changes", label: `Changes (${reply.actions.length})` },
            { id: "steps", label: `Step log (${reply.steps.length})` },
            { id: "impact", label: "Schedule impact" },
          ]}
          current={tab}
          onChange={setTab}
        />
        {tab === "changes" && <CompressionChanges reply={reply} />}
        {tab === "steps" && <CompressionSteps reply={reply} />}
        {tab === "impact" && (
          <>
            <ScenarioKpis result={reply.result} />
            <ScenarioResultTabs result={reply.result} />
          </>
        )}
      </Panel>
      <Note>
        A greedy heuristic: transparent and repeatable, not a guaranteed optimum. Crash cost = labour cost per day × premium for each day
        removed. Every change is an ordinary scenario edit — save the result to review it in the Project Simulator. Nothing is written to
        P6.
      </Note>
    </>
  );
}
