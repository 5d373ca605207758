// Calendar Simulator: other work weeks, holidays, shutdowns and extra shifts, calendar copies and moves of
// activities to another calendar, each an ordinary scenario change re-run a quarter of a second after the
// last one.
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, PageHeader, Panel, pageState } from "../../components";
import { EditList } from "../../shared/scenario/EditList";
import { ScenarioBar } from "../../shared/scenario/ScenarioBar";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import "../../shared/scenario/scenario.css";
import { CalendarTablePanel } from "./CalendarTablePanel";
import { ExceptionPanel } from "./ExceptionPanel";
import { MovePanel } from "./MovePanel";
import { WorkWeekPanel } from "./WorkWeekPanel";
import { useCalendarSimulatorState } from "./useCalendarSimulatorState";
import "./calendarSimulator.css";

const MODULE = moduleById("calendar-simulator");

export default function CalendarSimulatorPage() {
  const {
    selection, working, setWorking, list, save, result, runError, running, exportCsv, contextError, fullContext, message, setEdits,
    calendars, selected, select, weekForm, exceptionForm, moveForm,
  } = useCalendarSimulatorState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <ScenarioBar
            module="calendar-simulator"
            working={working}
            setWorking={setWorking}
            list={list}
            texts={{ picker: "Saved calendar scenario", unsaved: "Unsaved calendar scenario", name: "Scenario name" }}
            save={{ disabled: !working.dirty, onSave: (asNew) => void save(asNew) }}
            csv={{ disabled: !result, onClick: () => void exportCsv() }}
          />
        )
      }
    />
  );
  const state = pageState(header, { selection, error: contextError, loading: !fullContext, loadingLabel: "Calculating the base schedule…" });
  if (state || !fullContext) return state;

  return (
    <div className="page-stack">
      {header}
      <div className="sc-columns cal-columns">
        <div className="sc-column">
          <CalendarTablePanel calendars={calendars} selectedId={selected?.id ?? null} edits={working.edits} onSelect={(id) => select(id)} />
          {selected && <WorkWeekPanel calendar={selected} form={weekForm} />}
          {selected && <ExceptionPanel calendar={selected} form={exceptionForm} />}
          <MovePanel context={fullContext} selected={selected} form={moveForm} />
          {message && <ErrorBox error={message} />}
          <Panel title={`Changes (${working.edits.length})`}>
            <EditList context={fullContext} edits={working.edits} outcomes={result?.outcomes} onChange={setEdits} />
          </Panel>
        </div>
        <div className="sc-column">
          {runError && <ErrorBox error={runError} />}
          {!result ? (
            <Loading label="Recalculating…" />
          ) : (
            <>
              <EngineBaseWarning result={result} />
              <ScenarioKpis result={result} />
              <ScenarioResultTabs result={result} extra={running ? "recalculating…" : undefined} />
            </>
          )}
        </div>
      </div>
    </div>
  );
}
