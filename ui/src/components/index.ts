// The building blocks every page is made of.
export * from "./format";
export * from "./csv";
export { Panel } from "./Panel";
export { StatCard } from "./StatCard";
export type { Tone } from "./StatCard";
export { EmptyState, ErrorBox, Loading, Note } from "./States";
export { StatusChip, STATUS_COLOURS } from "./StatusChip";
export { PageHeader } from "./PageHeader";
export { PowerBiButton, powerBiNotice } from "./PowerBiButton";
export { POWERBI_PAGE_MODULES } from "../catalogue/modules";
export { NoScheduleState } from "./NoScheduleState";
export { useProjectCommand } from "./useProjectCommand";
export type { ProjectCommandState } from "./useProjectCommand";
export { saveTextFile } from "../engine/files";
export { ValueChart, ChartLegend } from "./ValueChart";
export type { ChartBars, ChartMarker, ChartSeries } from "./valueChart";
export { formatAmount, timeValue, formatTimeValue, daysBetween } from "./amounts";
