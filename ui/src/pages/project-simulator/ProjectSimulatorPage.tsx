// Project Simulator: an ordered list of what-if changes, recalculated a quarter of a second after every
// change against the unchanged project, and saved as a versioned scenario.
import { useEffect, useState } from "react";
import { useActions, useApp, useSelection } from "../../state/AppContext";
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, Note, PageHeader, Panel, pageState, useCsvExport } from "../../components";
import { callEngine, rejectionText } from "../../engine/bridge";
import { EditForm } from "../../shared/scenario/EditForm";
import { EditList } from "../../shared/scenario/EditList";
import { ScenarioBar } from "../../shared/scenario/ScenarioBar";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import { useScenarioContext, useScenarioFromUrl, useScenarioList, useScenarioRun, useWorkingScenario, useWorkingScenarioSave } from "../../shared/scenario/scenarioHooks";
import { defaultScenarioName, scenarioCsvRows } from "../../shared/scenario/scenarioModel";
import type { Edit, OpName } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";

const MODULE = moduleById("project-simulator");
const OPS: OpName[] = [
  "duration",
  "bulkDuration",
  "constraint",
  "addRelationship",
  "modifyRelationship",
  "deleteRelationship",
  "calendar",
  "fragnet",
  "dataDate",
];

export default function ProjectSimulatorPage() {
  const { selection } = useSelection();
  const { setNotice } = useActions();
  const saveCsv = useCsvExport();
  const { selectedActivityId } = useApp();
  const { context, error: contextError } = useScenarioContext();
  const { list, reload } = useScenarioList("what-if");
  const [working, setWorking] = useWorkingScenario("sim");
  useScenarioFromUrl(setWorking);
  const [picked, setPicked] = useState<string | null>(null);

  // The activity selected elsewhere becomes the form's activity when this project has it.
  useEffect(() => {
    const a = context?.activities.find((x) => x.id === selectedActivityId);
    if (a) setPicked(a.code);
  }, [context, selectedActivityId]);

  const { result, error: runError, running } = useScenarioRun(context, working.edits, working.name.trim() || "Scenario");

  const setEdits = (edits: Edit[]) => setWorking((w) => ({ ...w, edits, dirty: true }));
  const saved = list?.find((s) => s.id === working.scenarioId) ?? null;

  const save = useWorkingScenarioSave(working, setWorking, {
    kind: "what-if",
    fallbackName: () => defaultScenarioName("Scenario", new Date()),
    reload,
  });

  const record = async () => {
    if (!selection) return;
    // The saved scenario runs from the store only when it is this project's and unchanged.
    const fromStore =
      working.scenarioId !== null &&
      !working.dirty &&
      saved !== null &&
      saved.datasetId === selection.datasetId &&
      saved.projectId === selection.projectId;
    try {
      const reply = await callEngine(
        "scenario_run",
        fromStore
          ? { scenarioId: working.scenarioId as number, record: true }
          : {
              datasetId: selection.datasetId,
              projectId: selection.projectId,
              edits: working.edits,
              name: working.name.trim() || "Scenario",
              record: true,
            },
      );
      setNotice({ kind: "success", text: `Run #${reply.runId} recorded in Simulation History.` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const exportCsv = () => saveCsv(`${working.name.trim() || "scenario"}.csv`, () => scenarioCsvRows(working.edits, result, context));

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <ScenarioBar
            module="project-simulator"
            working={working}
            setWorking={setWorking}
            list={list}
            texts={{ picker: "Saved scenario", unsaved: "Unsaved scenario", name: "Scenario name" }}
            markOtherVersion
            save={{ disabled: working.edits.length === 0, onSave: (asNew) => void save(asNew), unsavedLabel: "Save scenario", asNewTitle: "Save as a new scenario" }}
            record={{ disabled: !result, onClick: () => void record() }}
            csv={{ disabled: !result, onClick: () => void exportCsv() }}
          />
        )
      }
    />
  );
  const state = pageState(header, { selection, error: contextError, loading: !context, loadingLabel: "Calculating the base schedule…" });
  if (state || !context) return state;
  return (
    <div className="page-stack">
      {header}
      <div className="sc-columns">
        <div className="sc-column">
          <Panel title="Add a change" eyebrow="What-if">
            <EditForm context={context} ops={OPS} onAdd={(e) => setEdits([...working.edits, e])} defaultActivity={picked} />
          </Panel>
          <Panel
            title={
              <>
                Changes ({working.edits.length}){" "}
                {working.scenarioId !== null && working.dirty && (
                  <span className="small-chip" style={{ color: "var(--warn)" }}>
                    unsaved
                  </span>
                )}
              </>
            }
          >
            <EditList context={context} edits={working.edits} outcomes={result?.outcomes} onChange={setEdits} />
          </Panel>
          <Note>
            Changes apply in order to a copy of the project. Activities are referenced by Activity ID, so saved scenarios re-run on refreshed P6
            data. Nothing is written to P6.
          </Note>
        </div>
        <div className="sc-column">
          {runError && <ErrorBox error={runError} />}
          {!result ? (
            <Loading label="Recalculating…" />
          ) : (
            <>
              <EngineBaseWarning result={result} />
              <ScenarioKpis result={result} />
              <ScenarioResultTabs
                result={result}
                onPick={setPicked}
                extra={running ? "recalculating…" : "click a row to use that activity"}
              />
            </>
          )}
        </div>
      </div>
    </div>
  );
}
