// Empty, loading and error states and the short note.
import type { ReactNode } from "react";
import { Loader2, TriangleAlert } from "lucide-react";
import { ModuleIcon } from "../catalogue/ModuleIcon";

export function EmptyState({ icon = "Inbox", title, text }: { icon?: string; title: ReactNode; text?: ReactNode }) {
  return (
    <div className="empty-state">
      <ModuleIcon name={icon} size={34} color="var(--muted)" />
      <div className="empty-title">{title}</div>
      {text && <div className="empty-text">{text}</div>}
    </div>
  );
}

export function Loading({ label = "Loading…" }: { label?: string }) {
  return (
    <div className="loading" role="status">
      <Loader2 className="spin" size={20} aria-hidden="true" />
      <span>{label}</span>
    </div>
  );
}

export function ErrorBox({ error }: { error: string }) {
  return (
    <div className="error-box" role="alert">
      <TriangleAlert size={16} aria-hidden="true" />
      <span>{error}</span>
    </div>
  );
}

export function Note({ children }: { children: ReactNode }) {
  return <p className="note">{children}</p>;
}
