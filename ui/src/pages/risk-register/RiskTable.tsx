// The register's list: the search, the status filter and the matrix cell's filter, and the table of the
// risks they leave, each opened, edited or deleted (after a confirmation) from its row.
import { Fragment } from "react";
import { counted } from "../../components";
import { afterResponse, ratingTone, riskRating, riskScore } from "../../shared/risk/riskModel";
import type { StatusFilter } from "../../shared/risk/riskModel";
import type { RiskRegisterState } from "./useRiskRegisterState";
import "../../shared/simulation/montecarlo.css";
import "./riskRegister.css";

export function RiskTable({ state }: { state: RiskRegisterState["table"] }) {
  const { search, setSearch, status, setStatus, cell, setCell, rows, confirm, setConfirm, remove, setEditing } = state;
  return (
    <>
      <div className="mc-row">
        <input placeholder="Search risks" value={search} onChange={(e) => setSearch(e.target.value)} />
        <select aria-label="Status filter" value={status} onChange={(e) => setStatus(e.target.value as StatusFilter)}>
          <option value="active">Open and occurred</option>
          <option value="Open">Open</option>
          <option value="Occurred">Occurred</option>
          <option value="Closed">Closed</option>
          <option value="All">All</option>
        </select>
        {cell && <button className="btn" onClick={() => setCell(null)}>Clear matrix filter</button>}
        <span>{counted(rows.length, "risk")}</span>
      </div>
      <table className="grid risk-table" data-testid="risk-table">
        <thead>
          <tr>
            <th>ID</th><th>Risk</th><th>Owner</th><th>Status</th><th>P %</th><th>Impact (d)</th><th>Score</th><th>Activities</th><th>Response</th><th>After</th><th>MC</th><th />
          </tr>
        </thead>
        <tbody>
          {rows.map((r) => {
            const score = riskScore(r);
            const after = afterResponse(r);
            const afterScore = riskScore(r, true);
            return (
              <tr key={r.id}>
                <td>{r.code}</td>
                <td>
                  <button className="link" onClick={() => setEditing(r)}>{r.title}</button>
                  <div style={{ fontSize: 11 }}>{`${r.kind === "opportunity" ? "Opportunity" : "Threat"} · ${r.category}`}</div>
                </td>
                <td>{r.owner}</td>
                <td>{r.status}</td>
                <td>{r.probability}</td>
                <td>{`${r.kind === "opportunity" ? "−" : ""}${r.schedule.min}/${r.schedule.ml}/${r.schedule.max}`}</td>
                <td style={{ color: `var(--${ratingTone(score)})` }}>{`${score} ${riskRating(score)}`}</td>
                <td>
                  {r.activities.length ? (
                    r.activities.map((code, i) => (
                      <Fragment key={code}>
                        {i > 0 && ", "}
                        <span className="ident">{code}</span>
                      </Fragment>
                    ))
                  ) : (
                    <span style={{ color: "var(--warn)" }}>none</span>
                  )}
                </td>
                <td>{r.response?.strategy}</td>
                <td style={{ color: `var(--${ratingTone(afterScore)})` }}>{`${afterScore} · ${after.probability}%`}</td>
                <td>{r.quantify ? "✓" : ""}</td>
                <td>
                  <button className="btn" onClick={() => setEditing(r)}>Edit</button>
                  {confirm === r.id ? (
                    <button className="btn" onClick={() => void remove(r.id!)}>Confirm</button>
                  ) : (
                    <button className="btn" onClick={() => setConfirm(r.id ?? null)}>Delete</button>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </>
  );
}
