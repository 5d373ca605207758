import { STATUS_LABELS } from "../catalogue/modules";
import type { ModuleStatus } from "../catalogue/modules";

export const STATUS_COLOURS: Record<ModuleStatus, string> = {
  functional: "var(--ok)",
  preview: "var(--warn)",
  planned: "var(--planned)",
  future: "var(--planned)",
};

export function StatusChip({ status }: { status: ModuleStatus }) {
  const colour = STATUS_COLOURS[status];
  return (
    <span className="chip status-chip" style={{ color: colour, borderColor: colour }}>
      <span className="dot" style={{ background: colour }} />
      {STATUS_LABELS[status]}
    </span>
  );
}
