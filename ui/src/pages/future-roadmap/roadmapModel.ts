// The roadmap's groups: the future modules by phase, phase 2 headed "Reporting".
import { MODULES } from "../../catalogue/modules";
import type { ModuleRecord } from "../../catalogue/modules";

export function roadmapGroups(): { heading: string; modules: ModuleRecord[] }[] {
  const future = MODULES.filter((m) => m.status === "future");
  const phases = [...new Set(future.map((m) => m.phase))].sort((a, b) => a - b);
  return phases.map((p) => ({
    heading: p === 2 ? "Reporting" : `Phase ${p}`,
    modules: future.filter((m) => m.phase === p),
  }));
}
