// A generated P6 export whose identifiers have the shapes real plant exports carry: 17-character
// activity IDs with three hyphens ("U2-PIPE-PUMP-0140"), an 18-character project ID with four
// ("NRV-TA-2024-U2-RV3"), WBS codes and resource IDs with hyphens too. It is the resourced large
// export with budgeted costs on every assignment, so that the pages that load resources, earn value
// in money or price a plan have their figures; `exportIds` reads back every ID it holds.
import { readFileSync } from "node:fs";
import { costAssignments, resourcedExport } from "./smallWindowExport.mjs";
import { workFile } from "./steps.mjs";

export const HYPHEN_PROJECT = "NRV-TA-2024-U2-RV3";

const DISCIPLINES = ["MECH", "PIPE", "ELEC", "INST", "CIVL", "STRC"];
const SYSTEMS = ["PUMP", "VSSL", "HTEX", "CBLT", "DUCT", "VALV", "SKID"];

/** The activity ID of the generated activity of this index: 17 characters, three hyphens. */
export const activityId = (i) => `U${1 + (i % 9)}-${DISCIPLINES[i % DISCIPLINES.length]}-${SYSTEMS[(i >> 1) % SYSTEMS.length]}-${String(i).padStart(4, "0")}`;

/** Rewrites the cells of one table's rows by field name. */
function rewriteTable(lines, table, rewrite) {
  const at = lines.indexOf(`%T\t${table}`);
  const fields = lines[at + 1].split("\t").slice(1);
  for (let i = at + 2, k = 0; lines[i]?.startsWith("%R"); i++, k++) {
    const cells = lines[i].split("\t").slice(1);
    rewrite(cells, (name) => fields.indexOf(name), k);
    lines[i] = ["%R", ...cells].join("\t");
  }
  return fields;
}

/** Writes the export and answers its path. */
export function hyphenIdsExport({ name = "hyphen-ids-4000.xer" } = {}) {
  const lines = readFileSync(resourcedExport({ name: `base-${name}` }), "utf8").replaceAll("SCALE-4000", HYPHEN_PROJECT).split("\r\n");
  rewriteTable(lines, "TASK", (cells, f, k) => (cells[f("task_code")] = activityId(k)));
  rewriteTable(lines, "PROJWBS", (cells, f, k) => {
    if (k > 0) cells[f("wbs_short_name")] = `U${1 + (k % 9)}-${DISCIPLINES[k % DISCIPLINES.length]}-${String(k).padStart(3, "0")}`;
  });
  rewriteTable(lines, "RSRC", (cells, f, k) => (cells[f("rsrc_short_name")] = `CRW-${DISCIPLINES[k % DISCIPLINES.length]}-${String(k + 1).padStart(3, "0")}`));
  // Budgeted costs on every assignment: 255 a unit.
  return workFile(name, costAssignments(lines, 255).join("\r\n"));
}

/** Every project, activity, WBS and resource ID of an export, those with a hyphen first. */
export function exportIds(file) {
  const lines = readFileSync(file, "utf8").split("\r\n");
  const ids = new Set();
  const columns = { PROJECT: "proj_short_name", TASK: "task_code", PROJWBS: "wbs_short_name", RSRC: "rsrc_short_name" };
  let table = "";
  let column = -1;
  for (const line of lines) {
    const cells = line.split("\t");
    if (cells[0] === "%T") table = cells[1];
    else if (cells[0] === "%F") column = cells.indexOf(columns[table] ?? "\0");
    else if (cells[0] === "%R" && column > 0 && cells[column]) ids.add(cells[column]);
  }
  return [...ids].sort((a, b) => Number(b.includes("-")) - Number(a.includes("-")));
}
