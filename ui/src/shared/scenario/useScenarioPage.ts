// What a scenario page (Project Simulator, Delay Impact, Calendar Simulator) opens with: the selection,
// the notice, the CSV export, the activity selected elsewhere, the project's context, the saved scenarios
// of the page's kind, the page's working scenario and a saved scenario opened through the address.
import { useActions, useSelection } from "../../state/AppContext";
import { useHandOff } from "../../state/useHandOff";
import { useCsvExport } from "../../components";
import { useScenarioContext, useScenarioFromUrl, useScenarioList, useWorkingScenario } from "./scenarioHooks";

/** `page` keys the working scenario kept per project, `kind` the saved scenarios listed. */
export function useScenarioPage(page: "sim" | "delay" | "cal", kind: "what-if" | "delay" | "calendar") {
  const { selection } = useSelection();
  const { setNotice } = useActions();
  const saveCsv = useCsvExport();
  const { selectedActivityId } = useHandOff();
  const { context, error: contextError } = useScenarioContext();
  const { list, reload } = useScenarioList(kind);
  const [working, setWorking] = useWorkingScenario(page);
  useScenarioFromUrl(setWorking);
  return { selection, setNotice, saveCsv, selectedActivityId, context, contextError, list, reload, working, setWorking };
}
