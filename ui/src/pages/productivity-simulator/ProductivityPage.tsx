// Productivity Simulator: factor groups of work at a productivity of their own, rescheduled 300 ms after
// the last change, with remaining work and labour cost per group and what completed work achieved.
import { X } from "lucide-react";
import { moduleById } from "../../catalogue/modules";
import {
  EmptyState,
  ErrorBox,
  Loading,
  Note,
  PageHeader,
  Panel,
  SaveAsScenario,
  StatCard,
  VirtualTable,
  deltaTone,
  formatNumber,
  formatSigned,
  pageState,
} from "../../components";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";
import { ScopePicker } from "../../shared/scenario/ScopePicker";
import { IdentText } from "../../shared/scenario/IdentText";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import { scopeProblem, scopeText } from "../../shared/scenario/scenarioModel";
import "../../shared/scenario/scenario.css";
import { effectText, scenarioDescription } from "./productivityModel";
import { useProductivityState } from "./useProductivityState";
import "./productivity.css";

const MODULE = moduleById("productivity-simulator");

export default function ProductivityPage() {
  const {
    selection,
    context,
    contextError,
    factors,
    reply,
    replyBase,
    insights,
    error,
    running,
    baseScenario,
    setBaseScenario,
    update,
    addFactor,
    removeFactor,
    applyInsight,
    exportCsv,
    days,
    costChange,
  } = useProductivityState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          {reply && (
            <SaveAsScenario
              edits={reply.edits}
              baseScenarioId={replyBase}
              defaultName="Productivity scenario"
              description={scenarioDescription(factors)}
            />
          )}
          <button className="btn" disabled={!reply} onClick={exportCsv}>
            CSV
          </button>
        </>
      }
    />
  );
  const state = pageState(header, { selection, error: contextError, loading: !context, loadingLabel: "Preparing…" });
  if (state || !context) return state;

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      <div className="sc-columns">
        <div className="sc-column">
          <div>
            Simulate on <BaseScenarioSelect value={baseScenario} onChange={setBaseScenario} />
          </div>
          <Panel
            title={`Productivity factors (${factors.length})`}
            actions={
              <button className="btn" onClick={addFactor}>
                Factor
              </button>
            }
          >
            {factors.length === 0 && (
              <p className="muted">
                Add a factor for a contractor, discipline (activity code), resource, WBS area or shift (calendar). 100% = as planned; 85% = 15% less
                productive, so remaining work takes 1/0.85 = 1.18× as long.
              </p>
            )}
            {factors.map((f) => (
              <div key={f.id} className="sc-box" data-testid="factor" style={{ opacity: f.enabled ? 1 : 0.5, marginBottom: 12 }}>
                <div className="row gap">
                  <input type="checkbox" aria-label="Enabled" checked={f.enabled} onChange={(e) => update(f.id, { enabled: e.target.checked })} />
                  <input className="form-control" aria-label="Label" value={f.label} onChange={(e) => update(f.id, { label: e.target.value })} />
                  <button className="btn icon" aria-label="Remove factor" onClick={() => removeFactor(f.id)}>
                    <X size={14} />
                  </button>
                </div>
                <ScopePicker context={context} scope={f.scope} onChange={(scope) => update(f.id, { scope })} />
                <div className="row gap">
                  <input type="range" min={50} max={150} step={1} aria-label="Productivity" value={f.factorPct} onChange={(e) => update(f.id, { factorPct: Number(e.target.value) })} />
                  <input
                    className="form-control num"
                    aria-label="Productivity %"
                    type="number"
                    value={Number.isFinite(f.factorPct) ? f.factorPct : ""}
                    onChange={(e) => update(f.id, { factorPct: Number(e.target.value) })}
                    style={{ width: 80 }}
                  />
                  <span style={{ color: deltaTone(100 - f.factorPct) }}>{effectText(f.factorPct)}</span>
                </div>
                {scopeProblem(f.scope) && <div style={{ color: "var(--bad)" }}>{scopeProblem(f.scope)}</div>}
              </div>
            ))}
            <Note>Factors apply to remaining duration of open activities. Where groups overlap, the factors multiply.</Note>
          </Panel>
          <Panel title="Observed productivity (completed work)">
            {!insights ? (
              <Loading />
            ) : insights.length === 0 ? (
              <p className="muted">Not enough completed work to measure (needs at least three completed activities with actual dates per group).</p>
            ) : (
              <VirtualTable
                testId="insights"
                className="grid pd-insights"
                rows={insights}
                rowHeight={40}
                maxHeight={320}
                head={
                  <tr>
                    <th>Group</th>
                    <th className="num">Done</th>
                    <th className="num">Achieved</th>
                    <th />
                  </tr>
                }
                renderRow={(row) => (
                    <tr key={`${row.group}:${row.label}`}>
                      <td title={`${row.group}: ${row.label}`}>
                        <div className="pd-insight-label" title={`${row.group}: ${row.label}`}>
                          {row.label}
                        </div>
                        <div className="muted small pd-insight-group">{row.group}</div>
                      </td>
                      <td className="num">{row.observed.completed}</td>
                      <td className="num" style={{ fontWeight: 700, color: deltaTone(100 - row.observed.factorPct) }}>
                        {formatNumber(row.observed.factorPct, 0)}%
                      </td>
                      <td>
                        <button className="btn" title="Apply the observed rate to the remaining work in this group" onClick={() => applyInsight(row)}>
                          Use
                        </button>
                      </td>
                    </tr>
                )}
              />
            )}
            <Note>Achieved = planned (original) duration ÷ actual working time of completed activities. Below 100% means work took longer than planned.</Note>
          </Panel>
        </div>
        <div className="sc-column">
          {!reply ? (
            factors.length ? (
              <Loading label="Recalculating…" />
            ) : (
              <EmptyState title="Add a productivity factor" text="Results recalculate automatically as you change factors." />
            )
          ) : (
            <>
              <EngineBaseWarning result={reply.result} />
              <ScenarioKpis result={reply.result} />
              <div className="sc-cards">
                <StatCard
                  label="Remaining labour cost"
                  value={reply.costData ? formatNumber(reply.labourCostAfter, 0) : "no cost data"}
                  sub={
                    reply.costData
                      ? `${formatSigned(costChange, 0)} vs ${formatNumber(reply.labourCostBefore, 0)} (labour units scale with productivity)`
                      : "Assign labour resources with costs in P6 to see cost impact"
                  }
                  tone={costChange > 0.5 ? "bad" : costChange < -0.5 ? "ok" : undefined}
                />
                <StatCard
                  label="Remaining work in the factors’ scope"
                  value={`${formatNumber(days?.after, 0)} d`}
                  sub={`was ${formatNumber(days?.before, 0)} activity-days${running ? " · recalculating…" : ""}`}
                />
              </div>
              <Panel title="By group">
                <table className="table" data-testid="groups">
                  <thead>
                    <tr>
                      <th>Group</th>
                      <th className="num">Productivity</th>
                      <th className="num">Activities</th>
                      <th className="num">Remaining days</th>
                      <th className="num">Labour cost</th>
                      <th className="num">Observed</th>
                    </tr>
                  </thead>
                  <tbody>
                    {reply.groups.map((g) => {
                      const scope = factors.find((f) => f.id === g.id)?.scope ?? { kind: "all" as const };
                      return (
                        <tr key={g.id}>
                          <td>
                            <b>
                              <IdentText context={context}>{g.label}</IdentText>
                            </b>
                            <div className="muted small">
                              <IdentText context={context}>{scopeText(scope, context)}</IdentText>
                            </div>
                          </td>
                          <td className="num">{g.factorPct}%</td>
                          <td className="num">
                            {g.activities > 0 ? (
                              g.activities
                            ) : (
                              <span style={{ color: "var(--warn)" }} title="All activities in this group are complete, milestones or level of effort">
                                0 open
                              </span>
                            )}
                          </td>
                          <td className="num">
                            {formatNumber(g.remainingDaysBefore, 1)} → <b>{formatNumber(g.remainingDaysAfter, 1)}</b>
                          </td>
                          <td className="num">
                            {g.labourCostBefore > 0 ? `${formatNumber(g.labourCostBefore, 0)} → ${formatNumber(g.labourCostAfter, 0)}` : "—"}
                          </td>
                          <td className="num">{g.observed ? `${formatNumber(g.observed.factorPct, 0)}% (${g.observed.completed})` : "—"}</td>
                        </tr>
                      );
                    })}
                  </tbody>
                </table>
              </Panel>
              <ScenarioResultTabs result={reply.result} />
            </>
          )}
        </div>
      </div>
    </div>
  );
}
