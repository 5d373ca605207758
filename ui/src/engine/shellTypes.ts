// Records the shell reads from the service's replies: datasets and their projects, the launch record,
// the settings document, an import and a live project opened.

export interface ProjectRecord {
  projectId: number;
  shortName: string | null;
  name: string | null;
  activityCount: number | null;
  dataDate: string | null;
}

export interface DatasetRecord {
  id: number;
  kind: "original" | "baseline" | "scenario" | string;
  name: string | null;
  sourceKind: string | null;
  fileName: string | null;
  sha256?: string | null;
  importedAt: string | null;
  p6Version?: string | null;
  parentDatasetId?: number | null;
  payloadBytes?: number | null;
  sourceKey?: string | null;
  projects: ProjectRecord[];
}

export interface LaunchRecord {
  launchedFromP6: boolean;
  module: string | null;
  projectIds: string[];
  projectCodes: string[];
  selectedProjectId: string | null;
  selectedBaselineId?: string | null;
  databaseName: string | null;
  aliasName: string | null;
  user: string | null;
  openFile: string | null;
  [key: string]: unknown;
}

export type SettingsDocument = Record<string, unknown>;

export interface ImportReply {
  datasetId: number;
  duplicate: boolean;
  parseMs?: number;
  activities?: number;
  relationships?: number;
  projects?: { id: number; shortName: string; name: string }[];
  warnings?: string[];
}

export interface LiveOpenReply {
  datasetId: number;
  projectId: number;
  cached?: boolean;
  refreshed?: boolean;
  activities?: number;
  loadMs?: number;
}
