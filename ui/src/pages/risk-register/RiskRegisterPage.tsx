// The project's threats and opportunities: cards, the 5 × 5 matrices before and after response, the table
// with its filters, and the editor. The register feeds the Monte Carlo simulation.
import { Fragment } from "react";
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, Note, PageHeader, Panel, StatCard, counted, formatNumber, pageState } from "../../components";
import { DISTRIBUTIONS } from "../../shared/simulation/mcModel";
import type { Distribution } from "../../shared/simulation/mcModel";
import "../../shared/simulation/montecarlo.css";
import "./riskRegister.css";
import { RESPONSE_STRATEGIES, RISK_CATEGORIES, afterResponse, linkableActivities, matrixCounts, newRisk, ratingTone, riskRating, riskScore } from "../../shared/risk/riskModel";
import type { Range3, RangeTexts, Risk, StatusFilter } from "../../shared/risk/riskModel";
import type { ContextActivity } from "../../engine/scenarioTypes";
import { useRiskEditor, useRiskRegisterState } from "./useRiskRegisterState";
import type { Cell } from "./useRiskRegisterState";

const MODULE = moduleById("risk-register");

export default function RiskRegisterPage() {
  const {
    selection, risks, error, context, editing, setEditing, search, setSearch, status, setStatus, cell, setCell,
    confirm, setConfirm, cards, rows, exportCsv, remove, save, simulate,
  } = useRiskRegisterState();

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
          {cards && (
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
          )}
          {risks.length === 0 && !editing ? (
            <EmptyState
              title="No risks recorded for this project"
              text="Add threats and opportunities with a probability, a schedule impact range and the activities they affect. Quantified risks feed the Monte Carlo simulation. The register is kept per project and shared by every version of it."
            />
          ) : (
            <>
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

function RangeInputs({ value, unit, onChange }: { value: Range3; unit: string; onChange: (v: Range3) => void }) {
  const parts: [keyof Range3, string][] = [["min", "Min"], ["ml", "Most likely"], ["max", "Max"]];
  return (
    <div className="mc-row">
      {parts.map(([k, label]) => (
        <label key={k}>
          {`${label} (${unit})`}
          <input type="number" value={value[k]} onChange={(e) => onChange({ ...value, [k]: e.target.value === "" ? 0 : Number(e.target.value) })} />
        </label>
      ))}
    </div>
  );
}

function PostRangeInputs({ value, onChange }: { value: RangeTexts; onChange: (v: RangeTexts) => void }) {
  const parts = ["Min", "Most likely", "Max"];
  return (
    <div className="mc-row">
      {parts.map((label, k) => (
        <label key={label}>
          {`${label} (days)`}
          <input type="number" value={value[k]} onChange={(e) => onChange(value.map((v, j) => (j === k ? e.target.value : v)) as RangeTexts)} />
        </label>
      ))}
    </div>
  );
}

function RiskEditor({
  risk,
  activities,
  onCancel,
  onSave,
}: {
  risk: Risk;
  activities: ContextActivity[] | null;
  onCancel: () => void;
  onSave: (r: Risk) => Promise<void>;
}) {
  const { r, problem, activity, setActivity, post, setPost, edit, clampPct, link, nameOf, submit } = useRiskEditor(risk, activities, onSave);
  return (
    <Panel title={r.code ? `Edit ${r.code}` : "New risk"}>
      <div className="mc-row">
        <label>Title<input placeholder="e.g. Late delivery of switchgear" value={r.title} onChange={(e) => edit({ title: e.target.value })} /></label>
      </div>
      <div className="mc-row">
        <label>Description (cause → event → effect)<input value={r.description ?? ""} onChange={(e) => edit({ description: e.target.value })} /></label>
      </div>
      <div className="mc-row">
        <label>
          Type
          <select value={r.kind} onChange={(e) => edit({ kind: e.target.value as Risk["kind"] })}>
            <option value="threat">Threat (adds time)</option>
            <option value="opportunity">Opportunity (saves time)</option>
          </select>
        </label>
        <label>
          Status
          <select value={r.status} onChange={(e) => edit({ status: e.target.value as Risk["status"] })}>
            {["Open", "Occurred", "Closed"].map((s) => <option key={s}>{s}</option>)}
          </select>
        </label>
        <label>
          Category
          <select value={r.category} onChange={(e) => edit({ category: e.target.value })}>
            {RISK_CATEGORIES.map((c) => <option key={c}>{c}</option>)}
          </select>
        </label>
        <label>Risk owner<input value={r.owner ?? ""} onChange={(e) => edit({ owner: e.target.value })} /></label>
      </div>
      <h3>Before response</h3>
      <div className="mc-row">
        <label>Probability %<input type="number" value={r.probability} onChange={(e) => edit({ probability: clampPct(e.target.value) })} /></label>
      </div>
      <div>{`Schedule ${r.kind === "opportunity" ? "saving" : "impact"} if it occurs`}</div>
      <RangeInputs value={r.schedule} unit="days" onChange={(schedule) => edit({ schedule })} />
      <div>Cost impact if it occurs (recorded; cost risk analysis is a later module)</div>
      <RangeInputs value={r.cost ?? { min: 0, ml: 0, max: 0 }} unit="cost" onChange={(cost) => edit({ cost })} />
      <div>Activities affected (the impact is added to each one’s remaining duration)</div>
      <div className="mc-row">
        <label>
          Activity ID
          <input list="risk-activities" value={activity} onChange={(e) => setActivity(e.target.value)} onKeyDown={(e) => e.key === "Enter" && link()} />
        </label>
        <datalist id="risk-activities">
          {linkableActivities(activities ?? []).map((a) => (
            <option key={a.id} value={a.code} label={a.name} />
          ))}
        </datalist>
        <button className="btn" onClick={link}>Add</button>
        {r.activities.map((a) => (
          <span key={a} className="chip" title={nameOf(a)}>
            {a}
            {nameOf(a) ? ` ${nameOf(a)}` : ""} <button className="link" aria-label={`Unlink ${a}`} onClick={() => edit({ activities: r.activities.filter((x) => x !== a) })}>×</button>
          </span>
        ))}
      </div>
      <div className="mc-row">
        <label>
          Distribution of the impact
          <select value={r.dist} onChange={(e) => edit({ dist: e.target.value as Distribution })}>
            {DISTRIBUTIONS.map((d) => <option key={d.value} value={d.value}>{d.label}</option>)}
          </select>
        </label>
        <label><input type="checkbox" checked={r.quantify} onChange={(e) => edit({ quantify: e.target.checked })} /> Use in Monte Carlo</label>
      </div>
      <h3>Response</h3>
      <div className="mc-row">
        <label>
          Strategy
          <select value={r.response?.strategy ?? "Mitigate"} onChange={(e) => edit({ response: { ...r.response, strategy: e.target.value } })}>
            {RESPONSE_STRATEGIES.map((s) => <option key={s}>{s}</option>)}
          </select>
        </label>
        <label>Action owner<input value={r.response?.owner ?? ""} onChange={(e) => edit({ response: { ...r.response, owner: e.target.value } })} /></label>
        <label>Due<input type="date" value={r.response?.due ?? ""} onChange={(e) => edit({ response: { ...r.response, due: e.target.value } })} /></label>
        <label>
          Response cost
          <input type="number" value={r.response?.cost ?? ""} onChange={(e) => edit({ response: { ...r.response, cost: e.target.value === "" ? null : Number(e.target.value) } })} />
        </label>
        <label>Actions<input value={r.response?.actions ?? ""} onChange={(e) => edit({ response: { ...r.response, actions: e.target.value } })} /></label>
      </div>
      <h3>After response (leave blank to keep the values above)</h3>
      <div className="mc-row">
        <label>
          Probability %
          <input
            type="number"
            value={r.post?.probability ?? ""}
            onChange={(e) => edit({ post: { ...r.post, probability: e.target.value === "" ? null : clampPct(e.target.value) } })}
          />
        </label>
      </div>
      <div>Schedule impact (days)</div>
      <PostRangeInputs value={post} onChange={setPost} />
      <div className="mc-row">
        <label>Notes<input value={r.notes ?? ""} onChange={(e) => edit({ notes: e.target.value })} /></label>
      </div>
      <div className="mc-row">
        <button className="btn" onClick={onCancel}>Cancel</button>
        <button
          className="btn primary"
          onClick={submit}
        >
          Save
        </button>
      </div>
      {problem && <div style={{ color: "var(--bad)" }}>{problem}</div>}
    </Panel>
  );
}
