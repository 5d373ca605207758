// The details of one simulation result: milestones, criticality index, the sensitivity tornado, the risk
// ranking, convergence and the engine's notes, one tab each.
import { useState } from "react";
import { IdName, Note, TabBar, VirtualTable, deltaTone, formatDate, formatNumber, formatSigned } from "../../components";
import { confidenceTone, convergenceLines, daysBetween, riskRanking, tornadoRows } from "./mcModel";
import type { McActivity, McResult } from "./mcModel";
import "./montecarlo.css";

type Tab = "milestones" | "criticality" | "tornado" | "risks" | "convergence" | "notes";

export function SimulationDetailTabs({ result }: { result: McResult }) {
  const [tab, setTab] = useState<Tab>("milestones");
  const critical = result.activities.filter((a) => a.criticalityPct > 0);
  return (
    <>
      <TabBar<Tab>
        tabs={[
          { id: "milestones", label: `Milestones (${result.milestones.length})` },
          { id: "criticality", label: `Criticality index (${critical.length})` },
          { id: "tornado", label: "Sensitivity (tornado)" },
          { id: "risks", label: `Risk ranking (${result.risks.length})` },
          { id: "convergence", label: `Convergence ${result.converged ? "✓" : "⚠"}` },
          { id: "notes", label: `Notes (${result.warnings.length})` },
        ]}
        current={tab}
        onChange={setTab}
      />
      {tab === "milestones" && <MilestoneTable result={result} />}
      {tab === "criticality" && <CriticalityTable activities={critical} />}
      {tab === "tornado" && <SensitivityBars activities={result.activities} />}
      {tab === "risks" && <RiskRanking result={result} />}
      {tab === "convergence" && (
        <>
          {result.convergence.length >= 2 && <ConvergenceChart result={result} />}
          <Note>{result.converged ? "Converged: P80 and mean were stable over the last 20% of iterations." : "Not converged yet: increase the iteration count."}</Note>
        </>
      )}
      {tab === "notes" && (result.warnings.length === 0 ? <Note>No warnings.</Note> : result.warnings.map((w, i) => <div key={i}>{`⚠ ${w}`}</div>))}
    </>
  );
}

function MilestoneTable({ result }: { result: McResult }) {
  if (result.milestones.length === 0) return <Note>No open milestones in this project.</Note>;
  return (
    <VirtualTable
      testId="mc-milestones"
      className="grid fit-table"
      rows={result.milestones}
      rowHeight={28}
      maxHeight={400}
      head={
        <tr>
          <th className="grow">Milestone</th><th className="date">Deterministic</th><th>Confidence</th><th className="date">P10</th><th className="date">P50</th><th className="date">P80</th><th className="date">P90</th><th>P80 − det. (d)</th>
        </tr>
      }
      renderRow={(m) => {
        const d = daysBetween(m.deterministic, m.p80);
        return (
          <tr key={m.code}>
            <td><IdName code={m.code} name={m.name} /></td>
            <td className="date">{formatDate(m.deterministic)}</td>
            <td style={{ color: `var(--${confidenceTone(m.confidencePct)})` }}>{`${formatNumber(m.confidencePct, 0)}%`}</td>
            <td className="date">{formatDate(m.p10)}</td><td className="date">{formatDate(m.p50)}</td><td className="date"><strong>{formatDate(m.p80)}</strong></td><td className="date">{formatDate(m.p90)}</td>
            <td style={{ color: deltaTone(d) }}>{formatSigned(d)}</td>
          </tr>
        );
      }}
    />
  );
}

