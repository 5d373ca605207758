// The baselines P6 holds for the project: each with its type, dates, import and comparison.
import { Panel, formatDate } from "../../components";
import { WholeWords } from "../../components/WholeWords";
import type { ModuleId } from "../../catalogue/modules";
import type { P6BaselineEntry, VersionList } from "../../engine/versionTypes";
import "../../shared/scenario/scenario.css";
import { p6EmptyText } from "./baselineModel";

export function P6BaselinesPanel({
  list,
  busy,
  go,
  importP6,
}: {
  list: VersionList;
  busy: boolean;
  go: (moduleId: ModuleId, ref: string) => void;
  importP6: (b: P6BaselineEntry) => void;
}) {
  const p6 = list.p6Baselines;
  return (
    <Panel title="P6 baselines" eyebrow="Read from the P6 database">
      {p6.length === 0 ? (
        <p className="muted">{p6EmptyText(list.p6Note)}</p>
      ) : (
        <table className="sc-table">
          <thead>
            <tr>
              <th>Baseline</th>
              <th>Type</th>
              <th>Data date</th>
              <th>Finish</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {p6.map((b) => (
              <tr key={b.ref}>
                <td>
                  <b>
                    <WholeWords>{b.baseline.name || b.baseline.shortName}</WholeWords>
                  </b>
                  <div className="muted small">
                    <span className="ident">{b.baseline.shortName}</span>
                    {b.baseline.isProjectBaseline ? " · assigned project baseline in P6" : ""}
                  </div>
                </td>
                <td>{b.baseline.baselineType ?? "—"}</td>
                <td className="date">{formatDate(b.baseline.dataDate)}</td>
                <td className="date">{formatDate(b.baseline.finish)}</td>
                <td>
                  <div className="row gap-s">
                    {b.imported ? (
                      <span className="muted">in Norvo</span>
                    ) : (
                      <button
                        type="button"
                        className="btn small"
                        disabled={busy}
                        onClick={() => importP6(b)}
                      >
                        Import
                      </button>
                    )}
                    <button type="button" className="btn small" onClick={() => go("schedule-comparison", b.ref)}>
                      Compare
                    </button>
                  </div>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Panel>
  );
}
