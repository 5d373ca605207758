// The Power BI control of a page header: export the page's Power BI project or the master project.
import { useEffect, useRef, useState } from "react";
import { BarChart3, ChevronDown, Loader2 } from "lucide-react";
import { useActions, useSession } from "../state/AppContext";
import { callEngine, rejectionText } from "../engine/bridge";
import { formatNumber } from "./format";
import { POWERBI_PAGE_MODULES } from "../catalogue/modules";
import { isPublished, publishNotice, publishedSummary, unpublishNotice } from "./powerBiData";
import type { PowerBiExportReply, PowerBiStatus } from "../engine/powerBiTypes";
import type { ModuleId } from "../catalogue/modules";

type ExportKind = "page" | "master" | "all" | "publish" | "unpublish";

/** The notice after an export, built from the service's reply. */
export function powerBiNotice(reply: PowerBiExportReply, allProjects: boolean): { kind: "success" | "info"; text: string } {
  const activities = formatNumber(reply.sync?.rows?.activities ?? 0);
  const listed = reply.allProjects?.projects;
  const projects = Array.isArray(listed) ? listed.length : typeof listed === "number" ? listed : 0;
  let first: string;
  if (allProjects) {
    first = reply.created
      ? `Created the all-projects master (${formatNumber(projects)} projects, opening on ${reply.defaultProject ?? ""})`
      : `Opened the all-projects master (${formatNumber(projects)} projects, opening on ${reply.defaultProject ?? ""}; your report edits are kept)`;
  } else {
    first = reply.created ? "Created the Power BI project" : "Opened your existing Power BI project (your report edits are kept)";
  }
  let text = `${first}: ${(reply.pages ?? []).join(", ")}. Data updated (${activities} activities).`;
  const refresh = reply.sourceRefresh;
  if (refresh) {
    text += refresh.ok ? " Re-read the project from P6 first." : ` (Could not re-read from P6: ${refresh.error ?? ""})`;
  }
  if (reply.opened) text += " Power BI is opening — press Refresh to load the latest data.";
  else if (reply.openError) text += ` Could not open Power BI automatically (${reply.openError}).`;
  return { kind: refresh && !refresh.ok ? "info" : "success", text };
}

