// The P6 connection page's logic: the texts of its cards, the context table, the installation rows and
// the standalone project list. The page file only draws.
import type { ConnectionStatus, DbProject, InstallationEntry } from "../../engine/p6Types";
export type { AliasEntry, ConnectionStatus, DbLoadReply, DbProject, InstallationEntry, LaunchFields, MethodEntry, RegistrationReply } from "../../engine/p6Types";

export type Tone = "ok" | "warn" | "bad" | "accent" | "muted";

/** The colour of an integration method's status. */
export function methodTone(status: string): Tone {
  switch (status) {
    case "available":
    case "connected":
      return "ok";
    case "beta":
      return "accent";
    case "planned":
      return "warn";
    case "not-supported":
      return "bad";
    default:
      return "muted";
  }
}

export interface Kpi {
  label: string;
  value: string;
  sub: string;
  tone?: "ok";
}

/** The integration method's text up to " (", and the parenthesised rest as its sub line. */
export function splitMethod(text: string): [string, string] {
  const at = text.indexOf(" (");
  if (at < 0) return [text, "Read-only"];
  return [text.slice(0, at), text.slice(at + 1)];
}

export function kpis(s: ConnectionStatus, desktop: boolean, datasetCount: number): Kpi[] {
  const fromP6 = s.state === "launched-from-p6";
  const [method, methodSub] = splitMethod(s.integrationMethod);
  return [
    {
      label: "Connection",
      value: fromP6 ? "P6 context" : "Standalone",
      sub: s.launch.callingApp ? `Calling app ${s.launch.callingApp}` : "Not launched from the P6 Tools menu",
      ...(fromP6 ? { tone: "ok" as const } : {}),
    },
    {
      label: "P6 versions found",
      value: s.p6Versions.length ? s.p6Versions.join(", ") : "—",
      sub: desktop ? "%APPDATA%\\Oracle\\Primavera P6" : "Detection runs in the desktop app on Windows",
    },
    {
      label: "Database alias",
      value: s.databaseAlias ?? "—",
      sub: s.databaseType ?? s.databaseName ?? "from $ALIASNAME / $CURRENT_DBNAME",
    },
    { label: "Current user", value: s.currentUser ?? "—", sub: "from $USER (no password is ever requested)" },
    { label: "Integration method", value: method, sub: methodSub },
    {
      label: "Last successful load",
      value: s.lastSuccessfulSync ? s.lastSuccessfulSync.slice(0, 16) : "—",
      sub: `${datasetCount} datasets in workspace`,
    },
  ];
}

/** The Tools-menu parameters and what P6 passed for each; null where nothing was supplied. */
export function contextRows(s: ConnectionStatus): [string, string | null][] {
  const l = s.launch;
  const join = (xs: string[]) => (xs.length ? xs.join(", ") : null);
  const langCountry = [l.language, l.country].filter((x): x is string => !!x).join(" / ");
  return [
    ["Module", l.module],
    ["$PROJECT_IDS", join(s.currentProjects.ids)],
    ["$PROJECT_CODES", join(s.currentProjects.codes)],
    ["$SELECTED_PROJECT_ID", s.currentProjects.selected],
    ["$SELECTED_BASELINE_ID", l.selectedBaselineId],
    ["$CURRENT_DBNAME", l.databaseName],
    ["$ALIASNAME", l.aliasName],
    ["$USER", l.user],
    ["$LANGUAGE / $COUNTRY", langCountry || null],
    ["$CALLING_APP", l.callingApp],
    ["$RUNDIR", l.runDir],
    ["$TEMPDIR", l.tempDir],
  ];
}

export interface InstallationRow {
  version: string;
  configFile: string;
  configTitle: string;
  sections: string;
  norvoEntries: number;
  aliases: string;
  problems: string;
}

export function installationRows(list: InstallationEntry[]): InstallationRow[] {
  return list.map((i) => ({
    version: i.version,
    configFile: i.configExists ? i.configFile : "missing",
    configTitle: i.configFile,
    sections: i.sections.length ? i.sections.join(", ") : "—",
    norvoEntries: i.norvoEntries.length,
    aliases: i.aliases.length ? i.aliases.map((a) => `${a.alias} (${a.kind})`).join(", ") : "—",
    problems: i.problems.length ? i.problems.join("; ") : "—",
  }));
}

export function noInstallationsText(desktop: boolean): string {
  return `No P6 Professional settings folders found on this machine${
    desktop ? "" : " (registration runs in the Windows desktop app)"
  }.`;
}

/** The projects P6 passed start ticked. */
export function initiallyTicked(projects: DbProject[], launchIds: string[]): Set<number> {
  const wanted = new Set(launchIds);
  return new Set(projects.filter((p) => wanted.has(String(p.id))).map((p) => p.id));
}

/** The ticks with one project ticked or unticked. */
export function withTick(ticked: ReadonlySet<number>, id: number, on: boolean): Set<number> {
  const next = new Set(ticked);
  if (on) next.add(id);
  else next.delete(id);
  return next;
}

export function projectLabel(p: DbProject): string {
  return `${p.shortName} ${p.name ?? ""}  id ${p.id}`;
}

/** A command's reply as the registration box shows it. */
export function replyText(reply: unknown): string {
  return JSON.stringify(reply, null, 2);
}
