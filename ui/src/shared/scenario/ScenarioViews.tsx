// The views of a scenario result: the engine warning, the cards and the tabbed details.
import { useMemo, useState } from "react";
import type { ReactNode } from "react";
import type { TabItem } from "../../components";
import { Panel, StatCard, TabBar, deltaTone, formatDate, formatNumber, formatSigned } from "../../components";
import { GanttComparison } from "../versions/GanttComparison";
import type { CompareRow } from "../../engine/versionTypes";
import { criticalChanges, movedActivities } from "./scenarioModel";
import type { ScenarioResult } from "../../engine/scenarioTypes";
import { ModuleLink } from "../../components/ModuleLink";
import "./scenario.css";

export function EngineBaseWarning({ result }: { result: { engineMatchesP6: boolean; p6Finish: string | null; baseFinish: string | null } }) {
  if (result.engineMatchesP6) return null;
  return (
    <Panel className="sc-warning">
      <b>Engine base differs from P6:</b> P6 finish <span className="date">{formatDate(result.p6Finish, true)}</span>, Norvo engine finish of the unchanged project{" "}
      <span className="date">{formatDate(result.baseFinish, true)}</span>. All deltas below are engine-to-engine, so they show the effect of your changes only. Check{" "}
      <ModuleLink module="p6-connection">Validate engine</ModuleLink> for why the base differs (often P6 data that was not rescheduled after calendar changes —
      press F9 in P6 and refresh).
    </Panel>
  );
}

const changeTone = (d: number | null) => (d !== null && d > 0.01 ? "bad" : d !== null && d < -0.01 ? "ok" : undefined);

export function ScenarioKpis({ result }: { result: ScenarioResult }) {
  const tone = changeTone(result.finishDeltaDays);
  const s = result.comparison?.summary;
  return (
    <div className="sc-cards">
      <StatCard label="Base finish (engine)" value={formatDate(result.baseFinish)} sub={`P6: ${formatDate(result.p6Finish)}`} />
      <StatCard label="Scenario finish" value={formatDate(result.scenarioFinish)} sub={`data date ${formatDate(result.dataDate)}`} tone={tone} />
      <StatCard label="Finish change" value={`${formatSigned(result.finishDeltaDays)} d`} sub="calendar days" tone={tone} />
      <StatCard
        label="Critical activities"
        value={`${result.baseCritical} → ${result.scenarioCritical}`}
        sub={`${s?.enteredCritical ?? 0} entered · ${s?.leftCritical ?? 0} left`}
      />
      <StatCard
        label="Changes applied"
        value={result.editsFailed ? `${result.editsApplied} / ${result.editsApplied + result.editsFailed}` : `${result.editsApplied}`}
        sub={result.editsFailed ? `${result.editsFailed} could not be applied` : `recalculated in ${formatNumber(result.elapsedMs)} ms`}
        tone={result.editsFailed ? "warn" : undefined}
      />
    </div>
  );
}

