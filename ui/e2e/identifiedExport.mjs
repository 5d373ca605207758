// The generated resourced export with the names a real plant export carries: an 18-character project ID
// with four hyphens, 11-character activity IDs with two, hyphenated resource IDs with long names,
// calendars and activities named as planners name them, and two activity code types (contractor and discipline) on
// every activity, so the what-if pages draw the long labels and IDs a planner sees. Each hyphen of an ID
// is followed by a letter, where a line may break (before a digit it may not).
import { readFileSync } from "node:fs";
import { resourcedExport } from "./smallWindowExport.mjs";
import { workFile } from "./steps.mjs";

export const IDENTIFIED_PROJECT = "PX-2024-TA-UNIT-04";

const AREAS = ["CV", "ST", "PP", "ME", "EL", "IN", "IS", "CM"];
const CALENDARS = [
  "Standard 5 Day Workweek",
  "Turnaround 7 x 12 h day and night shifts (contractor)",
  "Mechanical contractor 6 x 10 h with Saturday overtime",
  "Electrical and instrumentation 4 x 10 h compressed week",
];
const PLACES = ["unit 04 north pipe rack", "the compressor house", "substation building 2", "the cooling water pump pit"];
const CONTRACTORS = ["Northbay Mechanical Contractors Ltd", "Ridgeway Electrical & Instrumentation", "Castle Scaffolding Services", "Delta Civil Works"];
const DISCIPLINES = ["Piping and mechanical installation", "Electrical power distribution", "Instrumentation and control loops", "Civil and structural works", "Insulation and painting"];

const TRADES = ["WELD", "PIPE", "ELEC", "CIVL", "INST", "PAIN", "SCAF", "MECH"];
/** The activity ID of the i-th activity: "PP-WELD-A10", letters after each hyphen, where a line may break. */
export const activityId = (i) =>
  `${AREAS[i % 8]}-${TRADES[Math.floor(i / 8) % 8]}-${String.fromCharCode(65 + (Math.floor(i / 64) % 26))}${String(Math.floor(i / 1664)).padStart(2, "0")}`;

/** Rewrites each row of the named tables with `edit(cells, field index, row number)`; answers the lines. */
function editTables(lines, edits) {
  let table = null;
  let fields = [];
  let n = 0;
  return lines.map((line) => {
    if (line.startsWith("%T\t")) {
      table = line.slice(3);
      n = 0;
      return line;
    }
    if (line.startsWith("%F\t")) {
      fields = line.split("\t").slice(1);
      return line;
    }
    if (!line.startsWith("%R\t") || !edits[table]) return line;
    const cells = line.split("\t").slice(1);
    edits[table](cells, (name) => fields.indexOf(name), n++);
    return ["%R", ...cells].join("\t");
  });
}

/** Writes the export and answers its path. */
export function identifiedExport({ name = "identified-4000.xer" } = {}) {
  const lines = readFileSync(resourcedExport({ name }), "utf8").split("\r\n");
  const taskIds = [];
  const edited = editTables(lines, {
    PROJECT: (c, f) => (c[f("proj_short_name")] = IDENTIFIED_PROJECT),
    PROJWBS: (c, f) => {
      if (c[f("proj_node_flag")] === "Y") c[f("wbs_short_name")] = IDENTIFIED_PROJECT;
    },
    CALENDAR: (c, f, n) => (c[f("clndr_name")] = CALENDARS[n % CALENDARS.length]),
    TASK: (c, f, n) => {
      c[f("task_code")] = activityId(n);
      c[f("task_name")] += ` in ${PLACES[n % PLACES.length]} between grid lines ${n % 30} and ${(n % 30) + 6}`;
      taskIds.push(c[f("task_id")]);
    },
    RSRC: (c, f, n) => {
      c[f("rsrc_short_name")] = `${AREAS[n % AREAS.length]}-CREW-${String(n + 1).padStart(3, "0")}`;
      c[f("rsrc_name")] = `${CONTRACTORS[n % CONTRACTORS.length]} — ${c[f("rsrc_name")]} (day shift)`;
    },
  });
  const codes = ["%T\tACTVTYPE", "%F\tactv_code_type_id\tactv_code_type\tproj_id\tactv_code_type_scope\tseq_num"];
  codes.push("%R\t91\tContractor\t4681\tAS_Project\t1", "%R\t92\tDiscipline\t4681\tAS_Project\t2");
  codes.push("%T\tACTVCODE", "%F\tactv_code_id\tactv_code_type_id\tparent_actv_code_id\tshort_name\tactv_code_name\tseq_num");
  CONTRACTORS.forEach((c, k) => codes.push(`%R\t${9100 + k}\t91\t\tC-${k + 1}\t${c}\t${k}`));
  DISCIPLINES.forEach((d, k) => codes.push(`%R\t${9200 + k}\t92\t\tD-${k + 1}\t${d}\t${k}`));
  codes.push("%T\tTASKACTV", "%F\ttask_id\tactv_code_type_id\tactv_code_id\tproj_id");
  taskIds.forEach((id, k) => {
    codes.push(`%R\t${id}\t91\t${9100 + (k % CONTRACTORS.length)}\t4681`);
    codes.push(`%R\t${id}\t92\t${9200 + (k % DISCIPLINES.length)}\t4681`);
  });
  const end = edited.lastIndexOf("%E");
  return workFile(name, [...edited.slice(0, end), ...codes, ...edited.slice(end)].join("\r\n"));
}
