// The logic of the two remote-source panels of the P6 connection page (P6 EPPM over REST and the P6
// Integration API bridge): their forms and what they send, the signed-in chips and the shared project
// list. The panel files only draw.
import type { SettingsDocument } from "../../state/types";
import type { EppmAuth, EppmConfigSent, EppmStatus, JavaConfigSent, JavaSetup, JavaStatus, LoadedMark, RemoteProject, RemoteProjectList } from "../../engine/p6Types";
export type { EppmAuth, EppmConfigSent, EppmStatus, JavaConfigSent, JavaSetup, JavaStatus, LoadedMark, RemoteProject, RemoteProjectList } from "../../engine/p6Types";

export interface EppmForm {
  url: string;
  database: string;
  username: string;
  auth: EppmAuth;
}

export interface JavaForm {
  home: string;
  java: string;
  database: string;
  username: string;
  rmiUrl: string;
}

export const EPPM_URL_PLACEHOLDER = "https://p6.example.com/p6ws/restapi";
export const RMI_URL_PLACEHOLDER = "rmi://p6api.example.com:9099/PrimaveraAPI";
/** Rows a project list shows at most; the search narrows the rest. */
export const PROJECT_ROW_LIMIT = 300;

const text = (v: unknown): string => (typeof v === "string" ? v : "");
const orNull = (v: string): string | null => (v.trim() === "" ? null : v);

/** The settings document's `p6` member named `part`, or an empty object. */
function p6Part(settings: SettingsDocument | null, part: string): Record<string, unknown> {
  const p6 = settings?.p6;
  if (typeof p6 !== "object" || p6 === null) return {};
  const v = (p6 as Record<string, unknown>)[part];
  return typeof v === "object" && v !== null ? (v as Record<string, unknown>) : {};
}

/** The EPPM form as the saved connection settings leave it. */
export function eppmFormFromSettings(settings: SettingsDocument | null): EppmForm {
  const e = p6Part(settings, "eppm");
  return { url: text(e.url), database: text(e.database), username: text(e.username), auth: e.auth === "token" ? "token" : "basic" };
}

export function eppmCanSubmit(form: EppmForm, secret: string): boolean {
  return form.url.trim() !== "" && secret !== "" && (form.auth === "token" || form.username.trim() !== "");
}

/** The arguments of eppm_connect; a token sign-in names no user. */
export function eppmConnectArgs(form: EppmForm, secret: string): { config: EppmConfigSent; secret: string } {
  return {
    config: {
      url: form.url,
      database: orNull(form.database),
      username: form.auth === "basic" ? orNull(form.username) : null,
      auth: form.auth,
    },
    secret,
  };
}

/** The Integration API form as the saved setup leaves it. */
export function javaFormFromSettings(settings: SettingsDocument | null): JavaForm {
  const j = p6Part(settings, "javaApi");
  return { home: text(j.home), java: text(j.java), database: text(j.database), username: text(j.username), rmiUrl: text(j.rmiUrl) };
}

/** The config of java_detect and java_connect: every value but the folder null when blank. */
export function javaConfig(form: JavaForm): JavaConfigSent {
  return {
    home: form.home,
    java: orNull(form.java),
    database: orNull(form.database),
    username: orNull(form.username),
    rmiUrl: orNull(form.rmiUrl),
  };
}

export function javaCanSubmit(form: JavaForm, password: string): boolean {
  return form.home.trim() !== "" && form.username.trim() !== "" && password !== "";
}

/** "HH:MM" of a "%Y-%m-%d %H:%M:%S" time. */
export function clockOf(at: string | undefined): string {
  return (at ?? "").slice(11, 16);
}

/** The chip of a signed-in EPPM session: "{username} · {database}". */
export function eppmChip(s: EppmStatus): string {
  const user = s.username ? `${s.username} · ` : "";
  return `${user}${s.database ? s.database : "default database"}`;
}

/** The chip of a signed-in bridge: "{username} · database {database}". */
export function javaChip(s: JavaStatus): string {
  return `${s.username ?? ""} · database ${s.database ?? ""}`;
}

export interface ProjectView {
  /** the rows shown, at most PROJECT_ROW_LIMIT */
  rows: RemoteProject[];
  /** how many projects pass the search */
  matching: number;
}

/** The projects sorted by Id as text, those whose "{Id} {Name} {EPS}" holds the search, at most 300. */
export function visibleProjects(projects: RemoteProject[], search: string): ProjectView {
  const q = search.trim().toLowerCase();
  const id = (p: RemoteProject) => String(p.Id ?? "");
  const sorted = [...projects].sort((a, b) => (id(a) < id(b) ? -1 : id(a) > id(b) ? 1 : 0));
  const hits = q === "" ? sorted : sorted.filter((p) => `${id(p)} ${p.Name ?? ""} ${p.ParentEPSName ?? ""}`.toLowerCase().includes(q));
  return { rows: hits.slice(0, PROJECT_ROW_LIMIT), matching: hits.length };
}

export function searchPlaceholder(count: number): string {
  return `Search ${count} projects by ID, name or EPS`;
}

/** Month, day and time of a load, "MM-DD HH:MM". */
export function loadedStamp(loadedAt: string): string {
  return loadedAt.slice(5, 16);
}

export function loadedMark(list: RemoteProjectList, p: RemoteProject): LoadedMark | null {
  return list.loaded[String(p.ObjectId)] ?? null;
}

export interface SetupView {
  good: boolean;
  heading: string;
  problems: string[];
  javaLine: string;
}

/** The box "Check setup" shows. */
export function setupView(r: JavaSetup): SetupView {
  const good = r.problems.length === 0;
  return {
    good,
    heading: good ? "Setup looks good." : "Setup needs attention:",
    problems: r.problems.map((p) => `• ${p}`),
    javaLine: `Java: ${r.javaVersion ?? "not found"} (${r.javaPath}) · ${r.jarCount} jar(s) in ${r.libDir}${
      r.intgclient ? " · intgclient.jar found" : ""
    }`,
  };
}
