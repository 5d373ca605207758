// The panel of the file route: importing a P6 XML or XER export.
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";

export function XmlImportPanel({ desktop, importSchedule }: { desktop: boolean; importSchedule: () => unknown }) {
  return (
    <Panel title="P6 XML import" eyebrow="File route">
      <button type="button" className="btn" disabled={!desktop} onClick={() => void importSchedule()}>
        Import XER / XML…
      </button>
      <p>In P6: File → Export → Primavera PM (XML). Drag a .xml or .xer file onto Norvo, or use Import XER / XML in the top bar.</p>
      <Note>
        Reads projects, WBS, activities, relationships, calendars (work weeks and holidays), resources, assignments,
        activity codes and expenses. Baseline projects inside the XML are skipped — open baselines from P6 or import
        them separately.
      </Note>
    </Panel>
  );
}
