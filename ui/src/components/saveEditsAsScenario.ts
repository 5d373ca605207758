// Saving a planner's edit list as a what-if scenario, on top of a base scenario's own edits when given.
import { callEngine } from "../engine/bridge";
import type { Selection } from "../state/types";
import type { Edit } from "../engine/scenarioTypes";

export interface SavedAsScenario {
  id: number;
  name: string;
  notice: string;
}

export async function saveEditsAsScenario(
  selection: Selection,
  input: { name: string; defaultName: string; description: string; edits: Edit[]; baseScenarioId: number | null },
): Promise<SavedAsScenario> {
  const name = input.name.trim() || input.defaultName;
  let edits = input.edits;
  if (input.baseScenarioId !== null) {
    const base = await callEngine("scenario_get", { id: input.baseScenarioId });
    edits = [...(base.payload?.edits ?? []), ...input.edits];
  }
  const reply = await callEngine("scenario_save", {
    datasetId: selection.datasetId,
    projectId: selection.projectId,
    name,
    description: input.description,
    kind: "what-if",
    edits,
    events: [],
  });
  return { id: reply.id, name, notice: `Saved scenario "${name}" with ${input.edits.length} change(s).` };
}
