// The menu on the left: logo, the visible modules by group, and the foot line. Dark in both themes.
import { useState } from "react";
import { Link, NavLink } from "react-router-dom";
import { PanelLeftClose, PanelLeftOpen } from "lucide-react";
import { MODULE_GROUPS, STATUS_LABELS, groupColour, visibleModules } from "../catalogue/modules";
import { AppLogo, ModuleSprite } from "../catalogue/ModuleSprite";
import { STATUS_COLOURS } from "../components/StatusChip";
import { useModuleLink } from "../state/useModuleLink";
import { SIDEBAR_KEY, readRaw, writeRaw } from "../state/storage";

export function readCollapsed(): boolean {
  return readRaw(SIDEBAR_KEY) === "1";
}

export function functionalToolCount(): number {
  return visibleModules().filter((m) => m.status === "functional").length;
}

export function Sidebar() {
  const [collapsed, setCollapsed] = useState(readCollapsed);
  const [folded, setFolded] = useState<Record<string, boolean>>({});
  const modules = visibleModules();
  // The menu's links carry the address's hand-off (activity, explorer filter, version to compare).
  const link = useModuleLink();

  const toggleCollapsed = () => {
    setCollapsed((c) => {
      writeRaw(SIDEBAR_KEY, c ? "0" : "1");
      return !c;
    });
  };

  return (
    <nav className={`sidebar${collapsed ? " collapsed" : ""}`} aria-label="Modules">
      <div className="sidebar-head">
        <Link to={link("project-overview")} title="Project Overview" className="logo-link">
          <AppLogo size={collapsed ? 34 : 40} />
        </Link>
        {!collapsed && (
          <div className="brand">
            <div className="brand-title">NORVO</div>
            <div className="brand-sub">Project simulation for P6</div>
          </div>
        )}
        <button
          type="button"
          className="sidebar-toggle"
          title={collapsed ? "Expand menu" : "Collapse menu"}
          aria-label={collapsed ? "Expand menu" : "Collapse menu"}
          onClick={toggleCollapsed}
        >
          {collapsed ? <PanelLeftOpen size={16} /> : <PanelLeftClose size={16} />}
        </button>
      </div>
      <div className="sidebar-body">
        {MODULE_GROUPS.map((group) => {
          const items = modules.filter((m) => m.group === group);
          if (items.length === 0) return null;
          const colour = groupColour(group, "menu");
          const isFolded = folded[group] === true;
          return (
            <div className="side-group" key={group} data-group={group}>
              {collapsed ? (
                <div className="group-bar" style={{ background: colour }} title={group} />
              ) : (
                <button
                  type="button"
                  className="group-button"
                  aria-expanded={!isFolded}
                  onClick={() => setFolded((f) => ({ ...f, [group]: !isFolded }))}
                >
                  <span className="group-square" style={{ background: colour, boxShadow: `0 0 6px ${colour}` }} />
                  <span className="group-name">{group}</span>
                  <span className="group-sign">{isFolded ? "+" : "–"}</span>
                </button>
              )}
              {!isFolded &&
                items.map((m) => (
                  <NavLink
                    key={m.id}
                    to={link(m.id)}
                    title={collapsed ? m.title : m.summary}
                    className={({ isActive }) => `side-entry${isActive ? " active" : ""}`}
                    style={({ isActive }) =>
                      isActive
                        ? {
                            background: `linear-gradient(90deg, ${colour}55, transparent)`,
                            boxShadow: `inset 3px 0 0 ${colour}, -2px 0 8px ${colour}`,
                          }
                        : undefined
                    }
                  >
                    <span className="side-sprite">
                      <ModuleSprite id={m.id} size={collapsed ? 30 : 24} />
                    </span>
                    {!collapsed && <span className="side-title">{m.title}</span>}
                    {!collapsed && m.status !== "functional" && (
                      <span className="dot" style={{ background: STATUS_COLOURS[m.status] }} title={STATUS_LABELS[m.status]} />
                    )}
                  </NavLink>
                ))}
            </div>
          );
        })}
      </div>
      {!collapsed && (
        <div className="sidebar-foot">
          <span className="foot-square" />
          {functionalToolCount()} tools · read-only with P6
        </div>
      )}
    </nav>
  );
}
