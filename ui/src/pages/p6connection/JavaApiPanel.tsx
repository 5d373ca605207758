// The P6 Integration API panel of the P6 connection page: check the API install and the Java runtime,
// sign in through the program's bridge, list the projects and open them read-only.
import { useCallback, useEffect, useState } from "react";
import { useActions, useChrome, useSession } from "../../app/AppContext";
import { callEngine, hasNativeDialogs, rejectionText } from "../../engine/bridge";
import { chooseFolderPath } from "../../engine/files";
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";
import { RemoteProjectList } from "./RemoteProjectList";
import type { JavaForm, JavaSetup, JavaStatus, RemoteProjectList as ProjectList } from "./liveModel";
import { RMI_URL_PLACEHOLDER, clockOf, javaCanSubmit, javaChip, javaConfig, javaFormFromSettings, setupView } from "./liveModel";

const FOLDER_TITLE = "P6 Integration API install folder";

export function JavaApiPanel({ onStatusChange }: { onStatusChange: () => void }) {
  const { settings } = useSession();
  const { loadingLive } = useChrome();
  const { openRemoteProject } = useActions();
  const [form, setForm] = useState<JavaForm>(() => javaFormFromSettings(settings));
  const [password, setPassword] = useState("");
  const [status, setStatus] = useState<JavaStatus | null>(null);
  const [list, setList] = useState<ProjectList | null>(null);
  const [setup, setSetup] = useState<JavaSetup | null>(null);
  const [busy, setBusy] = useState<"check" | "signin" | "list" | null>(null);
  const [signInError, setSignInError] = useState<string | null>(null);
  const [listError, setListError] = useState<string | null>(null);

  useEffect(() => {
    setForm((f) => (f.home === "" && f.username === "" ? javaFormFromSettings(settings) : f));
  }, [settings]);

  const listProjects = useCallback(async () => {
    setBusy("list");
    setListError(null);
    try {
      setList(await callEngine("java_projects"));
    } catch (e) {
      setListError(rejectionText(e));
    } finally {
      setBusy(null);
    }
  }, []);

  useEffect(() => {
    let live = true;
    void (async () => {
      try {
        const s = await callEngine("java_status");
        if (!live) return;
        setStatus(s);
        if (s.connected) await listProjects();
      } catch {
        // the panel then shows the sign-in form
      }
    })();
    return () => {
      live = false;
    };
  }, [listProjects]);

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
      const s = await callEngine("java_connect", args);
      setStatus(s);
      onStatusChange();
      setBusy(null);
      await listProjects();
    } catch (e) {
      setSignInError(rejectionText(e));
      setBusy(null);
      await checkSetup(true);
    } finally {
      setBusy(null);
    }
  };

  const signOut = async () => {
    try {
      setStatus(await callEngine("java_disconnect"));
    } catch (e) {
      setListError(rejectionText(e));
    }
    setList(null);
    onStatusChange();
  };

  const connected = status?.connected === true;
  const shown = setup ? setupView(setup) : null;
  return (
    <Panel
      title="P6 Integration API (Java)"
      eyebrow="Beta · read-only"
      actions={
        connected && (
          <>
            <span className="chip java-chip">{javaChip(status)}</span>{" "}
            <button type="button" className="btn" onClick={() => void signOut()}>
              Sign out
            </button>
          </>
        )
      }
    >
      {connected ? (
        <>
          <div style={{ display: "flex", gap: 8, alignItems: "center" }}>
            <span className="java-signed-in">Signed in {clockOf(status.connectedAt)}</span>
            <button type="button" className="btn" disabled={busy !== null} onClick={() => void listProjects()}>
              {busy === "list" ? "Reading…" : "Reload project list"}
            </button>
          </div>
          {listError && <div style={{ color: "var(--bad)" }}>{listError}</div>}
          {list && (
            <RemoteProjectList
              list={list}
              busy={loadingLive !== null}
              onOpen={(p, refresh) =>
                void (async () => {
                  await openRemoteProject("java", p.ObjectId, refresh);
                  await listProjects();
                })()
              }
            />
          )}
        </>
      ) : (
        <form
          className="form-rows"
          onSubmit={(e) => {
            e.preventDefault();
            if (javaCanSubmit(form, password) && busy === null) void signIn();
          }}
        >
          <label className="form-row">
            <span>{FOLDER_TITLE}</span>
            <input
              className="input"
              placeholder="Folder containing lib\intgclient.jar, e.g. C:\P6IntegrationAPI"
              value={form.home}
              onChange={(e) => set({ home: e.target.value })}
            />
          </label>
          <div style={{ display: "flex", gap: 8 }}>
            <button type="button" className="btn" disabled={!hasNativeDialogs()} onClick={() => void browse()}>
              Browse
            </button>
            <button type="button" className="btn" disabled={busy !== null} onClick={() => void checkSetup(false)}>
              {busy === "check" ? "Checking…" : "Check setup"}
            </button>
          </div>
          <label className="form-row">
            <span>P6 user name</span>
            <input className="input" autoComplete="username" value={form.username} onChange={(e) => set({ username: e.target.value })} />
          </label>
          <label className="form-row">
            <span>Password</span>
            <input
              className="input"
              type="password"
              autoComplete="off"
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
          </label>
          <details>
            <summary>Advanced: database ID, remote mode, Java path</summary>
            <div className="form-rows" style={{ marginTop: 8 }}>
              <label className="form-row">
                <span>Database ID (optional)</span>
                <input className="input" placeholder="blank = first configured" value={form.database} onChange={(e) => set({ database: e.target.value })} />
              </label>
              <label className="form-row">
                <span>Remote mode RMI URL (optional)</span>
                <input className="input" placeholder={RMI_URL_PLACEHOLDER} value={form.rmiUrl} onChange={(e) => set({ rmiUrl: e.target.value })} />
              </label>
              <label className="form-row">
                <span>Java executable (optional)</span>
                <input
                  className="input"
                  placeholder="blank = API's JRE, JAVA_HOME, then PATH"
                  value={form.java}
                  onChange={(e) => set({ java: e.target.value })}
                />
              </label>
            </div>
          </details>
          <div style={{ display: "flex", gap: 8, alignItems: "center" }}>
            <button type="submit" className="btn primary" disabled={!javaCanSubmit(form, password) || busy !== null}>
              {busy === "signin" ? "Starting Java and signing in…" : "Sign in and list projects"}
            </button>
            {signInError && <span style={{ color: "var(--bad)" }}>{signInError}</span>}
          </div>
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
