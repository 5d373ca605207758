// The explorer's toolbar: the hand-over filter, the search and the filters, grouping, the baseline
// and its version, the columns, the critical colour, expanding and collapsing the WBS, the timescale.
import { X } from "lucide-react";
import { VersionSelect } from "../../shared/versions/VersionSelect";
import { offersBaselineChoice } from "../../shared/versions/versions";
import { ColumnChooser } from "./ColumnChooser";
import { TIMESCALES, collapsibleIds } from "./explorerModel";
import type { ExplorerToolbarSlice } from "./useScheduleExplorerState";
import "./explorer.css";

export function ExplorerToolbar({ options, filter, clearFilter, baselineSource, versions, wbs }: ExplorerToolbarSlice) {
  const {
    search, setSearch, status, setStatus, criticalOnly, setCriticalOnly, milestones, setMilestones, group, setGroup, baseline, setBaseline,
    columns, nameWidth, changeColumns, criticalColour, setCriticalColour, setCollapsed, scale, setScale,
  } = options;
  const { list, compareRef, setCompareRef } = versions;
  return (
    <div className="row gap ex-toolbar">
      {filter && (
        <span className="chip" style={{ color: "var(--warn)", borderColor: "var(--warn)" }}>
          Filter: {filter.label} ({filter.ids.length})
          <button type="button" className="icon-btn" aria-label="Clear filter" onClick={clearFilter}>
            ✕
          </button>
        </span>
      )}
      <input
        className="form-control"
        placeholder="Search activity ID or name"
        aria-label="Search activity ID or name"
        value={search}
        onChange={(e) => setSearch(e.target.value)}
      />
      <select className="form-control" aria-label="Status filter" value={status} onChange={(e) => setStatus(e.target.value)}>
        <option value="all">All statuses</option>
        <option value="NotStarted">Not started</option>
        <option value="InProgress">In progress</option>
        <option value="Completed">Completed</option>
      </select>
      <label className="check-row">
        <input type="checkbox" checked={criticalOnly} onChange={(e) => setCriticalOnly(e.target.checked)} /> Critical only
      </label>
      <label className="check-row">
        <input type="checkbox" checked={milestones} onChange={(e) => setMilestones(e.target.checked)} /> Milestones
      </label>
      <label className="check-row">
        <input type="checkbox" checked={group} onChange={(e) => setGroup(e.target.checked)} /> Group by WBS
      </label>
      <label className="check-row" title={baselineSource}>
        <input type="checkbox" checked={baseline} onChange={(e) => setBaseline(e.target.checked)} /> Baseline
      </label>
      {baseline && list && offersBaselineChoice(list) && (
        <>
          <VersionSelect list={list} value={compareRef} onChange={setCompareRef} />
          {compareRef && (
            <button type="button" className="icon-btn" title="Back to P6 planned dates" aria-label="Back to P6 planned dates" onClick={() => setCompareRef(null)}>
              <X size={14} aria-hidden="true" />
            </button>
          )}
        </>
      )}
      <ColumnChooser shown={columns} nameWidth={nameWidth} onChange={changeColumns} />
      <label className="check-row">
        <input type="checkbox" checked={criticalColour} onChange={(e) => setCriticalColour(e.target.checked)} /> Critical path
      </label>
      {group && (
        <>
          <button type="button" className="btn small" onClick={() => setCollapsed(new Set())}>
            Expand all
          </button>
          <button type="button" className="btn small" onClick={() => setCollapsed(collapsibleIds(wbs ?? []))}>
            Collapse all
          </button>
        </>
      )}
      <span className="ex-scales row gap-s">
        <span className="muted">Timescale</span>
        {TIMESCALES.map((t) => (
          <button key={t} type="button" className={`btn small${scale === t ? " primary" : ""}`} onClick={() => setScale(t)}>
            {t}
          </button>
        ))}
      </span>
    </div>
  );
}
