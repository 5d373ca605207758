// The S-curves of the baseline plan, the actual and forecast progress and the value earned at each update.
import { ChartLegend, Panel, ValueChart, formatTimeValue } from "../../components";
import { curveEyebrow, curveSeries } from "./progressModel";
import type { ProgressReply } from "./progressModel";

export function ProgressCurve({ reply }: { reply: ProgressReply }) {
  const s = curveSeries(reply);
  return (
    <Panel title="S-curve" eyebrow={curveEyebrow(reply)}>
      <ValueChart
        series={[
          { name: "Baseline", color: "var(--muted)", pts: s.baseline, dash: true },
          { name: "Actual + forecast", color: "var(--accent)", pts: s.forecast },
          { name: "Earned", color: "var(--ok)", pts: s.earned, dots: true },
        ]}
        markers={Number.isNaN(s.marker) ? [] : [{ x: s.marker, label: "Data date", color: "var(--bad)" }]}
        xFormat={formatTimeValue}
        xTime="days"
        yFormat={(y) => `${y.toFixed(0)}%`}
      />
      <ChartLegend
        items={[
          { color: "var(--muted)", label: "Baseline plan" },
          { color: "var(--accent)", label: "Actual to date + current forecast" },
          { color: "var(--ok)", label: "Earned at each update" },
        ]}
      />
    </Panel>
  );
}