function ActivityRows({ rows, onPick }: { rows: CompareRow[]; onPick?: (code: string) => void }) {
  if (rows.length === 0) return <p className="muted pad">Nothing changed in this view.</p>;
  const yes = (b: boolean) => (b ? "Yes" : "No");
  return (
    <table className="sc-table">
      <thead>
        <tr>
          <th>Activity</th>
          <th>Base finish</th>
          <th>Scenario finish</th>
          <th className="num">Δ finish</th>
          <th className="num">Base dur</th>
          <th className="num">Scen. dur</th>
          <th className="num">Base TF</th>
          <th className="num">Scen. TF</th>
          <th>Critical</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => (
          <tr key={r.key} onClick={() => onPick?.(r.code)} style={{ cursor: onPick ? "pointer" : undefined }}>
            <td>
              <b className="ident">{r.code}</b> {r.name}
            </td>
            <td className="date">{formatDate(r.aFinish)}</td>
            <td className="date">{formatDate(r.bFinish)}</td>
            <td className="num" style={{ color: deltaTone(r.finishVarDays) }}>
              {r.state === "matched" ? formatSigned(r.finishVarDays) : r.state}
            </td>
            <td className="num">{formatNumber(r.aDurationDays, 1)}</td>
            <td className="num" style={{ color: deltaTone(r.durationVarDays) }}>
              {formatNumber(r.bDurationDays, 1)}
            </td>
            <td className="num">{formatNumber(r.aFloatDays, 1)}</td>
            <td className="num" style={{ color: deltaTone(r.aFloatDays !== null && r.bFloatDays !== null ? r.aFloatDays - r.bFloatDays : null) }}>
              {formatNumber(r.bFloatDays, 1)}
            </td>
            <td>
              {yes(r.aCritical)} → <span style={{ color: r.bCritical && !r.aCritical ? "var(--bad)" : undefined }}>{yes(r.bCritical)}</span>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

type Tab = "milestones" | "moved" | "critical" | "gantt" | "log" | "notes";

export function ScenarioResultTabs({ result, onPick, extra }: { result: ScenarioResult; onPick?: (code: string) => void; extra?: ReactNode }) {
  const [tab, setTab] = useState<Tab>("milestones");
  const moved = useMemo(() => movedActivities(result), [result]);
  const critical = useMemo(() => criticalChanges(result), [result]);
  const ganttRows = useMemo(() => {
    const keys = new Set(moved.map((r) => r.key));
    const rows = [...moved, ...result.comparison.activities.filter((r) => r.bCritical && !keys.has(r.key))];
    return rows.sort((a, b) => String(a.bStart ?? a.aStart ?? "").localeCompare(String(b.bStart ?? b.aStart ?? "")));
  }, [moved, result]);
  const tabs: TabItem<Tab>[] = [
    { id: "milestones", label: `Milestones (${result.milestones.length})` },
    { id: "moved", label: `Moved activities (${moved.length})` },
    { id: "critical", label: `Critical path changes (${critical.length})` },
    { id: "gantt", label: "Gantt: base vs scenario" },
    { id: "log", label: `Change log (${result.comparison.changes.length})` },
    { id: "notes", label: `Engine notes (${result.diagnostics.length})` },
  ];
  return (
    <Panel padding={0}>
      <div className="row gap" style={{ justifyContent: "space-between" }}>
        <TabBar tabs={tabs} current={tab} onChange={setTab} />
        <span className="muted small pad">{extra}</span>
      </div>
      <div style={{ overflow: "auto", maxHeight: 620 }}>
        {tab === "milestones" &&
          (result.milestones.length === 0 ? (
            <p className="muted pad">This project has no open milestones.</p>
          ) : (
            <table className="sc-table">
              <thead>
                <tr>
                  <th>Milestone</th>
                  <th>Base</th>
                  <th>Scenario</th>
                  <th className="num">Δ days</th>
                  <th className="num">Base TF</th>
                  <th className="num">Scen. TF</th>
                </tr>
              </thead>
              <tbody>
                {result.milestones.map((m) => (
                  <tr key={m.code} onClick={() => onPick?.(m.code)}>
                    <td>
                      <span className="ident">{m.code}</span> {m.name}
                    </td>
                    <td className="date">{formatDate(m.base)}</td>
                    <td className="date">{formatDate(m.scenario)}</td>
                    <td className="num" style={{ color: deltaTone(m.deltaDays), fontWeight: 700 }}>
                      {formatSigned(m.deltaDays)}
                    </td>
                    <td className="num">{formatNumber(m.baseFloatDays, 1)}</td>
                    <td className="num">{formatNumber(m.scenarioFloatDays, 1)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          ))}
        {tab === "moved" && <ActivityRows rows={moved} onPick={onPick} />}
        {tab === "critical" && <ActivityRows rows={critical} onPick={onPick} />}
        {tab === "gantt" && <GanttComparison rows={ganttRows} dataDate={result.dataDate} labelA="Base (engine)" labelB="Scenario" />}
        {tab === "log" && (
          <table className="sc-table">
            <thead>
              <tr>
                <th>Category</th>
                <th>Activity</th>
                <th>Field</th>
                <th>Before</th>
                <th>After</th>
              </tr>
            </thead>
            <tbody>
              {result.comparison.changes.map((c, i) => (
                <tr key={i}>
                  <td>{c.category}</td>
                  <td>
                    <span className="ident">{c.activityCode}</span> {c.activityName}
                  </td>
                  <td>{c.field}</td>
                  <td>{c.before}</td>
                  <td>{c.after}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        {tab === "notes" &&
          (result.diagnostics.length === 0 ? (
            <p className="muted pad">No engine notes.</p>
          ) : (
            <div className="pad">
              {result.diagnostics.map((d, i) => (
                <div key={i}>
                  <span className="small-chip" style={{ color: d.severity === "warning" ? "var(--warn)" : d.severity === "unsupported" ? "var(--bad)" : "var(--muted)" }}>
                    {d.severity}
                  </span>{" "}
                  {`${d.message} (${d.count})`}
                </div>
              ))}
            </div>
          ))}
      </div>
    </Panel>
  );
}
