// A select of the versions a project can be compared with, in their groups.
import { versionGroups } from "./versions";
import type { VersionList } from "../../engine/versionTypes";
import "./versionSelect.css";

export function VersionSelect({
  list,
  value,
  onChange,
  label,
  includeCurrent = false,
}: {
  list: VersionList;
  value: string | null;
  onChange: (ref: string | null) => void;
  label?: string;
  includeCurrent?: boolean;
}) {
  const groups = versionGroups(list, value, includeCurrent);
  const select = (
    <select
      className="form-control"
      style={{ maxWidth: 520 }}
      aria-label={label ?? "Version"}
      value={value ?? ""}
      onChange={(e) => onChange(e.target.value === "" ? null : e.target.value)}
    >
      {groups.map((g) =>
        g.label === null ? (
          g.options.map((o) => (
            <option key={o.value} value={o.value}>
              {o.label}
            </option>
          ))
        ) : (
          <optgroup key={g.label} label={g.label}>
            {g.options.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </optgroup>
        ),
      )}
    </select>
  );
  if (!label) return select;
  return (
    <label className="version-select">
      <span className="eyebrow">{label}</span>
      {select}
    </label>
  );
}
