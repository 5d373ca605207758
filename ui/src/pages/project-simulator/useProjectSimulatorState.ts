// The Project Simulator's state: the working scenario and its run a quarter of a second after every
// change, the activity picked for the form, and the operations that save the scenario, record a run
// in Simulation History and export the changes.
import { useEffect, useState } from "react";
import { callEngine, rejectionText } from "../../engine/bridge";
import { useScenarioRun, useWorkingScenarioSave } from "../../shared/scenario/scenarioHooks";
import { useScenarioPage } from "../../shared/scenario/useScenarioPage";
import { defaultScenarioName, scenarioCsvRows } from "../../shared/scenario/scenarioModel";
import type { Edit } from "../../engine/scenarioTypes";

export function useProjectSimulatorState() {
  const { selection, setNotice, saveCsv, selectedActivityId, context, contextError, list, reload, working, setWorking } = useScenarioPage("sim", "what-if");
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

  return { selection, context, contextError, list, working, setWorking, picked, setPicked, result, runError, running, setEdits, save, record, exportCsv };
}
