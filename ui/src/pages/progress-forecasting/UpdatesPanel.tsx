// The loaded updates of the project: each one's progress, indices, forecast finish and its accuracy
// against the newest forecast, the current one marked.
import { Panel, deltaTone, formatDate, formatNumber } from "../../components";
import "../../components/tableFit.css";
import "../../shared/overview.css";
import { accuracyColour, indexText, productivityText, signedText } from "./progressModel";
import type { ProgressReply } from "./progressModel";

export function UpdatesPanel({ r }: { r: ProgressReply }) {
  return (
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
  );
}
