// The Calendar Simulator's forms, each the state of one panel and the operation that turns it into a
// scenario change: the work week of the selected calendar, its holidays and extra shifts, and the move of
// activities to another calendar or a new copy.
import { useState } from "react";
import { randomId, scopeProblem } from "../../shared/scenario/scenarioModel";
import type { Edit, Scope } from "../../engine/scenarioTypes";
import { applyWorkWeek, defaultExceptionForm, effectiveWeek, exceptionEdit, nextCalendarId, weekToText } from "./calendarModel";
import type { ExceptionForm, PageCalendar, WeekText } from "./calendarModel";

/** What the forms change the working scenario through. */
export interface CalendarEditing {
  edits: Edit[];
  setEdits: (edits: Edit[]) => void;
  /** Adds one change and clears the message. */
  add: (edit: Edit) => void;
  setMessage: (message: string | null) => void;
}

const NO_WEEK: WeekText = weekToText([[], [], [], [], [], [], []]);

/** The work week being edited and its hours per day ("" for the longest work day). */
export function useWeekForm(selected: PageCalendar | null, editing: CalendarEditing) {
  const [week, setWeek] = useState<WeekText>(NO_WEEK);
  const [hoursPerDay, setHoursPerDay] = useState("");
  /** Loads a calendar's week as the edits leave it and empties the hours per day. */
  const load = (calendar: PageCalendar | null | undefined, edits: Edit[]) => {
    setWeek(weekToText(effectiveWeek(calendar, edits)));
    setHoursPerDay("");
  };
  const applyWeek = () => {
    if (!selected) return;
    const r = applyWorkWeek(editing.edits, selected.id, week, hoursPerDay, randomId);
    if ("problem" in r) editing.setMessage(r.problem);
    else {
      editing.setEdits(r.edits);
      editing.setMessage(null);
    }
  };
  return { week, setWeek, hoursPerDay, setHoursPerDay, applyWeek, load };
}
export type WeekForm = ReturnType<typeof useWeekForm>;

/** The holiday, shutdown or extra shift being entered for the selected calendar. */
export function useExceptionForm(selected: PageCalendar | null, editing: CalendarEditing) {
  const [exception, setException] = useState<ExceptionForm>(defaultExceptionForm);
  const addException = () => {
    if (!selected) return;
    const r = exceptionEdit(exception, selected.id, randomId());
    if ("problem" in r) editing.setMessage(r.problem);
    else editing.add(r.edit);
  };
  return { exception, setException, addException };
}
export type ExceptionFormState = ReturnType<typeof useExceptionForm>;

/** The activities to move and their calendar, and the name of a new copy of the selected calendar. */
export function useMoveForm(selected: PageCalendar | null, editing: CalendarEditing, select: (id: number, edits: Edit[]) => void) {
  const [scope, setScope] = useState<Scope>({ kind: "critical" });
  const [moveTo, setMoveTo] = useState("");
  const [newName, setNewName] = useState("");
  const moveActivities = () => {
    const problem = scopeProblem(scope);
    if (problem) return editing.setMessage(problem);
    if (moveTo === "") return editing.setMessage("Choose a calendar.");
    editing.add({ id: randomId(), enabled: true, event: null, op: "bulkCalendar", scope, calendarId: Number(moveTo) });
  };
  const createCalendar = () => {
    if (!selected || !newName.trim()) return;
    const id = nextCalendarId(editing.edits);
    const edits: Edit[] = [
      ...editing.edits,
      { id: randomId(), enabled: true, event: null, op: "createCalendar", newCalendarId: id, name: newName.trim(), fromCalendarId: selected.id },
    ];
    editing.setEdits(edits);
    editing.setMessage(null);
    setNewName("");
    select(id, edits);
  };
  return { scope, setScope, moveTo, setMoveTo, moveActivities, newName, setNewName, createCalendar };
}
export type MoveForm = ReturnType<typeof useMoveForm>;
