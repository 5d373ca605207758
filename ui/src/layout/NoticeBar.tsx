import { useEffect } from "react";
import { X } from "lucide-react";
import { useActions, useChrome } from "../state/AppContext";

const COLOURS = { error: "var(--bad)", success: "var(--ok)", info: "var(--accent)" } as const;

export function NoticeBar() {
  const { notice } = useChrome();
  const { setNotice } = useActions();

  useEffect(() => {
    if (notice?.kind !== "success") return;
    const t = setTimeout(() => setNotice(null), 6000);
    return () => clearTimeout(t);
  }, [notice, setNotice]);

  if (!notice) return null;
  return (
    <div className={`notice-bar notice-${notice.kind}`} role="status" style={{ color: COLOURS[notice.kind], borderColor: COLOURS[notice.kind] }}>
      <span className="notice-text">{notice.text}</span>
      <button type="button" className="icon-btn" aria-label="Close notice" title="Close" onClick={() => setNotice(null)}>
        <X size={14} />
      </button>
    </div>
  );
}
