// Scenario Manager: the project's saved scenarios, their versions, and side-by-side recalculation,
// drawn panel by panel: the list, the version history of one scenario and the comparison.
import { Link } from "react-router-dom";
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Note, PageHeader, pageState } from "../../components";
import "../../shared/scenario/scenario.css";
import { useModuleLink } from "../../state/useModuleLink";
import { ScenarioComparisonPanel } from "./ScenarioComparisonPanel";
import { ScenarioListPanel } from "./ScenarioListPanel";
import { VersionHistoryPanel } from "./VersionHistoryPanel";
import { useScenarioManagerState } from "./useScenarioManagerState";

const MODULE = moduleById("scenario-manager");

export default function ScenarioManagerPage() {
  const { selection, project, error, list, history, comparison } = useScenarioManagerState();
  const link = useModuleLink();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <div className="row gap">
          <Link className="btn" to={link("project-simulator")}>
            New what-if scenario
          </Link>
          <Link className="btn" to={link("delay-impact")}>
            New delay analysis
          </Link>
          <Link className="btn" to={link("calendar-simulator")}>
            New calendar scenario
          </Link>
        </div>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      <ScenarioListPanel projectName={project?.shortName ?? "the project"} state={list} />
      {history.history && <VersionHistoryPanel history={history.history} state={history} />}
      {comparison.compareError && <ErrorBox error={comparison.compareError} />}
      {comparison.comparison && <ScenarioComparisonPanel comparison={comparison.comparison} onExport={comparison.exportComparison} />}
      <Note>
        Scenarios store changes, not copies: each one is recalculated by the Norvo engine on the latest data of its base schedule (for projects
        opened live from P6, that is the last refresh). Every save is kept as a version. Saved scenarios also appear in the Schedule Comparison
        and Change Detective version lists. Exporting scenarios as XER for import into P6 is planned.
      </Note>
    </div>
  );
}
