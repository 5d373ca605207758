// The diagram panel: the current view's title with "Back" while there are views to go back to,
// "Driving links only", "Show in Schedule Explorer", and the view's logic diagram.
import { Note, Panel, WholeWords } from "../../components";
import { LogicDiagram } from "./LogicDiagram";
import type { ViewContent } from "./criticalModel";
import type { CriticalPathState } from "./useCriticalPathState";

export function DiagramPanel({ content, dataDate, state }: { content: ViewContent; dataDate: string | null; state: CriticalPathState["diagram"] }) {
  const { back, goBack, drivingOnly, setDrivingOnly, showInExplorer, selected, setSelected } = state;
  return (
    <Panel
      title={
        <span className="view-title" style={{ display: "flex", gap: 8, alignItems: "center" }}>
          {back.length > 0 && (
            <button className="btn small" onClick={goBack}>
              Back
            </button>
          )}
          <span className="view-title-text">
            <WholeWords known={new Set(content.activities.filter((a) => a.id === content.root).map((a) => a.code))}>{content.title}</WholeWords>
          </span>
        </span>
      }
      actions={
        <>
          <label className="check-row">
            <input type="checkbox" checked={drivingOnly} onChange={(e) => setDrivingOnly(e.target.checked)} /> Driving links only
          </label>
          <button className="btn small" disabled={content.activities.length === 0} onClick={() => showInExplorer(content)}>
            Show in Schedule Explorer
          </button>
        </>
      }
    >
      {content.activities.length === 0 ? (
        <Note>No activities on this path.</Note>
      ) : (
        <LogicDiagram
          activities={content.activities}
          relationships={content.relationships}
          drivingOnly={drivingOnly}
          root={content.root}
          selected={selected}
          dataDate={dataDate}
          onSelect={setSelected}
        />
      )}
    </Panel>
  );
}
