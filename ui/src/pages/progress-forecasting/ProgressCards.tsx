// The forecast's cards: progress against plan, the schedule and cost indices, the forecast finishes, and
// with a cost measure the budget, the estimates at completion and the efficiency needed.
import { StatCard, formatAmount, formatDate, formatNumber } from "../../components";
import "../../shared/overview.css";
import { completeTone, finishTone, indexText, indexTone, signedText, spiTone, unitOf } from "./progressModel";
import type { ProgressReply } from "./progressModel";

export function ProgressCards({ r }: { r: ProgressReply }) {
  const unit = unitOf(r.measure);
  const c = r.current;
  return (
    <>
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
    </>
  );
}
