// What the service reports about itself (the About panel).

export interface AppInfo {
  version: string;
  engineVersion: string;
  dataDir: string;
}
