// The service's commands as the page knows them: one entry per command of the service's catalogue, with
// the arguments the page sends and the reply it reads. `callEngine` takes its types from here, so a
// command name that is not in the catalogue, wrong arguments or a misread reply fail the type check.
//
// A page that starts sending a command gives its entry real types (`command<Args, Reply>()`); entries
// still marked `untyped()` take any argument object and reply `unknown`. The names must stay equal to the
// service's catalogue (norvo-service/commands/src/commands/dispatch.cpp): a unit test compares them.
import type { PowerBiExportReply, PowerBiStatus, PowerBiSyncReply } from "./powerBiTypes";
import type { LiveTree } from "./liveTreeTypes";
import type { AppInfo } from "./appInfoTypes";
import type { HealthReport, Thresholds } from "./healthTypes";
import type { OverviewReply } from "./overviewTypes";
import type { ProgressReply } from "./progressTypes";
import type { CriticalPathReply, TraceReply } from "./criticalPathTypes";
import type { CompareReply } from "./versionTypes";
import type { JobStatus } from "./jobTypes";
import type { ActivityDetailReply, ScheduleViewReply } from "./explorerTypes";
import type {
  DelayEvent,
  DelayReply,
  Edit,
  SavedScenario,
  SavedScenarioRow,
  ScenarioCompareReply,
  ScenarioContext,
  ScenarioResult,
} from "./scenarioTypes";
import type { InsightRow, ProductivityFactor, ProductivityReply } from "./productivityTypes";
import type { CompressionReply, RecoveryReply } from "./plannerTypes";
import type { LevelConfigSent, LevellingReply, ResourceLoading } from "./levellingTypes";
import type { TurnaroundConfigSent, TurnaroundReply } from "./turnaroundTypes";
import type { ConnectionStatus, DbLoadReply, DbProject, RegistrationReply } from "./p6Types";
import type {
  EppmConfigSent,
  EppmStatus,
  JavaConfigSent,
  JavaSetup,
  JavaStatus,
  RemoteProjectList,
} from "./p6Types";
import type { DatasetRecord, ImportReply, LaunchRecord, LiveOpenReply, SettingsDocument } from "./shellTypes";

/** The arguments and the reply of one command; the value itself is empty and exists for its keys. */
export interface CommandSpec<A, R> {
  readonly args: A;
  readonly reply: R;
}

/** A command without arguments. */
export type NoArgs = Record<string, never>;

/** The selected project, sent by every command that works on one project. */
export interface ProjectArgs {
  datasetId: number;
  projectId: number;
}

/** A reply of a command that stored names or texts: what was removed or cut from them, when anything was. */
export interface StoredTextWarnings {
  warnings?: string[];
}

function command<A, R>(): CommandSpec<A, R> {
  return {} as CommandSpec<A, R>;
}

/** A command whose arguments and reply no page has described yet. */
function untyped(): CommandSpec<Record<string, unknown>, unknown> {
  return command<Record<string, unknown>, unknown>();
}

