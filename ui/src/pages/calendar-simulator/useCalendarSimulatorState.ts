// The Calendar Simulator's state: the working scenario and its run, the calendars as its edits leave them,
// the calendar selected, and the forms of its panels (calendarForms.ts) that turn into scenario changes.
import { useEffect, useMemo, useState } from "react";
import { useScenarioRun, useWorkingScenarioSave } from "../../shared/scenario/scenarioHooks";
import { useScenarioPage } from "../../shared/scenario/useScenarioPage";
import { defaultScenarioName, scenarioCsvRows } from "../../shared/scenario/scenarioModel";
import type { Edit } from "../../engine/scenarioTypes";
import { contextWithCalendars, pageCalendars } from "./calendarModel";
import { useExceptionForm, useMoveForm, useWeekForm } from "./calendarForms";
import type { CalendarEditing } from "./calendarForms";

export function useCalendarSimulatorState() {
  const { selection, saveCsv, context, contextError, list, reload, working, setWorking } = useScenarioPage("cal", "calendar");
  const [message, setMessage] = useState<string | null>(null);
  const [selectedId, setSelectedId] = useState<number | null>(null);

  const calendars = useMemo(() => (context ? pageCalendars(context, working.edits) : []), [context, working.edits]);
  const fullContext = useMemo(() => (context ? contextWithCalendars(context, working.edits) : null), [context, working.edits]);
  const selected = calendars.find((c) => c.id === selectedId) ?? null;

  const setEdits = (edits: Edit[]) => setWorking((w) => ({ ...w, edits, dirty: true }));
  const editing: CalendarEditing = {
    edits: working.edits,
    setEdits,
    add: (edit) => {
      setEdits([...working.edits, edit]);
      setMessage(null);
    },
    setMessage,
  };

  const weekForm = useWeekForm(selected, editing);
  // Selecting a calendar loads its effective week and empties the hours per day; the first is selected
  // when none is.
  const select = (id: number, edits: Edit[] = working.edits) => {
    setSelectedId(id);
    weekForm.load(context ? pageCalendars(context, edits).find((c) => c.id === id) : null, edits);
  };
  useEffect(() => {
    if (calendars.length && !selected) select(calendars[0].id);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [calendars, selected]);
  const exceptionForm = useExceptionForm(selected, editing);
  const moveForm = useMoveForm(selected, editing, select);

  const { result, error: runError, running } = useScenarioRun(context, working.edits, working.name.trim() || "Calendar scenario");

  const save = useWorkingScenarioSave(working, setWorking, {
    kind: "calendar",
    fallbackName: () => defaultScenarioName("Calendar scenario", new Date(), false),
    reload,
  });
  const exportCsv = () => saveCsv(`${working.name.trim() || "calendar-scenario"}.csv`, () => scenarioCsvRows(working.edits, result, fullContext));

  return {
    selection, working, setWorking, list, save, result, runError, running, exportCsv, contextError, fullContext, message, setEdits,
    calendars, selected, select, weekForm, exceptionForm, moveForm,
  };
}
