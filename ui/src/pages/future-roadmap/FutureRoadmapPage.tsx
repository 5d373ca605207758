// The roadmap: the future modules, grouped by phase.
import { moduleById } from "../../catalogue/modules";
import { ModuleIcon } from "../../catalogue/ModuleIcon";
import { PageHeader } from "../../components/PageHeader";
import { Panel } from "../../components/Panel";
import { roadmapGroups } from "./roadmapModel";

export function FutureRoadmapPage() {
  return (
    <div className="page-stack">
      <PageHeader module={moduleById("future-roadmap")} />
      <p>
        These are possible future modules. They are not built and are kept out of the menu so the working tools stay
        easy to find. Each would reuse the engines already in Norvo (CPM, scenarios, Monte Carlo, resources and cost).
      </p>
      {roadmapGroups().map((g) => (
        <section key={g.heading} className="page-stack">
          <h2 className="section-heading">{g.heading}</h2>
          <div className="two-col">
            {g.modules.map((m) => (
              <Panel
                key={m.id}
                title={
                  <span className="row gap-s">
                    <ModuleIcon name={m.icon} size={16} /> {m.title}
                  </span>
                }
              >
                <p>{m.summary}</p>
                <ul className="bullets">
                  {m.capabilities.map((c) => (
                    <li key={c}>{c}</li>
                  ))}
                </ul>
                {m.dependsOn.length > 0 && <p className="muted">Builds on: {m.dependsOn.join(", ")}</p>}
              </Panel>
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}
export default FutureRoadmapPage;
