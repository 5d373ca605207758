// The 5 × 5 matrices of the register, before and after response, beside the bands they count by: a cell
// holds the number of open risks in it and filters the table to them when clicked.
import { matrixCounts, ratingTone, riskRating } from "../../shared/risk/riskModel";
import type { Risk } from "../../shared/risk/riskModel";
import type { Cell } from "./useRiskRegisterState";
import "../../shared/simulation/montecarlo.css";

export function RiskMatrices({ risks, cell, setCell }: { risks: Risk[]; cell: Cell | null; setCell: (c: Cell | null) => void }) {
  return (
    <div className="mc-row" style={{ alignItems: "flex-start" }}>
      {[false, true].map((after) => (
        <RiskMatrix key={String(after)} risks={risks} after={after} selected={cell} onSelect={setCell} />
      ))}
      <div style={{ maxWidth: 320, fontSize: 12 }}>
        <p>Probability bands: 1 ≤10% · 2 ≤30% · 3 ≤50% · 4 ≤70% · 5 &gt;70%.</p>
        <p>Schedule impact bands (most likely): 1 ≤5d · 2 ≤10d · 3 ≤20d · 4 ≤40d · 5 &gt;40d.</p>
        <p>Score = probability × impact: High ≥15, Medium ≥6. Click a cell to filter.</p>
      </div>
    </div>
  );
}

function RiskMatrix({ risks, after, selected, onSelect }: { risks: Risk[]; after: boolean; selected: Cell | null; onSelect: (c: Cell | null) => void }) {
  const counts = matrixCounts(risks, after);
  return (
    <div>
      <strong>{after ? "After response" : "Before response"}</strong>
      <div style={{ display: "flex", alignItems: "center", gap: 4 }}>
        <span style={{ writingMode: "vertical-rl", transform: "rotate(180deg)", fontSize: 11 }}>Probability</span>
        <div style={{ display: "grid", gridTemplateColumns: "repeat(5, 34px)", gap: 2 }} data-testid={after ? "matrix-after" : "matrix-before"}>
          {[5, 4, 3, 2, 1].flatMap((p) =>
            [1, 2, 3, 4, 5].map((i) => {
              const score = p * i;
              const n = counts[p][i];
              const isSelected = selected && selected.after === after && selected.p === p && selected.i === i;
              return (
                <button
                  key={`${p}-${i}`}
                  title={`Probability band ${p} × impact band ${i} = ${score} (${riskRating(score)})`}
                  onClick={() => onSelect(isSelected ? null : { after, p, i })}
                  style={{
                    height: 30,
                    border: isSelected ? "2px solid var(--text)" : "0",
                    background: `var(--${ratingTone(score)})`,
                    opacity: n ? 0.9 : 0.25,
                    color: "white",
                    fontWeight: 700,
                  }}
                >
                  {n || ""}
                </button>
              );
            }),
          )}
        </div>
      </div>
      <div style={{ fontSize: 11, textAlign: "center" }}>Schedule impact</div>
    </div>
  );
}
