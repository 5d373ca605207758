// The drop-down that chooses the table's columns and the width of the name column.
import { useEffect, useRef, useState } from "react";
import { COLUMNS, normaliseColumns, toggleColumn } from "./explorerModel";
import type { ColumnKey } from "./explorerModel";
import "./explorer.css";

export function ColumnChooser({
  shown,
  nameWidth,
  onChange,
}: {
  shown: ColumnKey[];
  nameWidth: number;
  onChange: (columns: ColumnKey[], nameWidth: number) => void;
}) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const close = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", close);
    return () => document.removeEventListener("mousedown", close);
  }, [open]);
  return (
    <div className="column-chooser" ref={box}>
      <button type="button" className="btn small" title="Choose table columns" onClick={() => setOpen((o) => !o)}>
        Columns ({shown.length})
      </button>
      {open && (
        <div className="menu-pop column-pop" style={{ width: 250 }}>
          <div className="row gap-s">
            <button type="button" className="btn small" onClick={() => onChange(["code"], nameWidth)}>
              Gantt only
            </button>
            <button type="button" className="btn small" onClick={() => onChange(["code", "name"], nameWidth)}>
              ID + name
            </button>
            <button type="button" className="btn small" onClick={() => onChange(normaliseColumns(COLUMNS.map((c) => c.key)), nameWidth)}>
              All
            </button>
          </div>
          {COLUMNS.map((c) => (
            <label key={c.key} className="check-row">
              <input
                type="checkbox"
                checked={shown.includes(c.key)}
                disabled={c.key === "code"}
                onChange={(e) => onChange(toggleColumn(shown, c.key, e.target.checked), nameWidth)}
              />{" "}
              {c.heading}
            </label>
          ))}
          {shown.includes("name") && (
            <label className="form-row">
              Activity name width
              <input
                type="range"
                min={120}
                max={480}
                step={10}
                value={nameWidth}
                aria-label="Activity name width"
                onChange={(e) => onChange(shown, Number(e.target.value))}
              />
            </label>
          )}
        </div>
      )}
    </div>
  );
}
