import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { Sidebar } from "../src/layout/Sidebar";

const KEY = "norvo.sidebar.collapsed";

function renderMenu() {
  return render(
    <MemoryRouter initialEntries={["/project-overview"]}>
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
});
