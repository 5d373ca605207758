// An integrated run's cost results: the notes when cost is missing or did not vary, the cost cards, the
// tabs of the S-curve, the joint confidence and the breakdown, and the schedule of the same iterations.
import { ErrorBox, Note, Panel, StatCard, TabBar, formatAmount, formatDate, formatNumber, formatSigned } from "../../components";
import { DatedText } from "../../components/DatedText";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import { FinishDistributionChart } from "../../shared/simulation/FinishDistributionChart";
import type { McResult } from "../../shared/simulation/mcModel";
import "../../shared/simulation/montecarlo.css";
import { CostBreakdownTable, CostCurve, JointConfidenceChart } from "./CostCharts";
import { costDidNotVary, jointTone, noVariationHelp } from "./costRiskModel";
import type { CostSettings, CostStats } from "./costRiskModel";
import type { Tab } from "./useCostRiskState";

export function CostResult({
  result,
  c,
  cost,
  costs,
  tab,
  setTab,
  editCost,
}: {
  result: McResult;
  c: CostStats;
  cost: CostSettings;
  costs: ScenarioContext["costs"] | null;
  tab: Tab;
  setTab: (tab: Tab) => void;
  editCost: (change: Partial<CostSettings>) => void;
}) {
  const help = noVariationHelp(costs);
  return (
    <>
      <>
        {!c.costData && <ErrorBox error="This project has no resource or expense cost and no indirect or risk cost was entered, so cost results are zero." />}
        {costDidNotVary(c) && (
          <div className="cr-no-variation" data-testid="cr-no-variation" style={{ color: "var(--warn)" }}>
            {help.text}{" "}
            <button className="btn" onClick={() => editCost({ rules: [...cost.rules, help.rule] })}>
              Add a −5% / 0 / +15% rule
            </button>
          </div>
        )}
        <div className="mc-cards" data-testid="cr-cards">
          <StatCard label="Deterministic remaining cost" value={formatAmount(c.deterministic)} sub={`${formatNumber(c.confidencePct, 0)}% chance of not exceeding it`} tone={c.confidencePct < 50 ? "bad" : "warn"} />
          <StatCard label="P50 cost" value={formatAmount(c.percentiles[50])} sub={`${formatSigned((c.percentiles[50] ?? 0) - c.deterministic, 0)} vs deterministic`} />
          <StatCard label="P80 cost" value={formatAmount(c.percentiles[80])} sub={`contingency ${formatAmount((c.percentiles[80] ?? 0) - c.deterministic)}`} tone="warn" />
          <StatCard label="P90 cost" value={formatAmount(c.percentiles[90])} sub={`σ ${formatAmount(c.stdev)}`} />
          <StatCard label="Joint confidence" value={`${formatNumber(c.jointConfidencePct, 0)}%`} sub={`finish by ${formatDate(c.jointDate)} and cost ≤ ${formatAmount(c.jointBudget)}`} tone={jointTone(c.jointConfidencePct)} />
        </div>
        <TabBar<Tab>
          tabs={[
            { id: "curve", label: "Cost S-curve" },
            { id: "joint", label: "Joint confidence (cost vs finish)" },
            { id: "breakdown", label: "Cost breakdown" },
          ]}
          current={tab}
          onChange={setTab}
        />
        <Panel eyebrow={<DatedText>{`${result.iterations} iterations · seed ${result.seed} · schedule P80 ${formatDate(result.finish.percentiles[80])}`}</DatedText>}>
          {tab === "curve" && <CostCurve c={c} />}
          {tab === "joint" && <JointConfidenceChart c={c} iterations={result.iterations} />}
          {tab === "breakdown" && <CostBreakdownTable c={c} />}
        </Panel>
        <Panel title="Schedule (same iterations)">
          <FinishDistributionChart results={[result]} height={200} markers={[{ label: "Deterministic", date: result.deterministicFinish, colour: "var(--muted)" }]} />
        </Panel>
        <Note>Remaining cost only (actual cost to date is excluded). Cost comes from P6 resource assignments and expenses; escalation is applied to the mid-point of the remaining duration.</Note>
      </>
    </>
  );
}
