// The panel of the Tools-menu registration: preview, register and unregister, the installations found
// with their configuration files, and the last reply.
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";
import { installationRows, noInstallationsText } from "./p6ConnectionModel";
import type { ConnectionStatus } from "./p6ConnectionModel";
import type { P6ConnectionState } from "./useP6ConnectionState";
import "./p6Connection.css";

export function RegistrationPanel({ status, desktop, state }: { status: ConnectionStatus; desktop: boolean; state: P6ConnectionState["registration"] }) {
  const { blocked, register, reply } = state;
  const rows = installationRows(status.installations);
  return (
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
      {reply && (
        <pre className="registration-reply" style={{ maxHeight: 240, overflow: "auto" }}>
          {reply}
        </pre>
      )}
      <Note>
        Every change backs up the file first, preserves all non-Norvo entries, and validates the XML before
        replacing it. Restart P6 to see menu changes.
      </Note>
    </Panel>
  );
}
