// The risk register's cards: the open risks, those rated high, the probability-weighted delay and the
// risks used in Monte Carlo.
import { StatCard, counted, formatNumber } from "../../components";
import type { registerCards } from "../../shared/risk/riskModel";
import "../../shared/simulation/montecarlo.css";

export function RiskCards({ cards }: { cards: ReturnType<typeof registerCards> }) {
  return (
    <div className="mc-cards">
      <StatCard label="Open risks" value={cards.open} sub={`${counted(cards.threats, "threat")} · ${counted(cards.opportunities, "opportunity", "opportunities")}`} />
      <StatCard label="High rated" value={cards.high} sub={`after response: ${cards.highAfter}`} tone={cards.high > 0 ? "bad" : undefined} />
      <StatCard
        label="Probability-weighted delay"
        value={`${formatNumber(cards.weighted, 1)} d`}
        sub={`after response ${formatNumber(cards.weightedAfter, 1)} d · simple sum, not a schedule result`}
      />
      <StatCard label="Used in Monte Carlo" value={cards.quantified} sub={`${cards.unlinked} without linked activities`} tone={cards.unlinked > 0 ? "warn" : undefined} />
    </div>
  );
}
