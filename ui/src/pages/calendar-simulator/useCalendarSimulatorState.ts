// The Calendar Simulator's state: the working scenario and its run, the calendars as its edits leave them,
// the calendar selected with its work week being edited, the exception, move and copy forms, and the
// operations that turn each into a scenario change.
import { useEffect, useMemo, useState } from "react";
import { useSelection } from "../../state/AppContext";
import { useCsvExport } from "../../components";
import {
  useScenarioContext,
  useScenarioFromUrl,
  useScenarioList,
  useScenarioRun,
  useWorkingScenario,
  useWorkingScenarioSave,
} from "../../shared/scenario/scenarioHooks";
import { defaultScenarioName, randomId, scenarioCsvRows, scopeProblem } from "../../shared/scenario/scenarioModel";
import type { Edit, Scope } from "../../engine/scenarioTypes";
import {
  applyWorkWeek,
  contextWithCalendars,
  defaultExceptionForm,
  effectiveWeek,
  exceptionEdit,
  nextCalendarId,
  pageCalendars,
  weekToText,
} from "./calendarModel";
import type { ExceptionForm, WeekText } from "./calendarModel";

export function useCalendarSimulatorState() {
  const { selection } = useSelection();
  const saveCsv = useCsvExport();
  const { context, error: contextError } = useScenarioContext();
  const { list, reload } = useScenarioList("calendar");
  const [working, setWorking] = useWorkingScenario("cal");
  useScenarioFromUrl(setWorking);
  const [message, setMessage] = useState<string | null>(null);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [week, setWeek] = useState<WeekText>(weekToText([[], [], [], [], [], [], []]));
  const [hoursPerDay, setHoursPerDay] = useState("");
  const [exception, setException] = useState<ExceptionForm>(defaultExceptionForm);
  const [scope, setScope] = useState<Scope>({ kind: "critical" });
  const [moveTo, setMoveTo] = useState("");
  const [newName, setNewName] = useState("");

  const calendars = useMemo(() => (context ? pageCalendars(context, working.edits) : []), [context, working.edits]);
  const fullContext = useMemo(() => (context ? contextWithCalendars(context, working.edits) : null), [context, working.edits]);
  const selected = calendars.find((c) => c.id === selectedId) ?? null;

  // Selecting a calendar loads its effective week and empties the hours per day; the first is selected
  // when none is.
  const select = (id: number, edits: Edit[] = working.edits) => {
    setSelectedId(id);
    const cal = context ? pageCalendars(context, edits).find((c) => c.id === id) : null;
    setWeek(weekToText(effectiveWeek(cal, edits)));
    setHoursPerDay("");
  };
  useEffect(() => {
    if (calendars.length && !selected) select(calendars[0].id);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [calendars, selected]);

  const { result, error: runError, running } = useScenarioRun(context, working.edits, working.name.trim() || "Calendar scenario");

  const setEdits = (edits: Edit[]) => setWorking((w) => ({ ...w, edits, dirty: true }));
  const add = (edit: Edit) => {
    setEdits([...working.edits, edit]);
    setMessage(null);
  };

  const save = useWorkingScenarioSave(working, setWorking, {
    kind: "calendar",
    fallbackName: () => defaultScenarioName("Calendar scenario", new Date(), false),
    reload,
  });
  const exportCsv = () => saveCsv(`${working.name.trim() || "calendar-scenario"}.csv`, () => scenarioCsvRows(working.edits, result, fullContext));

  const applyWeek = () => {
    if (!selected) return;
    const r = applyWorkWeek(working.edits, selected.id, week, hoursPerDay, randomId);
    if ("problem" in r) setMessage(r.problem);
    else {
      setEdits(r.edits);
      setMessage(null);
    }
  };
  const addException = () => {
    if (!selected) return;
    const r = exceptionEdit(exception, selected.id, randomId());
    if ("problem" in r) setMessage(r.problem);
    else add(r.edit);
  };
  const moveActivities = () => {
    const problem = scopeProblem(scope);
    if (problem) return setMessage(problem);
    if (moveTo === "") return setMessage("Choose a calendar.");
    add({ id: randomId(), enabled: true, event: null, op: "bulkCalendar", scope, calendarId: Number(moveTo) });
  };
  const createCalendar = () => {
    if (!selected || !newName.trim()) return;
    const id = nextCalendarId(working.edits);
    const edits: Edit[] = [
      ...working.edits,
      { id: randomId(), enabled: true, event: null, op: "createCalendar", newCalendarId: id, name: newName.trim(), fromCalendarId: selected.id },
    ];
    setEdits(edits);
    setMessage(null);
    setNewName("");
    select(id, edits);
  };

  return {
    selection, working, setWorking, list, save, result, exportCsv, contextError, fullContext, selected, calendars,
    selectedId, select, week, setWeek, hoursPerDay, setHoursPerDay, applyWeek, exception, setException, addException,
    scope, setScope, moveTo, setMoveTo, moveActivities, newName, setNewName, createCalendar, message, setEdits,
    runError, running,
  };
}
