// Project Simulator: an ordered list of what-if changes, recalculated a quarter of a second after every
// change against the unchanged project, and saved as a versioned scenario.
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, Note, PageHeader, Panel, pageState } from "../../components";
import { EditForm } from "../../shared/scenario/EditForm";
import { EditList } from "../../shared/scenario/EditList";
import { ScenarioBar } from "../../shared/scenario/ScenarioBar";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import type { OpName } from "../../engine/scenarioTypes";
import { useProjectSimulatorState } from "./useProjectSimulatorState";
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
  const { selection, context, contextError, list, working, setWorking, picked, setPicked, result, runError, running, setEdits, save, record, exportCsv } =
    useProjectSimulatorState();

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
