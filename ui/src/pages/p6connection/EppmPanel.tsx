// The P6 EPPM panel of the P6 connection page: sign in over REST, list the server's projects and open
// them read-only. The password or token lives only in the field until the sign-in is sent.
import { useCallback, useEffect, useState } from "react";
import { useActions, useChrome, useSession } from "../../app/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";
import { RemoteProjectList } from "./RemoteProjectList";
import type { EppmAuth, EppmForm, EppmStatus, RemoteProjectList as ProjectList } from "./liveModel";
import { EPPM_URL_PLACEHOLDER, clockOf, eppmCanSubmit, eppmChip, eppmConnectArgs, eppmFormFromSettings } from "./liveModel";

export function EppmPanel({ onStatusChange }: { onStatusChange: () => void }) {
  const { settings } = useSession();
  const { loadingLive } = useChrome();
  const { openRemoteProject } = useActions();
  const [form, setForm] = useState<EppmForm>(() => eppmFormFromSettings(settings));
  const [secret, setSecret] = useState("");
  const [status, setStatus] = useState<EppmStatus | null>(null);
  const [list, setList] = useState<ProjectList | null>(null);
  const [busy, setBusy] = useState<"signin" | "list" | null>(null);
  const [signInError, setSignInError] = useState<string | null>(null);
  const [listError, setListError] = useState<string | null>(null);

  // Settings that arrive after the panel opened fill a form nobody has typed into yet.
  useEffect(() => {
    setForm((f) => (f.url === "" && f.database === "" && f.username === "" ? eppmFormFromSettings(settings) : f));
  }, [settings]);

  const listProjects = useCallback(async () => {
    setBusy("list");
    setListError(null);
    try {
      setList(await callEngine("eppm_projects"));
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
        const s = await callEngine("eppm_status");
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

  const set = (part: Partial<EppmForm>) => setForm((f) => ({ ...f, ...part }));

  const signIn = async () => {
    setBusy("signin");
    setSignInError(null);
    const args = eppmConnectArgs(form, secret);
    setSecret("");
    try {
      const s = await callEngine("eppm_connect", args);
      setStatus(s);
      if (s.url) set({ url: s.url });
      onStatusChange();
      setBusy(null);
      await listProjects();
    } catch (e) {
      setSignInError(rejectionText(e));
    } finally {
      setBusy(null);
    }
  };

  const signOut = async () => {
    try {
      setStatus(await callEngine("eppm_disconnect"));
    } catch (e) {
      setListError(rejectionText(e));
    }
    setList(null);
    onStatusChange();
  };

  const connected = status?.connected === true;
  return (
    <Panel
      title="P6 EPPM REST API"
      eyebrow="Server · read-only"
      actions={
        connected && (
          <>
            <span className="chip eppm-chip">{eppmChip(status)}</span>{" "}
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
            <span className="eppm-signed-in">
              {status.url} · signed in {clockOf(status.connectedAt)}
            </span>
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
                  await openRemoteProject("eppm", p.ObjectId, refresh);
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
            if (eppmCanSubmit(form, secret) && busy === null) void signIn();
          }}
        >
          <label className="form-row">
            <span>Server address</span>
            <input className="input" placeholder={EPPM_URL_PLACEHOLDER} value={form.url} onChange={(e) => set({ url: e.target.value })} />
          </label>
          <label className="form-row">
            <span>Database (optional)</span>
            <input
              className="input"
              placeholder="e.g. PMDB — blank uses the server default"
              value={form.database}
              onChange={(e) => set({ database: e.target.value })}
            />
          </label>
          <label className="form-row">
            <span>Sign-in</span>
            <select className="input" value={form.auth} onChange={(e) => set({ auth: e.target.value as EppmAuth })}>
              <option value="basic">P6 user name and password</option>
              <option value="token">OAuth access token (SSO sites)</option>
            </select>
          </label>
          {form.auth === "basic" && (
            <label className="form-row">
              <span>P6 user name</span>
              <input className="input" autoComplete="username" value={form.username} onChange={(e) => set({ username: e.target.value })} />
            </label>
          )}
          <label className="form-row">
            <span>{form.auth === "token" ? "Access token" : "Password"}</span>
            <input
              className="input"
              type="password"
              autoComplete="off"
              value={secret}
              onChange={(e) => setSecret(e.target.value)}
            />
          </label>
          <div style={{ display: "flex", gap: 8, alignItems: "center" }}>
            <button type="submit" className="btn primary" disabled={!eppmCanSubmit(form, secret) || busy !== null}>
              {busy === "signin" ? "Signing in…" : "Sign in and list projects"}
            </button>
            {signInError && <span style={{ color: "var(--bad)" }}>{signInError}</span>}
          </div>
        </form>
      )}
      <Note>
        Uses your own P6 web access, so P6 security decides what you can see. The password (or token) is used to sign
        in and is never saved; Norvo keeps only the session in memory until you sign out or close the app. Only reads
        are made — nothing is written to P6. The REST API does not expose calendar work weeks as fields, so projects
        read this way use Mon–Fri at each calendar&apos;s hours per day; check dates against P6 for non-standard
        calendars.
      </Note>
    </Panel>
  );
}
