// The project's threats and opportunities, drawn panel by panel: the cards, the 5 × 5 matrices before
// and after response, the table with its filters, and the editor. The register feeds the Monte Carlo
// simulation.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, Note, PageHeader, pageState } from "../../components";
import "../../shared/simulation/montecarlo.css";
import { newRisk } from "../../shared/risk/riskModel";
import { RiskCards } from "./RiskCards";
import { RiskEditor } from "./RiskEditor";
import { RiskMatrices } from "./RiskMatrix";
import { RiskTable } from "./RiskTable";
import { useRiskRegisterState } from "./useRiskRegisterState";

const MODULE = moduleById("risk-register");

export default function RiskRegisterPage() {
  const { selection, risks, error, context, editing, setEditing, cards, cell, setCell, exportCsv, save, simulate, table } = useRiskRegisterState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn primary" disabled={!selection} onClick={() => setEditing(newRisk())}>New risk</button>
          <button className="btn" disabled={!risks || risks.length === 0} onClick={() => void exportCsv()}>CSV</button>
          <button className="btn" onClick={simulate}>Simulate</button>
        </>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      {!risks ? (
        !error && <Loading />
      ) : (
        <>
          {cards && <RiskCards cards={cards} />}
          {risks.length === 0 && !editing ? (
            <EmptyState
              title="No risks recorded for this project"
              text="Add threats and opportunities with a probability, a schedule impact range and the activities they affect. Quantified risks feed the Monte Carlo simulation. The register is kept per project and shared by every version of it."
            />
          ) : (
            <>
              <RiskMatrices risks={risks} cell={cell} setCell={setCell} />
              <RiskTable state={table} />
              <Note>
                The register is stored in Norvo (not in P6) for this project, and is shared by all of its versions. Ratings use the bands shown; schedule results come only from the
                Monte Carlo simulation.
              </Note>
            </>
          )}
          {editing && (
            <RiskEditor
              key={editing.id ?? "new"}
              risk={editing}
              activities={context?.activities ?? null}
              onCancel={() => setEditing(null)}
              onSave={save}
            />
          )}
        </>
      )}
    </div>
  );
}
