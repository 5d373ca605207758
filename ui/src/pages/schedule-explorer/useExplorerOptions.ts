// The explorer's filters and display options: the search and the status, "Critical only" and
// "Milestones", grouping by WBS with the collapsed nodes, the baseline bars, the critical colour, the
// timescale, and the stored columns with the name column's width.
import { useCallback, useState } from "react";
import { COLUMNS_KEY, NAME_WIDTH_KEY, normaliseColumns, readColumns, readNameWidth } from "./explorerModel";
import type { ColumnKey, Timescale } from "./explorerModel";

function storedText(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function useExplorerOptions() {
  const [search, setSearch] = useState("");
  const [status, setStatus] = useState("all");
  const [criticalOnly, setCriticalOnly] = useState(false);
  const [milestones, setMilestones] = useState(false);
  const [group, setGroup] = useState(true);
  const [baseline, setBaseline] = useState(true);
  const [criticalColour, setCriticalColour] = useState(true);
  const [scale, setScale] = useState<Timescale>("Fit");
  const [collapsed, setCollapsed] = useState<ReadonlySet<number>>(new Set());
  const [columns, setColumns] = useState<ColumnKey[]>(() => readColumns(storedText(COLUMNS_KEY)));
  const [nameWidth, setNameWidth] = useState(() => readNameWidth(storedText(NAME_WIDTH_KEY)));

  const changeColumns = (next: ColumnKey[], width: number) => {
    const cols = normaliseColumns(next);
    setColumns(cols);
    setNameWidth(width);
    try {
      localStorage.setItem(COLUMNS_KEY, JSON.stringify(cols));
      localStorage.setItem(NAME_WIDTH_KEY, String(width));
    } catch {
      // storage refused: the choice lasts for this page only
    }
  };
  // Stable, so that a row is drawn again only when its own values change.
  const onToggle = useCallback(
    (id: number) =>
      setCollapsed((c) => {
        const n = new Set(c);
        if (n.has(id)) n.delete(id);
        else n.add(id);
        return n;
      }),
    [],
  );

  return {
    search, setSearch, status, setStatus, criticalOnly, setCriticalOnly, milestones, setMilestones, group, setGroup,
    baseline, setBaseline, criticalColour, setCriticalColour, scale, setScale, collapsed, setCollapsed, onToggle,
    columns, nameWidth, changeColumns,
  };
}

export type ExplorerOptions = ReturnType<typeof useExplorerOptions>;
