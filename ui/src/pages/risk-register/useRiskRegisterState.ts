// The Risk Register page's state: the project's risks, the filters (text, status, a cell of either matrix),
// the risk being edited, a pending delete, saving and deleting, the CSV, the table's part in a slice of
// its own; and the editor's own form.
import { useEffect, useState } from "react";
import { useNavigate } from "react-router-dom";
import { useActions, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { saveTextFile, toCsv } from "../../components";
import { useRiskRegister } from "../../shared/risk/useRiskRegister";
import { filterRisks, inCell, linkActivity, rangeTexts, registerCards, riskCsvRows, riskProblem, withPostSchedule } from "../../shared/risk/riskModel";
import type { RangeTexts, Risk, StatusFilter } from "../../shared/risk/riskModel";
import { useScenarioContext } from "../../shared/scenario/scenarioHooks";
import type { ContextActivity } from "../../engine/scenarioTypes";
import { useModuleLink } from "../../state/useModuleLink";

export type Cell = { after: boolean; p: number; i: number };

export function useRiskRegisterState() {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const navigate = useNavigate();
  const link = useModuleLink();
  const { risks, error, reload } = useRiskRegister(selection?.datasetId ?? null, selection?.projectId ?? null);
  const { context } = useScenarioContext();
  const [editing, setEditing] = useState<Risk | null>(null);
  const [search, setSearch] = useState("");
  const [status, setStatus] = useState<StatusFilter>("active");
  const [cell, setCell] = useState<Cell | null>(null);
  const [confirm, setConfirm] = useState<number | null>(null);
  // Another project: the editor, the matrix filter and a pending delete belonged to the one left.
  const projectKey = selection ? `${selection.datasetId}:${selection.projectId}` : "";
  useEffect(() => {
    setEditing(null);
    setCell(null);
    setConfirm(null);
  }, [projectKey]);

  const exportCsv = async () => {
    if (!risks) return;
    try {
      const path = await saveTextFile(`risk-register-${project?.shortName ?? "project"}.csv`, toCsv(riskCsvRows(risks)));
      if (path) setNotice({ kind: "success", text: `Exported the risk register to ${path}` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const remove = async (id: number) => {
    try {
      await callEngine("risk_delete", { id });
      setConfirm(null);
      reload();
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const save = async (r: Risk) => {
    if (!selection) return;
    try {
      const saved = (await callEngine("risk_save", { datasetId: selection.datasetId, projectId: selection.projectId, risk: r })) as Risk;
      setNotice({ kind: "success", text: `Saved ${saved.code ?? ""}.` });
      setEditing(null);
      reload();
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const simulate = () => navigate(link("monte-carlo"));

  const cards = risks ? registerCards(risks) : null;
  let rows = risks ? filterRisks(risks, search, status) : [];
  if (cell) rows = rows.filter((r) => inCell(r, cell));

  return {
    selection, risks, error, context, editing, setEditing, cards, cell, setCell, exportCsv, save, simulate,
    table: { search, setSearch, status, setStatus, cell, setCell, rows, confirm, setConfirm, remove, setEditing },
  };
}

export type RiskRegisterState = ReturnType<typeof useRiskRegisterState>;

/** The editor's form: the risk as edited, the activity being linked, the after-response ranges as typed. */
export function useRiskEditor(risk: Risk, activities: ContextActivity[] | null, onSave: (r: Risk) => Promise<void>) {
  const [r, setR] = useState<Risk>(risk);
  const [problem, setProblem] = useState<string | null>(null);
  const [activity, setActivity] = useState("");
  // the after-response impact as typed: blank inputs keep the before-response values
  const [post, setPost] = useState<RangeTexts>(() => rangeTexts(risk.post?.schedule));
  const edit = (change: Partial<Risk>) => setR((x) => ({ ...x, ...change }));
  const clampPct = (v: string) => Math.min(100, Math.max(0, v === "" ? 0 : Number(v)));
  const link = () => {
    const linked = linkActivity(r.activities, activity, activities);
    if (linked.message) {
      setProblem(linked.message);
      return;
    }
    if (linked.activities) edit({ activities: linked.activities });
    setActivity("");
    setProblem(null);
  };
  const nameOf = (code: string) => activities?.find((a) => a.code.toLowerCase() === code.toLowerCase())?.name;
  const submit = () => {
    const p = riskProblem(r);
    setProblem(p);
    if (!p) void onSave(withPostSchedule(r, post));
  };
  return { r, problem, activity, setActivity, post, setPost, edit, clampPct, link, nameOf, submit };
}
