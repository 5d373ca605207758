// The A/B state of the comparison pages: A is the address's shared comparison reference, B the page's
// own; a pair already compared is answered from the page-wide cache.
import { useCallback, useEffect, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { useSession } from "../../state/AppContext";
import { useHandOff } from "../../state/useHandOff";
import { callEngine, rejectionText } from "../../engine/bridge";
import { comparisonCache, comparisonKey, defaultCompareRef } from "./versions";
import { useVersions } from "./useVersions";
import type { CompareReply, VersionList } from "../../engine/versionTypes";

export interface VersionComparisonState {
  list: VersionList | null;
  a: string | null;
  b: string | null;
  setA: (ref: string | null) => void;
  setB: (ref: string | null) => void;
  reply: CompareReply | null;
  error: string | null;
  busy: boolean;
}

export function useVersionComparison(): VersionComparisonState {
  const { list, error: listError, reload } = useVersions();
  const { selection } = useSession();
  const { compareRef, setCompareRef } = useHandOff();
  // The address follows a new A a render later than the page's own state; until it does, the A just
  // chosen stands, so that a swap never compares a half-swapped pair.
  const [pendingA, setPendingA] = useState<string | null | undefined>(undefined);
  // The As of the previous project, in the address or on their way there when the project changed: the
  // change of project clears the address's A, but the address may show them for a while after (or only
  // then); they are no A of the new project and are taken out of the address when seen.
  const [staleA, setStaleA] = useState<readonly string[]>([]);
  const a = pendingA !== undefined ? pendingA : compareRef !== null && staleA.includes(compareRef) ? null : compareRef;
  useEffect(() => {
    if (pendingA !== undefined && compareRef === pendingA) setPendingA(undefined);
  }, [compareRef, pendingA]);
  useEffect(() => {
    if (compareRef !== null && staleA.includes(compareRef)) setCompareRef(null);
  }, [compareRef, staleA, setCompareRef]);
  const setA = useCallback(
    (ref: string | null) => {
      setStaleA([]);
      setPendingA(ref);
      setCompareRef(ref);
    },
    [setCompareRef],
  );
  const location = useLocation();
  const navigate = useNavigate();
  // B from the address's "b", taken once and removed from the address at once.
  const addressB = new URLSearchParams(location.search).get("b") || null;
  const [b, setB] = useState<string | null>(addressB);
  useEffect(() => {
    const params = new URLSearchParams(location.search);
    if (!params.has("b")) return;
    const value = params.get("b");
    if (value) setB(value);
    params.delete("b");
    const search = params.toString();
    navigate({ pathname: location.pathname, search: search ? `?${search}` : "" }, { replace: true });
  }, [location.pathname, location.search, navigate]);

  // A change of project resets A and B (B unless the address names one); the new list sets both below.
  const project = selection ? `${selection.datasetId}:${selection.projectId}` : "";
  const lastProject = useRef(project);
  useEffect(() => {
    if (lastProject.current === project) return;
    lastProject.current = project;
    setStaleA([pendingA, compareRef].filter((r): r is string => typeof r === "string"));
    setPendingA(undefined);
    if (addressB === null) setB(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project]);

  useEffect(() => {
    if (!list) return;
    if (b === null) setB(list.current.ref);
    if (a === null) {
      const d = defaultCompareRef(list);
      if (d) setA(d);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [list]);

  const [reply, setReply] = useState<CompareReply | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const current = useRef("");
  useEffect(() => {
    setError(null);
    if (!a || !b) {
      current.current = "";
      setReply(null);
      return;
    }
    const key = comparisonKey(a, b);
    current.current = key;
    const hit = comparisonCache.get(key);
    if (hit) {
      setReply(hit);
      setBusy(false);
      return;
    }
    setBusy(true);
    callEngine("compare_versions", { a, b }).then(
      (r) => {
        const answer = r as CompareReply;
        comparisonCache.set(key, answer);
        if (a.startsWith("p6b:")) reload();
        if (current.current !== key) return;
        setReply(answer);
        setBusy(false);
      },
      (e: unknown) => {
        if (current.current !== key) return;
        setReply(null);
        setError(rejectionText(e));
        setBusy(false);
      },
    );
  }, [a, b, reload]);

  return { list, a, b, setA, setB, reply, error: error ?? listError, busy };
}
