// What a levelling did: its cards, then the activities it delayed or its impact on the schedule, by tab.
import type { RefObject } from "react";
import { Panel, StatCard, VirtualTable, formatDate, formatNumber, formatSigned } from "../../components";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import "../../shared/scenario/scenario.css";
import { overloadedTotal } from "./resourceModel";
import type { LevellingReply } from "./resourceModel";
import "./resourceOptimization.css";

/** Where the results start (brought into view when a new one comes) and the tab shown. */
export interface LevellingView {
  results: RefObject<HTMLElement | null>;
  tab: "delays" | "impact";
  setTab: (tab: "delays" | "impact") => void;
}

export function LevellingResults({ reply, view }: { reply: LevellingReply; view: LevellingView }) {
  const { results, tab, setTab } = view;
  const afterOver = overloadedTotal(reply.after);
  return (
    <section className="page-stack" ref={results} data-testid="levelling-results">
      <EngineBaseWarning result={reply.result} />
      <div className="sc-cards">
        <StatCard
          label="Finish change"
          value={`${formatSigned(reply.result.finishDeltaDays)} d`}
          sub={`${formatDate(reply.result.baseFinish)} → ${formatDate(reply.result.scenarioFinish)}`}
          tone={(reply.result.finishDeltaDays ?? 0) > 0.01 ? "bad" : "ok"}
        />
        <StatCard label="Activities delayed" value={reply.delays.length} sub={`${reply.iterations} iterations · ${formatNumber(reply.elapsedMs, 0)} ms`} />
        <StatCard
          label="Over-allocated days"
          value={`${overloadedTotal(reply.before)} → ${afterOver}`}
          sub="all resources with a limit"
          tone={afterOver > 0 ? "warn" : "ok"}
        />
        <StatCard
          label="Unresolved conflicts"
          value={formatNumber(reply.unresolvedCount)}
          sub={reply.unresolved[0] ?? "none"}
          tone={reply.unresolvedCount > 0 ? "warn" : undefined}
        />
      </div>
      <div className="tabs" role="tablist">
        <button type="button" role="tab" aria-selected={tab === "delays"} className={`tab${tab === "delays" ? " active" : ""}`} onClick={() => setTab("delays")}>
          Delayed activities ({reply.delays.length})
        </button>
        <button type="button" role="tab" aria-selected={tab === "impact"} className={`tab${tab === "impact" ? " active" : ""}`} onClick={() => setTab("impact")}>
          Schedule impact
        </button>
      </div>
      {tab === "delays" ? (
        <Panel>
          <VirtualTable
            testId="delay-table"
            className="grid ro-delays"
            rows={reply.delays}
            rowHeight={28}
            maxHeight={360}
            head={
              <tr>
                <th>Activity</th>
                <th>Resource</th>
                <th className="date">Was starting</th>
                <th className="date">Now starts</th>
                <th className="num">Delay (d)</th>
                <th className="num">Float before (d)</th>
              </tr>
            }
            renderRow={(d) => (
              <tr key={d.code}>
                <td title={`${d.code} ${d.name}`}>
                  <b className="ident">{d.code}</b> {d.name}
                </td>
                <td className="ident" title={d.resource}>
                  {d.resource}
                </td>
                <td className="date">{formatDate(d.from)}</td>
                <td className="date">{formatDate(d.to)}</td>
                <td className="num">{formatNumber(d.delayDays, 1)}</td>
                <td className="num">{formatNumber(d.floatBeforeDays, 1)}</td>
              </tr>
            )}
          />
          {reply.unresolved.map((u) => (
            <div key={u} style={{ color: "var(--warn)" }}>
              ⚠ {u}
            </div>
          ))}
        </Panel>
      ) : (
        <>
          <ScenarioKpis result={reply.result} />
          <ScenarioResultTabs result={reply.result} />
        </>
      )}
    </section>
  );
}
