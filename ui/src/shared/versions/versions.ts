// The version machinery shared by the pages that compare: the default reference, the entries of the
// version select, and the page-wide cache of comparisons.
import type { CompareReply, VersionList } from "../../engine/versionTypes";

/**
 * The default version to compare with: the approved Norvo baseline, else the first Norvo baseline, else
 * the P6 project baseline, else the last P6 baseline, else the first other version of the same project.
 */
export function defaultCompareRef(list: VersionList | null): string | null {
  if (!list) return null;
  const approved = list.baselines.find((b) => b.baseline.approved);
  if (approved) return approved.ref;
  if (list.baselines.length > 0) return list.baselines[0].ref;
  const projectBaseline = list.p6Baselines.find((b) => b.baseline.isProjectBaseline);
  if (projectBaseline) return projectBaseline.ref;
  if (list.p6Baselines.length > 0) return list.p6Baselines[list.p6Baselines.length - 1].ref;
  const same = list.others.find((o) => o.sameProject);
  return same ? same.ref : null;
}

/** True when the list offers something to compare with: a baseline of either kind or another version. */
export function hasComparable(list: VersionList): boolean {
  return list.baselines.length > 0 || list.p6Baselines.length > 0 || list.others.length > 0;
}

export interface VersionOption {
  value: string;
  label: string;
}

export interface VersionGroup {
  /** null for the entries above the groups */
  label: string | null;
  options: VersionOption[];
}

function originText(origin: string): string {
  if (origin === "p6-baseline") return "from P6";
  if (origin === "dataset") return "from file";
  return "snapshot";
}

function scenarioKind(kind: string): string {
  if (kind === "delay") return "Delay";
  if (kind === "calendar") return "Calendar";
  return "What-if";
}

const byLabel = (x: VersionOption, y: VersionOption) => x.label.localeCompare(y.label);

/**
 * The entries of a version select, in their groups; a group without entries is left out. The chosen
 * version is always among them: the current version when a swap made it the choice of a select that does
 * not offer it, else the reference itself when the list does not hold it (a reference from the address).
 */
export function versionGroups(list: VersionList, chosen: string | null, includeCurrent = false): VersionGroup[] {
  const top: VersionOption[] = [];
  if (!chosen) top.push({ value: "", label: "Choose a version…" });
  if (includeCurrent || chosen === list.current.ref)
    top.push({ value: list.current.ref, label: `Current — ${list.current.label ?? ""}` });
  if (list.engine) top.push({ value: list.engine.ref, label: "Current recalculated by the Norvo engine (use with scenarios)" });
  const groups: VersionGroup[] = [{ label: null, options: top }];
  groups.push({
    label: "Norvo baselines",
    options: list.baselines.map((b) => ({
      value: b.ref,
      label: `${b.baseline.approved ? "★ " : ""}v${b.baseline.version} ${b.baseline.name} · ${originText(b.baseline.origin)} · ${b.baseline.createdAt.slice(0, 10)}`,
    })),
  });
  groups.push({
    label: "P6 baselines (read from P6)",
    options: list.p6Baselines
      .filter((b) => !b.imported)
      .map((b) => {
        const name = b.baseline.name || b.baseline.shortName;
        const type = b.baseline.baselineType ? ` (${b.baseline.baselineType})` : "";
        const date = b.baseline.dataDate ? b.baseline.dataDate.slice(0, 10) : "—";
        return { value: b.ref, label: `${b.baseline.isProjectBaseline ? "◆ " : ""}${name}${type} · data date ${date}` };
      }),
  });
  groups.push({
    label: "Norvo scenarios (engine-calculated)",
    options: list.scenarios.map((s) => ({
      value: s.ref,
      label: `${scenarioKind(s.kind)} · ${s.name} (v${s.version}) · ${s.updatedAt.slice(0, 10)}`,
    })),
  });
  groups.push({
    label: "Other versions of this project",
    options: list.others.filter((o) => o.sameProject).map((o) => ({ value: o.ref, label: o.label })).sort(byLabel),
  });
  groups.push({
    label: "Other projects",
    options: list.others.filter((o) => !o.sameProject).map((o) => ({ value: o.ref, label: o.label })).sort(byLabel),
  });
  if (chosen && !groups.some((g) => g.options.some((o) => o.value === chosen))) top.push({ value: chosen, label: chosen });
  return groups.filter((g) => g.options.length > 0);
}

/** Comparisons already answered, by "<A>|<B>", for the life of the page; the baseline manager empties it. */
export const comparisonCache = new Map<string, CompareReply>();

export const comparisonKey = (a: string, b: string) => `${a}|${b}`;

/** True for a version the explorer's baseline choice is offered for: any baseline or another version. */
export function offersBaselineChoice(list: VersionList | null): boolean {
  if (!list) return false;
  return list.baselines.length > 0 || list.p6Baselines.length > 0 || list.others.some((o) => o.sameProject);
}
