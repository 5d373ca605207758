// The header bar of a scenario page: the saved-scenario select, the name field, the page's buttons
// (`scenarioBarButtons`) and "Start over". Choosing a saved scenario opens it through the address
// ("?scenario=<id>"); choosing the unsaved one or starting over empties the working scenario.
import { useNavigate } from "react-router-dom";
import { RotateCcw } from "lucide-react";
import type { ModuleId } from "../../catalogue/modules";
import { useModuleLink } from "../../state/useModuleLink";
import { emptyScenario } from "../../engine/scenarioTypes";
import type { SavedScenarioRow, WorkingScenario } from "../../engine/scenarioTypes";
import { scenarioBarButtons, scenarioChoiceLabel } from "./scenarioBarModel";
import type { ScenarioBarActions, ScenarioBarTexts } from "./scenarioBarModel";

export interface ScenarioBarProps extends ScenarioBarActions {
  /** The page a chosen saved scenario is opened on. */
  module: ModuleId;
  working: WorkingScenario;
  setWorking: (update: (previous: WorkingScenario) => WorkingScenario) => void;
  list: SavedScenarioRow[] | null;
  texts: ScenarioBarTexts;
  /** Notes the saved scenarios of another version of the project in the select. */
  markOtherVersion?: boolean;
  /** What the page clears of its own when another choice is made in the select, before it opens. */
  onPick?: () => void;
  /** What the page clears of its own on "Start over", besides the working scenario. */
  onStartOver?: () => void;
}

export function ScenarioBar({ module, working, setWorking, list, texts, markOtherVersion = false, onPick, onStartOver, ...actions }: ScenarioBarProps) {
  const navigate = useNavigate();
  const link = useModuleLink();
  return (
    <div className="row gap">
      <select
        className="form-control"
        aria-label={texts.picker}
        value={working.scenarioId ?? ""}
        onChange={(e) => {
          onPick?.();
          if (e.target.value === "") setWorking(() => emptyScenario);
          else navigate(link(module, { params: { scenario: e.target.value } }));
        }}
      >
        <option value="">{texts.unsaved}</option>
        {(list ?? []).map((s) => (
          <option key={s.id} value={s.id}>
            {scenarioChoiceLabel(s, markOtherVersion)}
          </option>
        ))}
      </select>
      <input
        className="form-control"
        aria-label={texts.name}
        placeholder={texts.name}
        value={working.name}
        onChange={(e) => setWorking((w) => ({ ...w, name: e.target.value, dirty: true }))}
      />
      {scenarioBarButtons(actions, working.scenarioId).map((b) => (
        <button key={b.key} type="button" className={b.primary ? "btn primary" : "btn"} title={b.title} disabled={b.disabled} onClick={b.onClick}>
          {b.label}
        </button>
      ))}
      <button
        type="button"
        className="btn"
        title="Start over"
        aria-label="Start over"
        onClick={() => {
          setWorking(() => emptyScenario);
          onStartOver?.();
        }}
      >
        <RotateCcw size={14} />
      </button>
    </div>
  );
}
