// The project list of a signed-in P6 server, shared by the EPPM and Integration API panels: a search,
// at most 300 rows, and Open / Refresh & open per project.
import { useState } from "react";
import type { ReactNode } from "react";
import { Check } from "lucide-react";
import type { RemoteProject, RemoteProjectList as ProjectList } from "./liveModel";
import { loadedMark, loadedStamp, searchPlaceholder, visibleProjects } from "./liveModel";

export function RemoteProjectList({
  list,
  busy,
  onOpen,
}: {
  list: ProjectList;
  /** true while a live project is being read */
  busy: boolean;
  onOpen: (p: RemoteProject, refresh: boolean) => void;
}) {
  const [search, setSearch] = useState("");
  const view = visibleProjects(list.projects, search);
  return (
    <div className="remote-projects">
      <input
        className="input"
        style={{ width: "100%", margin: "8px 0" }}
        placeholder={searchPlaceholder(list.projects.length)}
        value={search}
        onChange={(e) => setSearch(e.target.value)}
      />
      {view.rows.length === 0 ? (
        <p>No projects match.</p>
      ) : (
        <div style={{ maxHeight: 360, overflow: "auto" }}>
          <table className="grid">
            <thead>
              <tr>
                <th>Project ID</th>
                <th>Name</th>
                <th>EPS</th>
                <th>Status</th>
                <th>Data date</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {view.rows.map((p) => {
                const mark = loadedMark(list, p);
                return (
                  <tr key={p.ObjectId}>
                    <td>
                      <b className="ident">{p.Id}</b>
                    </td>
                    <td>{p.Name ?? ""}</td>
                    <td>{p.ParentEPSName ?? ""}</td>
                    <td>{p.Status ?? ""}</td>
                    <td className="date">{(p.DataDate ?? "").slice(0, 10)}</td>
                    <td style={{ whiteSpace: "nowrap" }}>
                      {mark && (
                        <span className="loaded-mark" title={`Loaded ${mark.loadedAt}`} style={{ color: "var(--ok)", marginRight: 6 }}>
                          <Check size={13} aria-hidden="true" /> {loadedStamp(mark.loadedAt)}
                        </span>
                      )}
                      <button type="button" className="btn" disabled={busy} onClick={() => onOpen(p, mark !== null)}>
                        {mark ? "Refresh & open" : "Open"}
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

/** The header actions of a signed-in panel: the session's chip and "Sign out". */
export function SignedInActions({ chip, className, onSignOut }: { chip: string; className: string; onSignOut: () => void }) {
  return (
    <>
      <span className={`chip ${className}`}>{chip}</span>{" "}
      <button type="button" className="btn" onClick={onSignOut}>
        Sign out
      </button>
    </>
  );
}

/** What the signed-in body reads of a panel's remote source (`useRemoteSource`). */
export interface SignedInSource {
  /** what the panel is running ("list", "signin", …), or null */
  busy: string | null;
  listError: string | null;
  list: ProjectList | null;
  /** true while a live project is being read */
  reading: boolean;
  listProjects: () => unknown;
  open: (p: RemoteProject, refresh: boolean) => unknown;
}

/** The body of a signed-in panel: its sign-in line, "Reload project list", a list failure and the list. */
export function SignedInBody({ line, source }: { line: ReactNode; source: SignedInSource }) {
  const { busy: running, listError, list, reading } = source;
  const listing = running === "list";
  const busy = running !== null;
  const onReload = () => void source.listProjects();
  const onOpen = (p: RemoteProject, refresh: boolean) => void source.open(p, refresh);
  return (
    <>
      <div style={{ display: "flex", gap: 8, alignItems: "center" }}>
        {line}
        <button type="button" className="btn" disabled={busy} onClick={onReload}>
          {listing ? "Reading…" : "Reload project list"}
        </button>
      </div>
      {listError && <div style={{ color: "var(--bad)" }}>{listError}</div>}
      {list && <RemoteProjectList list={list} busy={reading} onOpen={onOpen} />}
    </>
  );
}
