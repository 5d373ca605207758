// The settings page's edits: one value per changed path, laid over the current settings document.
// Saving sends only these paths, so values that other actions wrote meanwhile are kept.

export type Edits = Record<string, unknown>;

export function getPath(doc: unknown, path: string): unknown {
  let cur: unknown = doc;
  for (const key of path.split(".")) {
    if (typeof cur !== "object" || cur === null || Array.isArray(cur)) return undefined;
    cur = (cur as Record<string, unknown>)[key];
  }
  return cur;
}

/** The object that sets every edited path to its value, for a merging `settings_set`. */
export function editsToPatch(edits: Edits): Record<string, unknown> {
  const patch: Record<string, unknown> = {};
  for (const [path, value] of Object.entries(edits)) {
    const keys = path.split(".");
    let cur = patch;
    keys.slice(0, -1).forEach((k) => {
      if (typeof cur[k] !== "object" || cur[k] === null) cur[k] = {};
      cur = cur[k] as Record<string, unknown>;
    });
    cur[keys[keys.length - 1]] = value;
  }
  return patch;
}

/** The value a control shows: the user's edit, else the stored value. */
export function draftValue(settings: unknown, edits: Edits, path: string): unknown {
  return Object.prototype.hasOwnProperty.call(edits, path) ? edits[path] : getPath(settings, path);
}

/** The value a text control shows: the draft value as text, empty when there is none. */
export function draftText(settings: unknown, edits: Edits, path: string): string {
  const v = draftValue(settings, edits, path);
  return v === null || v === undefined ? "" : String(v);
}

/** Drops edits that equal the stored value again. */
export function withEdit(settings: unknown, edits: Edits, path: string, value: unknown): Edits {
  const next = { ...edits };
  if (JSON.stringify(getPath(settings, path) ?? null) === JSON.stringify(value ?? null)) delete next[path];
  else next[path] = value;
  return next;
}

/** A number field's entry: empty stores null, anything else a number. */
export function numberEntry(text: string): number | null {
  if (text.trim() === "") return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}
