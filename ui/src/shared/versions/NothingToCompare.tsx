// Shown while the project has no baseline and no other version to compare with.
import { Panel } from "../../components/Panel";
import type { VersionList } from "../../engine/versionTypes";
import { ModuleLink } from "../../components/ModuleLink";

export function NothingToCompare({ list }: { list: VersionList }) {
  return (
    <Panel>
      <p>
        <b>Nothing to compare yet.</b>
      </p>
      <p className="muted">
        Create a baseline on the <ModuleLink module="baseline-manager">Baseline Manager</ModuleLink> page, open another update of this
        project, or import an earlier XER. {list.p6Note ?? ""}
      </p>
    </Panel>
  );
}