export function PowerBiButton({ moduleId }: { moduleId: ModuleId }) {
  const { selection, settings } = useSession();
  const { setNotice } = useActions();
  const [menuOpen, setMenuOpen] = useState(false);
  const [busy, setBusy] = useState<ExportKind | null>(null);
  const [lastFolder, setLastFolder] = useState<string | null>(null);
  const [status, setStatus] = useState<PowerBiStatus | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const hasPage = POWERBI_PAGE_MODULES.includes(moduleId);

  useEffect(() => {
    if (!menuOpen) return;
    const close = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setMenuOpen(false);
    };
    document.addEventListener("mousedown", close);
    return () => document.removeEventListener("mousedown", close);
  }, [menuOpen]);

  // The published list, read whenever the menu opens.
  useEffect(() => {
    if (!menuOpen) return;
    let live = true;
    callEngine("powerbi_status")
      .then((s) => live && setStatus(s ?? null))
      .catch(() => live && setStatus(null));
    return () => {
      live = false;
    };
  }, [menuOpen]);

  if (!selection) return null;

  const run = async (kind: ExportKind, rebuild = false) => {
    setMenuOpen(false);
    setBusy(kind);
    try {
      const reply = await callEngine("powerbi_export", {
        datasetId: selection.datasetId,
        projectId: selection.projectId,
        module: kind === "page" ? moduleId : "master",
        rebuild,
        open: true,
        ...(kind === "all" ? { allProjects: true } : {}),
      });
      if (reply?.folder) setLastFolder(reply.folder);
      setNotice(powerBiNotice(reply ?? {}, kind === "all"));
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    } finally {
      setBusy(null);
    }
  };

  const published = isPublished(status, selection.datasetId, selection.projectId);

  const publish = async () => {
    setMenuOpen(false);
    setBusy("publish");
    try {
      const reply = await callEngine("powerbi_sync", { datasetId: selection.datasetId, projectId: selection.projectId });
      setNotice(publishNotice(reply ?? {}));
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    } finally {
      setBusy(null);
    }
  };

  const unpublish = async () => {
    setMenuOpen(false);
    setBusy("unpublish");
    try {
      const reply = await callEngine("powerbi_unpublish", { datasetId: selection.datasetId, projectId: selection.projectId });
      setStatus(reply ?? null);
      setNotice(unpublishNotice(reply ?? null));
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    } finally {
      setBusy(null);
    }
  };

  const showFolder = async () => {
    setMenuOpen(false);
    try {
      const status = await callEngine("powerbi_status");
      const path = lastFolder ?? status?.root;
      if (path) await callEngine("open_path", { path });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const root = (settings as { powerbi?: { root?: unknown } } | null)?.powerbi?.root;
  const folder = typeof root === "string" && root !== "" ? root : "Documents\\Norvo Power BI";

  return (
    <div className="powerbi" ref={box}>
      <button
        type="button"
        className="btn powerbi-main"
        disabled={busy !== null}
        title={
          hasPage
            ? "Export this page as a Power BI project (PBIP) and open it. It reads Norvo data live — press Refresh in Power BI for the latest."
            : "Export the master Power BI project (all pages) and open it"
        }
        onClick={() => void run(hasPage ? "page" : "master")}
      >
        {busy ? <Loader2 size={14} className="spin" /> : <BarChart3 size={14} color="#f2c811" />}
        Power BI
      </button>
      <button
        type="button"
        className="btn powerbi-more"
        disabled={busy !== null}
        aria-label="More Power BI options"
        title="More Power BI options"
        onClick={() => setMenuOpen((o) => !o)}
      >
        <ChevronDown size={14} />
      </button>
      {menuOpen && (
        <div className="menu-pop" role="menu">
          {hasPage && (
            <button type="button" role="menuitem" onClick={() => void run("page")}>
              Open this page in Power BI
            </button>
          )}
          <button type="button" role="menuitem" onClick={() => void run("master")}>
            Open the master project (all pages)
          </button>
          <button
            type="button"
            role="menuitem"
            title="One Power BI project with every project in Norvo. A project picker on each page switches between them; it opens on the current project."
            onClick={() => void run("all")}
          >
            Open the master for all projects
          </button>
          <button
            type="button"
            role="menuitem"
            title="Rewrites the all-projects master's report pages and model from Norvo's template — edits you made to it in Power BI are replaced"
            onClick={() => void run("all", true)}
          >
            Rebuild the all-projects master from template
          </button>
          {hasPage && (
            <button
              type="button"
              role="menuitem"
              title="Rewrites the report pages and model from Norvo's template — edits you made in Power BI to this project are replaced"
              onClick={() => void run("page", true)}
            >
              Rebuild this page's project from template
            </button>
          )}
          <button
            type="button"
            role="menuitem"
            title="Writes this project's schedule, health, baselines, runs, risks and analyses into Norvo's Power BI data"
            onClick={() => void publish()}
          >
            {published ? "Publish this project's data again" : "Publish this project's data"}
          </button>
          {published && (
            <button
              type="button"
              role="menuitem"
              title="Removes this project's rows and data files from Norvo's Power BI data"
              onClick={() => void unpublish()}
            >
              Remove this project's Power BI data
            </button>
          )}
          <button type="button" role="menuitem" onClick={() => void showFolder()}>
            Show Power BI projects folder
          </button>
          <p className="note menu-note" data-testid="powerbi-published">
            {status ? publishedSummary(status, published) : "Reading the published projects…"}
          </p>
          <p className="note menu-note">
            Projects live in {folder}. Norvo keeps their data files current whenever you run simulations, save
            scenarios or refresh from P6 — just press Refresh in Power BI. Nothing to install, no need to export again.
          </p>
        </div>
      )}
    </div>
  );
}
