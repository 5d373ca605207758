// The version list of the selected project, dropped and loaded again whenever the selection changes.
import { useCallback, useEffect, useRef, useState } from "react";
import { useSession } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { VersionList } from "../../engine/versionTypes";

export interface VersionsState {
  list: VersionList | null;
  error: string | null;
  reload: () => void;
}

export function useVersions(): VersionsState {
  const { selection } = useSession();
  const [list, setList] = useState<VersionList | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [nonce, setNonce] = useState(0);
  const latest = useRef(0);
  const datasetId = selection?.datasetId ?? null;
  const projectId = selection?.projectId ?? null;

  useEffect(() => {
    setList(null);
    setError(null);
  }, [datasetId, projectId]);

  useEffect(() => {
    const request = ++latest.current;
    if (datasetId === null || projectId === null) return;
    callEngine("versions", { datasetId, projectId }).then(
      (reply) => {
        if (request === latest.current) setList(reply as VersionList);
      },
      (e: unknown) => {
        if (request === latest.current) setError(rejectionText(e));
      },
    );
  }, [datasetId, projectId, nonce]);

  useEffect(() => () => void ++latest.current, []);
  const reload = useCallback(() => setNonce((n) => n + 1), []);
  return { list, error, reload };
}
