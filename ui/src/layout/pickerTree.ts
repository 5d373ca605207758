// The EPS / project tree of the project picker, built from the reply of `p6_live_tree`.
import type { TreeNode } from "../engine/liveTreeTypes";

export type { LiveSource, LiveTree, TreeNode } from "../engine/liveTreeTypes";

export interface TreeRow {
  node: TreeNode;
  level: number;
  /** the total activities of the subtree for an EPS, the node's own for a project */
  activities: number;
  hasChildren: boolean;
}

const STATUS_TEXT: Record<string, string> = {
  WS_Open: "Active",
  WS_Planned: "Planned",
  WS_Whatif: "What-if",
  WS_Requested: "Requested",
  WS_Inactive: "Inactive",
};

export function statusText(status: string | null): string {
  if (!status) return "";
  return STATUS_TEXT[status] ?? status;
}

function compareSiblings(a: TreeNode, b: TreeNode): number {
  if (a.kind !== b.kind) return a.kind === "eps" ? -1 : 1;
  const sa = a.seq ?? 0;
  const sb = b.seq ?? 0;
  if (sa !== sb) return sa - sb;
  return (a.code ?? "").localeCompare(b.code ?? "");
}

/** The visible rows in display order, given the collapsed EPS ids and the search text. */
export function treeRows(nodes: TreeNode[], collapsed: Set<number>, search: string): TreeRow[] {
  const ids = new Set(nodes.map((n) => n.wbsId));
  const children = new Map<number | null, TreeNode[]>();
  for (const n of nodes) {
    const parent = n.parentWbsId !== null && ids.has(n.parentWbsId) ? n.parentWbsId : null;
    const list = children.get(parent) ?? [];
    list.push(n);
    children.set(parent, list);
  }
  for (const list of children.values()) list.sort(compareSiblings);

  const totals = new Map<number, number>();
  const total = (n: TreeNode): number => {
    const cached = totals.get(n.wbsId);
    if (cached !== undefined) return cached;
    let sum = n.kind === "project" ? (n.activities ?? 0) : 0;
    for (const c of children.get(n.wbsId) ?? []) sum += total(c);
    totals.set(n.wbsId, sum);
    return sum;
  };

  const needle = search.trim().toLowerCase();
  const matches = new Map<number, boolean>();
  const matchesDeep = (n: TreeNode): boolean => {
    const cached = matches.get(n.wbsId);
    if (cached !== undefined) return cached;
    let m = `${n.code ?? ""} ${n.name ?? ""}`.toLowerCase().includes(needle);
    if (!m) m = (children.get(n.wbsId) ?? []).some(matchesDeep);
    matches.set(n.wbsId, m);
    return m;
  };

  const rows: TreeRow[] = [];
  const walk = (list: TreeNode[], level: number) => {
    for (const n of list) {
      if (needle !== "" && !matchesDeep(n)) continue;
      const kids = children.get(n.wbsId) ?? [];
      rows.push({ node: n, level, activities: total(n), hasChildren: kids.length > 0 });
      if (n.kind === "eps" && (needle !== "" || !collapsed.has(n.wbsId))) walk(kids, level + 1);
    }
  };
  walk(children.get(null) ?? [], 0);
  return rows;
}
