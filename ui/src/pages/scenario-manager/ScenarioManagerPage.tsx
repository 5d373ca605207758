// Scenario Manager: the project's saved scenarios, their versions, and side-by-side recalculation.
import { Link, useNavigate } from "react-router-dom";
import { Copy, History, Trash2 } from "lucide-react";
import { moduleById } from "../../catalogue/modules";
import {
  EmptyState,
  ErrorBox,
  Loading,
  Note,
  PageHeader,
  Panel,
  VirtualTable,
  deltaTone,
  formatDate,
  formatSigned,
  pageState,
} from "../../components";
import { scenarioPageFor } from "../../shared/scenario/scenarioModel";
import type { SavedScenarioRow } from "../../engine/scenarioTypes";
import { COMPARISON_COUNT_ROWS, kindLabel, scenarioComparisonLink } from "./scenarioManagerModel";
import "../../shared/scenario/scenario.css";
import { useModuleLink } from "../../state/useModuleLink";
import { useScenarioManagerState } from "./useScenarioManagerState";

const MODULE = moduleById("scenario-manager");

export default function ScenarioManagerPage() {
  const {
    selection, project, list, error, ticked, toggle, comparison, compareError, busy, compare, exportComparison,
    history, setHistory, openHistory, restore, renaming, setRenaming, rename, confirming, setConfirming, duplicate, remove,
  } = useScenarioManagerState();
  const navigate = useNavigate();
  const link = useModuleLink();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <div className="row gap">
          <Link className="btn" to={link("project-simulator")}>
            New what-if scenario
          </Link>
          <Link className="btn" to={link("delay-impact")}>
            New delay analysis
          </Link>
          <Link className="btn" to={link("calendar-simulator")}>
            New calendar scenario
          </Link>
        </div>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  const open = (s: SavedScenarioRow) => navigate(link(scenarioPageFor(s.kind), { params: { scenario: s.id } }));
  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      <Panel
        title={
          <>
            Scenarios for <span className="ident">{project?.shortName ?? "the project"}</span>
          </>
        }
        actions={
          <button type="button" className="btn primary" disabled={ticked.size === 0 || busy} onClick={() => void compare()}>
            {busy ? "Calculating…" : `Compare ${ticked.size} selected`}
          </button>
        }
      >
        {!list ? (
          <Loading />
        ) : list.length === 0 ? (
          <EmptyState
            icon="GitBranch"
            title="No scenarios yet"
            text="Build one in the Project Simulator (changes to durations, logic, constraints, calendars) or the Delay Impact Simulator, then save it. Saved scenarios are listed here for every version of this project."
          />
        ) : (
          <table className="sc-table">
            <thead>
              <tr>
                <th />
                <th>Scenario</th>
                <th>Type</th>
                <th>Base schedule</th>
                <th>Version</th>
                <th>Updated</th>
                <th className="num">Last finish Δ</th>
                <th>Last run</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {list.map((s) => (
                <tr key={s.id} data-scenario={s.id}>
                  <td>
                    <input
                      type="checkbox"
                      aria-label={`Select ${s.name}`}
                      disabled={!s.sameBase}
                      title={s.sameBase ? "Select to compare" : "Built on another version of this project — open it and save to move it onto the current schedule"}
                      checked={ticked.has(s.id)}
                      onChange={() => toggle(s.id)}
                    />
                  </td>
                  <td>
                    {renaming?.id === s.id ? (
                      <div className="sc-form">
                        <input className="form-control" aria-label="Name" value={renaming.name} onChange={(e) => setRenaming({ ...renaming, name: e.target.value })} />
                        <input
                          className="form-control"
                          aria-label="Description"
                          placeholder="Description"
                          value={renaming.description}
                          onChange={(e) => setRenaming({ ...renaming, description: e.target.value })}
                        />
                        <div className="row gap">
                          <button type="button" className="btn primary small" onClick={() => void rename()}>
                            Save
                          </button>
                          <button type="button" className="btn small" onClick={() => setRenaming(null)}>
                            Cancel
                          </button>
                        </div>
                      </div>
                    ) : (
                      <>
                        <a href="#" onClick={(e) => (e.preventDefault(), open(s))}>
                          {s.name}
                        </a>
                        {s.description && <div className="muted small">{s.description}</div>}
                      </>
                    )}
                  </td>
                  <td>{kindLabel(s.kind)}</td>
                  <td>
                    {s.baseName ?? "—"}
                    {!s.sameBase && <div style={{ color: "var(--warn)" }}>other version</div>}
                  </td>
                  <td>v{s.version}</td>
                  <td className="date">{s.updatedAt.slice(0, 16)}</td>
                  <td className="num" style={{ color: deltaTone(s.lastSummary?.deltaDays) }}>
                    {s.lastSummary?.deltaDays === undefined ? "—" : formatSigned(s.lastSummary?.deltaDays)}
                  </td>
                  <td className="date">{s.lastSummary?.ranAt ? s.lastSummary.ranAt.slice(0, 16) : "not run"}</td>
                  <td>
                    <div className="row gap-s wrap">
                      <button type="button" className="btn small" onClick={() => open(s)}>
                        Open
                      </button>
                      <button type="button" className="btn small" onClick={() => setRenaming({ id: s.id, name: s.name, description: s.description ?? "" })}>
                        Rename
                      </button>
                      <button type="button" className="btn small" title="Duplicate" aria-label="Duplicate" onClick={() => void duplicate(s.id)}>
                        <Copy size={13} />
                      </button>
                      <button type="button" className="btn small" title="Version history" aria-label="Version history" onClick={() => void openHistory(s.id)}>
                        <History size={13} />
                      </button>
                      <button
                        type="button"
                        className="btn small"
                        title="Open in Schedule Comparison against the engine-recalculated base"
                        onClick={() => navigate(link("schedule-comparison", scenarioComparisonLink(s)))}
                      >
                        Compare…
                      </button>
                      {confirming === s.id ? (
                        <button type="button" className="btn small" style={{ color: "var(--bad)" }} onClick={() => void remove(s.id)}>
                          Confirm delete
                        </button>
                      ) : (
                        <button type="button" className="btn small" title="Delete" aria-label="Delete" onClick={() => setConfirming(s.id)}>
                          <Trash2 size={13} />
                        </button>
                      )}
                    </div>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </Panel>
      {history && (
        <Panel
          title={`Version history — ${history.name}`}
          actions={
            <button type="button" className="btn" onClick={() => setHistory(null)}>
              Close
            </button>
          }
        >
          <table className="sc-table">
            <thead>
              <tr>
                <th>Version</th>
                <th>Saved</th>
                <th>By</th>
                <th>Name</th>
                <th className="num">Changes</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {history.versions.map((v) => (
                <tr key={v.version}>
                  <td>{`v${v.version}${v.version === history.version ? " (current)" : ""}`}</td>
                  <td>{v.savedAt}</td>
                  <td>{v.savedBy ?? "—"}</td>
                  <td>{v.name}</td>
                  <td className="num">{v.edits}</td>
                  <td>
                    {v.version !== history.version && (
                      <button
                        type="button"
                        className="btn small"
                        onClick={() => void restore(history.id, v.version)}
                      >
                        Restore
                      </button>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </Panel>
      )}
      {compareError && <ErrorBox error={compareError} />}
      {comparison && (
        <Panel
          title="Scenario comparison"
          eyebrow="All scenarios recalculated against the current schedule"
          actions={
            <button type="button" className="btn" onClick={exportComparison}>
              CSV
            </button>
          }
        >
          <table className="sc-table" aria-label="Scenario comparison">
            <thead>
              <tr>
                <th>Metric</th>
                <th>Base (engine)</th>
                {comparison.scenarios.map((s) => (
                  <th key={s.id}>{s.name}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              <tr>
                <td>Project finish</td>
                <td className="date">{formatDate(comparison.baseFinish)}</td>
                {comparison.scenarios.map((s) => (
                  <td key={s.id} className="date">
                    {formatDate(s.finish)}
                  </td>
                ))}
              </tr>
              <tr>
                <td>Finish change (days)</td>
                <td>—</td>
                {comparison.scenarios.map((s) => (
                  <td key={s.id} style={{ color: deltaTone(s.deltaDays), fontWeight: 700 }}>
                    {formatSigned(s.deltaDays)}
                  </td>
                ))}
              </tr>
              <tr>
                <td>Critical activities</td>
                <td>{comparison.baseCritical}</td>
                {comparison.scenarios.map((s) => (
                  <td key={s.id}>{s.critical}</td>
                ))}
              </tr>
              {COMPARISON_COUNT_ROWS.map(([label, text]) => (
                <tr key={label}>
                  <td>{label}</td>
                  <td>—</td>
                  {comparison.scenarios.map((s) => (
                    <td key={s.id}>{text(s)}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
          {comparison.milestones.length > 0 && (
            <>
              <h3 className="sub-heading">{`Milestones (${comparison.milestones.length})`}</h3>
              <VirtualTable
                className="sc-table"
                testId="scenario-milestones"
                rows={comparison.milestones}
                rowHeight={28}
                maxHeight={400}
                head={
                  <tr>
                    <th>Milestone</th>
                    <th className="date">Base (engine)</th>
                    {comparison.scenarios.map((s) => (
                      <th key={s.id}>{s.name}</th>
                    ))}
                  </tr>
                }
                renderRow={(m) => (
                  <tr key={m.code}>
                    <td title={`${m.code} ${m.name}`}>
                      <b>{m.code}</b> {m.name}
                    </td>
                    <td className="date">{formatDate(m.base)}</td>
                    {comparison.scenarios.map((s) => {
                      const cell = m.scenarios[String(s.id)];
                      return (
                        <td key={s.id} className="date" style={{ color: deltaTone(cell?.deltaDays) }}>
                          {formatDate(cell?.date)}
                          {cell?.deltaDays ? ` (${formatSigned(cell.deltaDays)})` : ""}
                        </td>
                      );
                    })}
                  </tr>
                )}
              />
            </>
          )}
        </Panel>
      )}
      <Note>
        Scenarios store changes, not copies: each one is recalculated by the Norvo engine on the latest data of its base schedule (for projects
        opened live from P6, that is the last refresh). Every save is kept as a version. Saved scenarios also appear in the Schedule Comparison
        and Change Detective version lists. Exporting scenarios as XER for import into P6 is planned.
      </Note>
    </div>
  );
}
