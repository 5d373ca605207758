// The bar above every page: project, data source, scenarios, live progress, connections, import, theme.
import { useEffect, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { FolderOpen, Loader2, Moon, RefreshCw, Sun, Upload } from "lucide-react";
import { useApp, useSelection, useSession } from "../state/AppContext";
import { sourceLabel } from "../state/sourceLabel";
import { callEngine, hasNativeDialogs } from "../engine/bridge";
import { SCHEDULE_ACCEPT } from "../engine/files";
import { ModuleLink } from "../components/ModuleLink";
import { moduleLink } from "../state/handOff";
import { useModuleLink } from "../state/useModuleLink";
import { useCurrentAddress } from "../state/currentAddress";
import { scenarioPageFor } from "../shared/scenario/scenarioModel";
import "./topbar.css";

export interface ScenarioRow {
  id: number;
  name: string;
  kind: string;
  version?: number;
}

/** The route that opens a saved scenario, carrying the hand-off of the address `from`. */
export function scenarioRoute(s: Pick<ScenarioRow, "id" | "kind">, from = ""): string {
  return moduleLink(scenarioPageFor(s.kind), { from, params: { scenario: s.id } });
}

export function scenarioOptionLabel(s: ScenarioRow): string {
  const prefix = s.kind === "delay" ? "Delay · " : s.kind === "calendar" ? "Calendar · " : "";
  return `${prefix}${s.name}${s.version !== undefined && s.version !== null ? ` (v${s.version})` : ""}`;
}

function ScenarioSelect() {
  const { selection } = useSession();
  const location = useLocation();
  const navigate = useNavigate();
  const link = useModuleLink();
  const address = useCurrentAddress();
  const [rows, setRows] = useState<ScenarioRow[]>([]);

  useEffect(() => {
    if (!selection) return;
    let live = true;
    callEngine("scenario_list", { datasetId: selection.datasetId, projectId: selection.projectId }).then(
      (list) => live && setRows(Array.isArray(list) ? list : []),
      () => live && setRows([]),
    );
    return () => {
      live = false;
    };
  }, [selection, location.pathname, location.search]);

  const choose = (value: string) => {
    if (value === "new") navigate(link("project-simulator"));
    else if (value === "manage") navigate(link("scenario-manager"));
    else if (value.startsWith("sc:")) {
      const s = rows.find((r) => String(r.id) === value.slice(3));
      if (s) navigate(scenarioRoute(s, address().search));
    }
  };

  return (
    <label className="topbar-field" title="Analysis pages always read the original schedule; pick a scenario to open it">
      <span className="topbar-label">Scenario</span>
      <select value="" onChange={(e) => choose(e.target.value)} aria-label="Scenario">
        <option value="">Original schedule (read-only)</option>
        <optgroup label="Open a saved scenario">
          {rows.map((s) => (
            <option key={s.id} value={`sc:${s.id}`}>
              {scenarioOptionLabel(s)}
            </option>
          ))}
        </optgroup>
        <option value="new">New what-if scenario…</option>
        <option value="manage">Manage scenarios…</option>
      </select>
    </label>
  );
}

function hoursMinutes(text: string | null): string {
  const m = /[T ](\d{2}):(\d{2})/.exec(text ?? "");
  return m ? `${m[1]}:${m[2]}` : "";
}

export function TopBar() {
  const app = useApp();
  const { dataset, project } = useSelection();
  const fileInput = useRef<HTMLInputElement>(null);
  const src = dataset ? sourceLabel(dataset) : null;
  const launch = app.launch;

  const startImport = () => {
    if (hasNativeDialogs()) void app.importSchedule();
    else fileInput.current?.click();
  };

  return (
    <header className="topbar">
      <div className="topbar-left">
        <span className="topbar-label">Project</span>
        <button type="button" className="btn project-button" onClick={() => app.setPickerOpen(true)}>
          <FolderOpen size={14} />
          {project ? (
            <span className="project-label">
              <b className="ident">{project.shortName}</b>
              <span className="project-name" title={`${project.shortName} — ${project.name}`}>
                — {project.name}
              </span>
            </span>
          ) : (
            <span>Open project…</span>
          )}
        </button>
        {project && dataset && src && (
          src.live ? (
            <span className="chip" style={{ color: "var(--ok)", borderColor: "var(--ok)" }} title={`${src.detail} · last read ${dataset.importedAt ?? ""}`}>
              {src.label} · {hoursMinutes(dataset.importedAt)}
            </span>
          ) : (
            <span className="chip" style={{ color: "var(--muted)", borderColor: "var(--muted)" }} title={`${src.detail} · ${dataset.fileName || dataset.name || ""}`}>
              {src.label}
            </span>
          )
        )}
        {project && dataset && src?.live && (
          <button
            type="button"
            className="btn"
            disabled={app.loadingLive !== null}
            title="Re-read this project from its source (e.g. after F9 in P6)"
            onClick={() => void app.refreshDataset(dataset.id)}
          >
            <RefreshCw size={14} /> Refresh
          </button>
        )}
        {project && <ScenarioSelect />}
      </div>
      <div className="topbar-right">
        {app.loadingLive && (
          <span className="muted live-progress">
            <Loader2 size={14} className="spin" /> {app.loadingLive}
          </span>
        )}
        {launch?.launchedFromP6 ? (
          <ModuleLink
            module="p6-connection"
            className="chip"
            style={{ color: "var(--ok)", borderColor: "var(--ok)" }}
            title="Opened from the P6 Tools menu — click for connection settings"
          >
            P6 {launch.aliasName || launch.databaseName || "context"}
            {launch.user ? ` · ${launch.user}` : ""}
          </ModuleLink>
        ) : (
          <ModuleLink
            module="p6-connection"
            className="chip"
            style={{ color: "var(--muted)", borderColor: "var(--muted)" }}
            title="Not opened from the P6 Tools menu — click for connection options (database, EPPM, XML, Java API)"
          >
            Connections
          </ModuleLink>
        )}
        <button type="button" className="btn primary" disabled={app.importing} onClick={startImport}>
          {app.importing ? <Loader2 size={14} className="spin" /> : <Upload size={14} />}
          {app.importing ? "Importing…" : "Import XER / XML"}
        </button>
        <input
          ref={fileInput}
          type="file"
          accept={SCHEDULE_ACCEPT}
          hidden
          data-testid="import-file"
          onChange={(e) => {
            const f = e.target.files?.[0];
            e.target.value = "";
            if (f) void app.importSchedule(f);
          }}
        />
        <button
          type="button"
          className="btn icon-only"
          title="Toggle light / dark"
          aria-label="Toggle light / dark"
          onClick={() => app.setTheme(app.theme === "p6-light" ? "p6-dark" : "p6-light")}
        >
          {app.theme === "p6-light" ? <Moon size={14} /> : <Sun size={14} />}
        </button>
      </div>
    </header>
  );
}
