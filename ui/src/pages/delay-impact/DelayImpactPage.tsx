// Delay Impact Simulator: delay events with the changes they caused, each measured alone, in order and
// all together by the service's delay analysis.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, Note, PageHeader, Panel, pageState } from "../../components";
import { EditForm } from "../../shared/scenario/EditForm";
import { EditList } from "../../shared/scenario/EditList";
import { ScenarioBar } from "../../shared/scenario/ScenarioBar";
import type { OpName } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";
import { DelayEventsPanel } from "./DelayEventsPanel";
import { DelayResult } from "./DelayResult";
import { orphanEdits, replaceGroup } from "./delayModel";
import { useDelayImpactState } from "./useDelayImpactState";
import "./delayImpact.css";

const MODULE = moduleById("delay-impact");
const OPS: OpName[] = ["duration", "fragnet", "constraint", "addRelationship", "modifyRelationship", "bulkDuration"];

export default function DelayImpactPage() {
  const {
    selection, context, contextError, list, working, setWorking, setSelected, reply, setReply, running, error,
    events, chosen, hasChanges, defaultActivity, update, setEvents, run, save, exportCsv, view,
  } = useDelayImpactState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <ScenarioBar
            module="delay-impact"
            working={working}
            setWorking={setWorking}
            list={list}
            texts={{ picker: "Saved analysis", unsaved: "Unsaved analysis", name: "Analysis name" }}
            run={{ label: running ? "Analysing…" : "Run analysis", disabled: running || !hasChanges, onClick: () => void run(false) }}
            save={{ disabled: !hasChanges, onSave: (asNew) => void save(asNew) }}
            record={{ disabled: !reply || running, onClick: () => void run(true) }}
            csv={{ disabled: !reply, onClick: () => void exportCsv() }}
            onPick={() => setReply(null)}
            onStartOver={() => {
              setReply(null);
              setSelected(null);
            }}
          />
        )
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  const orphans = orphanEdits(working.edits, events);
  const outcomes = reply?.combined.outcomes;
  return (
    <div className="page-stack">
      {header}
      {(contextError || error) && <ErrorBox error={contextError ?? error ?? ""} />}
      {!context && !contextError ? (
        <Loading label="Calculating the base schedule…" />
      ) : (
        <div className="sc-columns di-columns">
          <div className="sc-column">
            <DelayEventsPanel
              context={context}
              edits={working.edits}
              events={events}
              chosen={chosen}
              outcomes={outcomes}
              setSelected={setSelected}
              setEvents={setEvents}
              update={update}
            />
            {chosen && (
              <Panel title={`Add a delay to “${chosen.name}”`}>
                <EditForm
                  context={context}
                  ops={OPS}
                  defaultActivity={defaultActivity}
                  eventId={chosen.id}
                  onAdd={(e) => update([...working.edits, e])}
                />
              </Panel>
            )}
            {orphans.length > 0 && (
              <Panel title={`Changes without an event (${orphans.length})`}>
                <EditList
                  context={context}
                  edits={orphans}
                  outcomes={outcomes}
                  events={events}
                  onChange={(next) => {
                    const ids = new Set(orphans.map((o) => o.id));
                    update(replaceGroup(working.edits, (e) => ids.has(e.id), next));
                  }}
                />
              </Panel>
            )}
            <Note>
              Event order matters for the incremental column: each event is added on top of the ones listed before it (time-impact style).
              Isolated = that event alone on the unchanged schedule.
            </Note>
          </div>
          <div className="sc-column">
            {!reply ? (
              hasChanges ? (
                <EmptyState title="Run the analysis" text="Press Run analysis to measure each event alone, in sequence and combined." />
              ) : (
                <EmptyState
                  title="No delays yet"
                  text="Create delay events on the left and give each one or more delays. Norvo recalculates the network for each event alone, cumulatively in order, and for all events together."
                />
              )
            ) : (
              <DelayResult reply={reply} view={view} />
            )}
          </div>
        </div>
      )}
    </div>
  );
}
