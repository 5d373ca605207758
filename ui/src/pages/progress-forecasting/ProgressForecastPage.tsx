// Progress and forecasting: earned value and earned schedule against a chosen baseline, the S-curves,
// and the trend across the loaded updates of the project.
import { moduleById } from "../../catalogue/modules";
import {
  ChartLegend,
  EmptyState,
  ErrorBox,
  Loading,
  Note,
  NoScheduleState,
  PageHeader,
  Panel,
  StatCard,
  ValueChart,
  deltaTone,
  formatAmount,
  formatDate,
  formatNumber,
  formatTimeValue,
} from "../../components";
import "../../components/tableFit.css";
import { VersionSelect } from "../../shared/versions/VersionSelect";
import "../../shared/overview.css";
import {
  accuracyColour,
  completeTone,
  curveEyebrow,
  curveSeries,
  finishTone,
  indexText,
  indexTone,
  productivityText,
  signedText,
  spiTone,
  unitOf,
} from "./progressModel";
import type { ProgressReply } from "./progressModel";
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
  const unit = r ? unitOf(r.measure) : "";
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
          <div className="stat-row">
            <StatCard
              label="Complete vs planned"
              value={`${formatNumber(c.percentComplete, 1)}%`}
              sub={`planned ${formatNumber(c.percentPlanned, 1)}% at ${formatDate(c.dataDate)}`}
              tone={completeTone(c)}
            />
            <StatCard
              label="SPI / SPI(t)"
              value={`${indexText(c.spi)} / ${indexText(c.spiT)}`}
              sub={`schedule variance ${signedText(r.sv, 0)}${unit}`}
              tone={spiTone(c)}
            />
            <StatCard
              label="CPI"
              value={indexText(c.cpi)}
              sub={r.cv !== null ? `cost variance ${signedText(r.cv, 0)}` : "needs actual cost"}
              tone={indexTone(c.cpi)}
            />
            <StatCard
              label="Forecast finish"
              value={formatDate(c.forecastFinish)}
              sub={`P6 schedule · baseline ${formatDate(r.baselineFinish)} (${signedText(c.finishVarianceDays, 1)} d)`}
              tone={finishTone(c.finishVarianceDays)}
            />
            <StatCard label="Earned-schedule forecast" value={formatDate(c.esForecast)} sub="baseline duration ÷ SPI(t)" />
          </div>
          {r.measure === "cost" && (
            <div className="stat-row cost-row">
              <StatCard label="BAC" value={formatAmount(r.bac)} sub="baseline budget" />
              <StatCard label="EAC (CPI)" value={formatAmount(r.eacCpi)} sub={`at planned rate: ${formatAmount(r.eacPlannedRate)}`} />
              <StatCard label="ETC" value={formatAmount(r.etc)} />
              <StatCard label="VAC" value={formatAmount(r.vac)} tone={r.vac !== null && r.vac < 0 ? "bad" : undefined} />
              <StatCard label="TCPI" value={indexText(r.tcpi)} sub="efficiency needed to finish on budget" tone={r.tcpi !== null && r.tcpi > 1.1 ? "bad" : undefined} />
            </div>
          )}
          <ProgressCurve reply={r} />
          <Panel title={`Updates (${r.updates.length})`} eyebrow="Trend and forecast accuracy">
            <table className="grid fit-table updates-table">
              <thead>
                <tr>
                  <th className="grow">Update</th><th className="date">Data date</th><th>% complete</th><th>SPI</th><th>SPI(t)</th><th>CPI</th><th>Forecast finish</th>
                  <th>vs baseline (d)</th><th>vs latest forecast (d)</th><th>Done / active</th><th>Productivity</th>
                </tr>
              </thead>
              <tbody>
                {r.updates.map((u, i) => (
                  <tr key={`${u.label}-${i}`} className={u.isCurrent ? "selected current-update" : undefined}>
                    <td className="give" title={u.label}>
                      {u.label}
                    </td>
                    <td className="date">{formatDate(u.dataDate)}</td>
                    <td>{formatNumber(u.percentComplete, 1)}</td>
                    <td>{indexText(u.spi)}</td>
                    <td>{indexText(u.spiT)}</td>
                    <td>{indexText(u.cpi)}</td>
                    <td className="date">{formatDate(u.forecastFinish)}</td>
                    <td style={{ color: deltaTone(u.finishVarianceDays) }}>{signedText(u.finishVarianceDays, 1)}</td>
                    <td style={{ color: accuracyColour(u.forecastErrorDays) }}>{signedText(u.forecastErrorDays, 1)}</td>
                    <td>{`${u.completed} / ${u.inProgress}`}</td>
                    <td>{productivityText(u.observedProductivityPct)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </Panel>
          <Note>
            EV = baseline budget × % complete (physical % where P6 uses it, otherwise duration %); PV spreads each baseline activity’s budget evenly between its baseline dates. “vs latest forecast” shows how far each update’s finish forecast was from the newest one — a measure of forecast accuracy. Updates are the other loaded versions of this project (XER imports or P6 reads).
          </Note>
        </>
      )}
    </div>
  );
}

function ProgressCurve({ reply }: { reply: ProgressReply }) {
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
