// The page of a catalogue module that has no page of its own yet.
import { Link } from "react-router-dom";
import { Box } from "lucide-react";
import { MODULES } from "../catalogue/modules";
import type { ModuleRecord } from "../catalogue/modules";
import { useSelection } from "../state/AppContext";
import { useHandOff } from "../state/useHandOff";
import { PageHeader } from "../components/PageHeader";
import { Panel } from "../components/Panel";
import { formatNumber } from "../components/format";
import { useModuleLink } from "../state/useModuleLink";

export function PlaceholderPage({ module }: { module: ModuleRecord }) {
  const { selectedActivityId } = useHandOff();
  const { project } = useSelection();
  const link = useModuleLink();
  const samePhase = MODULES.filter((m) => m.phase === module.phase && m.id !== module.id);
  return (
    <div className="page-stack">
      <PageHeader module={module} />
      <div className="two-col">
        <Panel title="This module is in development" eyebrow={`Roadmap · Phase ${module.phase}`}>
          <p>
            No results are displayed here until the module's engine is implemented and validated against Primavera P6.
            The navigation entry exists so the full suite structure is visible .
          </p>
          <h3 className="sub-heading">Planned capabilities</h3>
          <ul className="bullets">
            {module.capabilities.map((c) => (
              <li key={c}>{c}</li>
            ))}
          </ul>
          {(project || selectedActivityId !== null) && (
            <div className="context-box">
              <div className="eyebrow">Context that will be passed in</div>
              {project && (
                <div>
                  Project {project.shortName} ({formatNumber(project.activityCount)} activities)
                </div>
              )}
              {selectedActivityId !== null && <div>Selected activity id {selectedActivityId} (from Schedule Explorer)</div>}
            </div>
          )}
        </Panel>
        <div className="page-stack">
          <Panel title="Depends on" eyebrow="Engine components">
            <ul className="plain-list">
              {module.dependsOn.map((d) => (
                <li key={d}>
                  <Box size={14} className="inline-icon" /> {d}
                </li>
              ))}
            </ul>
          </Panel>
          {samePhase.length > 0 && (
            <Panel title={`Also in Phase ${module.phase}`} eyebrow="Roadmap">
              <div className="chips">
                {samePhase.map((m) => (
                  <Link key={m.id} to={link(m.id)} className="chip">
                    {m.title}
                  </Link>
                ))}
              </div>
            </Panel>
          )}
        </div>
      </div>
    </div>
  );
}
