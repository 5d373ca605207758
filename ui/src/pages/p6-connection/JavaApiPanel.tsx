// The P6 Integration API panel of the P6 connection page: check the API install and the Java runtime,
// sign in through the program's bridge, list the projects and open them read-only.
import { useState } from "react";
import { callEngine, hasNativeDialogs, rejectionText } from "../../engine/bridge";
import { chooseFolderPath } from "../../engine/files";
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";
import { FormField, SignInButton } from "./FormField";
import { SignedInActions, SignedInBody } from "./RemoteProjectList";
import type { JavaForm, JavaSetup, JavaStatus } from "./liveModel";
import { RMI_URL_PLACEHOLDER, clockOf, javaCanSubmit, javaChip, javaConfig, javaFormFromSettings, setupView } from "./liveModel";
import { useRemoteSource, useSavedForm } from "./useRemoteSource";
import type { RemoteSourceCommands } from "./useRemoteSource";

const FOLDER_TITLE = "P6 Integration API install folder";

const JAVA_API: RemoteSourceCommands<JavaStatus> = {
  kind: "java",
  status: () => callEngine("java_status"),
  projects: () => callEngine("java_projects"),
  disconnect: () => callEngine("java_disconnect"),
};

const untouched = (f: JavaForm) => f.home === "" && f.username === "";

export function JavaApiPanel({ onStatusChange }: { onStatusChange: () => void }) {
  const source = useRemoteSource(JAVA_API, onStatusChange);
  const { status, busy, setBusy } = source;
  const [form, setForm] = useSavedForm(javaFormFromSettings, untouched);
  const [password, setPassword] = useState("");
  const [setup, setSetup] = useState<JavaSetup | null>(null);
  const [signInError, setSignInError] = useState<string | null>(null);

  const set = (part: Partial<JavaForm>) => setForm((f) => ({ ...f, ...part }));

  // quiet: the check run after a failed sign-in shows nothing of its own failure.
  const checkSetup = async (quiet: boolean) => {
    setBusy("check");
    try {
      setSetup(await callEngine("java_detect", { config: javaConfig(form) }));
    } catch (e) {
      if (!quiet) setSignInError(rejectionText(e));
    } finally {
      setBusy(null);
    }
  };

  const browse = async () => {
    try {
      const picked = await chooseFolderPath(FOLDER_TITLE);
      if (picked !== null) set({ home: picked });
    } catch (e) {
      setSignInError(rejectionText(e));
    }
  };

  const signIn = async () => {
    setBusy("signin");
    setSignInError(null);
    const args = { config: javaConfig(form), password };
    setPassword("");
    try {
      await source.signedIn(await callEngine("java_connect", args));
    } catch (e) {
      setSignInError(rejectionText(e));
      setBusy(null);
      await checkSetup(true);
    } finally {
      setBusy(null);
    }
  };

  const connected = status?.connected === true;
  const shown = setup ? setupView(setup) : null;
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
            if (javaCanSubmit(form, password) && busy === null) void signIn();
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
            disabled={!javaCanSubmit(form, password) || busy !== null}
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
