import { describe, expect, it } from "vitest";
import { csvNumber, toCsv } from "../src/components/csv";

describe("toCsv", () => {
  it("starts with the byte-order mark and puts CR LF between rows, none after the last", () => {
    expect(toCsv([["a", "b"], ["c", "d"]])).toBe("\uFEFFa,b\r\nc,d");
  });

  it.each([
    ['say "hi", then go', '"say ""hi"", then go"'],
    ["a,b", '"a,b"'],
    ["line\nbreak", '"line\nbreak"'],
    ["only\rreturn", "only\rreturn"],
    ['"', '""""'],
    ["plain", "plain"],
    [12.5, "12.5"],
    [0, "0"],
    [true, "true"],
    [null, ""],
    [undefined, ""],
    // Texts a spreadsheet would run as formulas get a leading apostrophe, then the usual quoting.
    ["=HYPERLINK(\"http://x\")", '"\'=HYPERLINK(""http://x"")"'],
    ["+1+2", "'+1+2"],
    ["-2+3", "'-2+3"],
    ["-5", "'-5"],
    ["@SUM(A1)", "'@SUM(A1)"],
    ["\tcmd", "'\tcmd"],
    ["\rcmd", "'\rcmd"],
    ["=1,2", '"\'=1,2"'],
    ["a=b", "a=b"],
    [" =x", " =x"],
    // Numbers stay as the page writes them, negative ones too; formatted ones when marked.
    [-12.5, "-12.5"],
    [-0, "0"],
    [csvNumber("-12.5"), "-12.5"],
    [csvNumber("+3.0d"), "+3.0d"],
    [csvNumber("-1,234"), '"-1,234"'],
    [csvNumber("45.0%"), "45.0%"],
    [csvNumber("-1+cmd"), "'-1+cmd"],
    [csvNumber("=1"), "'=1"],
  ])("writes %j as %j", (cell, expected) => {
    expect(toCsv([[cell]])).toBe(`\uFEFF${expected}`);
  });

  it("keeps empty cells and rows", () => {
    expect(toCsv([["x", null, ""], []])).toBe("\uFEFFx,,\r\n");
    expect(toCsv([])).toBe("\uFEFF");
  });
});
