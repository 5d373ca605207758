// Links to module pages from the current address, carrying its hand-off (see `moduleLink`).
import { useCallback } from "react";
import type { ModuleId } from "../catalogue/modules";
import { moduleLink } from "./handOff";
import type { ModuleLinkParts } from "./handOff";
import { useCurrentAddress } from "./currentAddress";

export type ModuleLinker = (moduleId: ModuleId, parts?: Omit<ModuleLinkParts, "from">) => string;

/** Builds module routes from the address as it stands when called (at render for `to`, at a click for `navigate`). */
export function useModuleLink(): ModuleLinker {
  const current = useCurrentAddress();
  return useCallback((moduleId, parts = {}) => moduleLink(moduleId, { ...parts, from: current().search }), [current]);
}
