// A plan: its cards, the levelling, the chance of finishing by each hour, the tabs of its tables and the
// schedule impact, its warnings and the note on hours and lost production.
import { Note, Panel, StatCard, TabBar, ValueChart } from "../../components";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import "../../shared/scenario/scenario.css";
import "./turnaround.css";
import { PhaseTable, MilestoneTable } from "./PlanTables";
import { ShiftTable } from "./ShiftTable";
import { curveEyebrow, curveMarkers, curveXLabel, curveYLabel, finishCurve, kpiCards, turnaroundTabs } from "./turnaroundModel";
import type { TurnaroundReply, TurnaroundTab } from "./turnaroundModel";

export function TurnaroundResult({ reply, tab, onTab }: { reply: TurnaroundReply; tab: TurnaroundTab; onTab: (t: TurnaroundTab) => void }) {
  return (
    <>
      <div className="sc-cards" data-testid="turnaround-cards">
        {kpiCards(reply).map((c) => (
          <StatCard key={c.label} label={c.label} value={c.value} sub={c.sub} tone={c.tone} />
        ))}
      </div>
      {reply.levelling && (
        <Panel title="Critical resource">
          <div data-testid="levelling">{reply.levelling}</div>
        </Panel>
      )}
      {reply.risked && (
        <Panel title="Chance of finishing by" eyebrow={curveEyebrow(reply.risked)}>
          <div data-testid="finish-curve">
            <ValueChart series={[finishCurve(reply.risked)]} markers={curveMarkers(reply)} xFormat={curveXLabel} yFormat={curveYLabel} xTime="hours" />
          </div>
        </Panel>
      )}
      <TabBar tabs={turnaroundTabs(reply)} current={tab} onChange={onTab} />
      {tab === "impact" ? (
        <>
          <EngineBaseWarning result={reply.result} />
          <ScenarioKpis result={reply.result} />
          <ScenarioResultTabs result={reply.result} />
        </>
      ) : (
        <Panel>
          {tab === "shifts" && <ShiftTable reply={reply} />}
          {tab === "phases" && <PhaseTable reply={reply} />}
          {tab === "milestones" && <MilestoneTable reply={reply} />}
        </Panel>
      )}
      {reply.warnings.map((w, i) => (
        <div key={i} className="muted small ta-warning">
          ⚠ {w}
        </div>
      ))}
      <Note>
        Hours are elapsed hours from the window start. Lost production = outage hours × the value you enter; expected overrun loss averages the overrun beyond
        breaker-out across the simulated outcomes. Nothing is written to P6.
      </Note>
    </>
  );
}
