// Another loaded version of the project (or of another project) registered as a baseline.
import { Panel } from "../../components";
import type { VersionList } from "../../engine/versionTypes";
import { otherLabel } from "./baselineModel";

export function RegisterVersionPanel({
  list,
  other,
  setOther,
  busy,
  registerOther,
}: {
  list: VersionList;
  other: string;
  setOther: (ref: string) => void;
  busy: boolean;
  registerOther: () => void;
}) {
  return (
    <Panel title="Register another version as a baseline" eyebrow="e.g. an earlier XER export">
      <div className="row gap">
        <select className="form-control" aria-label="Version to register" value={other} onChange={(e) => setOther(e.target.value)}>
          <option value="">Choose a dataset project…</option>
          {list.others.map((o) => (
            <option key={o.ref} value={o.ref}>
              {otherLabel(o)}
            </option>
          ))}
        </select>
        <button
          type="button"
          className="btn"
          disabled={busy || other === ""}
          onClick={registerOther}
        >
          Register as baseline
        </button>
      </div>
    </Panel>
  );
}
