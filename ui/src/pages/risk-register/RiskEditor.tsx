// The editor of one risk: what it is, its probability and ranges before response, the activities it
// affects and how it is simulated, its response, and what is left after the response.
import { Panel } from "../../components";
import { DISTRIBUTIONS } from "../../shared/simulation/mcModel";
import type { Distribution } from "../../shared/simulation/mcModel";
import { RESPONSE_STRATEGIES, RISK_CATEGORIES, linkableActivities } from "../../shared/risk/riskModel";
import type { Range3, RangeTexts, Risk } from "../../shared/risk/riskModel";
import type { ContextActivity } from "../../engine/scenarioTypes";
import { useRiskEditor } from "./useRiskRegisterState";
import "../../shared/simulation/montecarlo.css";
import "./riskRegister.css";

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

export function RiskEditor({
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
