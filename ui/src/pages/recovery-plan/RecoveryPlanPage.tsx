// Recovery Plan Generator: a target date, an optional budget and the strategies to consider; the service
// builds, measures and ranks the recovery plans, and any plan can be saved as a scenario.
import { moduleById } from "../../catalogue/modules";
import {
  EmptyState,
  ErrorBox,
  Note,
  PageHeader,
  Panel,
  SaveAsScenario,
  StatCard,
  deltaTone,
  formatAmount,
  formatDate,
  formatNumber,
  formatSigned,
  pageState,
  VirtualTable,
} from "../../components";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";
import { EngineBaseWarning } from "../../shared/scenario/ScenarioViews";
import { describeEdit } from "../../shared/scenario/scenarioModel";
import "../../shared/scenario/scenario.css";
import { CompressionSettingsPanels, NumberInput } from "../../shared/planner/CompressionSettingsPanels";
import {
  budgetCell,
  planSaveDescription,
  planSaveName,
  plansMet,
  recommendedSub,
  recoveredTone,
  targetCell,
} from "../../shared/planner/compressionModel";
import { useRecoveryPlanState } from "./useRecoveryPlanState";

const MODULE = moduleById("recovery-plan");

export default function RecoveryPlanPage() {
  const {
    selection, context, contextError, settings, change, options, option, reply, replyBase, runError, running, generate,
    exportPlans, picked, setPicked, plan, currency,
  } = useRecoveryPlanState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <div className="row gap">
            <button type="button" className="btn primary" disabled={running || !context} onClick={() => void generate()}>
              {running ? "Generating…" : "Generate plans"}
            </button>
            <button type="button" className="btn" disabled={!reply} onClick={exportPlans}>
              CSV
            </button>
          </div>
        )
      }
    />
  );
  const state = pageState(header, { selection, error: contextError, loading: !context, loadingLabel: "Preparing…" });
  if (state || !context) return state;

  const tick = (label: string, checked: boolean, set: (v: boolean) => void) => (
    <label className="row gap" style={{ flexDirection: "row" }}>
      <input type="checkbox" checked={checked} onChange={(e) => set(e.target.checked)} /> {label}
    </label>
  );
  return (
    <div className="page-stack">
      {header}
      {runError && <ErrorBox error={runError} />}
      <div className="sc-columns">
        <div className="sc-column">
          <Panel title="Recovery target">
            <div className="sc-form">
              <label>
                Finish by
                <input className="form-control" type="date" aria-label="Finish by" value={options.target} onChange={(e) => option({ target: e.target.value })} />
              </label>
              <label>
                Budget (optional)
                <input
                  className="form-control num"
                  type="number"
                  aria-label="Budget"
                  placeholder="no limit"
                  value={options.budget}
                  onChange={(e) => option({ budget: e.target.value })}
                />
              </label>
              <div className="muted small">
                Current engine finish {formatDate(context.baseFinish)} · P6 {formatDate(context.p6Finish)}
              </div>
              <label>
                Simulate on
                <BaseScenarioSelect value={settings.scenarioId} onChange={(scenarioId) => change({ scenarioId })} />
              </label>
            </div>
          </Panel>
          <Panel title="Strategies to consider">
            <div className="sc-form">
              {tick("Crash critical activities", settings.crash, (crash) => change({ crash }))}
              {tick("Fast-track critical sequences", settings.fastTrack, (fastTrack) => change({ fastTrack }))}
              {tick("Saturday working on critical work", options.sixDay, (sixDay) => option({ sixDay }))}
              {tick("10-hour days on critical work", options.tenHour, (tenHour) => option({ tenHour }))}
              <label>
                Productivity gain on critical work
                <span className="row gap">
                  <input
                    className="form-control num"
                    aria-label="Productivity gain"
                    value={options.productivityGain}
                    onChange={(e) => option({ productivityGain: e.target.value })}
                  />
                  %
                </span>
              </label>
              <NumberInput
                label="Overtime premium for added days / hours %"
                value={options.overtimePremiumPct}
                onChange={(overtimePremiumPct) => option({ overtimePremiumPct })}
              />
              <Note>Calendar strategies copy the calendars of critical activities, change the copy and move only the critical activities onto it.</Note>
            </div>
          </Panel>
          <CompressionSettingsPanels settings={settings} onChange={change} context={context} showAllow={false} />
        </div>
        <div className="sc-column">
          {!reply ? (
            <EmptyState
              title="Set a target and generate recovery plans"
              text="Norvo builds each strategy as scenario changes, recalculates the network, estimates the cost from labour rates and ranks the plans: first those that meet the target, then those within budget, then by cost and by how few logic changes they need."
            />
          ) : (
            <>
              <EngineBaseWarning result={reply} />
              <div className="sc-cards">
                <StatCard label="Current finish (engine)" value={formatDate(reply.baseFinish)} />
                <StatCard
                  label="Target"
                  value={formatDate(reply.target)}
                  sub={`${formatNumber(reply.daysNeeded, 1)} calendar days to recover`}
                  tone={reply.daysNeeded > 0 ? "warn" : "ok"}
                />
                <StatCard
                  label="Plans meeting the target"
                  value={plansMet(reply)}
                  tone={reply.strategies.some((s) => s.met) ? "ok" : "bad"}
                />
                <StatCard label="Recommended" value={reply.strategies[0]?.name ?? "—"} sub={recommendedSub(reply, currency)} />
              </div>
              <Panel title="Ranked recovery plans" eyebrow={`${formatNumber(reply.elapsedMs / 1000, 1)} s`}>
                <table className="sc-table" data-testid="recovery-plans">
                  <thead>
                    <tr>
                      <th className="num">Rank</th>
                      <th>Plan</th>
                      <th>Finish</th>
                      <th className="num">Recovered</th>
                      <th>Target</th>
                      <th className="num">Cost</th>
                      <th>Budget</th>
                      <th className="num">Changes</th>
                      <th className="num">Logic changes</th>
                    </tr>
                  </thead>
                  <tbody>
                    {reply.strategies.map((s, i) => {
                      const target = targetCell(s, reply.target);
                      const recovered = recoveredTone(s.daysRecovered);
                      return (
                        <tr
                          key={s.id}
                          onClick={() => setPicked(i)}
                          style={{ cursor: "pointer", background: i === picked ? "var(--selected, rgba(37,99,235,0.08))" : undefined }}
                        >
                          <td className="num">{s.rank}</td>
                          <td>
                            <b>{s.name}</b>
                            <div className="muted small">{s.description}</div>
                          </td>
                          <td className="date">{formatDate(s.finish)}</td>
                          <td className="num" style={{ color: recovered === "good" ? "var(--ok)" : recovered === "bad" ? "var(--bad)" : undefined }}>
                            {formatNumber(s.daysRecovered, 1)} d
                          </td>
                          <td style={{ color: target.good ? "var(--ok)" : "var(--bad)" }}>{target.text}</td>
                          <td className="num">
                            {formatAmount(s.cost)}
                            {!s.costKnown && <div className="muted small">not estimated</div>}
                          </td>
                          <td style={{ color: s.withinBudget === false ? "var(--bad)" : undefined }}>{budgetCell(s.withinBudget)}</td>
                          <td className="num">{s.changes}</td>
                          <td className="num">{s.logicChanges}</td>
                        </tr>
                      );
                    })}
                  </tbody>
                </table>
              </Panel>
              {plan && (
                <Panel title={`#${plan.rank} ${plan.name}`}>
                  <SaveAsScenario
                    edits={plan.edits}
                    baseScenarioId={replyBase}
                    defaultName={planSaveName(plan)}
                    description={planSaveDescription(plan)}
                  />
                  <p>{plan.description}</p>
                  {plan.notes.map((n, i) => (
                    <div key={i}>• {n}</div>
                  ))}
                  <h3 className="panel-title">Changes ({plan.edits.length})</h3>
                  {plan.edits.map((e) => (
                    <div key={e.id}>• {describeEdit(e, context)}</div>
                  ))}
                  <h3 className="panel-title">Milestones</h3>
                  {plan.milestones.length === 0 ? (
                    <p className="muted">No open milestones.</p>
                  ) : (
                    <VirtualTable
                      className="sc-table"
                      testId="recovery-milestones"
                      rows={plan.milestones}
                      rowHeight={28}
                      maxHeight={360}
                      head={
                        <tr>
                          <th>Milestone</th>
                          <th className="date">Base date</th>
                          <th className="date">Plan date</th>
                          <th className="num">Change (d)</th>
                        </tr>
                      }
                      renderRow={(m) => (
                        <tr key={m.code}>
                          <td title={`${m.code} ${m.name}`}>
                            <b>{m.code}</b> {m.name}
                          </td>
                          <td className="date">{formatDate(m.base)}</td>
                          <td className="date">{formatDate(m.scenario)}</td>
                          <td className="num" style={{ color: deltaTone(m.deltaDays) }}>
                            {formatSigned(m.deltaDays, 1)}
                          </td>
                        </tr>
                      )}
                    />
                  )}
                </Panel>
              )}
              <Note>
                Costs are estimates from labour rates in P6 (crash and overtime premiums); productivity gains are not costed. Fast-tracking and
                extended hours add risk not shown in the cost. Save a plan to review it in the Project Simulator, then make the changes in P6
                yourself — Norvo never writes to P6.
              </Note>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
