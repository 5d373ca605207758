// What the factors do: the scenario's cards, the labour cost and remaining work, each group's figures and
// the tabbed details of the run.
import { Panel, StatCard, WholeWords, formatNumber, formatSigned } from "../../components";
import { contextIds } from "../../shared/scenario/contextIds";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import { scopeText } from "../../shared/scenario/scenarioModel";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";
import type { ProductivityFactor, ProductivityReply } from "./productivityModel";

export function ProductivityResults({
  context,
  factors,
  reply,
  running,
  days,
  costChange,
}: {
  context: ScenarioContext;
  factors: ProductivityFactor[];
  reply: ProductivityReply;
  running: boolean;
  days: { before: number; after: number } | null;
  costChange: number;
}) {
  return (
    <>
      <EngineBaseWarning result={reply.result} />
      <ScenarioKpis result={reply.result} />
      <div className="sc-cards">
        <StatCard
          label="Remaining labour cost"
          value={reply.costData ? formatNumber(reply.labourCostAfter, 0) : "no cost data"}
          sub={
            reply.costData
              ? `${formatSigned(costChange, 0)} vs ${formatNumber(reply.labourCostBefore, 0)} (labour units scale with productivity)`
              : "Assign labour resources with costs in P6 to see cost impact"
          }
          tone={costChange > 0.5 ? "bad" : costChange < -0.5 ? "ok" : undefined}
        />
        <StatCard
          label="Remaining work in the factors’ scope"
          value={`${formatNumber(days?.after, 0)} d`}
          sub={`was ${formatNumber(days?.before, 0)} activity-days${running ? " · recalculating…" : ""}`}
        />
      </div>
      <Panel title="By group">
        <table className="table" data-testid="groups">
          <thead>
            <tr>
              <th>Group</th>
              <th className="num">Productivity</th>
              <th className="num">Activities</th>
              <th className="num">Remaining days</th>
              <th className="num">Labour cost</th>
              <th className="num">Observed</th>
            </tr>
          </thead>
          <tbody>
            {reply.groups.map((g) => {
              const scope = factors.find((f) => f.id === g.id)?.scope ?? { kind: "all" as const };
              return (
                <tr key={g.id}>
                  <td>
                    <b>
                      <WholeWords known={context ? contextIds(context) : undefined}>{g.label}</WholeWords>
                    </b>
                    <div className="muted small">
                      <WholeWords known={context ? contextIds(context) : undefined}>{scopeText(scope, context)}</WholeWords>
                    </div>
                  </td>
                  <td className="num">{g.factorPct}%</td>
                  <td className="num">
                    {g.activities > 0 ? (
                      g.activities
                    ) : (
                      <span style={{ color: "var(--warn)" }} title="All activities in this group are complete, milestones or level of effort">
                        0 open
                      </span>
                    )}
                  </td>
                  <td className="num">
                    {formatNumber(g.remainingDaysBefore, 1)} → <b>{formatNumber(g.remainingDaysAfter, 1)}</b>
                  </td>
                  <td className="num">
                    {g.labourCostBefore > 0 ? `${formatNumber(g.labourCostBefore, 0)} → ${formatNumber(g.labourCostAfter, 0)}` : "—"}
                  </td>
                  <td className="num">{g.observed ? `${formatNumber(g.observed.factorPct, 0)}% (${g.observed.completed})` : "—"}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </Panel>
      <ScenarioResultTabs result={reply.result} />
    </>
  );
}
