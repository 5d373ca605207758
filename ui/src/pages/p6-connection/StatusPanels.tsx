// What the connection status says, panel by panel: the context P6 passed at launch, the integration
// methods of this deployment, and the diagnostics.
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";
import { contextRows, methodTone } from "./p6ConnectionModel";
import type { ConnectionStatus } from "./p6ConnectionModel";

const toneColour: Record<string, string> = {
  ok: "var(--ok)",
  accent: "var(--accent)",
  warn: "var(--warn)",
  bad: "var(--bad)",
  muted: "var(--muted)",
};

export function ContextPanel({ status }: { status: ConnectionStatus }) {
  return (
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
  );
}

export function MethodsPanel({ status }: { status: ConnectionStatus }) {
  return (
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
  );
}

export function DiagnosticsPanel({ status }: { status: ConnectionStatus }) {
  return (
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
  );
}
