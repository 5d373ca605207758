import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { Sidebar } from "../src/layout/Sidebar";

const KEY = "norvo.sidebar.collapsed";

function renderMenu(route = "/project-overview") {
  return render(
    <MemoryRouter initialEntries={[route]}>
      <Sidebar />
    </MemoryRouter>,
  );
}

const isCollapsed = () => document.querySelector("nav.sidebar")!.classList.contains("collapsed");
const entryRoutes = () => [...document.querySelectorAll(".side-entry")].map((e) => e.getAttribute("href"));

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("the menu", () => {
  it.each([
    ["1", true],
    ["0", false],
    ["true", false],
    ['"1"', false],
    [null, false],
  ])("stored %j reads as collapsed %s", (stored, collapsed) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    renderMenu();
    expect(isCollapsed()).toBe(collapsed);
  });

  it("stores the collapsed state as plain 1 or 0 and keeps it over a reload; folded groups are forgotten", () => {
    renderMenu();
    fireEvent.click(screen.getByRole("button", { name: /^Workspace/ }));
    expect(entryRoutes()).not.toContain("/project-overview");
    fireEvent.click(screen.getByRole("button", { name: "Collapse menu" }));
    expect(localStorage.getItem(KEY)).toBe("1");
    // Folded, then collapsed: the group's entries stay hidden behind its colour bar.
    expect(isCollapsed()).toBe(true);
    expect(document.querySelector('.side-group[data-group="Workspace"] .group-bar')).not.toBeNull();
    expect(entryRoutes()).not.toContain("/project-overview");
    expect(entryRoutes()).toContain("/settings");

    cleanup();
    renderMenu();
    expect(isCollapsed()).toBe(true);
    expect(entryRoutes()).toContain("/project-overview");
    fireEvent.click(screen.getByRole("button", { name: "Expand menu" }));
    expect(localStorage.getItem(KEY)).toBe("0");
    expect(screen.getByText("25 tools · read-only with P6")).toBeTruthy();
  });

  it("carries the address's hand-off to every module and leaves the page's own parameters behind", () => {
    const filter = JSON.stringify({ critical: true });
    renderMenu(`/schedule-explorer?activity=4711&filter=${encodeURIComponent(filter)}&compare=ds%3A1%3A10&scenario=5&b=sc%3A2`);
    const routes = [...entryRoutes(), document.querySelector(".logo-link")!.getAttribute("href")];
    expect(routes).toContain("/critical-path?activity=4711&filter=%7B%22critical%22%3Atrue%7D&compare=ds%3A1%3A10");
    for (const href of routes) {
      const params = new URLSearchParams(href!.split("?")[1]);
      expect([...params.keys()]).toEqual(["activity", "filter", "compare"]);
      expect(JSON.parse(params.get("filter")!)).toEqual({ critical: true });
    }
    // The active entry is the current module, whatever the search part.
    expect(document.querySelector(".side-entry.active")!.getAttribute("href")).toMatch(/^\/schedule-explorer\?/);

    // An unreadable hand-off value is not carried.
    cleanup();
    renderMenu("/schedule-explorer?activity=abc&filter=%5B1%5D&scenario=5");
    expect(entryRoutes()).toContain("/critical-path");
  });
});
