// The selected activity in five tabs: general, relationships, network, resources, codes and UDFs.
import { useState } from "react";
import { useNavigate } from "react-router-dom";
import { useModuleLink } from "../../state/useModuleLink";
import { moduleById } from "../../catalogue/modules";
import type { ModuleId } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, Note } from "../../components/States";
import { TabBar } from "../../components/TabBar";
import type { TabItem } from "../../components/TabBar";
import { formatDate, formatDays, formatNumber } from "../../components/format";
import { NetworkDiagram } from "./NetworkDiagram";
import { activityKindText, durationTypeText, percentCompleteTypeText, statusText } from "./p6Words";
import type { ActivityDetailReply, DetailConstraint, DetailLink } from "../../engine/explorerTypes";
import "./explorer.css";

type DetailTab = "general" | "relationships" | "network" | "resources" | "codes";
const TABS: TabItem<DetailTab>[] = [
  { id: "general", label: "General" },
  { id: "relationships", label: "Relationships" },
  { id: "network", label: "Network" },
  { id: "resources", label: "Resources" },
  { id: "codes", label: "Codes & UDFs" },
];
const OPEN_IN: ModuleId[] = ["delay-impact", "critical-path", "project-simulator", "monte-carlo", "risk-register"];

const dash = (v: string | null | undefined) => (v === null || v === undefined || v === "" ? "—" : v);
const dt = (t: string | null) => formatDate(t, true);
const pair = (x: string | null, y: string | null) => (x || y ? `${dt(x)} → ${dt(y)}` : "—");
const hours = (x: number | null, y: number | null) => `${formatNumber(x, 1)}h / ${formatNumber(y, 1)}h`;
const constraintText = (c: DetailConstraint | null) => (c ? `${c.p6Code} ${dt(c.date)}` : "—");

