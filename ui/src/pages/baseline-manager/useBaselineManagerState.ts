// The Baseline Manager's state: the project's version list, the create form, the version chosen to
// register, and the operations on baselines. Each operation clears the page-wide comparison cache,
// reports with a notice and reads the list again; one runs at a time.
import { useState } from "react";
import { useActions, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { NorvoBaselineEntry, P6BaselineEntry } from "../../engine/versionTypes";
import { useVersions } from "../../shared/versions/useVersions";
import { comparisonCache } from "../../shared/versions/versions";
import { deleteQuestion, editArgs, registerSource, starNotice } from "./baselineModel";

/** The create form: its fields as typed and the creation of the baseline. */
export interface BaselineForm {
  name: string;
  setName: (name: string) => void;
  notes: string;
  setNotes: (notes: string) => void;
  approved: boolean;
  setApproved: (approved: boolean) => void;
  create: () => void;
}

export function useBaselineManagerState() {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const { list, error, reload } = useVersions();
  const [busy, setBusy] = useState(false);
  const [name, setName] = useState("");
  const [notes, setNotes] = useState("");
  const [approved, setApproved] = useState(false);
  const [other, setOther] = useState("");

  const act = async (send: () => Promise<unknown>, notice: string, after?: () => void) => {
    setBusy(true);
    try {
      await send();
      comparisonCache.clear();
      setNotice({ kind: "success", text: notice });
      after?.();
      reload();
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
    setBusy(false);
  };

  const toggleApproved = (b: NorvoBaselineEntry) =>
    act(() => callEngine("baseline_update", { id: b.baseline.id, approved: !b.baseline.approved }), starNotice(b));

  /** Asks for the new name, then the notes; a cancelled name changes nothing. */
  const edit = (b: NorvoBaselineEntry) => {
    const newName = window.prompt("Baseline name", b.baseline.name);
    const newNotes = newName === null ? null : window.prompt("Notes", b.baseline.notes ?? "");
    const args = editArgs(b.baseline.id, newName, newNotes);
    if (args) void act(() => callEngine("baseline_update", args as { id: number }), "Baseline updated.");
  };

  const remove = (b: NorvoBaselineEntry) => {
    if (window.confirm(deleteQuestion(b.baseline.name)))
      void act(() => callEngine("baseline_delete", { id: b.baseline.id }), "Baseline deleted.");
  };

  const create = () => {
    if (!selection) return;
    void act(
      () => callEngine("baseline_create", { datasetId: selection.datasetId, projectId: selection.projectId, name, notes, approved }),
      "Baseline created.",
      () => {
        setName("");
        setNotes("");
        setApproved(false);
      },
    );
  };

  const importP6 = (b: P6BaselineEntry) => {
    if (!selection) return;
    void act(
      () =>
        callEngine("baseline_import_p6", {
          datasetId: selection.datasetId,
          projectId: selection.projectId,
          baselineProjectId: b.baseline.projectId,
        }),
      "P6 baseline imported.",
    );
  };

  const registerOther = () => {
    const source = registerSource(other);
    if (!selection || !source) return;
    void act(
      () => callEngine("baseline_register", { datasetId: selection.datasetId, projectId: selection.projectId, ...source }),
      "Version registered as a baseline.",
      () => setOther(""),
    );
  };

  const form: BaselineForm = { name, setName, notes, setNotes, approved, setApproved, create };
  return { selection, project, list, error, busy, form, other, setOther, toggleApproved, edit, remove, importP6, registerOther };
}
