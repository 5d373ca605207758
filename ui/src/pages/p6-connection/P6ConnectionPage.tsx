// The P6 connection page: what P6 passed at launch, the installations and their aliases, the ways into
// P6 data, the standalone database, the EPPM and Integration API sign-ins, the file route, the Tools-menu
// registration and the diagnostics.
import { Fragment } from "react";
import { moduleById } from "../../catalogue/modules";
import { PageHeader } from "../../components/PageHeader";
import { Panel } from "../../components/Panel";
import { StatCard } from "../../components/StatCard";
import { ErrorBox, Loading, Note } from "../../components/States";
import { EppmPanel } from "./EppmPanel";
import { JavaApiPanel } from "./JavaApiPanel";
import { contextRows, installationRows, kpis, methodTone, noInstallationsText, projectLabel } from "./p6ConnectionModel";
import { useP6ConnectionState } from "./useP6ConnectionState";
import "../../shared/statCards.css";
import "./p6Connection.css";

const toneColour: Record<string, string> = {
  ok: "var(--ok)",
  accent: "var(--accent)",
  warn: "var(--warn)",
  bad: "var(--bad)",
  muted: "var(--muted)",
};

/** A card's sub-text; one holding a path may break after each of its separators, as a path reads best. */
function CardSub({ text }: { text: string }) {
  const parts = text.split(/(?<=[\\/])/);
  if (parts.length === 1) return text;
  return parts.map((part, i) => (
    <Fragment key={i}>
      {part}
      {i < parts.length - 1 && <wbr />}
    </Fragment>
  ));
}

