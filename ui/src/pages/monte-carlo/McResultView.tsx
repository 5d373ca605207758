// A finished simulation: the engine's note, the finish cards, the distribution chart and the detail tabs.
import { Note, Panel, StatCard, counted, formatDate, formatNumber, formatSigned } from "../../components";
import { FinishDistributionChart } from "../../shared/simulation/FinishDistributionChart";
import { SimulationDetailTabs } from "../../shared/simulation/SimulationDetailTabs";
import { confidenceTone, daysBetween } from "../../shared/simulation/mcModel";
import type { McResult } from "../../shared/simulation/mcModel";
import "../../shared/simulation/montecarlo.css";

// Card labels are set in capitals, and a capital sigma would read as a sum: σ keeps its own case.
const MEAN_SIGMA = (
  <>
    Mean ± <span style={{ textTransform: "none" }}>σ</span>
  </>
);

export function McResultView({ result }: { result: McResult }) {
  const p = (n: number) => result.finish.percentiles[n] ?? null;
  const det = result.deterministicFinish;
  const engineGap = daysBetween(result.p6Finish, det);
  return (
    <>
      {result.cancelled && <Note>{`Stopped early — results use ${result.iterations} completed iterations.`}</Note>}
      {engineGap !== null && Math.abs(engineGap) > 0.001 && (
        <Note>{`The deterministic finish is the Norvo engine’s (${formatDate(det, true)}); P6 shows ${formatDate(result.p6Finish, true)}. Percentiles are measured on the engine, so they are consistent with the deterministic date shown here.`}</Note>
      )}
      <div className="mc-cards" data-testid="mc-cards">
        <StatCard
          label="Deterministic finish"
          value={formatDate(det)}
          sub={`${formatNumber(result.deterministicConfidencePct, 0)}% chance of meeting it`}
          tone={confidenceTone(result.deterministicConfidencePct)}
        />
        <StatCard label="P50" value={formatDate(p(50))} sub={`${formatSigned(daysBetween(det, p(50)))} d vs deterministic`} />
        <StatCard label="P80" value={<span className="date" data-testid="mc-p80">{formatDate(p(80))}</span>} sub={`contingency ${formatSigned(daysBetween(det, p(80)))} d`} tone="warn" />
        <StatCard label="P90" value={formatDate(p(90))} sub={`range ${formatDate(p(0))} – ${formatDate(p(100))}`} />
        {result.target ? (
          <StatCard label="Target date" value={`${formatNumber(result.targetConfidencePct, 0)}%`} sub={`chance of finishing by ${formatDate(result.target)}`} />
        ) : (
          <StatCard label={MEAN_SIGMA} value={formatDate(result.finish.mean)} sub={`σ ${formatNumber(result.finish.stdevDays, 1)} days · ${counted(result.iterations, "iteration")}`} />
        )}
      </div>
      <Panel
        title="Finish date distribution"
        eyebrow={`${counted(result.iterations, "iteration")} · seed ${result.seed} · ${counted(result.threads, "thread")} · ${formatNumber(result.elapsedMs / 1000, 1)} s · ${result.uncertainActivities} uncertain of ${counted(result.networkActivities, "activity", "activities")}`}
      >
        <FinishDistributionChart
          results={[result]}
          markers={[
            { label: "Deterministic", date: det, colour: "var(--muted)" },
            { label: "P80", date: p(80), colour: "var(--warn)" },
            ...(result.target ? [{ label: "Target", date: result.target, colour: "var(--bad)" }] : []),
          ]}
        />
      </Panel>
      <SimulationDetailTabs result={result} />
    </>
  );
}
