import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { VirtualTable } from "../src/components/VirtualTable";
import { rowWindow } from "../src/components/virtualRows";

describe("long lists", () => {
  it.each([
    // scrollTop, view height, count: the window and the space it stands in for
    [0, 440, 5000, { first: 0, last: 42, above: 0, below: (5000 - 42) * 20 }],
    [20 * 1000, 440, 5000, { first: 980, last: 1042, above: 980 * 20, below: (5000 - 1042) * 20 }],
    [20 * 6000, 440, 5000, { first: 5000, last: 5000, above: 5000 * 20, below: 0 }],
    [0, 440, 3, { first: 0, last: 3, above: 0, below: 0 }],
  ])("at %d in %d px of %d rows", (top, height, count, want) => {
    expect(rowWindow(top, height, 20, count)).toEqual(want);
  });

  it("keeps the header and only the rows near the view in the document", () => {
    const rows = Array.from({ length: 5000 }, (_, i) => `Row ${i}`);
    const { container } = render(
      <VirtualTable rows={rows} rowHeight={20} head={<tr><th>Name</th></tr>} renderRow={(r) => <tr key={r}><td>{r}</td></tr>} />,
    );
    const drawn = () => [...container.querySelectorAll("tbody tr:not(.spacer)")].map((tr) => tr.textContent);
    expect(container.querySelector("thead th")?.textContent).toBe("Name");
    expect(drawn().length).toBeLessThan(100);
    expect(drawn()[0]).toBe("Row 0");
    const box = container.querySelector(".scroll-box") as HTMLDivElement;
    box.scrollTop = 20 * 2500;
    fireEvent.scroll(box);
    expect(drawn()).toContain("Row 2500");
    expect(drawn()).not.toContain("Row 0");
    const spacers = [...container.querySelectorAll("tr.spacer")].map((tr) => parseFloat((tr as HTMLElement).style.height));
    expect(spacers.reduce((a, b) => a + b, 0) + drawn().length * 20).toBe(5000 * 20);
  });
});
