// The hooks the what-if pages share: the project context, the saved scenario list, the working scenario
// kept per page and project, a saved scenario opened through the address, and saving the working scenario.
import { useCallback, useEffect, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { useActions, useSelection } from "../../app/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { emptyScenario } from "./scenarioTypes";
import type { DelayEvent, Edit, SavedScenarioRow, ScenarioContext, WorkingScenario } from "./scenarioTypes";

/** Contexts by "<dataset id>:<project id>|<import time>", asked for once per project and import. */
export const scenarioContextCache = new Map<string, ScenarioContext>();

export function useScenarioContext(): { context: ScenarioContext | null; error: string | null } {
  const { selection, dataset } = useSelection();
  const key = selection ? `${selection.datasetId}:${selection.projectId}|${dataset?.importedAt ?? ""}` : null;
  const [state, setState] = useState<{ key: string | null; context: ScenarioContext | null; error: string | null }>({
    key: null,
    context: null,
    error: null,
  });
  useEffect(() => {
    if (!key || !selection) return;
    const cached = scenarioContextCache.get(key);
    if (cached) {
      setState({ key, context: cached, error: null });
      return;
    }
    let live = true;
    setState({ key, context: null, error: null });
    callEngine("scenario_context", { datasetId: selection.datasetId, projectId: selection.projectId }).then(
      (reply) => {
        scenarioContextCache.set(key, reply);
        if (live) setState({ key, context: reply, error: null });
      },
      (e: unknown) => live && setState({ key, context: null, error: rejectionText(e) }),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return state.key === key ? { context: state.context, error: state.error } : { context: null, error: null };
}

export function useScenarioList(kind?: string): { list: SavedScenarioRow[] | null; error: string | null; reload: () => void } {
  const { selection } = useSelection();
  const [list, setList] = useState<SavedScenarioRow[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [nonce, setNonce] = useState(0);
  const latest = useRef(0);
  const datasetId = selection?.datasetId ?? null;
  const projectId = selection?.projectId ?? null;
  useEffect(() => {
    const request = ++latest.current;
    if (datasetId === null || projectId === null) {
      setList(null);
      return;
    }
    callEngine("scenario_list", { datasetId, projectId }).then(
      (rows) => {
        if (request !== latest.current) return;
        const all = Array.isArray(rows) ? rows : [];
        setList(kind ? all.filter((r) => r.kind === kind) : all);
        setError(null);
      },
      (e: unknown) => request === latest.current && setError(rejectionText(e)),
    );
  }, [datasetId, projectId, kind, nonce]);
  const reload = useCallback(() => setNonce((n) => n + 1), []);
  return { list, error, reload };
}

/** Working scenarios by "<page key>|<dataset id>:<project id>", for as long as the program runs. */
const workingScenarios = new Map<string, WorkingScenario>();

export function useWorkingScenario(
  pageKey: "sim" | "delay" | "cal",
): [WorkingScenario, (update: (previous: WorkingScenario) => WorkingScenario) => void] {
  const { selection } = useSelection();
  const key = `${pageKey}|${selection ? `${selection.datasetId}:${selection.projectId}` : "-"}`;
  const [, rerender] = useState(0);
  const scenario = workingScenarios.get(key) ?? emptyScenario;
  const set = useCallback(
    (update: (previous: WorkingScenario) => WorkingScenario) => {
      workingScenarios.set(key, update(workingScenarios.get(key) ?? emptyScenario));
      rerender((n) => n + 1);
    },
    [key],
  );
  return [scenario, set];
}

/** Opens the saved scenario the address names with "?scenario=<id>", then drops the parameter. */
export function useScenarioFromUrl(set: (update: (previous: WorkingScenario) => WorkingScenario) => void): void {
  const location = useLocation();
  const navigate = useNavigate();
  const { setNotice } = useActions();
  const id = new URLSearchParams(location.search).get("scenario");
  useEffect(() => {
    if (id === null || !/^-?\d+$/.test(id)) return;
    let live = true;
    callEngine("scenario_get", { id: Number(id) }).then(
      (reply) => {
        if (!live) return;
        set(() => ({
          edits: reply.payload?.edits ?? [],
          events: reply.payload?.events ?? [],
          scenarioId: reply.id,
          name: reply.name,
          description: reply.description ?? "",
          dirty: false,
        }));
        navigate({ pathname: location.pathname, search: "" }, { replace: true });
      },
      (e: unknown) => live && setNotice({ kind: "error", text: rejectionText(e) }),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [id]);
}

/**
 * The save of a scenario page: the working scenario (with the lists given) as a new saved scenario of
 * `kind`, or as a new version of the one it opened unless `asNew`; an empty name takes `defaultName()`.
 * The working scenario then names the saved one and is no longer dirty; the notice says the version.
 */
export function useSaveWorkingScenario(
  working: WorkingScenario,
  setWorking: (update: (previous: WorkingScenario) => WorkingScenario) => void,
  reload: () => void,
  kind: string,
  defaultName: () => string,
): (asNew: boolean, lists: { edits: Edit[]; events: DelayEvent[] }) => Promise<void> {
  const { selection } = useSelection();
  const { setNotice } = useActions();
  return async (asNew, lists) => {
    if (!selection) return;
    const name = working.name.trim() || defaultName();
    try {
      const reply = await callEngine("scenario_save", {
        datasetId: selection.datasetId,
        projectId: selection.projectId,
        ...(working.scenarioId !== null && !asNew ? { id: working.scenarioId } : {}),
        name,
        description: working.description,
        kind,
        edits: lists.edits,
        events: lists.events,
      });
      setWorking((w) => ({ ...w, scenarioId: reply.id, name, dirty: false }));
      reload();
      setNotice({ kind: "success", text: `Saved "${name}" (version ${reply.version}).` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };
}
