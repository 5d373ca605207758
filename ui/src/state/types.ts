// What the shell keeps: the selection, the theme and a notice; the records it reads from the service's
// replies are in the engine.
export type { DatasetRecord, ImportReply, LaunchRecord, LiveOpenReply, ProjectRecord, SettingsDocument } from "../engine/shellTypes";

export interface Selection {
  datasetId: number;
  projectId: number;
}

export type Theme = "p6-light" | "p6-dark";

export interface Notice {
  kind: "success" | "error" | "info";
  text: string;
}
