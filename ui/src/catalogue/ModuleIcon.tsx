import { resolveIcon } from "./icons";

export function ModuleIcon({ name, size = 16, className, color }: { name: string; size?: number; className?: string; color?: string }) {
  const Icon = resolveIcon(name);
  return <Icon size={size} strokeWidth={1.8} className={className} color={color} aria-hidden="true" />;
}
