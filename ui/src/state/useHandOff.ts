// The hand-off of the current address, and setters that change it in place.
import { useCallback, useMemo } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { useCurrentAddress } from "./currentAddress";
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
  const { search } = useLocation();
  const navigate = useNavigate();
  const address = useCurrentAddress();
  const current = useMemo(() => readHandOff(search), [search]);

  // Built from the address at the time of the call, not the rendered one, which may not show yet a
  // navigation made just before.
  const setHandOff = useCallback(
    (part: Partial<HandOff>, options: { push?: boolean } = {}) => {
      const at = address();
      const next = withHandOff(at.search, part);
      if (next === (at.search === "?" ? "" : at.search)) return;
      navigate({ pathname: at.pathname, search: next }, { replace: options.push !== true });
    },
    [navigate, address],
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
