// The project overview: the landing page for the selected project, from the dates P6 last calculated.
import { useState } from "react";
import { moduleById } from "../../catalogue/modules";
import {
  counted,
  EmptyState,
  ErrorBox,
  Loading,
  Note,
  NoScheduleState,
  PageHeader,
  Panel,
  StatCard,
  formatDate,
  formatDays,
  formatNumber,
  formatPct,
} from "../../components";
import { placeLabel } from "../../components/axisTicks";
import { ToolGrid } from "../../shared/ToolGrid";
import "../../shared/overview.css";
import {
  BAR_HEIGHT,
  CURVE,
  barHeight,
  bucketColour,
  curveX,
  curveY,
  headerLine,
  curveTicks,
  markerIndex,
  scoreTone,
  varianceText,
  varianceTone,
  wbsMatches,
} from "./overviewModel";
import type { OverviewReply } from "./overviewModel";
import { useProjectOverviewState } from "./useProjectOverviewState";
import { ModuleLink } from "../../components/ModuleLink";
import { WholeWords } from "../../components/WholeWords";

const MODULE = moduleById("project-overview");

function FloatBars({ buckets }: { buckets: OverviewReply["floatDistribution"] }) {
  const [hover, setHover] = useState<number | null>(null);
  const largest = Math.max(1, ...buckets.map((b) => b.count));
  return (
    <div className="float-bars" style={{ display: "flex", alignItems: "flex-end", gap: 10, height: BAR_HEIGHT }}>
      {buckets.map((b, i) => (
        <div
          key={b.label}
          className="float-bar"
          title={`${b.label}: ${b.count}`}
          onMouseEnter={() => setHover(i)}
          onMouseLeave={() => setHover(null)}
          style={{ flex: 1, display: "flex", flexDirection: "column", alignItems: "center", justifyContent: "flex-end", opacity: hover !== null && hover !== i ? 0.55 : 1 }}
        >
          <span className="bar-value" style={{ opacity: hover !== null && hover !== i ? 0.5 : 1 }}>
            {b.count.toLocaleString()}
          </span>
          <span style={{ display: "block", width: "100%", height: barHeight(b.count, largest), background: bucketColour(b.label), borderRadius: 3 }} />
          <span className="bar-label">{b.label}</span>
        </div>
      ))}
    </div>
  );
}

function SCurve({ points, dataDate }: { points: OverviewReply["sCurve"]; dataDate: string | null }) {
  const [hover, setHover] = useState<number | null>(null);
  if (points.length < 2) return <Note>Not enough dated activities to draw a curve.</Note>;
  const n = points.length;
  const dates = points.map((p) => p.date);
  const marker = markerIndex(dates, dataDate);
  const ticks = curveTicks(dates);
  const line = (key: "plannedPct" | "forecastPct") =>
    points.map((p, i) => `${i === 0 ? "M" : "L"}${curveX(i, n).toFixed(1)},${curveY(p[key]).toFixed(1)}`).join(" ");
  const step = (CURVE.width - CURVE.left - CURVE.right) / (n - 1);
  return (
    <div className="s-curve">
      <svg viewBox={`0 0 ${CURVE.width} ${CURVE.height}`} width="100%" role="img" aria-label="S-curve">
        {[0, 25, 50, 75, 100].map((v) => (
          <g key={v}>
            <line x1={CURVE.left} x2={CURVE.width - CURVE.right} y1={curveY(v)} y2={curveY(v)} stroke="var(--grid, #ddd)" strokeWidth={0.5} />
            <text x={CURVE.left - 4} y={curveY(v) + 3} textAnchor="end" fontSize={9} fill="var(--muted)">{`${v}%`}</text>
          </g>
        ))}
        {ticks.map((t) => {
          const at = placeLabel(curveX(t.index, n), t.label, 2, CURVE.width - 2, 9);
          return (
            <text key={t.index} x={at.x} y={CURVE.height - 8} textAnchor={at.anchor} fontSize={9} fill="var(--muted)">
              {t.label}
            </text>
          );
        })}
        <path d={line("plannedPct")} fill="none" stroke="var(--baseline-bar, var(--muted))" strokeDasharray="5 4" strokeWidth={1.6} />
        <path d={line("forecastPct")} fill="none" stroke="var(--accent)" strokeWidth={2} />
        {marker !== null && (
          <g className="data-date-marker">
            <line x1={curveX(marker, n)} x2={curveX(marker, n)} y1={CURVE.top} y2={CURVE.height - CURVE.bottom} stroke="var(--bad)" strokeDasharray="4 3" />
            <text x={curveX(marker, n) + 3} y={CURVE.top + 9} fontSize={9} fill="var(--bad)">Data date</text>
          </g>
        )}
        {hover !== null && (
          <line x1={curveX(hover, n)} x2={curveX(hover, n)} y1={CURVE.top} y2={CURVE.height - CURVE.bottom} stroke="var(--muted)" strokeWidth={0.5} />
        )}
        {points.map((p, i) => (
          <rect key={`h${p.date}`} x={curveX(i, n) - step / 2} y={0} width={step} height={CURVE.height} fill="transparent" onMouseEnter={() => setHover(i)} onMouseLeave={() => setHover(null)} />
        ))}
      </svg>
      <div className="chart-legend">
        <span><svg width={18} height={6}><line x1={0} x2={18} y1={3} y2={3} stroke="var(--baseline-bar, var(--muted))" strokeDasharray="4 3" strokeWidth={2} /></svg> Planned (P6 planned dates){hover !== null ? ` ${points[hover].plannedPct.toFixed(1)}%` : ""}</span>{" "}
        <span><svg width={18} height={6}><line x1={0} x2={18} y1={3} y2={3} stroke="var(--accent)" strokeWidth={2} /></svg> Actual + forecast (P6 dates){hover !== null ? ` ${points[hover].forecastPct.toFixed(1)}%` : ""}</span>
        {hover !== null && <span> · <span className="date">{formatDate(points[hover].date)}</span></span>}
      </div>
    </div>
  );
}

