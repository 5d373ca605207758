// A module whose own page is still to come: without a project it asks for one (as the page will),
// otherwise it shows the placeholder of a module in development.
import type { ModuleId, ModuleRecord } from "../catalogue/modules";
import { useSelection } from "../app/AppContext";
import { PageHeader } from "../components/PageHeader";
import { NoScheduleState } from "../components/NoScheduleState";
import { Panel } from "../components/Panel";
import { PlaceholderPage } from "./PlaceholderPage";
import { ToolGrid } from "./ToolGrid";

/** Pages that work without a selected project. */
const WITHOUT_PROJECT: readonly ModuleId[] = ["simulation-history", "p6-connection"];

export function PendingPage({ module }: { module: ModuleRecord }) {
  const { project } = useSelection();
  if (project || WITHOUT_PROJECT.includes(module.id)) return <PlaceholderPage module={module} />;
  return (
    <div className="page-stack">
      <PageHeader module={module} />
      <NoScheduleState />
      {module.id === "project-overview" && (
        <Panel title="Tools" eyebrow="Open a tool for a project">
          <ToolGrid exclude={["project-overview"]} />
        </Panel>
      )}
    </div>
  );
}
