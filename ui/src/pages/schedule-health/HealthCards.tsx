// The health report's cards: the score, the DCMA checks, the flagged activities, the critical path
// test, the engine's validation and the data date.
import { StatCard, formatDate, formatNumber } from "../../components";
import type { ProjectRecord } from "../../engine/shellTypes";
import "../../shared/statCards.css";
import { dcmaCard, scoreTone } from "./healthModel";
import type { HealthReport, Tone } from "./healthModel";

export function HealthCards({
  report,
  project,
  flaggedCount,
  cpt,
}: {
  report: HealthReport;
  project: ProjectRecord | null;
  flaggedCount: number;
  cpt: { value: string; sub: string; tone: Tone };
}) {
  return (
    <div className="stat-cards" style={{ display: "grid", gridTemplateColumns: "repeat(6, 1fr)", gap: 10, margin: "12px 0" }}>
      <StatCard
        label="Health score"
        value={report.score === null ? "—" : formatNumber(report.score, 0)}
        sub={`${report.checksPassed} of ${report.checksApplicable} applicable checks passed`}
        tone={scoreTone(report.score)}
      />
      <StatCard label="DCMA checks" value={dcmaCard(report.checks)} sub="applicable DCMA checks passed" />
      <StatCard
        label="Flagged activities"
        value={formatNumber(flaggedCount, 0)}
        sub={`of ${formatNumber(report.population, 0)} activities`}
        tone={flaggedCount > 0 ? "warn" : "ok"}
      />
      <StatCard label="Critical path test" value={cpt.value} sub={cpt.sub} tone={cpt.tone} />
      <StatCard
        label="Engine validation"
        value={report.criticalPathTest ? report.criticalPathTest.engineVerdict.toUpperCase() : "—"}
        sub="Norvo CPM vs P6 on this project"
        tooltip={report.criticalPathTest?.engineNote ?? undefined}
        tone={report.criticalPathTest?.engineVerdict === "pass" ? "ok" : "warn"}
      />
      <StatCard label="Data date" value={formatDate(report.dataDate)} sub={project?.shortName ?? ""} />
    </div>
  );
}
