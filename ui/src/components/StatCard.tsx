import type { ReactNode } from "react";
import { isDateText } from "./format";

export type Tone = "ok" | "warn" | "bad" | "accent";

export function StatCard({ label, value, sub, tone, tooltip }: { label: ReactNode; value: ReactNode; sub?: ReactNode; tone?: Tone; tooltip?: string }) {
  return (
    <div className="stat-card" title={tooltip}>
      <div className="eyebrow">{label}</div>
      <div className={`stat-value${typeof value === "string" && isDateText(value) ? " date" : ""}`} style={{ color: tone ? `var(--${tone})` : "var(--text)" }}>
        {value}
      </div>
      {sub && <div className="stat-sub">{sub}</div>}
    </div>
  );
}
