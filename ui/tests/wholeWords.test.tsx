import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { wholeWordRuns } from "../src/components/wholeWords";
import { WholeWords } from "../src/components/WholeWords";
import { storedTimeParts } from "../src/pages/baseline-manager/baselineModel";
import { storedMinute } from "../src/pages/schedule-risk/scheduleRiskModel";

afterEach(cleanup);

describe("a running text that breaks at its spaces only", () => {
  it.each([
    ["Weld duct run 12", [["Weld duct run 12", "plain"]]],
    [
      "U3-STRC-HTEX-1055 +30d → finish +30.0d",
      [
        ["U3-STRC-HTEX-1055", "ident"],
        [" +30d → finish +30.0d", "plain"],
      ],
    ],
    [
      "NRV-TA-2024-U2-RV3 · XER · 2026-12-28 07:53:55",
      [
        ["NRV-TA-2024-U2-RV3", "ident"],
        [" · XER · ", "plain"],
        ["2026-12-28 07:53:55", "date"],
      ],
    ],
    [
      "planned 41.7% at 04-Mar-24 (fast-track)",
      [
        ["planned 41.7% at ", "plain"],
        ["04-Mar-24", "date"],
        [" ", "plain"],
        ["(fast-track)", "ident"],
      ],
    ],
    // A dash standing between words, and a leading minus, are no IDs.
    ["before - after -5.4 h", [["before - after -5.4 h", "plain"]]],
    ["", []],
  ])("%s", (text, runs) => {
    expect(wholeWordRuns(text).map((r) => [r.text, r.kind])).toEqual(runs);
  });

  it("draws each ID and date whole and the rest as it is", () => {
    const { container } = render(
      <p>
        <WholeWords>{"Snapshot of NRV-TA-2024-U2-RV3 on 2026-12-28 07:54"}</WholeWords>
      </p>,
    );
    expect(container.textContent).toBe("Snapshot of NRV-TA-2024-U2-RV3 on 2026-12-28 07:54");
    expect([...container.querySelectorAll("span")].map((s) => [s.className, s.textContent])).toEqual([
      ["ident", "NRV-TA-2024-U2-RV3"],
      ["date", "2026-12-28 07:54"],
    ]);
  });
});

describe("the IDs of a project in a running text", () => {
  const KNOWN = new Set(["PP-WELD-A10", "A1010", "EL.1.2/B", "PX-2024-TA-UNIT-04"]);
  it.each([
    ["✓ PP-WELD-A10 remaining 2d → 7d", [["✓ ", "plain"], ["PP-WELD-A10", "ident"], [" remaining 2d → 7d", "plain"]]],
    // A known ID with no hyphen but another place to break, followed by a full stop that ends the sentence.
    ["after PP-WELD-A10, EL.1.2/B.", [["after ", "plain"], ["PP-WELD-A10,", "ident"], [" ", "plain"], ["EL.1.2/B", "ident"], [".", "plain"]]],
    ['insert "PX-2024-TA-UNIT-04" (EL.1.2/B)', [['insert ', "plain"], ['"PX-2024-TA-UNIT-04"', "ident"], [" (", "plain"], ["EL.1.2/B", "ident"], [")", "plain"]]],
    // An ID with nowhere to break needs no run of its own; only the whole word counts.
    ["A1010 and XEL.1.2/B EL.1.2/BX", [["A1010 and XEL.1.2/B EL.1.2/BX", "plain"]]],
    ["", []],
  ])("%s", (text, runs) => {
    expect(wholeWordRuns(text, KNOWN).map((r) => [r.text, r.kind])).toEqual(runs);
  });
});

describe("stored times as the store keeps them", () => {
  it("shows a run's first 16 characters and a baseline's time whole, broken only between date and time", () => {
    expect(storedMinute("2026-03-05 10:11:12.000")).toBe("2026-03-05 10:11");
    expect(storedMinute(null)).toBe("—");
    expect(storedTimeParts("2026-12-28 07:54:38")).toEqual(["2026-12-28", "07:54:38"]);
    expect(storedTimeParts("")).toEqual([]);
  });
});
