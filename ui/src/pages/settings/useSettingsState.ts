// The settings page's state: the edits laid over the settings document until they are saved, the
// program's own facts (asked once), saving, and removing a stored dataset (the selection moves to the
// first dataset left when it was the removed one's).
import { useEffect, useState } from "react";
import { useActions, useSession } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { AppInfo } from "../../engine/appInfoTypes";
import { draftValue, draftText, editsToPatch, withEdit } from "./settingsDraft";
import type { Edits } from "./settingsDraft";

export function useSettingsState() {
  const { settings, theme, datasets, selection } = useSession();
  const { saveSettings, setTheme, setSelection, refreshDatasets, setNotice } = useActions();
  const [edits, setEdits] = useState<Edits>({});
  const [saving, setSaving] = useState(false);
  const [info, setInfo] = useState<AppInfo | null>(null);

  useEffect(() => {
    let live = true;
    callEngine("app_info").then(
      (i) => live && setInfo(i),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  /** What the control of a settings path shows. */
  const value = (path: string) => draftValue(settings, edits, path);
  const text = (path: string) => draftText(settings, edits, path);
  const set = (path: string, v: unknown) => setEdits((e) => withEdit(settings, e, path, v));

  const save = async () => {
    setSaving(true);
    const saved = await saveSettings(editsToPatch(edits));
    setSaving(false);
    if (saved === null) return;
    setEdits({});
    setNotice({ kind: "success", text: "Settings saved." });
  };

  const remove = async (datasetId: number) => {
    try {
      await callEngine("delete_dataset", { datasetId });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
      return;
    }
    const list = await refreshDatasets();
    if (list !== null && selection?.datasetId === datasetId) {
      const next = list.find((d) => d.projects.length > 0);
      setSelection(next ? { datasetId: next.id, projectId: next.projects[0].projectId } : null);
    }
  };

  return { loaded: settings !== null, theme, setTheme, datasets, info, saving, value, text, set, save, remove };
}
