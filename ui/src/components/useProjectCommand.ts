// Loads one command's reply for the selected project, keeping only the reply to the newest request.
import { useCallback, useEffect, useRef, useState } from "react";
import { useApp } from "../app/AppContext";
import { callEngine, rejectionText } from "../engine/bridge";

export interface ProjectCommandState<T> {
  data: T | null;
  error: string | null;
  loading: boolean;
  reload: () => void;
}

export function useProjectCommand<T = unknown>(
  command: string,
  extraArgs: Record<string, unknown> = {},
  enabled = true,
): ProjectCommandState<T> {
  const { selection } = useApp();
  const [data, setData] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [nonce, setNonce] = useState(0);
  const latest = useRef(0);

  const key = JSON.stringify([command, selection, extraArgs, enabled]);
  const args = useRef(extraArgs);
  args.current = extraArgs;

  useEffect(() => {
    const request = ++latest.current;
    if (!selection || !enabled) {
      setData(null);
      setLoading(false);
      return;
    }
    setLoading(true);
    setError(null);
    callEngine<T>(command, { datasetId: selection.datasetId, projectId: selection.projectId, ...args.current }).then(
      (reply) => {
        if (request !== latest.current) return;
        setData(reply);
        setLoading(false);
      },
      (e: unknown) => {
        if (request !== latest.current) return;
        setError(rejectionText(e));
        setLoading(false);
      },
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, nonce]);

  // Leaving the page drops whatever is still on its way.
  useEffect(() => () => void ++latest.current, []);

  const reload = useCallback(() => setNonce((n) => n + 1), []);
  return { data, error, loading, reload };
}
