// The card grid of the visible modules, grouped by menu group.
import { useNavigate } from "react-router-dom";
import { MODULE_GROUPS, groupColour, visibleModules } from "../catalogue/modules";
import type { ModuleId, ModuleRecord } from "../catalogue/modules";
import { ModuleSprite } from "../catalogue/ModuleSprite";
import { useModuleLink } from "../state/useModuleLink";

export function cardTitle(m: Pick<ModuleRecord, "title" | "shortTitle">): string {
  return m.shortTitle ?? m.title;
}

export function ToolGrid({ exclude = [] }: { exclude?: readonly ModuleId[] }) {
  const navigate = useNavigate();
  const link = useModuleLink();
  const modules = visibleModules().filter((m) => !exclude.includes(m.id));
  return (
    <div className="tool-grid">
      {MODULE_GROUPS.map((group) => {
        const items = modules.filter((m) => m.group === group);
        if (items.length === 0) return null;
        const colour = groupColour(group, "card");
        return (
          <section key={group} className="tool-group">
            <div className="tool-group-head" style={{ color: colour }}>
              <span className="group-square" style={{ background: colour }} />
              <span>{group}</span>
              <span className="dashed-rule" style={{ borderColor: colour }} />
            </div>
            <div className="tool-cards">
              {items.map((m) => (
                <button
                  type="button"
                  key={m.id}
                  className="tool-card"
                  title={m.summary}
                  style={{ ["--group" as string]: colour }}
                  onClick={() => navigate(link(m.id))}
                >
                  <span className="tool-sprite" style={{ background: `${colour}22` }}>
                    <ModuleSprite id={m.id} size={52} />
                  </span>
                  <span className="tool-title">{cardTitle(m)}</span>
                </button>
              ))}
            </div>
          </section>
        );
      })}
    </div>
  );
}
