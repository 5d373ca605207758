// The resources, bottlenecks first: a tick to level each, its loading, the P6 limit and the planner's own.
import type { Dispatch, SetStateAction } from "react";
import { Panel, VirtualTable, formatNumber } from "../../components";
import { kindLabel, limitInForce } from "./resourceModel";
import type { ResourceProfile } from "./resourceModel";
import "./resourceOptimization.css";

/** The table's state: the limits typed by resource, the resources ticked, the limits sent, the row selected. */
export interface ResourceTableState {
  limits: Record<number, string>;
  setLimits: Dispatch<SetStateAction<Record<number, string>>>;
  ticked: Set<number>;
  setTicked: Dispatch<SetStateAction<Set<number>>>;
  sent: Record<string, number>;
  selected: number | null;
  setSelected: (id: number) => void;
}

export function ResourcesPanel({ resources, table }: { resources: ResourceProfile[]; table: ResourceTableState }) {
  const { limits, setLimits, ticked, setTicked, sent, selected, setSelected } = table;
  return (
    <Panel title="Resources" eyebrow="Bottlenecks first — click a row for its histogram">
      <VirtualTable
        testId="resource-table"
        className="grid ro-resources"
        rows={resources}
        rowHeight={34}
        maxHeight={360}
        head={
          <tr>
            <th title="Level this resource">Level</th>
            <th>Resource</th>
            <th className="num">Activities</th>
            <th className="num">Remaining units</th>
            <th className="num">P6 limit / day</th>
            <th className="num">Your limit / day</th>
            <th className="num">Peak / day</th>
            <th className="num">Over-allocated days</th>
          </tr>
        }
        renderRow={(r) => (
          <tr key={r.id} className={r.id === selected ? "selected" : undefined} onClick={() => setSelected(r.id)}>
            <td onClick={(e) => e.stopPropagation()}>
              <input
                type="checkbox"
                aria-label={`Level ${r.code}`}
                disabled={limitInForce(r, sent) === null}
                checked={ticked.has(r.id)}
                onChange={(e) =>
                  setTicked((t) => {
                    const next = new Set(t);
                    if (e.target.checked) next.add(r.id);
                    else next.delete(r.id);
                    return next;
                  })
                }
              />
            </td>
            <td title={`${r.code} ${r.name}`}>
              <b className="ident">{r.code}</b> {r.name} <span className="muted small">{kindLabel(r.kind)}</span>
            </td>
            <td className="num">{r.activities}</td>
            <td className="num">{formatNumber(r.remainingUnits, 0)}</td>
            <td className="num">{formatNumber(r.p6LimitPerDay, 1)}</td>
            <td className="num" onClick={(e) => e.stopPropagation()}>
              <input
                className="input num ro-limit"
                aria-label={`Limit of ${r.code}`}
                placeholder="—"
                value={limits[r.id] ?? ""}
                onChange={(e) => setLimits((l) => ({ ...l, [r.id]: e.target.value }))}
              />
            </td>
            <td className="num">{formatNumber(r.peakPerDay, 1)}</td>
            <td className="num" style={{ fontWeight: 700, color: r.overloadedDays > 0 ? "var(--bad)" : undefined }}>
              {r.overloadedDays}
            </td>
          </tr>
        )}
      />
    </Panel>
  );
}
