// The "Updates" panel of the settings page: the installed version, the daily check, a check on demand,
// the release notes and the installation.
import { Download, Loader2, RefreshCw } from "lucide-react";
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";
import { checkForUpdates, installUpdate, progressText } from "../../updates/updateStore";
import { lastCheckText } from "./settingsTexts";
import { useUpdatesPanelState } from "./useUpdatesPanelState";

export function UpdatesPanel() {
  const { updates: s, desktop, switching, changeAuto } = useUpdatesPanelState();

  const status = s.status;
  return (
    <Panel title="Updates" eyebrow="Software">
      {!desktop ? (
        <Note>Updates are available in the installed desktop app.</Note>
      ) : status === null ? null : (
        <div className="form-rows">
          <div className="form-row">
            <span>Installed version</span>
            <b>{status.currentVersion}</b>
          </div>
          <div className="form-row">
            <span>Last checked</span>
            <span>{lastCheckText(status.lastCheck)}</span>
          </div>
          {status.enabled ? (
            <>
              <label className="check-row">
                <input
                  type="checkbox"
                  checked={status.autoCheck}
                  disabled={switching}
                  onChange={(e) => changeAuto(e.target.checked)}
                />
                Check for updates automatically (once a day)
              </label>
              <div className="row gap">
                <button
                  type="button"
                  className="btn"
                  disabled={s.checking || s.installing}
                  onClick={() => void checkForUpdates()}
                >
                  {s.checking ? <Loader2 size={14} className="spin" aria-hidden="true" /> : <RefreshCw size={14} />} Check now
                </button>
                {s.offer && (
                  <button type="button" className="btn primary" disabled={s.installing} onClick={() => void installUpdate()}>
                    {s.installing ? (
                      <>
                        <Loader2 size={14} className="spin" aria-hidden="true" /> {`Downloading${progressText(s.progress)}…`}
                      </>
                    ) : (
                      <>
                        <Download size={14} /> {`Install ${s.offer.version} and restart`}
                      </>
                    )}
                  </button>
                )}
              </div>
              {s.upToDate && !s.offer && <p style={{ color: "var(--ok)", margin: 0 }}>You have the latest version.</p>}
              {s.offer?.notes && (
                <div className="update-notes">
                  <div className="sub-heading">What's new in {s.offer.version}</div>
                  <div style={{ whiteSpace: "pre-wrap" }}>{s.offer.notes}</div>
                </div>
              )}
              {s.error && <p style={{ color: "var(--bad)", margin: 0 }}>{s.error}</p>}
            </>
          ) : (
            <p className="muted">{status.disabledReason}</p>
          )}
          <Note>
            Norvo asks its release site whether a newer release exists and sends nothing about you or your projects.
            Every update is checked against the maker's update key before it is installed, and your projects and
            settings are kept. IT can switch the checks off with the DisableUpdates policy.
          </Note>
        </div>
      )}
    </Panel>
  );
}
