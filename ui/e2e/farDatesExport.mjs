// A generated P6 export with decades of dates and a few planned finishes centuries away, as some real
// exports carry: the large export's shape under a project of its own, with 19 activities planned to
// finish between the years 2588 and 4637.
import { readFileSync } from "node:fs";
import { largeExport } from "./largeExport.mjs";
import { workFile } from "./steps.mjs";

export const FAR_PROJECT = "FAR-4000";

/**
 * Writes the export and answers its path. With `slip`, an update: some of the activities after 2030
 * finish that many days later, and a few of the last century one day later.
 */
export function farDatesExport({ name = "far-dates-4000.xer", slip = 0 } = {}) {
  const text = readFileSync(largeExport({ name: `base-${name}` }), "utf8").replaceAll("SCALE-4000", FAR_PROJECT);
  const lines = text.split("\r\n");
  let table = "";
  let fields = [];
  let task = 0;
  let far = 0;
  for (let i = 0; i < lines.length; i++) {
    const cells = lines[i].split("\t");
    if (cells[0] === "%T") table = cells[1];
    else if (cells[0] === "%F") fields = cells.slice(1);
    else if (cells[0] === "%R" && table === "TASK") {
      // Every 200th activity, from the 100th: planned to finish in a year from 2588 to 4637.
      if (task % 200 === 100 && far < 19) {
        const year = 2588 + Math.round((far * (4637 - 2588)) / 18);
        cells[1 + fields.indexOf("target_end_date")] = `${year}-06-30 17:00`;
        lines[i] = cells.join("\t");
        far += 1;
      }
      const early = 1 + fields.indexOf("early_start_date");
      const days = cells[early] > "2030" ? slip : cells[early] !== "" && cells[early] < "2000" ? 1 : 0;
      if (slip && task % 40 === 7 && days > 0) {
        for (const field of ["early_start_date", "early_end_date"]) {
          const at = 1 + fields.indexOf(field);
          const d = new Date(`${cells[at].replace(" ", "T")}:00Z`);
          cells[at] = new Date(d.getTime() + days * 86_400_000).toISOString().slice(0, 16).replace("T", " ");
        }
        lines[i] = cells.join("\t");
      }
      task += 1;
    }
  }
  return workFile(name, lines.join("\r\n"));
}
