// Loads one command's reply for the selected project, keeping only the reply to the newest request.
import { useCallback, useEffect, useRef, useState } from "react";
import { useSession } from "../state/AppContext";
import { callEngine, rejectionText } from "../engine/bridge";
import type { ArgsOf, ArgsParam, ProjectArgs, ProjectCommandName, ReplyOf } from "../engine/commands";

export interface ProjectCommandState<T> {
  data: T | null;
  error: string | null;
  loading: boolean;
  reload: () => void;
}

/** The arguments of a project command besides the selected project. */
export type ExtraArgs<C extends ProjectCommandName> = Omit<ArgsOf<C>, keyof ProjectArgs>;

export function useProjectCommand<C extends ProjectCommandName>(
  command: C,
  extraArgs: ExtraArgs<C> = {} as ExtraArgs<C>,
  enabled = true,
): ProjectCommandState<ReplyOf<C>> {
  type T = ReplyOf<C>;
  const { selection } = useSession();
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
    const sent = { datasetId: selection.datasetId, projectId: selection.projectId, ...args.current };
    callEngine(command, ...([sent] as unknown as ArgsParam<C>)).then(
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
