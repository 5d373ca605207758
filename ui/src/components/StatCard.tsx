import type { ReactNode } from "react";

export type Tone = "ok" | "warn" | "bad" | "accent";

export function StatCard({ label, value, sub, tone, tooltip }: { label: ReactNode; value: ReactNode; sub?: ReactNode; tone?: Tone; tooltip?: string }) {
  return (
    <div className="stat-card" title={tooltip}>
      <div className="eyebrow">{label}</div>
      <div className="stat-value" style={{ color: tone ? `var(--${tone})` : "var(--text)" }}>
        {value}
      </div>
      {sub && <div className="stat-sub">{sub}</div>}
    </div>
  );
}
