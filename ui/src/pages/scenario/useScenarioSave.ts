// Saving a what-if page's working scenario: as a new scenario, or as the next version of the one it holds.
import { useActions, useSelection } from "../../app/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { DelayEvent, Edit, WorkingScenario } from "./scenarioTypes";

/** What a page stores of its working scenario. */
export interface ScenarioToSave {
  kind: string;
  /** The name used when the working scenario's name is blank. */
  defaultName: string;
  edits: Edit[];
  events: DelayEvent[];
}

/**
 * The save of the page's working scenario: `asNew` stores a new scenario even when the working one was
 * saved before. The working scenario then holds the saved id and name and is no longer dirty, the list
 * is read again, and a notice names the saved version; a failure is an error notice.
 */
export function useScenarioSave(
  working: WorkingScenario,
  setWorking: (update: (previous: WorkingScenario) => WorkingScenario) => void,
  reload: () => void,
): (asNew: boolean, saved: ScenarioToSave) => Promise<void> {
  const { selection } = useSelection();
  const { setNotice } = useActions();
  return async (asNew, saved) => {
    if (!selection) return;
    const name = working.name.trim() || saved.defaultName;
    try {
      const reply = await callEngine("scenario_save", {
        datasetId: selection.datasetId,
        projectId: selection.projectId,
        ...(working.scenarioId !== null && !asNew ? { id: working.scenarioId } : {}),
        name,
        description: working.description,
        kind: saved.kind,
        edits: saved.edits,
        events: saved.events,
      });
      setWorking((w) => ({ ...w, scenarioId: reply.id, name, dirty: false }));
      reload();
      setNotice({ kind: "success", text: `Saved "${name}" (version ${reply.version}).` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };
}