export const COMMANDS = {
  // Datasets, import, settings and information.
  list_datasets: command<NoArgs, DatasetRecord[]>(),
  import_xer_path: command<{ path: string }, ImportReply>(),
  import_summary: untyped(),
  delete_dataset: command<{ datasetId: number }, { deleted: number }>(),
  settings_get: command<NoArgs, SettingsDocument>(),
  settings_set: command<{ settings: SettingsDocument }, SettingsDocument>(),
  app_info: command<NoArgs, AppInfo>(),
  launch_context: command<NoArgs, LaunchRecord>(),
  open_path: command<{ path: string }, unknown>(),
  write_text_file: command<{ path: string; content: string }, unknown>(),
  connection_status: command<NoArgs, ConnectionStatus>(),
  versions: command<ProjectArgs, unknown>(),
  list_runs: untyped(),
  // Baselines. A reply's `warnings`, when present, say what was removed or cut from the names and notes stored.
  baseline_create: command<
    ProjectArgs & { name: string; notes: string; approved: boolean },
    { id: number; datasetId: number } & StoredTextWarnings
  >(),
  baseline_update: command<
    { id: number; name?: string; notes?: string; approved?: boolean },
    { ok: boolean } & StoredTextWarnings
  >(),
  baseline_delete: command<{ id: number }, { deleted: number }>(),
  baseline_register: command<
    ProjectArgs & { sourceDatasetId: number; sourceProjectId: number; name?: string },
    { id: number } & StoredTextWarnings
  >(),
  baseline_import_p6: command<ProjectArgs & { baselineProjectId: number }, { datasetId: number; projectId: number }>(),
  // Analyses.
  schedule_health: command<ProjectArgs & { thresholds: Thresholds | null }, HealthReport>(),
  project_overview: command<ProjectArgs, OverviewReply>(),
  critical_paths: command<ProjectArgs & { targetId: number | null; maxPaths: number }, CriticalPathReply>(),
  critical_trace: command<
    ProjectArgs & { activityId: number; direction: "pred" | "succ"; drivingOnly: boolean; maxNodes: number },
    TraceReply
  >(),
  compare_versions: command<{ a: string; b: string }, CompareReply>(),
  progress_forecast: command<ProjectArgs & { baselineRef: string }, ProgressReply>(),
  delay_analysis: command<
    ProjectArgs & { edits: Edit[]; events: DelayEvent[]; name: string; record: boolean },
    DelayReply
  >(),
  schedule_view: command<ProjectArgs & { baselineRef?: string }, ScheduleViewReply>(),
  activity_detail: command<{ datasetId: number; activityId: number }, ActivityDetailReply>(),
  cpm_reconcile: untyped(),
  productivity_insights: command<ProjectArgs, InsightRow[]>(),
  // Scenarios.
  scenario_save: command<
    ProjectArgs & { id?: number; name: string; description: string; kind: string; edits: Edit[]; events: DelayEvent[] },
    { id: number; version: number } & StoredTextWarnings
  >(),
  scenario_list: command<ProjectArgs, SavedScenarioRow[]>(),
  scenario_get: command<{ id: number }, SavedScenario>(),
  scenario_delete: command<{ id: number }, { ok: boolean }>(),
  scenario_duplicate: command<{ id: number; name?: string }, { id: number; version: number } & StoredTextWarnings>(),
  scenario_restore: command<{ id: number; version: number }, { id: number; version: number }>(),
  scenario_run: command<
    | (ProjectArgs & { edits: Edit[]; name: string; record?: boolean })
    | { scenarioId: number; record: boolean },
    ScenarioResult
  >(),
  scenario_compare: command<ProjectArgs & { ids: number[] }, ScenarioCompareReply>(),
  scenario_context: command<ProjectArgs, ScenarioContext>(),
  // Risk register.
  risk_list: untyped(),
  risk_save: untyped(),
  risk_delete: untyped(),
  // Monte Carlo jobs.
  mc_start: command<ProjectArgs & { config: Record<string, unknown> }, { jobId: number }>(),
  mc_status: command<{ jobId: number }, JobStatus>(),
  mc_cancel: command<{ jobId: number }, { ok: boolean }>(),
  mc_run: untyped(),
  mc_runs: untyped(),
  mc_run_result: untyped(),
  mc_config_get: command<ProjectArgs, unknown>(),
  mc_config_set: command<ProjectArgs & { config: unknown }, { ok: boolean }>(),
  // Planners.
  productivity_run: command<ProjectArgs & { config: { factors: ProductivityFactor[]; scenarioId: number | null }; record?: boolean }, ProductivityReply>(),
  compression_run: command<ProjectArgs & { config: Record<string, unknown> }, CompressionReply>(),
  recovery_run: command<ProjectArgs & { config: Record<string, unknown> }, RecoveryReply>(),
  resource_loading: command<ProjectArgs & { config: LevelConfigSent }, ResourceLoading>(),
  resource_level: command<ProjectArgs & { config: LevelConfigSent }, LevellingReply>(),
  turnaround_run: command<ProjectArgs & { config: TurnaroundConfigSent }, TurnaroundReply>(),
  // Power BI.
  powerbi_sync: command<ProjectArgs, PowerBiSyncReply>(),
  powerbi_export: command<
    ProjectArgs & { module: string; rebuild: boolean; open: boolean; allProjects?: boolean },
    PowerBiExportReply
  >(),
  powerbi_status: command<NoArgs, PowerBiStatus>(),
  powerbi_unpublish: command<ProjectArgs, PowerBiStatus>(),
  // P6 registration and environment.
  p6_environment: untyped(),
  p6_register: command<{ target: string; dryRun: boolean }, RegistrationReply>(),
  p6_unregister: command<{ target: string; dryRun: boolean }, RegistrationReply>(),
  // P6 EPPM.
  eppm_connect: command<{ config: EppmConfigSent; secret: string }, EppmStatus>(),
  eppm_disconnect: command<NoArgs, EppmStatus>(),
  eppm_status: command<NoArgs, EppmStatus>(),
  eppm_projects: command<NoArgs, RemoteProjectList>(),
  eppm_open: command<{ projectObjectId: number; refresh: boolean }, LiveOpenReply>(),
  // P6 Integration API.
  java_detect: command<{ config?: JavaConfigSent }, JavaSetup>(),
  java_connect: command<{ config: JavaConfigSent; password: string }, JavaStatus>(),
  java_disconnect: command<NoArgs, JavaStatus>(),
  java_status: command<NoArgs, JavaStatus>(),
  java_projects: command<NoArgs, RemoteProjectList>(),
  java_open: command<{ projectObjectId: number; refresh: boolean }, LiveOpenReply>(),
  // P6 databases and live sources.
  p6_db_projects: command<{ path: string }, DbProject[]>(),
  p6_db_load: command<{ path: string; projectIds: number[] }, DbLoadReply>(),
  p6_live_source: untyped(),
  p6_live_tree: command<NoArgs, LiveTree>(),
  p6_live_open: command<{ projectId: number; refresh: boolean }, LiveOpenReply>(),
  source_refresh: command<{ datasetId: number }, LiveOpenReply>(),
} as const;

export type Commands = typeof COMMANDS;
export type CommandName = keyof Commands;
export type ArgsOf<C extends CommandName> = Commands[C]["args"];
export type ReplyOf<C extends CommandName> = Commands[C]["reply"];

/** The argument list of `callEngine`: optional for commands that can be sent without arguments. */
export type ArgsParam<C extends CommandName> = NoArgs extends ArgsOf<C> ? [args?: ArgsOf<C>] : [args: ArgsOf<C>];

/** The commands that take the selected project (`useProjectCommand` fills it in). */
export type ProjectCommandName = {
  [C in CommandName]: ArgsOf<C> extends ProjectArgs ? C : Record<string, unknown> extends ArgsOf<C> ? C : never;
}[CommandName];

/** The names of the map, for the test that compares them with the service's catalogue. */
export const COMMAND_NAMES = Object.keys(COMMANDS) as CommandName[];
