// The "Updates" panel of the settings page: the installed version and whether updates are offered.
import { useEffect, useState } from "react";
import { isDesktop, invokeShell } from "../../engine/bridge";
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";

interface UpdateStatus {
  currentVersion: string;
  enabled: boolean;
  disabledReason: string | null;
  autoCheck: boolean;
  lastCheck: string | null;
}

export function UpdatesPanel() {
  const [status, setStatus] = useState<UpdateStatus | null>(null);
  const desktop = isDesktop();

  useEffect(() => {
    if (!desktop) return;
    let live = true;
    invokeShell<UpdateStatus>("update_status").then(
      (s) => live && setStatus(s),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [desktop]);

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
            <span>
              {status.lastCheck
                ? new Date(status.lastCheck).toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" })
                : "never"}
            </span>
          </div>
          {!status.enabled && <p className="muted">{status.disabledReason}</p>}
        </div>
      )}
    </Panel>
  );
}
