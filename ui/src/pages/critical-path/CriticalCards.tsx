// The critical path explorer's cards: the target or the project finish, the longest path, the
// critical and near-critical counts, the agreement with P6 and the engine's validation.
import { StatCard, formatDate, formatNumber } from "../../components";
import { dateRange } from "./criticalModel";
import type { CriticalPath, CriticalPathReply } from "./criticalModel";

export function CriticalCards({ reply, path1 }: { reply: CriticalPathReply; path1: CriticalPath | undefined }) {
  return (
    <div style={{ display: "grid", gridTemplateColumns: "repeat(6, 1fr)", gap: 10, margin: "12px 0" }}>
      <StatCard
        label={reply.target.activityId !== null ? "Target" : "Project finish"}
        value={formatDate(reply.target.activityId !== null ? reply.target.date : reply.norvoFinish)}
        sub={
          reply.target.activityId !== null ? (
            <>
              <span className="ident">{reply.target.code ?? ""}</span> {reply.target.name}
            </>
          ) : (
            `P6: ${formatDate(reply.p6Finish)}`
          )
        }
        tone={reply.target.activityId === null && reply.norvoFinish === reply.p6Finish ? "ok" : undefined}
      />
      <StatCard label="Longest path" value={path1 ? `${path1.activityIds.length} acts` : "—"} sub={path1 ? dateRange(path1.start, path1.finish) : undefined} />
      <StatCard label="Critical" value={formatNumber(reply.criticalCount, 0)} sub={`of ${formatNumber(reply.incompleteCount, 0)} incomplete`} tone="bad" />
      <StatCard
        label="Near-critical"
        value={formatNumber(reply.nearCriticalCount, 0)}
        sub={`float ≤ ${formatNumber(reply.nearCriticalDays, 0)} working days`}
        tone="warn"
      />
      <StatCard
        label="Agreement with P6"
        value={formatNumber(reply.agreement.both, 0)}
        sub={`critical in both · ${reply.agreement.norvoOnly} Norvo-only · ${reply.agreement.p6Only} P6-only`}
        tone={reply.agreement.norvoOnly + reply.agreement.p6Only === 0 ? "ok" : "warn"}
      />
      <StatCard
        label="Engine validation"
        value={reply.engineVerdict.toUpperCase()}
        sub="Norvo CPM vs P6"
        tooltip={reply.engineNote ?? undefined}
        tone={reply.engineVerdict === "pass" ? "ok" : "warn"}
      />
    </div>
  );
}
