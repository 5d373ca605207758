// The control that saves a planner's edit list as a scenario and can open it in the project simulator.
import { useEffect, useState } from "react";
import { useNavigate } from "react-router-dom";
import { useActions, useSelection } from "../state/AppContext";
import { rejectionText } from "../engine/bridge";
import type { Edit } from "../engine/scenarioTypes";
import { saveEditsAsScenario } from "./saveEditsAsScenario";
import { useModuleLink } from "../state/useModuleLink";

// The name field is as wide as its name (the default name shown whole where the header has room), within bounds.
const nameFieldSize = (name: string) => Math.min(60, Math.max(24, name.length + 2));

export function SaveAsScenario({
  edits,
  baseScenarioId,
  defaultName,
  description,
  disabled = false,
}: {
  edits: Edit[];
  baseScenarioId: number | null;
  defaultName: string;
  description: string;
  disabled?: boolean;
}) {
  const { selection } = useSelection();
  const { setNotice } = useActions();
  const navigate = useNavigate();
  const link = useModuleLink();
  const [name, setName] = useState(defaultName);
  const [saving, setSaving] = useState(false);
  useEffect(() => setName(defaultName), [defaultName]);

  const off = disabled || saving || edits.length === 0 || !selection;
  const save = async (open: boolean) => {
    if (!selection) return;
    setSaving(true);
    try {
      const saved = await saveEditsAsScenario(selection, { name, defaultName, description, edits, baseScenarioId });
      setNotice({ kind: "success", text: saved.notice });
      if (open) navigate(link("project-simulator", { params: { scenario: saved.id } }));
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="save-as-scenario" style={{ display: "flex", gap: 6, alignItems: "center", flexWrap: "wrap" }}>
      <input
        aria-label="Scenario name"
        value={name}
        onChange={(e) => setName(e.target.value)}
        size={nameFieldSize(name)}
        style={{ minWidth: 200, maxWidth: "100%" }}
      />
      <button type="button" className="btn" disabled={off} onClick={() => void save(false)}>
        Save as scenario
      </button>
      <button type="button" className="btn" disabled={off} onClick={() => void save(true)}>
        Open in Project Simulator
      </button>
    </div>
  );
}
