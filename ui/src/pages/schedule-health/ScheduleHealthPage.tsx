// The schedule health page: the DCMA 14-point and further checks of the selected project, the score,
// a drill-through of the activities each check flagged, the threshold editor and the CSV export.
import { useScheduleHealthState } from "./useScheduleHealthState";
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, Note, PageHeader, pageState } from "../../components";
import { ChecksPanel } from "./ChecksPanel";
import { DrillThroughPanel } from "./DrillThroughPanel";
import { HealthCards } from "./HealthCards";
import { ThresholdEditor } from "./ThresholdEditor";
import "./scheduleHealth.css";

const MODULE = moduleById("schedule-health");

export default function ScheduleHealthPage() {
  const {
    selection, project, report, working, setWorking, selected, setSelected, editorOpen, setEditorOpen, busy, error,
    filter, setFilter, run, exportCsv, saveDefaults, check, rows, cpt, flaggedCount,
  } = useScheduleHealthState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn" onClick={() => setEditorOpen((o) => !o)}>
            Thresholds
          </button>
          <button className="btn" disabled={!report} onClick={() => void exportCsv()}>
            Export CSV
          </button>
          <button className="btn primary" disabled={busy} onClick={() => run(working)}>
            {busy ? "Analysing…" : "Re-run"}
          </button>
        </>
      }
    />
  );

  if (!selection) return pageState(header, { selection });

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      {editorOpen && working && <ThresholdEditor working={working} setWorking={setWorking} run={run} saveDefaults={saveDefaults} />}
      {!report ? (
        !error && <Loading label="Analysing schedule…" />
      ) : (
        <>
          <HealthCards report={report} project={project} flaggedCount={flaggedCount} cpt={cpt} />
          <div className="health-columns">
            <ChecksPanel report={report} selected={selected} setSelected={setSelected} setFilter={setFilter} />
            <DrillThroughPanel report={report} check={check} rows={rows} filter={filter} setFilter={setFilter} />
          </div>
          <Note>
            {report.basis}. Float and dates are as last calculated in P6; the critical-path test and circular-logic check run on the Norvo CPM engine.
          </Note>
        </>
      )}
    </div>
  );
}
