// The P6 connection commands' arguments and replies: the database and installation status, the live links' settings, status and remote project lists.

export interface LaunchFields {
  callingApp: string | null;
  module: string | null;
  selectedBaselineId: string | null;
  databaseName: string | null;
  aliasName: string | null;
  user: string | null;
  language: string | null;
  country: string | null;
  runDir: string | null;
  tempDir: string | null;
}

export interface MethodEntry {
  id: string;
  name: string;
  status: string;
  note: string;
}

export interface AliasEntry {
  alias: string;
  kind: string;
}

export interface InstallationEntry {
  version: string;
  configFile: string;
  configExists: boolean;
  sections: string[];
  norvoEntries: string[];
  aliases: AliasEntry[];
  problems: string[];
}

export interface ConnectionStatus {
  state: string;
  launch: LaunchFields;
  currentProjects: { ids: string[]; codes: string[]; selected: string | null };
  p6Versions: string[];
  databaseAlias: string | null;
  databaseType: string | null;
  databaseName: string | null;
  currentUser: string | null;
  integrationMethod: string;
  lastSuccessfulSync: string | null;
  methods: MethodEntry[];
  installations: InstallationEntry[];
  diagnostics: { level: string; message: string }[];
  standaloneDbPath: string | null;
}

export interface DbProject {
  id: number;
  shortName: string;
  name: string | null;
}

export interface DbLoadReply {
  datasetId: number;
  projects: number;
  activities: number;
}

/** The reply of p6_register and p6_unregister, shown as it comes. */
export interface RegistrationReply {
  results: unknown[];
  launchPath: { exe: string; workingDir: string; method: string } | null;
  note: string;
}

export interface EppmStatus {
  connected: boolean;
  url?: string;
  database?: string | null;
  username?: string | null;
  connectedAt?: string;
}

export interface JavaStatus {
  connected: boolean;
  database?: string;
  username?: string;
  connectedAt?: string;
}

/** One project row as the server or the bridge returns it (P6 field names). */
export interface RemoteProject {
  ObjectId: number;
  Id: string;
  Name?: string | null;
  ParentEPSName?: string | null;
  Status?: string | null;
  DataDate?: string | null;
}

export interface LoadedMark {
  datasetId: number;
  loadedAt: string;
}

export interface RemoteProjectList {
  projects: RemoteProject[];
  /** project object id as text → the dataset already holding it */
  loaded: Record<string, LoadedMark>;
}

/** The reply of java_detect. */
export interface JavaSetup {
  ok: boolean;
  javaPath: string;
  javaVersion: string | null;
  libDir: string;
  jarCount: number;
  intgclient: boolean;
  problems: string[];
}

export type EppmAuth = "basic" | "token";

export interface EppmConfigSent {
  url: string;
  database: string | null;
  username: string | null;
  auth: EppmAuth;
}

export interface JavaConfigSent {
  home: string;
  java: string | null;
  database: string | null;
  username: string | null;
  rmiUrl: string | null;
}