export default function P6ConnectionPage() {
  const {
    desktop, datasetCount, status, error, busy, path, setPath, projects, ticked, tick, registration,
    refresh, listProjects, chooseForLive, loadSelected, register, openPicker, importSchedule,
  } = useP6ConnectionState();

  if (!status && !error) return <Loading />;
  const header = (
    <PageHeader
      module={moduleById("p6-connection")}
      actions={
        <button type="button" className="btn" onClick={() => void refresh()}>
          Refresh
        </button>
      }
    />
  );
  if (!status)
    return (
      <div className="page-stack">
        {header}
        {error && <ErrorBox error={`Error: ${error}`} />}
      </div>
    );

  const rows = installationRows(status.installations);
  const blocked = !desktop || busy !== null;
  return (
    <div className="page-stack" data-testid="p6-connection">
      {header}
      {error && <ErrorBox error={`Error: ${error}`} />}
      <div className="stat-cards" style={{ display: "grid", gridTemplateColumns: "repeat(auto-fit, minmax(150px, 1fr))", gap: 10 }}>
        {kpis(status, desktop, datasetCount).map((k) => (
          <StatCard key={k.label} label={k.label} value={k.value} sub={<CardSub text={k.sub} />} tone={k.tone} />
        ))}
      </div>

      <Panel title="Context received from P6" eyebrow="Tools-menu parameters">
        <table className="grid">
          <tbody>
            {contextRows(status).map(([name, value]) => (
              <tr key={name}>
                <td>{name}</td>
                <td>{value ?? <span style={{ color: "var(--muted)" }}>not supplied</span>}</td>
              </tr>
            ))}
          </tbody>
        </table>
        <Note>
          Receiving a project ID does not grant access to its data — data is loaded only through one of the integration
          methods below, with the user&apos;s own access.
        </Note>
      </Panel>

      <Panel title="Integration methods" eyebrow="Per deployment">
        {status.methods.map((m) => (
          <div key={m.id} className="method-line" style={{ margin: "6px 0" }}>
            <b>{m.name}</b>{" "}
            <span className="chip" style={{ color: toneColour[methodTone(m.status)] }}>
              {m.status}
            </span>
            <div style={{ color: "var(--muted)" }}>{m.note}</div>
          </div>
        ))}
      </Panel>

      <Panel title="P6 Professional Standalone database" eyebrow="Live read-only load">
        <input
          className="input"
          style={{ width: "100%" }}
          aria-label="Standalone database path"
          placeholder="Path to the standalone .db file (detected from PrmBootStrapV2.xml when possible)"
          value={path}
          onChange={(e) => setPath(e.target.value)}
        />
        <div style={{ display: "flex", gap: 8, margin: "8px 0" }}>
          <button type="button" className="btn" disabled={!path.trim() || busy !== null} onClick={() => void listProjects()}>
            {busy === "list" ? "Reading…" : "List projects"}
          </button>
          <button
            type="button"
            className="btn"
            disabled={!path.trim() || busy !== null}
            title="Use this file for Open Project and Tools-menu launches instead of the alias in PrmBootStrapV2.xml"
            onClick={() => void chooseForLive()}
          >
            Use for live loading
          </button>
          <button type="button" className="btn" onClick={openPicker}>
            Open project…
          </button>
          <button
            type="button"
            className="btn primary"
            disabled={ticked.size === 0 || busy !== null}
            onClick={() => void loadSelected()}
          >
            {busy === "load" ? "Loading…" : `Load ${ticked.size} selected`}
          </button>
        </div>
        {projects && (
          <div className="db-projects">
            {projects.map((p) => (
              <label key={p.id} style={{ display: "block" }}>
                <input
                  type="checkbox"
                  checked={ticked.has(p.id)}
                  onChange={(e) => tick(p.id, e.target.checked)}
                />{" "}
                <span className="ident">{p.shortName}</span>
                {projectLabel(p).slice(p.shortName.length)}
              </label>
            ))}
          </div>
        )}
        <Note>
          Opens the SQLite file read-only. For EPPM servers use the REST panel below; for enterprise PPM sites use the
          Integration API panel, or export XER / P6 XML from P6 (File → Export) and import the file.
        </Note>
      </Panel>

      <div className="live-panels">
        <EppmPanel onStatusChange={() => void refresh()} />
        <JavaApiPanel onStatusChange={() => void refresh()} />
      </div>

      <Panel title="P6 XML import" eyebrow="File route">
        <button type="button" className="btn" disabled={!desktop} onClick={() => void importSchedule()}>
          Import XER / XML…
        </button>
        <p>In P6: File → Export → Primavera PM (XML). Drag a .xml or .xer file onto Norvo, or use Import XER / XML in the top bar.</p>
        <Note>
          Reads projects, WBS, activities, relationships, calendars (work weeks and holidays), resources, assignments,
          activity codes and expenses. Baseline projects inside the XML are skipped — open baselines from P6 or import
          them separately.
        </Note>
      </Panel>

      <Panel title="Tools-menu registration" eyebrow="Primavera.Config.xml">
        <div style={{ display: "flex", gap: 8, marginBottom: 8 }}>
          <button type="button" className="btn" disabled={blocked} onClick={() => void register("p6_register", true)}>
            Preview
          </button>
          <button type="button" className="btn primary" disabled={blocked} onClick={() => void register("p6_register", false)}>
            Register / update
          </button>
          <button type="button" className="btn" disabled={blocked} onClick={() => void register("p6_unregister", false)}>
            Unregister
          </button>
        </div>
        {rows.length === 0 ? (
          <p>{noInstallationsText(desktop)}</p>
        ) : (
          <table className="grid">
            <thead>
              <tr>
                <th>Version</th>
                <th>Config file</th>
                <th>Sections</th>
                <th>Norvo entries</th>
                <th>Aliases</th>
                <th>Problems</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((r) => (
                <tr key={r.version}>
                  <td>{r.version}</td>
                  <td title={r.configTitle}>{r.configFile}</td>
                  <td>{r.sections}</td>
                  <td>{r.norvoEntries}</td>
                  <td>{r.aliases}</td>
                  <td style={r.problems === "—" ? undefined : { color: "var(--warn)" }}>{r.problems}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        {registration && (
          <pre className="registration-reply" style={{ maxHeight: 240, overflow: "auto" }}>
            {registration}
          </pre>
        )}
        <Note>
          Every change backs up the file first, preserves all non-Norvo entries, and validates the XML before
          replacing it. Restart P6 to see menu changes.
        </Note>
      </Panel>

      <Panel title="Diagnostics" eyebrow="Connection troubleshooting">
        {status.diagnostics.length === 0 ? (
          <p>No problems detected.</p>
        ) : (
          <ul className="diagnostics">
            {status.diagnostics.map((d, i) => (
              <li key={i} style={d.level === "warning" ? { color: "var(--warn)" } : undefined}>
                {d.message}
              </li>
            ))}
          </ul>
        )}
      </Panel>
    </div>
  );
}
