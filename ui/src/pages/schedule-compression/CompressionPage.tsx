// Schedule Compression: a goal and the limits of crashing and fast-tracking; the service takes the
// cheapest change on the critical path step by step and answers with the changes, the step log and the
// time–cost curve.
import { moduleById } from "../../catalogue/modules";
import {
  EmptyState,
  ErrorBox,
  Note,
  PageHeader,
  Panel,
  SaveAsScenario,
  StatCard,
  TabBar,
  formatAmount,
  formatDate,
  formatMoney,
  formatNumber,
  pageState,
  WholeWords,
} from "../../components";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import "../../shared/scenario/scenario.css";
import { CompressionSettingsPanels } from "../../shared/planner/CompressionSettingsPanels";
import { TimeCostCurve } from "./TimeCostCurve";
import "./compression.css";
import {
  actionCounts,
  compressionSaveDescription,
  compressionSaveName,
  curveEyebrow,
  labourCostText,
  numberOrZero,
} from "../../shared/planner/compressionModel";
import { useCompressionState } from "./useCompressionState";

const MODULE = moduleById("schedule-compression");

export default function CompressionPage() {
  const {
    selection, context, contextError, settings, change, goalKind, setGoalKind, days, setDays, date, setDate, reply,
    replyBase, runError, running, compress, exportResult, tab, setTab, currency, net, warning,
  } = useCompressionState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <div className="row gap">
            <button type="button" className="btn primary" disabled={running || !context} onClick={() => void compress()}>
              {running ? "Optimising…" : "Compress"}
            </button>
            {reply && (
              <SaveAsScenario
                edits={reply.edits}
                baseScenarioId={replyBase}
                defaultName={compressionSaveName(reply)}
                description={compressionSaveDescription(reply)}
              />
            )}
            <button type="button" className="btn" disabled={!reply} onClick={exportResult}>
              CSV
            </button>
          </div>
        )
      }
    />
  );
  const state = pageState(header, { selection, error: contextError, loading: !context, loadingLabel: "Preparing…" });
  if (state || !context) return state;

  return (
    <div className="page-stack">
      {header}
      {runError && <ErrorBox error={runError} />}
      <div className="sc-columns">
        <div className="sc-column">
          <Panel title="Goal">
            <div className="sc-form">
              <label className="row gap" style={{ flexDirection: "row", alignItems: "center" }}>
                <input type="radio" name="goal" aria-label="Goal: save days" checked={goalKind === "days"} onChange={() => setGoalKind("days")} /> Save
                <input
                  className="form-control num"
                  type="number"
                  aria-label="Days to save"
                  style={{ width: 80 }}
                  disabled={goalKind !== "days"}
                  value={days}
                  onChange={(e) => setDays(e.target.value)}
                />{" "}
                days
              </label>
              <label className="row gap" style={{ flexDirection: "row", alignItems: "center" }}>
                <input type="radio" name="goal" aria-label="Goal: finish by" checked={goalKind === "date"} onChange={() => setGoalKind("date")} /> Finish by
                <input
                  className="form-control"
                  type="date"
                  aria-label="Finish by"
                  disabled={goalKind !== "date"}
                  value={date}
                  onChange={(e) => setDate(e.target.value)}
                />
              </label>
              <label>
                Simulate on
                <BaseScenarioSelect value={settings.scenarioId} onChange={(scenarioId) => change({ scenarioId })} />
              </label>
              <label title="Site overheads, supervision, equipment hire — used for the time–cost trade-off">
                Indirect (time-dependent) cost per calendar day
                <input
                  className="form-control num"
                  type="number"
                  aria-label="Indirect cost per day"
                  value={settings.indirectCostPerDay}
                  onChange={(e) => change({ indirectCostPerDay: numberOrZero(e.target.value) })}
                />
              </label>
              <div className="muted small">
                Remaining labour cost in this project: {labourCostText(context.costs.labourRemaining, currency)}
              </div>
            </div>
          </Panel>
          <CompressionSettingsPanels settings={settings} onChange={change} context={context} showAllow />
        </div>
        <div className="sc-column">
          {!reply ? (
            <EmptyState
              title="Set a goal and press Compress"
              text="Norvo repeatedly takes the cheapest change on the current critical path — shortening an activity or overlapping a finish-to-start link — and keeps it only if the recalculated finish moves earlier. It stops at the target or when nothing more can be gained within your limits."
            />
          ) : (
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
                {tab === "changes" && (
                  <table className="sc-table" data-testid="compression-actions">
                    <thead>
                      <tr>
                        <th>Type</th>
                        <th>Activity / link</th>
                        <th>Change</th>
                        <th className="num">Cost</th>
                      </tr>
                    </thead>
                    <tbody>
                      {reply.actions.map((a, i) => (
                        <tr key={i}>
                          <td>
                            <span className="small-chip compression-kind" style={{ color: a.kind === "crash" ? "var(--bad)" : "var(--accent)" }}>
                              {a.kind}
                            </span>
                          </td>
                          <td>
                            <b className="ident">{a.code}</b>
                            <div className="muted small">{a.name}</div>
                          </td>
                          <td>
                            <WholeWords>{a.detail}</WholeWords>
                          </td>
                          <td className="num">{formatAmount(a.cost)}</td>
                        </tr>
                      ))}
                    </tbody>
                  </table>
                )}
                {tab === "steps" && (
                  <table className="sc-table" data-testid="compression-steps">
                    <thead>
                      <tr>
                        <th className="num">#</th>
                        <th>Change</th>
                        <th>Finish</th>
                        <th className="num">Gain (d)</th>
                        <th className="num">Cost</th>
                        <th className="num">Cumulative</th>
                      </tr>
                    </thead>
                    <tbody>
                      {reply.steps.map((s) => (
                        <tr key={s.n}>
                          <td className="num">{s.n}</td>
                          <td>
                            <span className="muted">{s.kind}:</span> <WholeWords>{s.detail}</WholeWords>
                          </td>
                          <td className="date">{formatDate(s.finish)}</td>
                          <td className="num">{formatNumber(s.gainDays, 2)}</td>
                          <td className="num">{formatAmount(s.cost)}</td>
                          <td className="num">{formatAmount(s.cumulativeCost)}</td>
                        </tr>
                      ))}
                    </tbody>
                  </table>
                )}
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
          )}
        </div>
      </div>
    </div>
  );
}