function CriticalityTable({ activities }: { activities: McActivity[] }) {
  return (
    <VirtualTable
      testId="mc-criticality"
      className="grid fit-table"
      rows={activities.slice(0, 400)}
      rowHeight={28}
      maxHeight={400}
      head={<tr><th className="grow">Activity</th><th>Criticality</th><th>Sensitivity</th><th>Cruciality</th><th>Remaining (d)</th><th>Mean simulated (d)</th></tr>}
      renderRow={(a) => (
          <tr key={a.code}>
            <td><IdName code={a.code} name={a.name} /></td>
            <td>
              <span className="bar" style={{ display: "inline-block", width: `${a.criticalityPct * 0.6}px`, height: 8, background: "var(--bad)", marginRight: 6 }} />
              {`${formatNumber(a.criticalityPct, 0)}%`}
            </td>
            <td>{formatNumber(a.correlation, 2)}</td><td>{formatNumber(a.cruciality, 2)}</td>
            <td>{formatNumber(a.baseDays, 1)}</td><td>{formatNumber(a.meanDays, 1)}</td>
          </tr>
      )}
    />
  );
}

const TRACK = 300;

export function SensitivityBars({ activities }: { activities: McActivity[] }) {
  const rows = tornadoRows(activities);
  if (rows.length === 0) return <Note>No uncertain activities — add uncertainty rules or estimates.</Note>;
  const half = TRACK / 2;
  return (
    <div data-testid="mc-tornado">
      {rows.map((a) => {
        const c = a.correlation ?? 0;
        const len = Math.abs(c) * half;
        return (
          <div key={a.code} className="mc-row">
            <div style={{ width: 240 }}><IdName code={a.code} name={a.name} /></div>
            <svg width={TRACK} height={12} aria-hidden>
              <line x1={half} x2={half} y1={0} y2={12} stroke="var(--border)" />
              <rect x={c >= 0 ? half : half - len} y={2} width={len} height={8} fill={c >= 0 ? "var(--bad)" : "var(--ok)"} />
            </svg>
            <span>{formatNumber(c, 2)}</span>
            <span>{`${formatNumber(a.criticalityPct, 0)}% crit`}</span>
          </div>
        );
      })}
      <Note>Duration sensitivity: correlation between each activity’s sampled duration and the project finish across all iterations (1 = drives the finish completely).</Note>
    </div>
  );
}

function RiskRanking({ result }: { result: McResult }) {
  if (result.risks.length === 0) return <Note>No risk events were included. Add quantified risks in the Risk Register.</Note>;
  return (
    <table className="grid" data-testid="mc-risks">
      <thead>
        <tr><th>Risk</th><th>Probability</th><th>Occurred</th><th>Mean finish effect (d)</th><th>Expected (d)</th><th>Mean finish with</th><th>without</th></tr>
      </thead>
      <tbody>
        {riskRanking(result.risks).map((r) => (
          <tr key={r.id}>
            <td><strong className="ident">{r.code}</strong> {r.title}</td>
            <td>{`${formatNumber(r.probabilityPct, 0)}%`}</td>
            <td>{`${formatNumber(r.occurredPct, 1)}%`}</td>
            <td style={{ color: deltaTone(r.meanImpactDays) }}><strong>{formatSigned(r.meanImpactDays)}</strong></td>
            <td>{formatSigned(r.expectedDays)}</td>
            <td className="date">{formatDate(r.meanFinishWith)}</td><td className="date">{formatDate(r.meanFinishWithout)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function ConvergenceChart({ result }: { result: McResult }) {
  const w = 760, h = 160;
  const c = convergenceLines(result, w, h - 10);
  return (
    <>
      <svg viewBox={`0 0 ${w} ${h}`} width="100%" role="img" aria-label="Convergence">
        <polyline points={c.p80} fill="none" stroke="var(--accent)" strokeWidth={2} />
        <polyline points={c.mean} fill="none" stroke="var(--muted)" strokeWidth={2} />
      </svg>
      <div style={{ fontSize: 12 }}>{`iterations → ${result.iterations} · blue = P80, grey = mean (days after data date: ${formatNumber(c.lo, 1)} – ${formatNumber(c.largest, 1)})`}</div>
    </>
  );
}
