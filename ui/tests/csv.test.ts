import { describe, expect, it } from "vitest";
import { toCsv } from "../src/components/csv";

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
  ])("writes %j as %j", (cell, expected) => {
    expect(toCsv([[cell]])).toBe(`\uFEFF${expected}`);
  });

  it("keeps empty cells and rows", () => {
    expect(toCsv([["x", null, ""], []])).toBe("\uFEFFx,,\r\n");
    expect(toCsv([])).toBe("\uFEFF");
  });
});
