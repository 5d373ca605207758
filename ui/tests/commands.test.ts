import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { COMMAND_NAMES } from "../src/engine/commands";

const DISPATCH = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../norvo-service/commands/src/commands/dispatch.cpp");

/** The command names of the service's catalogue. */
function serviceCatalogue(): string[] {
  const text = readFileSync(DISPATCH, "utf8");
  const start = text.indexOf("kCatalogue{{");
  const end = text.indexOf("}};", start);
  expect(start, "the catalogue table in dispatch.cpp").toBeGreaterThan(0);
  const names = [...text.slice(start, end).matchAll(/\{"([^"]+)",\s*(?:h::\w+|nullptr)\}/g)].map((m) => m[1]);
  expect(names.length, "commands found in dispatch.cpp").toBeGreaterThan(50);
  return names;
}

describe("the command map", () => {
  it("names exactly the commands of the service's catalogue", () => {
    const service = serviceCatalogue();
    const missing = service.filter((n) => !(COMMAND_NAMES as string[]).includes(n));
    const extra = COMMAND_NAMES.filter((n) => !service.includes(n));
    expect({ missing, extra }).toEqual({ missing: [], extra: [] });
    expect(new Set(COMMAND_NAMES).size).toBe(COMMAND_NAMES.length);
  });
});
