// Runs one Monte Carlo job: mc_start, then mc_status at once and 400 ms after each "running" reply, until
// the job ends. Stop sends mc_cancel and keeps polling until the service reports the end. Leaving the page
// stops the polling, not the job.
import { useCallback, useEffect, useRef, useState } from "react";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { JobStatus } from "./mcModel";

export const POLL_MS = 400;

export function useSimulationJob() {
  const [job, setJob] = useState<JobStatus | null>(null);
  const [jobId, setJobId] = useState<number | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (timer.current) clearTimeout(timer.current);
    };
  }, []);

  const start = useCallback(async (datasetId: number, projectId: number, config: Record<string, unknown>): Promise<JobStatus> => {
    const failed = (error: string): JobStatus => ({ state: "failed", error, progress: { done: 0, total: 0, elapsedMs: 0, label: "" } });
    let id: number;
    try {
      id = (await callEngine("mc_start", { datasetId, projectId, config })).jobId;
    } catch (e) {
      const f = failed(rejectionText(e));
      setJob(f);
      return f;
    }
    setJobId(id);
    setJob({ state: "running", progress: { done: 0, total: 1, elapsedMs: 0, label: "" } });
    return new Promise<JobStatus>((resolve) => {
      const poll = () => {
        callEngine("mc_status", { jobId: id }).then(
          (status) => {
            if (!alive.current) return;
            setJob(status);
            if (status.state === "running") {
              timer.current = setTimeout(poll, POLL_MS);
              return;
            }
            setJobId(null);
            resolve(status);
          },
          (e: unknown) => {
            if (!alive.current) return;
            const f = failed(rejectionText(e));
            setJob(f);
            setJobId(null);
            resolve(f);
          },
        );
      };
      poll();
    });
  }, []);

  const stop = useCallback(() => {
    if (jobId !== null) void callEngine("mc_cancel", { jobId }).catch(() => undefined);
  }, [jobId]);

  return { job, running: jobId !== null, start, stop };
}
