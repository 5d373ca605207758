// The P6 Integration API panel of the P6 connection page: check the API install and the Java runtime,
// sign in through the program's bridge, list the projects and open them read-only.
import { hasNativeDialogs } from "../../engine/bridge";
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";
import { FormField, SignInButton } from "./FormField";
import { SignedInActions, SignedInBody } from "./RemoteProjectList";
import { RMI_URL_PLACEHOLDER, clockOf, javaChip } from "./liveModel";
import { FOLDER_TITLE, useJavaApiPanelState } from "./useJavaApiPanelState";

export function JavaApiPanel({ onStatusChange }: { onStatusChange: () => void }) {
  const { source, form, set, password, setPassword, signInError, shown, canSubmit, submit, checkSetup, browse } =
    useJavaApiPanelState(onStatusChange);
  const { status, busy } = source;

  const connected = status?.connected === true;
  return (
    <Panel
      title="P6 Integration API (Java)"
      eyebrow="Beta · read-only"
      actions={connected && <SignedInActions chip={javaChip(status)} className="java-chip" onSignOut={() => void source.signOut()} />}
    >
      {connected ? (
        <SignedInBody
          line={<span className="java-signed-in">Signed in {clockOf(status.connectedAt)}</span>}
          source={source}
        />
      ) : (
        <form
          className="form-rows"
          onSubmit={(e) => {
            e.preventDefault();
            submit();
          }}
        >
          <FormField
            label={FOLDER_TITLE}
            placeholder="Folder containing lib\intgclient.jar, e.g. C:\P6IntegrationAPI"
            value={form.home}
            onChange={(home) => set({ home })}
          />
          <div style={{ display: "flex", gap: 8 }}>
            <button type="button" className="btn" disabled={!hasNativeDialogs()} onClick={() => void browse()}>
              Browse
            </button>
            <button type="button" className="btn" disabled={busy !== null} onClick={() => void checkSetup(false)}>
              {busy === "check" ? "Checking…" : "Check setup"}
            </button>
          </div>
          <FormField label="P6 user name" autoComplete="username" value={form.username} onChange={(username) => set({ username })} />
          <FormField label="Password" secret value={password} onChange={setPassword} />
          <details>
            <summary>Advanced: database ID, remote mode, Java path</summary>
            <div className="form-rows" style={{ marginTop: 8 }}>
              <FormField
                label="Database ID (optional)"
                placeholder="blank = first configured"
                value={form.database}
                onChange={(database) => set({ database })}
              />
              <FormField
                label="Remote mode RMI URL (optional)"
                placeholder={RMI_URL_PLACEHOLDER}
                value={form.rmiUrl}
                onChange={(rmiUrl) => set({ rmiUrl })}
              />
              <FormField
                label="Java executable (optional)"
                placeholder="blank = API's JRE, JAVA_HOME, then PATH"
                value={form.java}
                onChange={(java) => set({ java })}
              />
            </div>
          </details>
          <SignInButton
            running={busy === "signin"}
            runningLabel="Starting Java and signing in…"
            disabled={!canSubmit || busy !== null}
            error={signInError}
          />
        </form>
      )}
      {shown && !connected && (
        <div className="setup-box" style={{ marginTop: 8 }}>
          <div style={{ color: shown.good ? "var(--ok)" : "var(--warn)" }}>{shown.heading}</div>
          {shown.problems.map((p) => (
            <div key={p}>{p}</div>
          ))}
          <div style={{ color: "var(--muted)" }}>{shown.javaLine}</div>
        </div>
      )}
      <Note>
        For sites that have Oracle&apos;s P6 Integration API installed (local or remote mode). Norvo runs its own small
        read-only bridge with Java against your API install — nothing to compile. The password goes straight to the
        bridge to sign in and is not saved. Beta: tested against a stand-in of the API; please compare the first project
        you open with P6.
      </Note>
    </Panel>
  );
}
