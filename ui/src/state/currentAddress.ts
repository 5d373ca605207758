// The address as it stands at the time of a call. The router applies a navigation to what `useLocation`
// returns late, in a transition; an action that builds a new address from the rendered one would lose a
// change made just before it (two setters in a row, or a setter right after a link was followed).
import { useCallback, useContext, useRef } from "react";
import { UNSAFE_NavigationContext, useLocation } from "react-router-dom";

export interface Address {
  pathname: string;
  search: string;
}

/**
 * A function giving the current address. The router's history is updated at once by every navigation;
 * the rendered location stands in where the history does not tell its location.
 */
export function useCurrentAddress(): () => Address {
  const rendered = useLocation();
  const { navigator } = useContext(UNSAFE_NavigationContext);
  const latest = useRef(rendered);
  latest.current = rendered;
  return useCallback(() => {
    const live = (navigator as { location?: Partial<Address> }).location;
    const at = live && typeof live.pathname === "string" ? live : latest.current;
    return { pathname: at.pathname ?? "/", search: at.search ?? "" };
  }, [navigator]);
}
