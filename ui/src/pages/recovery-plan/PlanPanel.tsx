// The plan picked from the ranking: saving it as a scenario, its description and notes, its changes and
// its milestones' dates.
import { Panel, SaveAsScenario, VirtualTable, deltaTone, formatDate, formatSigned } from "../../components";
import { describeEdit } from "../../shared/scenario/scenarioModel";
import { planSaveDescription, planSaveName } from "../../shared/planner/compressionModel";
import type { RecoveryStrategy } from "../../engine/plannerTypes";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";

export function PlanPanel({ plan, replyBase, context }: { plan: RecoveryStrategy; replyBase: number | null; context: ScenarioContext }) {
  return (
    <Panel title={`#${plan.rank} ${plan.name}`}>
      <SaveAsScenario
        edits={plan.edits}
        baseScenarioId={replyBase}
        defaultName={planSaveName(plan)}
        description={planSaveDescription(plan)}
      />
      <p>{plan.description}</p>
      {plan.notes.map((n, i) => (
        <div key={i}>• {n}</div>
      ))}
      <h3 className="panel-title">Changes ({plan.edits.length})</h3>
      {plan.edits.map((e) => (
        <div key={e.id}>• {describeEdit(e, context)}</div>
      ))}
      <h3 className="panel-title">Milestones</h3>
      {plan.milestones.length === 0 ? (
        <p className="muted">No open milestones.</p>
      ) : (
        <VirtualTable
          className="sc-table"
          testId="recovery-milestones"
          rows={plan.milestones}
          rowHeight={28}
          maxHeight={360}
          head={
            <tr>
              <th>Milestone</th>
              <th className="date">Base date</th>
              <th className="date">Plan date</th>
              <th className="num">Change (d)</th>
            </tr>
          }
          renderRow={(m) => (
            <tr key={m.code}>
              <td title={`${m.code} ${m.name}`}>
                <b>{m.code}</b> {m.name}
              </td>
              <td className="date">{formatDate(m.base)}</td>
              <td className="date">{formatDate(m.scenario)}</td>
              <td className="num" style={{ color: deltaTone(m.deltaDays) }}>
                {formatSigned(m.deltaDays, 1)}
              </td>
            </tr>
          )}
        />
      )}
    </Panel>
  );
}
