import { describe, expect, it } from "vitest";
import { datasetSourceText, sourceLabel } from "../src/state/sourceLabel";

describe("sourceLabel", () => {
  it.each([
    [{ sourceKey: "eppm:https://p6/42", sourceKind: "eppm", fileName: "x.xml" }, "P6 EPPM", true, "Read from the P6 EPPM REST API (read-only)"],
    [{ sourceKey: "javaapi:db:7", sourceKind: "javaapi", fileName: null }, "P6 Java API", true, "Read through the P6 Integration API (read-only)"],
    [{ sourceKey: "p6sqlite|C:\\p6.db|12", sourceKind: "xer", fileName: "a.xer" }, "P6 database", true, "Read straight from the P6 Professional database (read-only)"],
    [{ sourceKey: "", sourceKind: "p6xml", fileName: "a.bin" }, "P6 XML file", false, "A static P6 XML export"],
    [{ sourceKey: null, sourceKind: "xer", fileName: "Export.XML" }, "P6 XML file", false, "A static P6 XML export"],
    [{ sourceKey: null, sourceKind: "xer", fileName: "takt.xer" }, "XER file", false, "A static XER export"],
    [{ sourceKind: null, fileName: null }, "XER file", false, "A static XER export"],
  ])("%j is %s", (ds, label, live, detail) => {
    expect(sourceLabel(ds)).toEqual({ label, live, detail });
  });
});

describe("datasetSourceText", () => {
  it.each([
    [{ kind: "baseline", name: "Frozen at award", sourceKey: null, sourceKind: "xer", fileName: "plant.xer" }, "Baseline · Frozen at award"],
    [{ kind: "original", name: "plant", sourceKey: null, sourceKind: "xer", fileName: "plant.xer" }, "XER file · plant.xer"],
    [{ kind: "original", name: "p", sourceKey: "eppm:https://p6/1", sourceKind: "eppm", fileName: null }, "P6 EPPM (live)"],
  ])("%j reads %s", (ds, text) => {
    expect(datasetSourceText(ds)).toBe(text);
  });
});
