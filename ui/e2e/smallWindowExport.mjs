// The generated large export with resources added: a resource pool of a real export's size, limits on
// some of them and assignments on most activities, for the pages that load and level resources.
import { readFileSync, writeFileSync } from "node:fs";
import { largeExport } from "./largeExport.mjs";

const crafts = ["Pipefitter", "Welder", "Electrician", "Millwright", "Scaffolder", "Rigger", "Insulator", "Painter", "Crane", "Instrument tech", "Labourer", "Operator"];

/** Writes the export with `resources` resources and answers its path. */
export function resourcedExport({ resources = 147, name = "small-window-4000.xer", ...shape } = {}) {
  const file = largeExport({ ...shape, name });
  const text = readFileSync(file, "utf8");
  const rows = [];
  const row = (...cells) => rows.push(["%R", ...cells].join("\t"));
  rows.push("%T\tRSRC");
  rows.push("%F\trsrc_id\tparent_rsrc_id\tclndr_id\trsrc_short_name\trsrc_name\trsrc_type\tdef_qty_per_hr\tactive_flag");
  for (let r = 0; r < resources; r++) row(700 + r, "", 600, `R${String(r + 1).padStart(3, "0")}`, `${crafts[r % crafts.length]} crew ${Math.floor(r / crafts.length) + 1}`, "RT_Labor", "1", "Y");
  rows.push("%T\tRSRCRATE");
  rows.push("%F\trsrc_rate_id\trsrc_id\tstart_date\tmax_qty_per_hr\tcost_per_qty");
  for (let r = 0; r < resources; r++) row(900 + r, 700 + r, "1990-01-01 00:00", r % 3 === 0 ? "1" : "4", "85");
  rows.push("%T\tTASKRSRC");
  rows.push("%F\ttaskrsrc_id\ttask_id\tproj_id\trsrc_id\ttarget_qty\tremain_qty\trsrc_type");
  // Each activity's hours come from its TASK row: target_drtn_hr_cnt.
  const lines = text.split("\r\n");
  const taskAt = lines.indexOf("%T\tTASK");
  const fields = lines[taskAt + 1].split("\t").slice(1);
  const idCol = fields.indexOf("task_id");
  const remainCol = fields.indexOf("remain_drtn_hr_cnt");
  const targetCol = fields.indexOf("target_drtn_hr_cnt");
  let id = 8000000;
  for (let i = taskAt + 2; lines[i]?.startsWith("%R"); i++) {
    const cells = lines[i].split("\t").slice(1);
    const hours = Number(cells[targetCol]);
    if (!(hours > 0)) continue;
    const task = Number(cells[idCol]);
    const remain = Number(cells[remainCol]);
    for (let k = 0; k < 1 + (task % 2); k++) {
      const rsrc = 700 + ((task * 7 + k * 31) % resources);
      row(id++, task, 4681, rsrc, (hours * 2).toFixed(2), (remain * 2).toFixed(2), "RT_Labor");
    }
  }
  const end = text.lastIndexOf("%E");
  writeFileSync(file, `${text.slice(0, end)}${rows.join("\r\n")}\r\n%E\r\n`);
  return file;
}

/** Puts budgeted costs on every assignment of an export's lines, `perUnit` a unit; answers the lines. */
export function costAssignments(lines, perUnit = 255) {
  const at = lines.indexOf("%T\tTASKRSRC");
  const fields = lines[at + 1].split("\t").slice(1);
  const target = fields.indexOf("target_qty");
  const remain = fields.indexOf("remain_qty");
  lines[at + 1] += "\ttarget_cost\tremain_cost";
  for (let i = at + 2; lines[i]?.startsWith("%R"); i++) {
    const cells = lines[i].split("\t").slice(1);
    lines[i] += `\t${(Number(cells[target]) * perUnit).toFixed(2)}\t${(Number(cells[remain]) * perUnit).toFixed(2)}`;
  }
  return lines;
}
