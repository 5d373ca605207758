// The field-by-field change log between two versions of the selected project, ranked by impact.
import { Note, Panel, StatCard, WholeWords, deltaTone, formatNumber, formatSigned } from "../../components";
import { ComparisonFrame } from "../../shared/versions/ComparisonFrame";
import { categoryChips, changeCards, changeLogCsv } from "../../shared/versions/comparisonView";
import type { ImpactFilter } from "../../shared/versions/comparisonView";
import { useChangeDetectiveState } from "./useChangeDetectiveState";
import type { Impact } from "../../engine/versionTypes";
import "../../shared/versions/compare.css";
import "../../shared/statCards.css";

const MAX_ROWS = 3000;
const IMPACT_COLOURS: Record<Impact, string> = { high: "var(--bad)", medium: "var(--warn)", low: "var(--muted)" };

export function ChangeDetectivePage() {
  const { comparison, category, setCategory, impact, setImpact, text, setText, rows } = useChangeDetectiveState();

  return (
    <ComparisonFrame
      moduleId="change-detective"
      comparison={comparison}
      busyText="Analysing changes…"
      exportName="change-log"
      exportLabel="change log"
      exportRows={changeLogCsv}
    >
      {(reply) => (
        <>
          <div className="stat-cards">
            {changeCards(reply).map((c) => (
              <StatCard key={c.label} label={c.label} value={c.value} sub={c.subIds ? <WholeWords known={new Set(c.subIds)}>{c.sub ?? ""}</WholeWords> : c.sub} tone={c.tone} />
            ))}
          </div>
          <Panel padding={0}>
            <div className="chips pad" role="group" aria-label="Categories">
              {categoryChips(reply).map((c) => (
                <button
                  key={c.label}
                  type="button"
                  className={`chip${category === c.category ? " active" : ""}`}
                  aria-pressed={category === c.category}
                  onClick={() => setCategory(c.category === null || category === c.category ? null : c.category)}
                >
                  {c.label}
                </button>
              ))}
            </div>
            <div className="row gap pad tool-row">
              <input
                className="form-control"
                placeholder="Search activity, field or value"
                aria-label="Search activity, field or value"
                value={text}
                onChange={(e) => setText(e.target.value)}
              />
              <select
                className="form-control"
                aria-label="Impact"
                value={impact}
                onChange={(e) => setImpact(e.target.value as ImpactFilter)}
              >
                <option value="all">All impacts</option>
                <option value="medium">Medium and high</option>
                <option value="high">High only</option>
              </select>
              <span className="muted changes-count">{formatNumber(rows.length)} changes</span>
            </div>
            {rows.length === 0 ? (
              <p className="muted pad">No changes for this filter.</p>
            ) : (
              <div style={{ overflow: "auto", maxHeight: 620 }}>
                <table className="grid change-log">
                  <thead>
                    <tr>
                      <th>Impact</th>
                      <th>Category</th>
                      <th>Activity</th>
                      <th>Field</th>
                      <th>Previous</th>
                      <th>Current</th>
                      <th className="num">Finish moved</th>
                    </tr>
                  </thead>
                  <tbody>
                    {rows.slice(0, MAX_ROWS).map((c, i) => (
                      <tr key={i}>
                        <td>
                          <span
                            className="small-chip impact-chip"
                            style={{ color: IMPACT_COLOURS[c.impact], borderColor: IMPACT_COLOURS[c.impact] }}
                          >
                            {c.impact}
                          </span>
                        </td>
                        <td>{c.category}</td>
                        <td>
                          <b className="ident">{c.activityCode}</b>
                          <div className="muted small">{c.activityName}</div>
                        </td>
                        <td>{c.field}</td>
                        <td className="muted">{c.before === "" ? "—" : c.before}</td>
                        <td>{c.after === "" ? "—" : c.after}</td>
                        <td className="num" style={{ color: deltaTone(c.finishImpactDays) }}>
                          {formatSigned(c.finishImpactDays)}
                        </td>
                      </tr>
                    ))}
                  </tbody>
                </table>
                {rows.length > MAX_ROWS && (
                  <p className="muted pad">
                    Showing {formatNumber(MAX_ROWS)} of {formatNumber(rows.length)} — filter, or use Export CSV for the
                    full log.
                  </p>
                )}
              </div>
            )}
          </Panel>
          <Note>
            Impact: high = the activity is critical in the current version and now finishes later; medium = finishes later,
            or a logic/duration/constraint change on a critical activity; low = everything else.
          </Note>
        </>
      )}
    </ComparisonFrame>
  );
}

export default ChangeDetectivePage;