function ProgressBar({ value }: { value: number }) {
  const w = Math.min(100, Math.max(0, value));
  return (
    <span className="progress-track" style={{ display: "inline-block", width: 60, height: 5, background: "var(--grid, #ddd)", borderRadius: 3, marginRight: 6 }}>
      <span style={{ display: "block", width: `${w}%`, height: "100%", background: "var(--accent)", borderRadius: 3 }} />
    </span>
  );
}

export default function ProjectOverviewPage() {
  const { project, selection, filter, setFilter, overview, error, loading, source, sourceLines } = useProjectOverviewState();

  if (!selection || !project) {
    return (
      <div className="page-stack">
        <PageHeader module={MODULE} />
        <NoScheduleState />
        <Panel title="Tools" eyebrow="Open a tool for a project">
          <p className="muted">Pick a tool to work on a project</p>
          <ToolGrid exclude={["project-overview"]} />
        </Panel>
      </div>
    );
  }

  const o = overview;
  const variance = o?.scheduleVarianceDays.value ?? null;
  const score = o?.health.score ?? null;

  return (
    <div className="page-stack">
      <PageHeader
        module={MODULE}
        actions={
          o && (
            <div className="overview-title" style={{ textAlign: "right" }}>
              <div className="overview-project-name">
                <WholeWords>{o.project.name || o.project.shortName}</WholeWords>
              </div>
              <div className="muted">
                <WholeWords>{headerLine(o.project)}</WholeWords>
              </div>
            </div>
          )
        }
      />
      {error && <ErrorBox error={error} />}
      {!o && !error && loading && <Loading label="Computing overview…" />}
      {o && (
        <>
          {o.scheduledActivities === 0 && (
            <div className="warning-panel" role="status">
              This schedule carries no P6-calculated dates (it has never been scheduled in P6), so date, float and progress metrics are unavailable. Schedule it in P6 (F9) and re-export.
            </div>
          )}
          <div className="stat-row">
            <StatCard label="Data date" value={formatDate(o.project.dataDate)} sub={`Planned start ${formatDate(o.project.planStart)}`} />
            <StatCard label="Forecast finish" value={formatDate(o.forecastFinish.value)} sub={o.forecastFinish.note ?? undefined} />
            <StatCard label="Baseline finish" value={formatDate(o.baselineFinish.value)} sub={o.baselineSource} />
            <StatCard label="Schedule variance" value={varianceText(variance)} sub={o.scheduleVarianceDays.note ?? undefined} tone={varianceTone(variance)} />
            <StatCard
              label="Schedule health"
              value={score === null ? "—" : formatNumber(score, 0)}
              sub={`${o.health.checksPassed}/${o.health.checksApplicable} DCMA checks passed (preliminary)`}
              tone={scoreTone(score)}
            />
            <StatCard label="Data source" value={source?.label ?? "—"} sub={sourceLines?.sub} tooltip={sourceLines?.tooltip} />
          </div>
          <div className="stat-row">
            <StatCard label="Activities" value={formatNumber(o.totalActivities)} sub={`${counted(o.milestones, "milestone")} · ${o.loeAndSummary} LOE/summary`} />
            <StatCard label="Completed" value={formatNumber(o.completed)} tone="ok" />
            <StatCard label="In progress" value={formatNumber(o.inProgress)} />
            <StatCard label="Not started" value={formatNumber(o.notStarted)} />
            <StatCard label="Critical" value={formatNumber(o.critical)} tone="bad" sub="P6 total float ≤ critical threshold" />
            <StatCard label="Near-critical" value={formatNumber(o.nearCritical)} tone="warn" sub={`Float within ${o.nearCriticalThresholdDays} working days of critical`} />
          </div>
          <Panel title="Total float distribution" eyebrow="Incomplete activities · working days">
            <FloatBars buckets={o.floatDistribution} />
            <Note>Float as last calculated by P6. Norvo's own CPM results are used only after engine validation.</Note>
          </Panel>
          <Panel
            title="Planned vs forecast progress"
            eyebrow="Duration-weighted cumulative %"
            actions={
              <span className="muted">
                Planned at data date {formatPct(o.plannedPct.value, 1)} · Actual {formatPct(o.actualPct.value, 1)}
              </span>
            }
          >
            <SCurve points={o.sCurve} dataDate={o.project.dataDate} />
            {o.plannedPct.note && <Note>{o.plannedPct.note}</Note>}
          </Panel>
          <Panel title="Upcoming milestones" eyebrow="Next 12 not complete">
            {o.upcomingMilestones.length === 0 ? (
              <EmptyState icon="Flag" title="No upcoming milestones" />
            ) : (
              <div style={{ maxHeight: 340, overflow: "auto" }}>
                <table className="grid">
                  <thead>
                    <tr><th>ID</th><th>Milestone</th><th>Forecast</th><th>Planned</th><th>Variance</th><th>Float</th></tr>
                  </thead>
                  <tbody>
                    {o.upcomingMilestones.map((m) => (
                      <tr key={m.id}>
                        <td className="ident">{m.code}</td>
                        <td>
                          {m.critical && <span className="chip" style={{ background: "var(--critical-bar, var(--bad))", color: "#fff", marginRight: 6 }}>Critical</span>}
                          {m.name}
                        </td>
                        <td className="date">{formatDate(m.date)}</td>
                        <td className="date">{formatDate(m.planned)}</td>
                        <td style={{ color: m.varianceDays !== null && m.varianceDays > 0.5 ? "var(--bad)" : undefined }}>{varianceText(m.varianceDays, "d")}</td>
                        <td>{formatDays(m.totalFloatDays)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            )}
          </Panel>
          <Panel title="Project risk indicators" eyebrow="From schedule checks" actions={<ModuleLink className="btn" module="schedule-health">Health details</ModuleLink>}>
            <div className="risk-lines">
              {o.riskIndicators.map(([label, count, text]) => (
                <div key={label} className="risk-line" style={{ display: "flex", justifyContent: "space-between", gap: 12, padding: "6px 0" }}>
                  <div>
                    <b>{label}</b>
                    <div className="muted">{text}</div>
                  </div>
                  <div className="risk-count" style={{ fontSize: 22, color: count > 0 ? "var(--bad)" : "var(--ok)" }}>{count}</div>
                </div>
              ))}
            </div>
            <Note>
              {`${counted(o.relationshipCount, "relationship")} · ${counted(o.resourceAssignmentCount, "resource assignment")} · cost data ${o.hasCostData ? "present" : "not present"}`}
            </Note>
          </Panel>
          <Panel
            title="WBS breakdown"
            eyebrow="Top-level WBS"
            actions={<input className="input" placeholder="Filter WBS…" value={filter} onChange={(e) => setFilter(e.target.value)} />}
          >
            <div style={{ maxHeight: 420, overflow: "auto" }}>
              <table className="grid wbs-table">
                <thead>
                  <tr><th>WBS</th><th>Name</th><th>Activities</th><th>Done</th><th>Active</th><th>Critical</th><th>Start</th><th>Finish</th><th>% complete</th></tr>
                </thead>
                <tbody>
                  {o.wbsBreakdown.filter((r) => wbsMatches(r, filter)).map((r) => (
                    <tr key={r.id}>
                      <td className="ident">{r.code}</td>
                      <td>{r.name}</td>
                      <td>{r.activities}</td>
                      <td>{r.completed}</td>
                      <td>{r.inProgress}</td>
                      <td style={{ color: r.critical !== 0 ? "var(--bad)" : undefined }}>{r.critical}</td>
                      <td className="date">{formatDate(r.start)}</td>
                      <td className="date">{formatDate(r.finish)}</td>
                      <td><ProgressBar value={r.percentComplete} />{formatNumber(r.percentComplete, 0)}%</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          </Panel>
          {o.importWarnings.length >= 2 && (
            <details className="import-notes">
              <summary>{`Import notes (${o.importWarnings.length})`}</summary>
              <ul>{o.importWarnings.map((w, i) => <li key={i}>{w}</li>)}</ul>
            </details>
          )}
        </>
      )}
      <Panel title="Tools" eyebrow="Open a tool for a project">
        <p className="muted">
          Pick a tool to work on <span className="ident">{project.shortName}</span>
        </p>
        <ToolGrid exclude={["project-overview"]} />
      </Panel>
    </div>
  );
}
