// The hooks the what-if pages share: the project context, the saved scenario list, the working scenario
// kept per page and project, and a saved scenario opened through the address.
import { useCallback, useEffect, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { useActions, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { emptyScenario } from "../../engine/scenarioTypes";
import type { DelayEvent, Edit, SavedScenarioRow, ScenarioContext, ScenarioResult, WorkingScenario } from "../../engine/scenarioTypes";
import { useCurrentAddress } from "../../state/currentAddress";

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
  const address = useCurrentAddress();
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
        // Only "scenario" goes; the hand-off and other parameters stay.
        const at = address();
        const rest = new URLSearchParams(at.search);
        rest.delete("scenario");
        const search = rest.toString();
        navigate({ pathname: at.pathname, search: search === "" ? "" : `?${search}` }, { replace: true });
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
 * The run of a what-if page's working scenario: `scenario_run` a quarter of a second after the last change
 * of the edits (compared as JSON text), of the context or of the selection. Only the newest request's
 * reply or error is applied; an error keeps the last result.
 */
export function useScenarioRun(
  context: ScenarioContext | null,
  edits: Edit[],
  name: string,
): { result: ScenarioResult | null; error: string | null; running: boolean } {
  const { selection } = useSelection();
  const [result, setResult] = useState<ScenarioResult | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const sequence = useRef(0);
  const current = useRef({ edits, name });
  current.current = { edits, name };
  const editsText = JSON.stringify(edits);
  const selectionKey = selection ? `${selection.datasetId}:${selection.projectId}` : "";
  // Another project: the shown result and any run still under way belong to the one before.
  useEffect(() => {
    ++sequence.current;
    setResult(null);
    setError(null);
    setRunning(false);
  }, [selectionKey]);
  useEffect(() => {
    if (!selection || !context) return;
    const request = ++sequence.current;
    const timer = setTimeout(() => {
      setRunning(true);
      callEngine("scenario_run", {
        datasetId: selection.datasetId,
        projectId: selection.projectId,
        edits: current.current.edits,
        name: current.current.name,
      }).then(
        (reply) => {
          if (request !== sequence.current) return;
          setResult(reply);
          setError(null);
          setRunning(false);
        },
        (e: unknown) => {
          if (request !== sequence.current) return;
          setError(rejectionText(e));
          setRunning(false);
        },
      );
    }, 250);
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editsText, context, selectionKey]);
  useEffect(() => () => void ++sequence.current, []);
  return { result, error, running };
}

/**
 * "Save" and "Save as new" of a what-if page's working scenario: the trimmed name or `fallbackName()`,
 * the scenario's id unless saving as new, then the scenario takes the reply's id, becomes clean and the
 * list reloads; the notice tells the version, an error shows as an error notice.
 */
export function useWorkingScenarioSave(
  working: WorkingScenario,
  setWorking: (update: (previous: WorkingScenario) => WorkingScenario) => void,
  options: { kind: string; fallbackName: () => string; reload: () => void; payload?: () => { edits: Edit[]; events: DelayEvent[] } },
): (asNew: boolean) => Promise<void> {
  const { selection } = useSelection();
  const { setNotice } = useActions();
  return async (asNew: boolean) => {
    if (!selection) return;
    const name = working.name.trim() || options.fallbackName();
    const { edits, events } = options.payload ? options.payload() : { edits: working.edits, events: [] };
    try {
      const reply = await callEngine("scenario_save", {
        datasetId: selection.datasetId,
        projectId: selection.projectId,
        ...(working.scenarioId !== null && !asNew ? { id: working.scenarioId } : {}),
        name,
        description: working.description,
        kind: options.kind,
        edits,
        events,
      });
      setWorking((w) => ({ ...w, scenarioId: reply.id, name, dirty: false }));
      options.reload();
      setNotice({ kind: "success", text: `Saved "${name}" (version ${reply.version}).` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };
}
