// What the header bar of a scenario page offers: its saved-scenario choices and its buttons, in order,
// with their texts and whether each can be pressed. Pages differ in their texts, in which buttons they
// have and in when a button can be pressed; `ScenarioBar` draws what these functions answer.
import type { SavedScenarioRow } from "../../engine/scenarioTypes";

/** The texts a page gives its bar. */
export interface ScenarioBarTexts {
  /** The saved-scenario select's accessible name. */
  picker: string;
  /** The select's first choice, the working scenario that is not saved. */
  unsaved: string;
  /** The name field's accessible name and placeholder. */
  name: string;
}

/** A button the page has, and when it cannot be pressed. */
export interface BarAction {
  disabled: boolean;
  onClick: () => void;
}

/** The bar's buttons of one page; Save is always there, the others when the page gives them. */
export interface ScenarioBarActions {
  /** A run of its own, first and primary (with it Save is a plain button). */
  run?: BarAction & { label: string };
  save: {
    disabled: boolean;
    onSave: (asNew: boolean) => void;
    /** Save's text while the working scenario is not saved yet; "Save" when not given. */
    unsavedLabel?: string;
    /** Save as new's tooltip. */
    asNewTitle?: string;
  };
  record?: BarAction;
  csv: BarAction;
}

export interface BarButton {
  key: "run" | "save" | "saveAsNew" | "record" | "csv";
  label: string;
  title?: string;
  primary: boolean;
  disabled: boolean;
  onClick: () => void;
}

/** The text of a saved scenario in the select; `markOtherVersion` notes one saved on another version of the project. */
export function scenarioChoiceLabel(row: SavedScenarioRow, markOtherVersion: boolean): string {
  return `${row.name} (v${row.version})${markOtherVersion && !row.sameBase ? " · other version" : ""}`;
}

/**
 * The buttons before "Start over", in order: the page's run, Save, Save as new (only once the working
 * scenario is saved), Record run and CSV.
 */
export function scenarioBarButtons(actions: ScenarioBarActions, scenarioId: number | null): BarButton[] {
  const { run, save, record, csv } = actions;
  const saved = scenarioId !== null;
  const buttons: BarButton[] = [];
  if (run) buttons.push({ key: "run", label: run.label, primary: true, disabled: run.disabled, onClick: run.onClick });
  buttons.push({
    key: "save",
    label: saved ? "Save" : (save.unsavedLabel ?? "Save"),
    primary: !run,
    disabled: save.disabled,
    onClick: () => save.onSave(false),
  });
  if (saved)
    buttons.push({ key: "saveAsNew", label: "Save as new", title: save.asNewTitle, primary: false, disabled: false, onClick: () => save.onSave(true) });
  if (record)
    buttons.push({ key: "record", label: "Record run", title: "Record this run in Simulation History", primary: false, disabled: record.disabled, onClick: record.onClick });
  buttons.push({ key: "csv", label: "CSV", primary: false, disabled: csv.disabled, onClick: csv.onClick });
  return buttons;
}
