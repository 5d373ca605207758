// The "Open Project" dialog: the P6 database's EPS tree and the projects already loaded.
import { useCallback, useEffect, useMemo, useState } from "react";
import { Box, Loader2, X } from "lucide-react";
import { useActions, useChrome, useSession } from "../state/AppContext";
import { datasetSourceText } from "../state/sourceLabel";
import { callEngine, rejectionText } from "../engine/bridge";
import { formatDate, formatNumber } from "../components/format";
import { TabBar } from "../components/TabBar";
import { statusText, treeRows } from "./pickerTree";
import type { LiveTree, TreeNode } from "./pickerTree";

/** The P6 chips of a project row: the launch names its ids as texts, the tree as numbers. */
function p6Chips(projectId: number | null, tree: LiveTree | null): { selected: boolean; open: boolean } {
  if (projectId === null || !tree) return { selected: false, open: false };
  const id = String(projectId);
  const selected = tree.selectedInP6 !== null && tree.selectedInP6 !== undefined && String(tree.selectedInP6) === id;
  const open = !selected && (tree.openInP6 ?? []).some((p) => String(p) === id);
  return { selected, open };
}

type Tab = "p6" | "loaded";

export function ProjectPicker() {
  const { datasets, selection } = useSession();
  const { importing } = useChrome();
  const { setSelection, setPickerOpen, openLiveProject, importSchedule } = useActions();
  const [tab, setTab] = useState<Tab>("p6");
  const [tree, setTree] = useState<LiveTree | null>(null);
  const [reading, setReading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [collapsed, setCollapsed] = useState<Set<number>>(new Set());
  const [picked, setPicked] = useState<TreeNode | null>(null);
  const [opening, setOpening] = useState(false);

  const close = useCallback(() => setPickerOpen(false), [setPickerOpen]);

  const load = useCallback(
    async (first: boolean) => {
      setReading(true);
      setError(null);
      try {
        const reply = await callEngine("p6_live_tree");
        setTree(reply);
        if (first && reply?.source && reply.source.exists === false && datasets.length > 0) setTab("loaded");
      } catch (e) {
        setError(rejectionText(e));
      } finally {
        setReading(false);
      }
    },
    [datasets.length],
  );

  useEffect(() => {
    void load(true);
    // Sent once when the dialog opens; "Reload" sends it again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const rows = useMemo(() => treeRows(tree?.nodes ?? [], collapsed, search), [tree, collapsed, search]);
  const currentDataset = selection ? datasets.find((d) => d.id === selection.datasetId) : undefined;
  const currentIsLive = (currentDataset?.sourceKey ?? "").startsWith("p6sqlite|");

  const open = async (node: TreeNode, refresh: boolean) => {
    if (node.projectId === null) return;
    setOpening(true);
    setError(null);
    const reply = await openLiveProject(node.projectId, refresh, setError);
    setOpening(false);
    if (reply !== null) close();
  };

  const toggle = (id: number) =>
    setCollapsed((c) => {
      const next = new Set(c);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const source = tree?.source;
  const pickedProject = picked?.kind === "project" ? picked : null;

  return (
    <div
      className="overlay"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div className="picker" role="dialog" aria-label="Open Project">
        <header className="picker-head">
          <h2>Open Project</h2>
          <button type="button" className="icon-btn" aria-label="Close" onClick={close}>
            <X size={16} />
          </button>
        </header>
        <TabBar<Tab>
          tabs={[
            { id: "p6", label: "P6 database" },
            { id: "loaded", label: `Loaded projects (${datasets.length})` },
          ]}
          current={tab}
          onChange={setTab}
        />
        {error && <div className="red-line">{error}</div>}
        {tab === "p6" ? (
          <>
            <div className="picker-tools">
              <input
                type="search"
                placeholder="Find EPS or project by ID or name"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
              <button type="button" className="btn" onClick={() => setCollapsed(new Set())}>
                Expand all
              </button>
              <button
                type="button"
                className="btn"
                onClick={() => setCollapsed(new Set((tree?.nodes ?? []).filter((n) => n.kind === "eps").map((n) => n.wbsId)))}
              >
                Collapse all
              </button>
              <button type="button" className="btn" onClick={() => void load(false)}>
                Reload
              </button>
              {source?.path && (
                <span className="muted small">
                  {source.alias ? `${source.alias} · ` : ""}
                  {source.path} · read-only
                </span>
              )}
            </div>
            <div className="picker-body">
              {reading ? (
                <div className="muted pad">Reading EPS from P6…</div>
              ) : source && source.exists === false ? (
                <div className="pad">
                  <b>No P6 database available for live loading</b>
                  <div className="muted">{source.reason || `Database not found: ${source.path ?? ""}`}</div>
                </div>
              ) : (
                <table className="grid">
                  <thead>
                    <tr>
                      <th>EPS / Project ID</th>
                      <th>Name</th>
                      <th className="num">Activities</th>
                      <th>Data Date</th>
                      <th>Start</th>
                      <th>Finish</th>
                      <th>Status</th>
                      <th className="num">Priority</th>
                    </tr>
                  </thead>
                  <tbody>
                    {rows.map(({ node, level, activities }) => {
                      const isEps = node.kind === "eps";
                      const band = isEps ? (level === 0 ? "project" : "eps") : null;
                      const inNorvo = node.projectId !== null && tree?.loaded && Object.prototype.hasOwnProperty.call(tree.loaded, String(node.projectId));
                      const { selected: selectedInP6, open: openInP6 } = p6Chips(isEps ? null : node.projectId, tree);
                      const current = !isEps && currentIsLive && node.projectId === selection?.projectId;
                      return (
                        <tr
                          key={node.wbsId}
                          className={picked?.wbsId === node.wbsId ? "selected" : undefined}
                          style={band ? { background: `var(--${band}-bg)`, color: `var(--${band}-text)`, fontWeight: band === "eps" ? 700 : undefined } : undefined}
                          onClick={() => setPicked(node)}
                          onDoubleClick={() => (isEps ? toggle(node.wbsId) : void open(node, false))}
                        >
                          <td style={{ paddingLeft: 8 + 16 * level }}>
                            {isEps ? (level > 0 ? "◆ " : "") : <Box size={12} className="inline-icon" />}
                            {node.code}
                            {selectedInP6 && <span className="chip small-chip">Selected in P6</span>}
                            {openInP6 && <span className="chip small-chip">Open in P6</span>}
                            {current && <span className="chip small-chip">Current</span>}
                          </td>
                          <td>{node.name}</td>
                          <td className="num">{formatNumber(activities)}</td>
                          <td>{isEps ? "" : formatDate(node.dataDate)}</td>
                          <td>{isEps ? "" : formatDate(node.start)}</td>
                          <td>{isEps ? "" : formatDate(node.finish)}</td>
                          <td>
                            {isEps ? "" : statusText(node.status)}
                            {inNorvo ? " · in Norvo" : ""}
                          </td>
                          <td className="num">{isEps ? "" : (node.strategicPriority ?? "")}</td>
                        </tr>
                      );
                    })}
                  </tbody>
                </table>
              )}
            </div>
            <footer className="picker-foot">
              <span className="muted">
                {pickedProject
                  ? `${pickedProject.code} — ${pickedProject.name} · ${formatNumber(pickedProject.activities)} activities`
                  : "Double-click a project to open it. Projects are read from P6 read-only."}
              </span>
              {pickedProject && !opening && (
                <span className="row gap">
                  <button type="button" className="btn" title="Re-read this project from P6 even if it is already in Norvo" onClick={() => void open(pickedProject, true)}>
                    Open latest from P6
                  </button>
                  <button type="button" className="btn primary" onClick={() => void open(pickedProject, false)}>
                    Open
                  </button>
                </span>
              )}
              {opening && <Loader2 size={16} className="spin" />}
            </footer>
          </>
        ) : (
          <>
            <div className="picker-body">
              <table className="grid">
                <thead>
                  <tr>
                    <th>Project ID</th>
                    <th>Name</th>
                    <th className="num">Activities</th>
                    <th>Data Date</th>
                    <th>Source</th>
                    <th>Loaded</th>
                  </tr>
                </thead>
                <tbody>
                  {datasets.flatMap((d) => {
                    const srcText = datasetSourceText(d);
                    return d.projects.map((p) => {
                      const isSelected = selection?.datasetId === d.id && selection.projectId === p.projectId;
                      return (
                        <tr
                          key={`${d.id}-${p.projectId}`}
                          className={isSelected ? "selected" : undefined}
                          onDoubleClick={() => {
                            setSelection({ datasetId: d.id, projectId: p.projectId });
                            close();
                          }}
                        >
                          <td>
                            {p.shortName}
                            {d.kind === "baseline" && <span className="chip small-chip">Baseline</span>}
                          </td>
                          <td>{p.name}</td>
                          <td className="num">{formatNumber(p.activityCount)}</td>
                          <td className="date">{formatDate(p.dataDate)}</td>
                          <td>{srcText}</td>
                          <td>{d.importedAt}</td>
                        </tr>
                      );
                    });
                  })}
                </tbody>
              </table>
            </div>
            <footer className="picker-foot">
              <span className="muted">Double-click to open. XER files are snapshots; they do not update from P6.</span>
              <button
                type="button"
                className="btn primary"
                disabled={importing}
                onClick={() => {
                  void importSchedule().then((reply) => {
                    if (reply) close();
                  });
                }}
              >
                Import XER…
              </button>
            </footer>
          </>
        )}
      </div>
    </div>
  );
}
