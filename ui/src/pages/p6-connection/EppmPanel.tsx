// The P6 EPPM panel of the P6 connection page: sign in over REST, list the server's projects and open
// them read-only. The password or token lives only in the field until the sign-in is sent.
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";
import { FormField, SignInButton } from "./FormField";
import { SignedInActions, SignedInBody } from "./RemoteProjectList";
import type { EppmAuth } from "./liveModel";
import { EPPM_URL_PLACEHOLDER, clockOf, eppmChip } from "./liveModel";
import { useEppmPanelState } from "./useEppmPanelState";

export function EppmPanel({ onStatusChange }: { onStatusChange: () => void }) {
  const { source, form, set, secret, setSecret, signInError, canSubmit, submit } = useEppmPanelState(onStatusChange);
  const { status, busy } = source;

  const connected = status?.connected === true;
  return (
    <Panel
      title="P6 EPPM REST API"
      eyebrow="Server · read-only"
      actions={connected && <SignedInActions chip={eppmChip(status)} className="eppm-chip" onSignOut={() => void source.signOut()} />}
    >
      {connected ? (
        <SignedInBody
          line={
            <span className="eppm-signed-in">
              {status.url} · signed in {clockOf(status.connectedAt)}
            </span>
          }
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
          <FormField label="Server address" placeholder={EPPM_URL_PLACEHOLDER} value={form.url} onChange={(url) => set({ url })} />
          <FormField
            label="Database (optional)"
            placeholder="e.g. PMDB — blank uses the server default"
            value={form.database}
            onChange={(database) => set({ database })}
          />
          <label className="form-row">
            <span>Sign-in</span>
            <select className="input" value={form.auth} onChange={(e) => set({ auth: e.target.value as EppmAuth })}>
              <option value="basic">P6 user name and password</option>
              <option value="token">OAuth access token (SSO sites)</option>
            </select>
          </label>
          {form.auth === "basic" && (
            <FormField label="P6 user name" autoComplete="username" value={form.username} onChange={(username) => set({ username })} />
          )}
          <FormField label={form.auth === "token" ? "Access token" : "Password"} secret value={secret} onChange={setSecret} />
          <SignInButton
            running={busy === "signin"}
            runningLabel="Signing in…"
            disabled={!canSubmit || busy !== null}
            error={signInError}
          />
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
