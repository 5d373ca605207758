// The crashing, fast-tracking and protected-work panels both planner pages share.
import { useState } from "react";
import { X } from "lucide-react";
import { Note, Panel } from "../../components";
import { ScopePicker } from "../scenario/ScopePicker";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import { addProtected, clampPct, numberOrZero } from "./compressionModel";
import type { CompressionSettings } from "./compressionModel";
import "../scenario/scenario.css";

export function NumberInput({
  label,
  value,
  onChange,
  title,
  read = numberOrZero,
}: {
  label: string;
  value: number;
  onChange: (n: number) => void;
  title?: string;
  read?: (text: string) => number;
}) {
  return (
    <label title={title}>
      {label}
      <input className="form-control num" type="number" aria-label={label} value={value} onChange={(e) => onChange(read(e.target.value))} />
    </label>
  );
}

export function CompressionSettingsPanels({
  settings,
  onChange,
  context,
  showAllow,
}: {
  settings: CompressionSettings;
  onChange: (change: Partial<CompressionSettings>) => void;
  context: ScenarioContext;
  // The compression page offers the "Allow" ticks; the recovery page's strategy ticks decide instead.
  showAllow: boolean;
}) {
  const [code, setCode] = useState("");
  const add = () => {
    onChange({ protected: addProtected(settings.protected, code) });
    setCode("");
  };
  return (
    <>
      {(showAllow || settings.crash) && (
        <Panel title="Crashing" eyebrow="Overtime, extra crew or equipment">
          <div className="sc-form">
            {showAllow && (
              <label className="row gap" style={{ flexDirection: "row" }}>
                <input type="checkbox" checked={settings.crash} onChange={(e) => onChange({ crash: e.target.checked })} /> Allow crashing
              </label>
            )}
            {settings.crash && (
              <>
                <div>Activities that may be shortened</div>
                <ScopePicker context={context} scope={settings.crashScope} onChange={(crashScope) => onChange({ crashScope })} />
                <NumberInput label="Max shortening %" value={settings.maxCrashPct} read={clampPct} onChange={(maxCrashPct) => onChange({ maxCrashPct })} />
                <NumberInput
                  label="Cost premium %"
                  title="Extra labour cost per day crashed, as % of the activity's labour cost per day"
                  value={settings.crashPremiumPct}
                  onChange={(crashPremiumPct) => onChange({ crashPremiumPct })}
                />
                <NumberInput
                  label="Else cost / day"
                  title="Used for activities without labour cost"
                  value={settings.crashCostPerDay}
                  onChange={(crashCostPerDay) => onChange({ crashCostPerDay })}
                />
              </>
            )}
          </div>
        </Panel>
      )}
      {(showAllow || settings.fastTrack) && (
        <Panel title="Fast-tracking" eyebrow="Overlap sequential work">
          <div className="sc-form">
            {showAllow && (
              <label className="row gap" style={{ flexDirection: "row" }}>
                <input type="checkbox" checked={settings.fastTrack} onChange={(e) => onChange({ fastTrack: e.target.checked })} /> Allow fast-tracking
              </label>
            )}
            {settings.fastTrack && (
              <>
                <NumberInput label="Max overlap %" value={settings.maxOverlapPct} read={clampPct} onChange={(maxOverlapPct) => onChange({ maxOverlapPct })} />
                <NumberInput
                  label="Cost / day gained"
                  title="Coordination / rework allowance per day gained. With 0, overlapping is always tried before paid crashing."
                  value={settings.fastTrackCostPerDay}
                  onChange={(fastTrackCostPerDay) => onChange({ fastTrackCostPerDay })}
                />
                <Note>Critical finish-to-start links become start-to-start with a lag, in 10% overlap steps. Started predecessors are not overlapped.</Note>
              </>
            )}
          </div>
        </Panel>
      )}
      <Panel title="Protected work" eyebrow="Never shortened or overlapped">
        <div className="sc-form">
          <div className="row gap">
            <input
              className="form-control"
              list="protected-activities"
              aria-label="Protected activity"
              placeholder="Activity ID (technical, safety, contractual)"
              value={code}
              onChange={(e) => setCode(e.target.value)}
              onKeyDown={(e) => e.key === "Enter" && add()}
            />
            <datalist id="protected-activities">
              {context.activities.map((a) => (
                <option key={a.id} value={a.code}>
                  {a.name}
                </option>
              ))}
            </datalist>
            <button type="button" className="btn" onClick={add}>
              Add
            </button>
          </div>
          <div className="row gap" style={{ flexWrap: "wrap" }}>
            {settings.protected.map((c) => (
              <span key={c} className="small-chip" data-testid="protected-chip">
                {c}{" "}
                <button
                  type="button"
                  className="btn icon"
                  aria-label={`Remove ${c}`}
                  onClick={() => onChange({ protected: settings.protected.filter((x) => x !== c) })}
                >
                  <X size={12} />
                </button>
              </span>
            ))}
          </div>
          <label className="row gap" style={{ flexDirection: "row" }}>
            <input
              type="checkbox"
              checked={settings.protectedScope !== null}
              onChange={(e) => onChange({ protectedScope: e.target.checked ? { kind: "wbs" } : null })}
            />{" "}
            Also protect a group
          </label>
          {settings.protectedScope && (
            <ScopePicker context={context} scope={settings.protectedScope} onChange={(protectedScope) => onChange({ protectedScope })} />
          )}
        </div>
      </Panel>
    </>
  );
}
