// The checks by category, each with its DCMA number, value, threshold and flagged count; choosing one
// drills into it.
import { Check, Circle, X } from "lucide-react";
import { Panel, formatNumber } from "../../components";
import { checkValueText, checksByCategory } from "./healthModel";
import type { HealthReport } from "./healthModel";
import "./scheduleHealth.css";

function Mark({ passed }: { passed: boolean | null }) {
  if (passed === true) return <Check size={15} color="var(--ok)" aria-label="passed" />;
  if (passed === false) return <X size={15} color="var(--bad)" aria-label="failed" />;
  return <Circle size={12} color="var(--muted)" aria-label="not applicable" />;
}

export function ChecksPanel({
  report,
  selected,
  setSelected,
  setFilter,
}: {
  report: HealthReport;
  selected: string | null;
  setSelected: (id: string) => void;
  setFilter: (text: string) => void;
}) {
  return (
    <Panel className="health-checks" title="Checks" eyebrow="Click a check to see the activities behind it" padding={0}>
      <table className="grid checks-table">
        <thead>
          <tr>
            <th />
            <th>DCMA</th>
            <th>Check</th>
            <th className="num">Value</th>
            <th>Threshold</th>
            <th className="num">Flagged</th>
          </tr>
        </thead>
        <tbody>
          {checksByCategory(report.checks).map((group) => [
            <tr key={`cat-${group.category}`} className="category-row">
              <td colSpan={6} style={{ fontWeight: 700, background: "var(--header-bg)" }}>
                {group.category}
              </td>
            </tr>,
            ...group.checks.map((c) => (
              <tr
                key={c.id}
                data-check={c.id}
                className={c.id === selected ? "selected" : undefined}
                style={{ cursor: "pointer" }}
                onClick={() => {
                  setSelected(c.id);
                  setFilter("");
                }}
              >
                <td>
                  <Mark passed={c.passed} />
                </td>
                <td>{c.dcma ?? ""}</td>
                <td>
                  <b>{c.name}</b>
                  <div className="muted" style={{ fontSize: 11 }}>
                    {c.description}
                  </div>
                </td>
                <td className="num">{checkValueText(c)}</td>
                <td>{c.threshold}</td>
                <td className="num" style={{ color: c.flagged > 0 && c.passed === false ? "var(--bad)" : undefined }}>
                  {formatNumber(c.flagged, 0)}
                </td>
              </tr>
            )),
          ])}
        </tbody>
      </table>
    </Panel>
  );
}