function LinkTable({ title, links, onSelect }: { title: string; links: DetailLink[]; onSelect: (id: number) => void }) {
  return (
    <div>
      <div className="sub-heading">
        {title} ({links.length})
      </div>
      <table className="grid">
        <thead>
          <tr>
            <th>ID</th>
            <th>Name</th>
            <th>Type</th>
            <th className="num">Lag</th>
            <th>Start</th>
            <th>Finish</th>
            <th className="num">TF</th>
          </tr>
        </thead>
        <tbody>
          {links.map((l, i) => (
            <tr
              key={`${l.activityId}-${i}`}
              style={{ cursor: l.external ? "default" : "pointer" }}
              onClick={() => !l.external && onSelect(l.activityId)}
            >
              <td>{l.code}</td>
              <td>{l.name}</td>
              <td>{l.kind}</td>
              <td className="num">{formatDays(l.lagDays)}</td>
              <td className="date">{formatDate(l.start)}</td>
              <td className="date">{formatDate(l.finish)}</td>
              <td className="num">{formatDays(l.totalFloatDays)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function ActivityDetailPanel({
  detail,
  loading,
  error,
  fallbackCode,
  onSelect,
  onClose,
}: {
  detail: ActivityDetailReply | null;
  loading: boolean;
  error: string | null;
  fallbackCode: string;
  onSelect: (id: number) => void;
  onClose: () => void;
}) {
  const [tab, setTab] = useState<DetailTab>("general");
  const navigate = useNavigate();
  const link = useModuleLink();
  const a = detail?.activity;
  const general: [string, string][] = a
    ? [
        ["WBS", dash(detail.wbsPath.join(" › "))],
        ["Type", dash(activityKindText(a.kind))],
        ["Status", dash(statusText(a.status))],
        ["Calendar", dash(detail.calendar)],
        ["Duration type", dash(durationTypeText(a.durationType))],
        ["% complete type", dash(percentCompleteTypeText(a.percentCompleteType))],
        ["Actual start", dt(a.actualStart)],
        ["Actual finish", dt(a.actualFinish)],
        ["Early start / finish", pair(a.earlyStart, a.earlyFinish)],
        ["Late start / finish", pair(a.lateStart, a.lateFinish)],
        ["Planned start / finish", pair(a.plannedStart, a.plannedFinish)],
        ["Original / remaining", hours(a.originalDurationHrs, a.remainingDurationHrs)],
        ["Total / free float", hours(a.totalFloatHrs, a.freeFloatHrs)],
        ["Primary constraint", constraintText(a.primaryConstraint)],
        ["Secondary constraint", constraintText(a.secondaryConstraint)],
        ["P6 object id", String(a.id)],
      ]
    : [];
  return (
    <section className="panel detail-panel" aria-label="Activity detail">
      <header className="detail-head row gap">
        <b className="ident">{a?.code ?? fallbackCode}</b>
        <span className="muted" title={a?.name ?? ""}>
          {a?.name ?? ""}
        </span>
        <TabBar tabs={TABS} current={tab} onChange={setTab} />
        <select
          className="form-control"
          aria-label="Open in"
          value=""
          onChange={(e) => e.target.value && navigate(link(e.target.value as ModuleId, { handOff: { selectedActivityId: a?.id ?? null } }))}
        >
          <option value="">module…</option>
          {OPEN_IN.map((id) => {
            const m = moduleById(id);
            return (
              <option key={id} value={id}>
                {m.title}
                {m.status !== "functional" ? " (in development)" : ""}
              </option>
            );
          })}
        </select>
        <button type="button" className="btn small" onClick={onClose}>
          Close
        </button>
      </header>
      <div className="detail-body">
        {loading && !detail && <Loading />}
        {error && <ErrorBox error={error} />}
        {detail && tab === "general" && (
          <div className="detail-grid">
            {general.map(([label, value]) => (
              <div key={label} className="detail-field">
                <span className="muted small">{label}</span>
                <span>{value}</span>
              </div>
            ))}
          </div>
        )}
        {detail && tab === "relationships" && (
          <div className="two-col">
            <LinkTable title="predecessors" links={detail.predecessors} onSelect={onSelect} />
            <LinkTable title="successors" links={detail.successors} onSelect={onSelect} />
          </div>
        )}
        {detail && tab === "network" && <NetworkDiagram detail={detail} onSelect={onSelect} />}
        {detail && tab === "resources" &&
          (detail.assignments.length === 0 ? (
            <EmptyState title="No resource assignments" />
          ) : (
            <table className="grid">
              <thead>
                <tr>
                  <th>Resource</th>
                  <th>Code</th>
                  <th>Type</th>
                  <th className="num">Budgeted units</th>
                  <th className="num">Actual units</th>
                  <th className="num">Remaining units</th>
                  <th className="num">Budgeted cost</th>
                </tr>
              </thead>
              <tbody>
                {detail.assignments.map((r, i) => (
                  <tr key={i}>
                    <td>{r.resource}</td>
                    <td>{r.resourceCode}</td>
                    <td>{dash(r.kind)}</td>
                    <td className="num">{formatNumber(r.budgetedUnits, 1)}</td>
                    <td className="num">{formatNumber(r.actualUnits, 1)}</td>
                    <td className="num">{formatNumber(r.remainingUnits, 1)}</td>
                    <td className="num">{formatNumber(r.budgetedCost, 2)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          ))}
        {detail && tab === "codes" && (
          <div className="two-col">
            <div>
              <div className="sub-heading">Activity codes</div>
              {detail.codes.length === 0 ? (
                <Note>No activity codes assigned.</Note>
              ) : (
                detail.codes.map(([type, value, description], i) => <div key={i}>{`${type}: ${value} — ${description}`}</div>)
              )}
            </div>
            <div>
              <div className="sub-heading">User-defined fields</div>
              {detail.udfs.length === 0 ? (
                <Note>No UDF values.</Note>
              ) : (
                detail.udfs.map(([field, value], i) => <div key={i}>{`${field}: ${value}`}</div>)
              )}
            </div>
          </div>
        )}
      </div>
    </section>
  );
}
