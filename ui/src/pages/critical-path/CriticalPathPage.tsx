// The critical path explorer: float paths to the project finish or a chosen target, near-critical
// work, traces of driving or full logic from any activity, with a logic diagram of each view.
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, Note, PageHeader, Panel, StatCard, formatDate, formatNumber, pageState } from "../../components";
import { IdentText } from "../../shared/IdentText";
import { LogicDiagram } from "./LogicDiagram";
import { TRACE_LIMITS, dateRange, matchingTargets } from "./criticalModel";
import { useCriticalPathState } from "./useCriticalPathState";
import "./critical.css";

const MODULE = moduleById("critical-path");

export default function CriticalPathPage() {
  const {
    selection,
    reply,
    error,
    busy,
    content,
    active,
    path1,
    view,
    back,
    target,
    setTarget,
    pathsText,
    setPathsText,
    commitPaths,
    search,
    setSearch,
    drivingOnly,
    setDrivingOnly,
    traceMax,
    setTraceMax,
    selected,
    setSelected,
    trace,
    showView,
    isCurrent,
    goBack,
    showInExplorer,
    openInExplorer,
    exportCsv,
  } = useCriticalPathState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <button className="btn" disabled={!reply} onClick={() => void exportCsv()}>
          Export CSV
        </button>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      {!reply || !content ? (
        !error && <Loading label="Calculating paths…" />
      ) : (
        <>
          <div style={{ display: "grid", gridTemplateColumns: "repeat(6, 1fr)", gap: 10, margin: "12px 0" }}>
            <StatCard
              label={reply.target.activityId !== null ? "Target" : "Project finish"}
              value={formatDate(reply.target.activityId !== null ? reply.target.date : reply.norvoFinish)}
              sub={
                reply.target.activityId !== null ? (
                  <>
                    <span className="ident">{reply.target.code ?? ""}</span> {reply.target.name}
                  </>
                ) : (
                  `P6: ${formatDate(reply.p6Finish)}`
                )
              }
              tone={reply.target.activityId === null && reply.norvoFinish === reply.p6Finish ? "ok" : undefined}
            />
            <StatCard
              label="Longest path"
              value={path1 ? `${path1.activityIds.length} acts` : "—"}
              sub={path1 ? dateRange(path1.start, path1.finish) : undefined}
            />
            <StatCard label="Critical" value={formatNumber(reply.criticalCount, 0)} sub={`of ${formatNumber(reply.incompleteCount, 0)} incomplete`} tone="bad" />
            <StatCard
              label="Near-critical"
              value={formatNumber(reply.nearCriticalCount, 0)}
              sub={`float ≤ ${formatNumber(reply.nearCriticalDays, 0)} working days`}
              tone="warn"
            />
            <StatCard
              label="Agreement with P6"
              value={formatNumber(reply.agreement.both, 0)}
              sub={`critical in both · ${reply.agreement.norvoOnly} Norvo-only · ${reply.agreement.p6Only} P6-only`}
              tone={reply.agreement.norvoOnly + reply.agreement.p6Only === 0 ? "ok" : "warn"}
            />
            <StatCard
              label="Engine validation"
              value={reply.engineVerdict.toUpperCase()}
              sub="Norvo CPM vs P6"
              tooltip={reply.engineNote ?? undefined}
              tone={reply.engineVerdict === "pass" ? "ok" : "warn"}
            />
          </div>
          <div className="cp-columns">
            <div className="page-stack">
              <Panel title="Target" eyebrow="Trace float paths to" className="cp-target">
                <input type="search" placeholder="Search milestones…" value={search} onChange={(e) => setSearch(e.target.value)} style={{ width: "100%" }} />
                <select
                  aria-label="Target"
                  value={target ?? ""}
                  onChange={(e) => setTarget(e.target.value === "" ? null : Number(e.target.value))}
                  style={{ width: "100%", marginTop: 6 }}
                >
                  <option value="">Project finish</option>
                  {matchingTargets(reply.targets, search).map((t) => (
                    <option key={t.activityId} value={t.activityId ?? ""}>
                      {`${t.code} — ${t.name} (${formatDate(t.date)})`}
                    </option>
                  ))}
                </select>
                <label className="form-row" style={{ marginTop: 6 }}>
                  <span>Paths to find</span>
                  <input
                    type="number"
                    aria-label="Paths to find"
                    value={pathsText}
                    onChange={(e) => setPathsText(e.target.value)}
                    onBlur={commitPaths}
                    onKeyDown={(e) => {
                      if (e.key === "Enter") (e.target as HTMLInputElement).blur();
                    }}
                    style={{ width: 70 }}
                  />
                </label>
                {busy && <Note>Recalculating…</Note>}
              </Panel>
              <Panel
                title="Float paths"
                eyebrow={
                  reply.target.activityId !== null ? (
                    <>
                      to <span className="ident">{reply.target.code ?? ""}</span>
                    </>
                  ) : (
                    "to project finish"
                  )
                }
                padding={0}
              >
                <table className="grid float-paths">
                  <thead>
                    <tr>
                      <th>Path</th>
                      <th className="num">Float</th>
                      <th className="num">Acts</th>
                      <th>Finish</th>
                    </tr>
                  </thead>
                  <tbody>
                    {reply.paths.map((p) => (
                      <tr key={p.index} className={isCurrent({ kind: "path", index: p.index }) ? "selected" : undefined} style={{ cursor: "pointer" }} onClick={() => showView({ kind: "path", index: p.index })}>
                        <td>
                          <b>{p.index}</b>
                          {p.index === 1 ? " longest" : ""}
                        </td>
                        <td className="num" style={{ color: p.floatDays <= 0 ? "var(--bad)" : undefined }}>
                          {formatNumber(p.floatDays, 1)}d
                        </td>
                        <td className="num">{p.activityIds.length}</td>
                        <td className="date">{formatDate(p.finish)}</td>
                      </tr>
                    ))}
                    <tr className={view.kind === "near" ? "selected" : undefined} style={{ cursor: "pointer" }} onClick={() => showView({ kind: "near" })}>
                      <td>Near-critical</td>
                      <td />
                      <td className="num">{reply.nearCriticalCount}</td>
                      <td />
                    </tr>
                  </tbody>
                </table>
              </Panel>
            </div>
            <div className="page-stack">
              <Panel
                title={
                  <span className="view-title" style={{ display: "flex", gap: 8, alignItems: "center" }}>
                    {back.length > 0 && (
                      <button
                        className="btn small"
                        onClick={goBack}
                      >
                        Back
                      </button>
                    )}
                    <span className="view-title-text">
                      <IdentText text={content.title} ids={content.activities.filter((a) => a.id === content.root).map((a) => a.code)} />
                    </span>
                  </span>
                }
                actions={
                  <>
                    <label className="check-row">
                      <input type="checkbox" checked={drivingOnly} onChange={(e) => setDrivingOnly(e.target.checked)} /> Driving links only
                    </label>
                    <button
                      className="btn small"
                      disabled={content.activities.length === 0}
                      onClick={() => showInExplorer(content)}
                    >
                      Show in Schedule Explorer
                    </button>
                  </>
                }
              >
                {content.activities.length === 0 ? (
                  <Note>No activities on this path.</Note>
                ) : (
                  <LogicDiagram
                    activities={content.activities}
                    relationships={content.relationships}
                    drivingOnly={drivingOnly}
                    root={content.root}
                    selected={selected}
                    dataDate={reply.dataDate}
                    onSelect={setSelected}
                  />
                )}
              </Panel>
              {active ? (
                <Panel
                  title={
                    <>
                      <span className="ident">{active.code}</span> — {active.name}
                    </>
                  }
                  eyebrow="Trace dependencies"
                >
                  <p>
                    {dateRange(active.start, active.finish)} · TF Norvo {formatNumber(active.totalFloatDays, 1)}d · P6 {formatNumber(active.p6TotalFloatDays, 1)}d
                  </p>
                  <div style={{ display: "flex", gap: 6, flexWrap: "wrap" }}>
                    <button className="btn small" onClick={() => trace("pred", true)}>Driving predecessors</button>
                    <button className="btn small" onClick={() => trace("pred", false)}>All predecessors</button>
                    <button className="btn small" onClick={() => trace("succ", true)}>Driving successors</button>
                    <button className="btn small" onClick={() => trace("succ", false)}>All successors</button>
                    <select aria-label="max" value={traceMax} onChange={(e) => setTraceMax(Number(e.target.value))}>
                      {TRACE_LIMITS.map((n) => (
                        <option key={n} value={n}>
                          max {n}
                        </option>
                      ))}
                    </select>
                    <button className="btn small" title="Recalculate float paths to this activity" onClick={() => setTarget(active.id)}>
                      Use as target
                    </button>
                    <button className="btn small" onClick={() => openInExplorer(active.id)}>
                      Open in Schedule Explorer
                    </button>
                  </div>
                </Panel>
              ) : (
                <Panel title="Select an activity in the diagram" eyebrow="Trace dependencies">
                  <Note>Click a bar or row, then trace its driving or full logic backwards or forwards.</Note>
                </Panel>
              )}
            </div>
          </div>
          <Note>
            Paths, float and driving links come from the Norvo CPM engine (P6 total float shown alongside; amber TF P6 values mark activities where Norvo and
            P6 disagree on criticality). Path float is measured to the selected target. Scenario-to-scenario path comparison arrives with the Scenario
            Manager.
          </Note>
        </>
      )}
    </div>
  );
}
