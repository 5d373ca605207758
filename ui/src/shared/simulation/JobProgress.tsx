// The progress panel of a running simulation job with its Stop button, and the banner of a failed one.
import { ErrorBox, Panel } from "../../components";
import { progressText } from "./mcModel";
import type { JobStatus } from "./mcModel";
import "./montecarlo.css";

export function JobProgress({ job, onStop }: { job: JobStatus | null; onStop: () => void }) {
  if (job?.state === "failed") return <ErrorBox error={job.error || "Simulation failed"} />;
  if (job?.state !== "running") return null;
  const { done, total } = job.progress;
  return (
    <Panel title="Simulating…" actions={<button className="btn" onClick={onStop}>Stop</button>}>
      <div data-testid="mc-progress">{progressText(job.progress)}</div>
      <div className="mc-progress-track">
        <div className="mc-progress-fill" style={{ width: `${total > 0 ? (done / total) * 100 : 0}%` }} />
      </div>
    </Panel>
  );
}
