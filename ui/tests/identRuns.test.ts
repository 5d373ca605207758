import { describe, expect, it } from "vitest";
import { identRuns } from "../src/shared/scenario/identRuns";

const KNOWN = new Set(["PP-WELD-A10", "A1010", "EL.1.2/B", "PX-2024-TA-UNIT-04"]);

describe("the IDs of a running text", () => {
  it.each([
    ["✓ PP-WELD-A10 remaining 2d → 7d", [["✓ ", false], ["PP-WELD-A10", true], [" remaining 2d → 7d", false]]],
    // Followed by a colon, a comma or a full stop, and in quotation marks or brackets.
    ["PP-WELD-A10: remaining duration +5d", [["PP-WELD-A10", true], [": remaining duration +5d", false]]],
    ["after PP-WELD-A10, EL.1.2/B.", [["after ", false], ["PP-WELD-A10", true], [", ", false], ["EL.1.2/B", true], [".", false]]],
    ['insert "PX-2024-TA-UNIT-04" (PP-WELD-A10)', [["insert \"", false], ["PX-2024-TA-UNIT-04", true], ['" (', false], ["PP-WELD-A10", true], [")", false]]],
    // An ID with nowhere to break needs no run of its own; an unknown hyphenated word is left alone.
    ["A1010 and PP-WELD-A11", [["A1010 and PP-WELD-A11", false]]],
    // Only the whole word counts.
    ["XPP-WELD-A10 PP-WELD-A100", [["XPP-WELD-A10 PP-WELD-A100", false]]],
    ["", []],
  ])("are runs of their own in %j", (text, runs) => {
    expect(identRuns(text, KNOWN).map((r) => [r.text, r.ident])).toEqual(runs);
  });
});
