// The theme in force: the page's root element carries it, and the style sheets follow.
import type { Theme } from "../state/types";

export function applyTheme(theme: Theme): void {
  if (typeof document !== "undefined") document.documentElement.setAttribute("data-theme", theme);
}
