// The recovery plans as ranked: the cards of the current finish, the target, the plans meeting it and
// the one recommended, and the ranking, whose rows pick the plan shown below.
import { Panel, StatCard, formatAmount, formatDate, formatNumber } from "../../components";
import { budgetCell, plansMet, recommendedSub, recoveredTone, targetCell } from "../../shared/planner/compressionModel";
import type { RecoveryReply } from "../../engine/plannerTypes";
import "../../shared/scenario/scenario.css";

export function RecoveryRanking({ reply, currency, picked, setPicked }: { reply: RecoveryReply; currency: string | null; picked: number; setPicked: (i: number) => void }) {
  return (
    <>
      <div className="sc-cards">
        <StatCard label="Current finish (engine)" value={formatDate(reply.baseFinish)} />
        <StatCard
          label="Target"
          value={formatDate(reply.target)}
          sub={`${formatNumber(reply.daysNeeded, 1)} calendar days to recover`}
          tone={reply.daysNeeded > 0 ? "warn" : "ok"}
        />
        <StatCard
          label="Plans meeting the target"
          value={plansMet(reply)}
          tone={reply.strategies.some((s) => s.met) ? "ok" : "bad"}
        />
        <StatCard label="Recommended" value={reply.strategies[0]?.name ?? "—"} sub={recommendedSub(reply, currency)} />
      </div>
      <Panel title="Ranked recovery plans" eyebrow={`${formatNumber(reply.elapsedMs / 1000, 1)} s`}>
        <table className="sc-table" data-testid="recovery-plans">
          <thead>
            <tr>
              <th className="num">Rank</th>
              <th>Plan</th>
              <th>Finish</th>
              <th className="num">Recovered</th>
              <th>Target</th>
              <th className="num">Cost</th>
              <th>Budget</th>
              <th className="num">Changes</th>
              <th className="num">Logic changes</th>
            </tr>
          </thead>
          <tbody>
            {reply.strategies.map((s, i) => {
              const target = targetCell(s, reply.target);
              const recovered = recoveredTone(s.daysRecovered);
              return (
                <tr
                  key={s.id}
                  onClick={() => setPicked(i)}
                  style={{ cursor: "pointer", background: i === picked ? "var(--selected, rgba(37,99,235,0.08))" : undefined }}
                >
                  <td className="num">{s.rank}</td>
                  <td>
                    <b>{s.name}</b>
                    <div className="muted small">{s.description}</div>
                  </td>
                  <td className="date">{formatDate(s.finish)}</td>
                  <td className="num" style={{ color: recovered === "good" ? "var(--ok)" : recovered === "bad" ? "var(--bad)" : undefined }}>
                    {formatNumber(s.daysRecovered, 1)} d
                  </td>
                  <td style={{ color: target.good ? "var(--ok)" : "var(--bad)" }}>{target.text}</td>
                  <td className="num">
                    {formatAmount(s.cost)}
                    {!s.costKnown && <div className="muted small">not estimated</div>}
                  </td>
                  <td style={{ color: s.withinBudget === false ? "var(--bad)" : undefined }}>{budgetCell(s.withinBudget)}</td>
                  <td className="num">{s.changes}</td>
                  <td className="num">{s.logicChanges}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </Panel>
    </>
  );
}
