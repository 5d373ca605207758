// The hand-off of the current address, and setters that change it in place.
import { useCallback, useMemo } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { readHandOff, withHandOff } from "./handOff";
import type { ExplorerFilter, HandOff } from "./handOff";

export interface HandOffState extends HandOff {
  /**
   * Changes members of the current address's hand-off. By default the history entry is replaced (a
   * selection on a page is not a step back); `{ push: true }` adds one.
   */
  setHandOff: (part: Partial<HandOff>, options?: { push?: boolean }) => void;
  setSelectedActivityId: (id: number | null) => void;
  setExplorerFilter: (filter: ExplorerFilter | null) => void;
  setCompareRef: (ref: string | null) => void;
}

export function useHandOff(): HandOffState {
  const location = useLocation();
  const navigate = useNavigate();
  const { pathname, search } = location;
  const current = useMemo(() => readHandOff(search), [search]);

  const setHandOff = useCallback(
    (part: Partial<HandOff>, options: { push?: boolean } = {}) => {
      const next = withHandOff(search, part);
      if (next === (search === "?" ? "" : search)) return;
      navigate({ pathname, search: next }, { replace: options.push !== true });
    },
    [navigate, pathname, search],
  );

  return useMemo(
    () => ({
      ...current,
      setHandOff,
      setSelectedActivityId: (selectedActivityId: number | null) => setHandOff({ selectedActivityId }),
      setExplorerFilter: (explorerFilter: ExplorerFilter | null) => setHandOff({ explorerFilter }),
      setCompareRef: (compareRef: string | null) => setHandOff({ compareRef }),
    }),
    [current, setHandOff],
  );
}
