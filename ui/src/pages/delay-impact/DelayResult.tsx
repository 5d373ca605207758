// The delay analysis as measured: its cards, and the event impacts, milestones and propagation by tab.
import { counted, Note, Panel, StatCard, TabBar, deltaTone, formatDate, formatNumber, formatSigned } from "../../components";
import { EngineBaseWarning, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import type { DelayReply } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";
import { exposure, interactionText } from "./delayModel";
import type { Tab } from "./useDelayImpactState";
import "./delayImpact.css";

/** What the analysis is shown with: the cost per day of delay (its number when valid) and the tab. */
export interface DelayView {
  perDay: number | null;
  cost: string;
  setCost: (v: string) => void;
  tab: Tab;
  setTab: (t: Tab) => void;
}

const Signed = ({ v, bold = false }: { v: number | null | undefined; bold?: boolean }) => (
  <td className="num" style={{ color: deltaTone(v), fontWeight: bold ? 700 : undefined }}>
    {formatSigned(v)}
  </td>
);

function EventImpacts({ reply, perDay }: { reply: DelayReply; perDay: number | null }) {
  const combined = reply.combinedDays ?? null;
  const money = (d: number | null | undefined) => formatNumber(exposure(d, perDay), 0);
  return (
    <div className="scroll-box" style={{ maxHeight: 480 }}>
      <table className="sc-table di-table" aria-label="Event impacts">
        <thead>
          <tr>
            <th>#</th>
            <th>Event</th>
            <th>Party</th>
            <th className="num" title="Days of delay put into the network">Delay input</th>
            <th className="num" title="Lowest total float of the affected activities before the event">Float available</th>
            <th className="num" title="Project finish movement with this event alone">Isolated</th>
            <th className="num" title="Finish movement added on top of the earlier events">Incremental</th>
            <th className="num">Cumulative</th>
            <th className="num" title="Delay input not reaching the finish (absorbed by float)">Absorbed</th>
            <th className="num">Milestones delayed</th>
            {perDay !== null && <th className="num">Exposure</th>}
            <th>Notes</th>
          </tr>
        </thead>
        <tbody>
          {reply.events.map((e, i) => (
            <tr key={`${e.id}-${i}`}>
              <td>{i + 1}</td>
              <td className="di-wraps">
                <b>{e.name}</b>
              </td>
              <td>{e.party}</td>
              <td className="num">{formatNumber(e.inputDays, 1)}</td>
              <td className="num">{formatNumber(e.availableFloatDays, 1)}</td>
              <Signed v={e.isolatedDays} bold />
              <Signed v={e.incrementalDays} />
              <td className="num">{formatSigned(e.cumulativeDays)}</td>
              <td className="num">{formatNumber(e.absorbedDays, 1)}</td>
              <td className="num">{e.milestonesDelayed}</td>
              {perDay !== null && <td className="num">{money(e.isolatedDays)}</td>}
              <td>
                {e.criticalAfter && <span className="small-chip">on critical path</span>}
                {e.edits === 0 && <span className="muted">no changes</span>}
                {e.failed.map((f, j) => (
                  <div key={j} className="sc-outcome-bad">{`✗ ${f}`}</div>
                ))}
              </td>
            </tr>
          ))}
          <tr>
            <td />
            <td colSpan={4}>
              <b>All events combined</b>
            </td>
            <Signed v={combined} bold />
            <td colSpan={4} />
            {perDay !== null && <td className="num">{money(combined)}</td>}
            <td>{reply.ungroupedEdits > 0 ? `includes ${reply.ungroupedEdits} change(s) without an event` : ""}</td>
          </tr>
        </tbody>
      </table>
    </div>
  );
}

function MilestoneImpacts({ reply }: { reply: DelayReply }) {
  if (reply.milestones.length === 0) return <p className="muted pad">This project has no open milestones; see Event impacts for the project finish.</p>;
  return (
    <div className="scroll-box" style={{ maxHeight: 480 }}>
      <table className="sc-table di-table">
        <thead>
          <tr>
            <th>Milestone</th>
            <th>Base</th>
            <th>With all delays</th>
            <th className="num">Combined Δ</th>
            {reply.events.map((e, i) => (
              <th key={`${e.id}-${i}`} className="num di-wraps">
                {e.name}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {reply.milestones.map((m) => (
            <tr key={m.code}>
              <td>
                <b className="ident">{m.code}</b> {m.name}
              </td>
              <td className="date">{formatDate(m.base)}</td>
              <td className="date">{formatDate(m.combined)}</td>
              <Signed v={m.combinedDays} bold />
              {reply.events.map((e, i) => {
                const d = m.byEvent[e.id];
                return (
                  <td key={`${e.id}-${i}`} className="num" style={{ color: deltaTone(d) }}>
                    {d ? formatSigned(d) : "—"}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function DelayResult({ reply, view }: { reply: DelayReply; view: DelayView }) {
  const { perDay, cost, setCost, tab, setTab } = view;
  const combined = reply.combinedDays ?? null;
  const tone = combined !== null && combined > 0.01 ? "bad" : undefined;
  const money = (d: number | null | undefined) => formatNumber(exposure(d, perDay), 0);
  return (
    <>
      <EngineBaseWarning result={reply} />
      <div className="sc-cards">
        <StatCard label="Base finish (engine)" value={formatDate(reply.baseFinish)} sub={`P6: ${formatDate(reply.p6Finish)}`} />
        <StatCard label="Finish with all delays" value={formatDate(reply.combinedFinish)} tone={tone} />
        <StatCard
          label="Combined impact"
          value={`${formatSigned(combined)} d`}
          sub={perDay !== null ? `exposure ${money(combined)}` : "calendar days"}
          tone={tone}
        />
        <StatCard
          label="Sum of isolated impacts"
          value={`${formatNumber(reply.sumIsolatedDays, 1)} d`}
          sub={interactionText(reply.interactionDays)}
          tooltip="Combined minus the sum of isolated impacts. Negative: events delay parallel paths, so they partly overlap (concurrency). Positive: events compound."
        />
        <StatCard
          label="By responsible party"
          value={
            <div className="small">
              {Object.entries(reply.byParty).map(([party, days]) => (
                <div key={party}>
                  {party} <span style={{ color: deltaTone(days) }}>{`${formatNumber(days, 1)}d`}</span>
                </div>
              ))}
            </div>
          }
          sub="isolated impacts"
        />
      </div>
      <Panel padding={0}>
        <div className="row gap" style={{ justifyContent: "space-between" }}>
          <TabBar<Tab>
            tabs={[
              { id: "events", label: "Event impacts" },
              { id: "milestones", label: `Milestones (${reply.milestones.length})` },
              { id: "propagation", label: "Propagation (all events)" },
            ]}
            current={tab}
            onChange={setTab}
          />
          <div className="row gap pad">
            <input className="form-control" aria-label="Cost per day of delay" placeholder="optional" value={cost} onChange={(e) => setCost(e.target.value)} />
            <span className="muted small">{`${counted(reply.runs, "recalculation")} in ${formatNumber(reply.elapsedMs, 0)} ms`}</span>
          </div>
        </div>
        {tab === "events" && <EventImpacts reply={reply} perDay={perDay} />}
        {tab === "milestones" && <MilestoneImpacts reply={reply} />}
        {tab === "propagation" && <ScenarioResultTabs result={reply.combined} />}
      </Panel>
      <Note>
        Impacts are project-finish movements in calendar days, engine-to-engine. This is a prospective what-if analysis on the current schedule;
        it is not a forensic delay analysis and does not apportion entitlement.
      </Note>
    </>
  );
}
