import type { DatasetRecord } from "./types";

export interface SourceLabel {
  label: string;
  live: boolean;
  detail: string;
}

/** Where a dataset's schedule came from. */
export function sourceLabel(ds: Pick<DatasetRecord, "sourceKey" | "sourceKind" | "fileName">): SourceLabel {
  const key = ds.sourceKey ?? "";
  if (key.startsWith("eppm:")) {
    return { label: "P6 EPPM", live: true, detail: "Read from the P6 EPPM REST API (read-only)" };
  }
  if (key.startsWith("javaapi:")) {
    return { label: "P6 Java API", live: true, detail: "Read through the P6 Integration API (read-only)" };
  }
  if (key !== "") {
    return { label: "P6 database", live: true, detail: "Read straight from the P6 Professional database (read-only)" };
  }
  if (ds.sourceKind === "p6xml" || (ds.fileName ?? "").toLowerCase().endsWith(".xml")) {
    return { label: "P6 XML file", live: false, detail: "A static P6 XML export" };
  }
  return { label: "XER file", live: false, detail: "A static XER export" };
}

/**
 * The picker's source text of a dataset: a baseline copy shows that it is one and its name, as the
 * dataset label carries them; any other dataset its source and file.
 */
export function datasetSourceText(ds: Pick<DatasetRecord, "kind" | "name" | "sourceKey" | "sourceKind" | "fileName">): string {
  if (ds.kind === "baseline") return `Baseline · ${ds.name || ds.fileName || ""}`;
  const src = sourceLabel(ds);
  return src.live ? `${src.label} (live)` : `${src.label} · ${ds.fileName || ds.name || ""}`;
}
