// A link to a module's page that carries the address's hand-off (see `moduleLink`).
import { Link } from "react-router-dom";
import type { LinkProps } from "react-router-dom";
import type { ModuleId } from "../catalogue/modules";
import type { ModuleLinkParts } from "../state/handOff";
import { useModuleLink } from "../state/useModuleLink";

export type ModuleLinkProps = Omit<LinkProps, "to"> & Omit<ModuleLinkParts, "from"> & { module: ModuleId };

export function ModuleLink({ module, handOff, params, ...rest }: ModuleLinkProps) {
  const link = useModuleLink();
  return <Link {...rest} to={link(module, { handOff, params })} />;
}
