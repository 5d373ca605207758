import { useActions, useChrome } from "../state/AppContext";
import { Panel } from "./Panel";
import { EmptyState } from "./States";
import { ModuleLink } from "./ModuleLink";

export function NoScheduleState() {
  const { importing } = useChrome();
  const { setPickerOpen, importSchedule } = useActions();
  return (
    <Panel>
      <EmptyState
        icon="FolderOpen"
        title="No schedule loaded"
        text={
          <>
            Launch Norvo from the P6 <b>Tools</b> menu to open the project you are working on, pick any project from
            the P6 EPS, or import a <b>.xer</b> export. Connection details are on the{" "}
            <ModuleLink module="p6-connection">P6 Connection</ModuleLink> page.
          </>
        }
      />
      <div className="row center gap">
        <button type="button" className="btn" onClick={() => setPickerOpen(true)}>
          Open project from P6…
        </button>
        <button type="button" className="btn primary" disabled={importing} onClick={() => void importSchedule()}>
          Import XER…
        </button>
      </div>
    </Panel>
  );
}
