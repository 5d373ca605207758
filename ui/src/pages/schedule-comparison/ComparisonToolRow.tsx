// The tool row of the comparison's rows: the filter, "Changed only", the order, the number of rows and
// "Show in Schedule Explorer".
import { formatNumber } from "../../components";
import type { RowOrder } from "../../shared/versions/comparisonView";
import type { ScheduleComparisonState } from "./useScheduleComparisonState";
import "../../shared/versions/compare.css";

export function ComparisonToolRow({ state, rows }: { state: ScheduleComparisonState["tools"]; rows: number }) {
  const { text, setText, changedOnly, setChangedOnly, order, setOrder, canShowInExplorer, showInExplorer } = state;
  return (
    <div className="row gap pad tool-row">
      <input
        className="form-control"
        placeholder="Filter activities"
        aria-label="Filter activities"
        value={text}
        onChange={(e) => setText(e.target.value)}
      />
      <label className="check-row">
        <input type="checkbox" checked={changedOnly} onChange={(e) => setChangedOnly(e.target.checked)} /> Changed only
      </label>
      <select
        className="form-control"
        aria-label="Order"
        value={order}
        onChange={(e) => setOrder(e.target.value as RowOrder)}
      >
        <option value="variance">Largest finish variance first</option>
        <option value="date">By date</option>
      </select>
      <span className="muted">{formatNumber(rows)} rows</span>
      <button
        type="button"
        className="btn"
        disabled={!canShowInExplorer}
        onClick={showInExplorer}
      >
        Show in Schedule Explorer
      </button>
    </div>
  );
}
