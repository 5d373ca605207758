// The panel "Float paths": each path to the target with its float, its number of activities and its
// finish, and the near-critical set; a click shows that view, the current one highlighted.
import { Panel, formatDate, formatNumber } from "../../components";
import type { CriticalPathReply } from "./criticalModel";
import type { CriticalPathState } from "./useCriticalPathState";
import "./critical.css";

export function FloatPathsPanel({ reply, state }: { reply: CriticalPathReply; state: CriticalPathState["paths"] }) {
  const { view, isCurrent, showView } = state;
  return (
    <Panel
      title="Float paths"
      eyebrow={
        reply.target.activityId !== null ? (
          <>
            to <span className="ident">{reply.target.code ?? ""}</span>
          </>
        ) : (
          "to project finish"
        )
      }
      padding={0}
    >
      <table className="grid float-paths">
        <thead>
          <tr>
            <th>Path</th>
            <th className="num">Float</th>
            <th className="num">Acts</th>
            <th>Finish</th>
          </tr>
        </thead>
        <tbody>
          {reply.paths.map((p) => (
            <tr
              key={p.index}
              className={isCurrent({ kind: "path", index: p.index }) ? "selected" : undefined}
              style={{ cursor: "pointer" }}
              onClick={() => showView({ kind: "path", index: p.index })}
            >
              <td>
                <b>{p.index}</b>
                {p.index === 1 ? " longest" : ""}
              </td>
              <td className="num" style={{ color: p.floatDays <= 0 ? "var(--bad)" : undefined }}>
                {formatNumber(p.floatDays, 1)}d
              </td>
              <td className="num">{p.activityIds.length}</td>
              <td className="date">{formatDate(p.finish)}</td>
            </tr>
          ))}
          <tr className={view.kind === "near" ? "selected" : undefined} style={{ cursor: "pointer" }} onClick={() => showView({ kind: "near" })}>
            <td>Near-critical</td>
            <td />
            <td className="num">{reply.nearCriticalCount}</td>
            <td />
          </tr>
        </tbody>
      </table>
    </Panel>
  );
}
