// Progress and forecasting: earned value and earned schedule against a chosen baseline, the S-curves,
// and the trend across the loaded updates of the project.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, Note, NoScheduleState, PageHeader, Panel } from "../../components";
import { VersionSelect } from "../../shared/versions/VersionSelect";
import "../../shared/overview.css";
import { ProgressCards } from "./ProgressCards";
import { ProgressCurve } from "./ProgressCurve";
import { UpdatesPanel } from "./UpdatesPanel";
import { useProgressForecastState } from "./useProgressForecastState";

const MODULE = moduleById("progress-forecasting");

export default function ProgressForecastPage() {
  const { selection, project, compareRef, setCompareRef, versions, reply, error, exportCsv } = useProgressForecastState();

  if (!selection || !project) {
    return (
      <div className="page-stack">
        <PageHeader module={MODULE} />
        <NoScheduleState />
      </div>
    );
  }

  const r = reply;
  const c = r?.current;
  return (
    <div className="page-stack">
      <PageHeader
        module={MODULE}
        actions={
          <button type="button" className="btn" disabled={!r} onClick={() => void exportCsv()}>
            CSV
          </button>
        }
      />
      {versions.error && <ErrorBox error={versions.error} />}
      {error && <ErrorBox error={error} />}
      <Panel>
        {versions.list ? (
          <VersionSelect list={versions.list} value={compareRef} onChange={setCompareRef} label="Measure against baseline" />
        ) : (
          <Loading />
        )}
      </Panel>
      {versions.list && !compareRef && (
        <EmptyState
          icon="Flag"
          title="Choose a baseline"
          text="Earned value needs a baseline: create one in Baseline Manager or pick a P6 baseline above."
        />
      )}
      {compareRef && !r && !error && <Loading label="Measuring progress…" />}
      {r && c && (
        <>
          {r.notes.map((n) => (
            <div key={n} className="warning-panel" role="status">
              {n}
            </div>
          ))}
          <ProgressCards r={r} />
          <ProgressCurve reply={r} />
          <UpdatesPanel r={r} />
          <Note>
            EV = baseline budget × % complete (physical % where P6 uses it, otherwise duration %); PV spreads each baseline activity’s budget evenly between its baseline dates. “vs latest forecast” shows how far each update’s finish forecast was from the newest one — a measure of forecast accuracy. Updates are the other loaded versions of this project (XER imports or P6 reads).
          </Note>
        </>
      )}
    </div>
  );
}
