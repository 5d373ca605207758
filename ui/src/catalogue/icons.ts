// The icon names the catalogue and the pages may use, resolved to the icon set's components.
import {
  Activity, Bot, Box, CalendarRange, Circle, CircleDollarSign, Clock, CloudRain, Columns2, Dices, Factory,
  FileOutput, Flag, Flame, FolderOpen, GanttChartSquare, Gauge, GitBranch, HeartPulse, History, Inbox, Layers,
  LayoutDashboard, LifeBuoy, Network, Play, Plug, Route, SearchCode, Settings, Share2, ShieldAlert, Shrink,
  Timer, TrendingUp, Truck, Users, Wrench,
} from "lucide-react";
import type { LucideIcon } from "lucide-react";

export const ICONS: Record<string, LucideIcon> = {
  Activity, Bot, Box, CalendarRange, CircleDollarSign, Clock, CloudRain, Columns2, Dices, Factory, FileOutput,
  Flag, Flame, FolderOpen, GanttChartSquare, Gauge, GitBranch, HeartPulse, History, Inbox, Circle, Layers,
  LayoutDashboard, LifeBuoy, Network, Play, Plug, Route, SearchCode, Settings, Share2, ShieldAlert, Shrink,
  Timer, TrendingUp, Truck, Users, Wrench,
};

export const FALLBACK_ICON: LucideIcon = Circle;

/** The icon of a name; any name not listed gives the fallback circle. */
export function resolveIcon(name: string): LucideIcon {
  return Object.prototype.hasOwnProperty.call(ICONS, name) ? ICONS[name] : FALLBACK_ICON;
}
