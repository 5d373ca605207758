import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { ValueChart } from "../src/components";
import { TimeCostCurve } from "../src/pages/schedule-compression/TimeCostCurve";

afterEach(cleanup);

/** The x labels (those below the plot) with their anchors and places. */
const xLabels = (c: HTMLElement, y: number) =>
  [...c.querySelectorAll("svg > text")]
    .filter((t) => Number(t.getAttribute("y")) === y)
    .map((t) => ({ text: t.textContent, x: Number(t.getAttribute("x")), anchor: t.getAttribute("text-anchor") }));

describe("x axes", () => {
  it("label a cost range on round, grouped values with the last label inside the chart", () => {
    const { container } = render(<ValueChart series={[{ name: "cost", color: "red", pts: [[201_592_180, 0], [202_100_732, 100]] }]} />);
    const labels = xLabels(container, 230 - 10);
    expect(labels.map((l) => l.text)).toEqual(["201,600,000", "201,700,000", "201,800,000", "201,900,000", "202,000,000", "202,100,000"]);
    const last = labels[labels.length - 1];
    // 11 characters of about 6 px: centred on its value it would run past the right edge at 780
    expect(last.anchor).toBe("end");
    expect(last.x).toBeLessThanOrEqual(778);
  });

  it("label a time range on round calendar steps in the page's date form", () => {
    const day = 86_400_000;
    const from = Date.UTC(2026, 0, 5);
    const { container } = render(
      <ValueChart series={[{ name: "s", color: "red", pts: [[from, 0], [from + 40 * day, 100]] }]} xFormat={(ms) => new Date(ms).toISOString().slice(0, 10)} xTime="days" />,
    );
    // forty days: Mondays
    expect(xLabels(container, 220).map((l) => l.text)).toEqual(["2026-01-05", "2026-01-12", "2026-01-19", "2026-01-26", "2026-02-02", "2026-02-09"]);
  });

  it("label the compression curve's days saved on whole steps", () => {
    const { container } = render(
      <TimeCostCurve
        curve={[
          { daysSaved: 0, directCost: 0, netCost: 0, indirectSaving: 0 },
          { daysSaved: 8.6, directCost: 1200, netCost: 1200, indirectSaving: 0 },
          { daysSaved: 17.3, directCost: 5400, netCost: 5400, indirectSaving: 0 },
        ]}
      />,
    );
    const days = [...container.querySelectorAll("text")].filter((t) => t.getAttribute("y") === String(230 - 30 + 18)).map((t) => t.textContent);
    expect(days).toEqual(["0", "5", "10", "15"]);
  });
});
