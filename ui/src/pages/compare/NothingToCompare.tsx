// Shown while the project has no baseline and no other version to compare with.
import { Link } from "react-router-dom";
import { Panel } from "../../components/Panel";
import type { VersionList } from "./versionTypes";

export function NothingToCompare({ list }: { list: VersionList }) {
  return (
    <Panel>
      <p>
        <b>Nothing to compare yet.</b>
      </p>
      <p className="muted">
        Create a baseline on the <Link to="/baseline-manager">Baseline Manager</Link> page, open another update of this
        project, or import an earlier XER. {list.p6Note ?? ""}
      </p>
    </Panel>
  );
}
