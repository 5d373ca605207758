// The line under the explorer's grid: how many activities are listed, the bars' colours, the baseline's
// source and the data date.
import { formatDate, formatNumber } from "../../components";
import { activityRowCount } from "./explorerModel";
import type { ExplorerRow } from "./explorerModel";
import type { ScheduleViewReply } from "../../engine/explorerTypes";
import "./explorer.css";

export function ExplorerLegend({ rows, reply }: { rows: readonly ExplorerRow[]; reply: ScheduleViewReply }) {
  return (
    <div className="ex-legend row gap">
      <span className="ex-count-line">
        {formatNumber(activityRowCount(rows))} of {formatNumber(reply.activities.length)} activities
      </span>
      <span className="legend-swatch" style={{ background: "var(--remaining-bar)" }} /> Remaining
      <span className="legend-swatch" style={{ background: "var(--critical-bar)" }} /> Critical (P6 float)
      <span className="legend-swatch" style={{ background: "var(--actual-bar)" }} /> Actual
      <span className="legend-swatch" style={{ background: "var(--baseline-bar)" }} /> Baseline: {reply.baselineSource}
      <span style={{ color: "var(--bad)" }}>┆ Data date {formatDate(reply.dataDate, true)}</span>
      <span className="muted">Durations and float in working days of each activity's calendar.</span>
    </div>
  );
}
