// Baseline Manager: Norvo's baselines of the selected project, versioned and traceable to their source.
import { useNavigate } from "react-router-dom";
import { useModuleLink } from "../../state/useModuleLink";
import { moduleById } from "../../catalogue/modules";
import type { ModuleId } from "../../catalogue/modules";
import { PageHeader, StatCard, formatDate, pageState } from "../../components";
import "../../shared/scenario/scenario.css";
import { BaselinesPanel } from "./BaselinesPanel";
import { CreateBaselinePanel } from "./CreateBaselinePanel";
import { P6BaselinesPanel } from "./P6BaselinesPanel";
import { RegisterVersionPanel } from "./RegisterVersionPanel";
import { approvedSub } from "./baselineModel";
import { useBaselineManagerState } from "./useBaselineManagerState";

const MODULE = moduleById("baseline-manager");

export default function BaselineManagerPage() {
  const { selection, project, list, error, busy, form, other, setOther, toggleApproved, edit, remove, importP6, registerOther } = useBaselineManagerState();
  const navigate = useNavigate();
  const link = useModuleLink();
  const go = (moduleId: ModuleId, ref: string) => navigate(link(moduleId, { handOff: { compareRef: ref } }));

  const header = <PageHeader module={MODULE} />;
  const state = pageState(header, { selection, error, loading: !list });
  if (state || !selection || !list) return state;
  const baselines = list.baselines;
  const p6 = list.p6Baselines;
  return (
    <div className="page-stack">
      {header}
      <div className="sc-cards">
        <StatCard label="Project" value={project?.shortName ?? "—"} sub={project?.name ?? ""} />
        <StatCard label="Current finish" value={formatDate(list.currentFinish)} sub={list.current.label} />
        <StatCard label="Norvo baselines" value={baselines.length} sub={approvedSub(baselines)} />
        <StatCard label="P6 baselines" value={p6.length} sub={p6.length ? "available in the P6 database" : "not available for this source"} />
      </div>
      <BaselinesPanel list={list} go={go} toggleApproved={toggleApproved} edit={edit} remove={remove} />
      <CreateBaselinePanel form={form} list={list} shortName={project?.shortName} busy={busy} />
      <P6BaselinesPanel list={list} busy={busy} go={go} importP6={importP6} />
      {list.others.length > 0 && <RegisterVersionPanel list={list} other={other} setOther={setOther} busy={busy} registerOther={registerOther} />}
    </div>
  );
}
