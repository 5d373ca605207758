// The reply of `p6_live_tree`: the EPS / project tree of a P6 database.

export interface TreeNode {
  wbsId: number;
  parentWbsId: number | null;
  kind: "eps" | "project";
  seq: number | null;
  code: string;
  name: string;
  activities: number | null;
  projectId: number | null;
  dataDate: string | null;
  start: string | null;
  finish: string | null;
  status: string | null;
  strategicPriority: number | null;
}

/** The P6 database the tree was read from. */
export interface LiveSource {
  path: string | null;
  alias?: string | null;
  exists: boolean;
  reason?: string | null;
}

/** The reply of `p6_live_tree`. */
export interface LiveTree {
  source: LiveSource;
  nodes: TreeNode[];
  loaded?: Record<string, unknown>;
  /** the project ids P6 passed at start, as texts */
  openInP6?: (string | number)[];
  /** the project id P6 passed as selected, as text */
  selectedInP6?: string | number | null;
}
