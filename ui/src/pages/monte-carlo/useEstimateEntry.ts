// The three-point estimate being added: the activity ID typed, what was wrong with the last one, and
// adding it to the settings (an estimate from the activity's remaining duration).
import { useState } from "react";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import type { SimulationSettings } from "../../shared/simulation/mcModel";
import { addEstimate } from "./monteCarloModel";
import type { SettingsUpdate } from "./useMonteCarloState";

export interface EstimateEntry {
  input: string;
  setInput: (text: string) => void;
  message: string | null;
  add: () => void;
}

export function useEstimateEntry(settings: SimulationSettings | null, context: ScenarioContext | null, update: SettingsUpdate): EstimateEntry {
  const [input, setInput] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  const add = () => {
    if (!settings || !context) return;
    const added = addEstimate(settings, input, context.activities);
    setMessage(added.message ?? null);
    if (added.settings) {
      const next = added.settings;
      update(() => next);
      setInput("");
    }
  };
  return { input, setInput, message, add };
}
