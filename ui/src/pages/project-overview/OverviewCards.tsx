// The overview's two rows of cards: the dates, the variance, the health score and the data source, then
// the activity counts.
import { StatCard, counted, formatDate, formatNumber } from "../../components";
import "../../shared/overview.css";
import { scoreTone, varianceText, varianceTone } from "./overviewModel";
import type { OverviewReply } from "./overviewModel";
import type { useProjectOverviewState } from "./useProjectOverviewState";

type Source = ReturnType<typeof useProjectOverviewState>["source"];
type SourceLines = ReturnType<typeof useProjectOverviewState>["sourceLines"];

export function OverviewCards({ o, source, sourceLines }: { o: OverviewReply; source: Source; sourceLines: SourceLines }) {
  const variance = o.scheduleVarianceDays.value ?? null;
  const score = o.health.score ?? null;
  return (
    <>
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
    </>
  );
}
