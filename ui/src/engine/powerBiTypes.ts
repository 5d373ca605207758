// The Power BI commands' replies: an export's project, the published projects and a publish of one project.

export interface PowerBiExportReply {
  created?: boolean;
  opened?: boolean;
  openError?: string | null;
  folder?: string;
  pages?: string[];
  defaultProject?: string;
  allProjects?: { projects?: number | unknown[] } | null;
  sync?: { rows?: { activities?: number } };
  sourceRefresh?: { ok?: boolean; error?: string | null } | null;
}

export interface PowerBiPublished {
  pk: string;
  datasetId: number;
  projectId: number;
}

export interface PowerBiStatus {
  dbPath?: string;
  root?: string;
  published?: PowerBiPublished[];
}

export interface PowerBiSyncReply {
  pk?: string;
  db?: string;
  dataFolder?: string;
  rows?: Record<string, number>;
  warnings?: string[];
  syncedAt?: string;
  elapsedMs?: number;
}
