// The settings page: preferences and defaults kept in the service's settings document, the updates
// panel, and the stored datasets with their removal.
import type { ReactNode } from "react";
import type { Theme } from "../../state/types";
import { moduleById } from "../../catalogue/modules";
import { PageHeader } from "../../components/PageHeader";
import { Panel } from "../../components/Panel";
import { Loading, Note } from "../../components/States";
import { UpdatesPanel } from "./UpdatesPanel";
import { numberEntry } from "./settingsDraft";
import { DATE_FORMATS, DISTRIBUTIONS, appInfoLine, datasetSize } from "./settingsTexts";
import { useSettingsState } from "./useSettingsState";

function Field({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <label className="form-row">
      <span>{label}</span>
      <span className="form-control">
        {children}
        {hint && <span className="hint">{hint}</span>}
      </span>
    </label>
  );
}

export function SettingsPage() {
  const { loaded, theme, setTheme, datasets, info, saving, value, text, set, save, remove } = useSettingsState();
  if (!loaded) return <Loading />;

  const numberField = (path: string) => (
    <input type="number" value={text(path)} onChange={(e) => set(path, numberEntry(e.target.value))} />
  );

  return (
    <div className="page-stack">
      <PageHeader
        module={moduleById("settings")}
        actions={
          <button type="button" className="btn primary" disabled={saving} onClick={() => void save()}>
            Save settings
          </button>
        }
      />
      <div className="two-col">
        <Panel title="Appearance" eyebrow="Display">
          <div className="form-rows">
            <Field label="Theme">
              <select value={theme} onChange={(e) => setTheme(e.target.value as Theme)} aria-label="Theme">
                <option value="p6-light">P6 light</option>
                <option value="p6-dark">P6 dark</option>
              </select>
            </Field>
            <Field label="Date format">
              <select value={text("formats.dateFormat")} onChange={(e) => set("formats.dateFormat", e.target.value)}>
                {DATE_FORMATS.map((f) => (
                  <option key={f} value={f}>
                    {f}
                  </option>
                ))}
              </select>
            </Field>
            <Field label="Currency">
              <input type="text" value={text("formats.currency")} onChange={(e) => set("formats.currency", e.target.value)} />
            </Field>
            <Field label="Duration unit">
              <select value={text("schedule.durationUnit")} onChange={(e) => set("schedule.durationUnit", e.target.value)}>
                <option value="days">Days</option>
                <option value="hours">Hours</option>
              </select>
            </Field>
          </div>
        </Panel>
        <Panel title="Schedule definitions" eyebrow="Critical / near-critical">
          <div className="form-rows">
            <Field label="Near-critical float threshold" hint="working days above the critical limit">
              {numberField("schedule.nearCriticalDays")}
            </Field>
            <Field label="Critical activity definition">
              <select value={text("schedule.criticalDefinition")} onChange={(e) => set("schedule.criticalDefinition", e.target.value)}>
                <option value="p6">As defined in the P6 project</option>
                <option value="zero-float">Total float ≤ 0</option>
                <option value="longest-path" disabled>
                  Longest path (needs validated engine)
                </option>
              </select>
            </Field>
          </div>
        </Panel>
        <Panel title="Simulation defaults" eyebrow="Used by Monte Carlo">
          <div className="form-rows">
            <Field label="Default iterations" hint="100 – 100,000">
              {numberField("simulation.defaultIterations")}
            </Field>
            <Field label="Default distribution">
              <select value={text("simulation.defaultDistribution")} onChange={(e) => set("simulation.defaultDistribution", e.target.value)}>
                {DISTRIBUTIONS.map((d) => (
                  <option key={d} value={d}>
                    {d}
                  </option>
                ))}
              </select>
            </Field>
            <Field label="Default random seed" hint="empty = new seed per run (always recorded)">
              {numberField("simulation.defaultSeed")}
            </Field>
            <Field label="Max worker threads" hint="0 = all cores">
              {numberField("simulation.maxThreads")}
            </Field>
          </div>
        </Panel>
        <Panel title="Schedule health thresholds" eyebrow="DCMA and additional checks">
          <Note>
            Thresholds are edited on the Schedule Health Analyzer page (Thresholds button) and saved here as your defaults.
          </Note>
        </Panel>
        <UpdatesPanel />
        <Panel title="Security" eyebrow="Production data">
          <div className="form-rows">
            <label className="check-row">
              <input type="checkbox" checked disabled readOnly /> Production schedules are read-only (always on in this version)
            </label>
            <label className="check-row">
              <input
                type="checkbox"
                checked={value("security.allowAiAssistant") === true}
                onChange={(e) => set("security.allowAiAssistant", e.target.checked)}
              />{" "}
              Allow the AI assistant to send schedule data to the configured AI provider
            </label>
            <Note>Norvo never stores P6 passwords and ignores password parameters on the command line.</Note>
          </div>
        </Panel>
      </div>
      <Panel title="Data storage" eyebrow="Local workspace">
        <p className="muted">
          {appInfoLine(info)}
        </p>
        <table className="grid">
          <thead>
            <tr>
              <th>Dataset</th>
              <th>Kind</th>
              <th>Source</th>
              <th>Imported</th>
              <th className="num">Size</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {datasets.map((d) => (
              <tr key={d.id}>
                <td>{d.name}</td>
                <td>{d.kind}</td>
                <td>
                  {d.sourceKind}
                  {d.p6Version ? ` (P6 ${d.p6Version})` : ""}
                </td>
                <td>{d.importedAt}</td>
                <td className="num">{datasetSize(d.payloadBytes)}</td>
                <td>
                  <button type="button" className="btn small" onClick={() => void remove(d.id)}>
                    Remove
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </Panel>
    </div>
  );
}
export default SettingsPage;
