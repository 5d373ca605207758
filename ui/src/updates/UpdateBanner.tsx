// The offer of a newer release under the top bar, until the user installs it or puts it off.
import { useEffect } from "react";
import { Loader2, X } from "lucide-react";
import { dismissUpdate, installUpdate, progressText, startUpdateSchedule, useUpdateState } from "./updateStore";
import { ModuleLink } from "../components/ModuleLink";

export function UpdateBanner() {
  const s = useUpdateState();
  if (!s.offer || s.offer.version === s.dismissed) return null;
  const firstLine = s.offer.notes?.split(/\r?\n/)[0]?.trim();
  return (
    <div className="update-banner" role="status">
      <span className="update-banner-text">
        <b>Norvo {s.offer.version}</b> is available (you have {s.offer.currentVersion}).
        {firstLine && <span className="update-banner-note"> {firstLine}</span>}
        {s.error && <span className="update-banner-error"> {s.error}</span>}
      </span>
      <span className="update-banner-actions">
        <ModuleLink module="settings">What's new</ModuleLink>
        <button type="button" className="btn primary" disabled={s.installing} onClick={() => void installUpdate()}>
          {s.installing ? (
            <>
              <Loader2 size={14} className="spin" aria-hidden="true" /> Downloading{progressText(s.progress)}
            </>
          ) : (
            "Install and restart"
          )}
        </button>
        {!s.installing && (
          <button type="button" className="btn icon-only" aria-label="Later" title="Remind me next time" onClick={dismissUpdate}>
            <X size={14} />
          </button>
        )}
      </span>
    </div>
  );
}

/** Runs the update schedule while the layout is shown (only inside the program). */
export function useUpdateSchedule() {
  useEffect(() => startUpdateSchedule(), []);
}
