// What a page shows under its header while its content cannot be shown yet.
import type { ReactElement, ReactNode } from "react";
import { NoScheduleState } from "./NoScheduleState";
import { ErrorBox, Loading } from "./States";

export interface PageWait {
  /** The selected project: without one the page shows the "No schedule loaded" panel. */
  selection: unknown;
  error?: string | null;
  loading?: boolean;
  loadingLabel?: string;
}

/**
 * The page's header above the first state that stands in for its content: the "No schedule loaded"
 * panel without a selection, else the error, else the loading line; null when the content can be shown.
 */
export function pageState(header: ReactNode, { selection, error, loading = false, loadingLabel }: PageWait): ReactElement | null {
  const body = !selection ? <NoScheduleState /> : error ? <ErrorBox error={error} /> : loading ? <Loading label={loadingLabel} /> : null;
  return (
    body && (
      <div className="page-stack">
        {header}
        {body}
      </div>
    )
  );
}
