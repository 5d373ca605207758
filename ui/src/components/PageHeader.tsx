import type { ReactNode } from "react";
import type { ModuleRecord } from "../catalogue/modules";
import { ModuleSprite } from "../catalogue/ModuleSprite";
import { StatusChip } from "./StatusChip";
import { PowerBiButton } from "./PowerBiButton";

export function PageHeader({ module, actions }: { module: ModuleRecord; actions?: ReactNode }) {
  return (
    <header className="page-header">
      <ModuleSprite id={module.id} size={44} />
      <div className="page-header-text">
        <div className="eyebrow">{module.group}</div>
        <h1>
          {module.title} <StatusChip status={module.status} />
        </h1>
        <p className="muted">{module.summary}</p>
      </div>
      <div className="page-header-actions">
        {actions}
        {module.powerBi === true && <PowerBiButton moduleId={module.id} />}
      </div>
    </header>
  );
}
