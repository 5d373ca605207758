// A generated P6 export of the shape real ones have, for the browser scenarios on a large schedule:
// one project with several calendars, a WBS tree, activities spread over decades (some complete, some
// in progress, milestones among them) and relationships of every type. It follows the benchmarks'
// generator (norvo-xer/tests/bench/xer_generator.hpp) and is deterministic for a given size.
import { workFile } from "./steps.mjs";

const DAY = 86_400_000;

function random(seed) {
  let s = BigInt(seed) | 1n;
  const mask = (1n << 64n) - 1n;
  return (n) => {
    s ^= s >> 12n;
    s ^= (s << 25n) & mask;
    s ^= s >> 27n;
    return Number(((s * 0x2545f4914f6cdd1dn) & mask) % BigInt(n));
  };
}

const stamp = (ms) => new Date(ms).toISOString().slice(0, 16).replace("T", " ");

function calendarData(workingDays, holidays, firstHoliday) {
  let s = "(0||CalendarData()(\r\n  (0||DaysOfWeek()(\r\n";
  for (let d = 1; d <= 7; d++) {
    s += `    (0||${d}()(`;
    if (workingDays & (1 << (d - 1))) s += "\r\n      (0||0(s|08:00|f|12:00)())\r\n      (0||1(s|13:00|f|17:00)())";
    s += "))\r\n";
  }
  s += "  ))\r\n  (0||VIEW(ShowTotal|Y)())\r\n  (0||Exceptions()(\r\n";
  for (let h = 0; h < holidays; h++) s += `    (0||${h}(d|${firstHoliday + h * 7})())\r\n`;
  return `${s}  ))))`;
}

/** Writes the export and answers its path. */
export function largeExport({ tasks = 4000, relationships = 6000, wbsNodes = 160, calendars = 4, fromYear = 1996, years = 44, name = "scale-4000.xer" } = {}) {
  const rnd = random(20240105);
  const out = [];
  const row = (...cells) => out.push(["%R", ...cells].join("\t"));
  const project = 4681;
  const dataDate = Date.UTC(2024, 2, 4, 8);
  const start = Date.UTC(fromYear, 0, 8, 8);
  const spanDays = Math.round(years * 365.25);
  out.push("ERMHDR\t8.2\t2024-03-04\tProject\tadmin\tAdministrator\tdbxDatabaseNoName\tProject Management\tUSD");
  out.push("%T\tPROJECT");
  out.push("%F\tproj_id\tproj_short_name\tclndr_id\tcritical_drtn_hr_cnt\tlast_recalc_date\tplan_start_date\tplan_end_date\tscd_end_date\tdef_duration_type\tcritical_path_type");
  row(project, "SCALE-4000", 600, "0.00", stamp(dataDate), stamp(start), "", stamp(start + spanDays * DAY), "DT_FixedDUR2", "CT_TotFloat");
  out.push("%T\tCALENDAR");
  out.push("%F\tclndr_id\tdefault_flag\tclndr_name\tproj_id\tbase_clndr_id\tclndr_type\tday_hr_cnt\tweek_hr_cnt\tclndr_data");
  for (let c = 0; c < calendars; c++) {
    const days = [0x3e, 0x7e, 0x7f][c % 3];
    const perWeek = [40, 48, 56][c % 3];
    row(600 + c, c === 0 ? "Y" : "N", c === 0 ? "Standard 5 Day Workweek" : `Project calendar ${c}`, c === 0 ? "" : project, c === 0 ? "" : 600,
      c === 0 ? "CA_Base" : "CA_Project", 8, perWeek, calendarData(days, 40 + 10 * c, 36000 + c * 400));
  }
  out.push("%T\tPROJWBS");
  out.push("%F\twbs_id\tproj_id\tseq_num\tproj_node_flag\twbs_short_name\twbs_name\tparent_wbs_id");
  const areas = ["Civil", "Structural", "Piping", "Mechanical", "Electrical", "Instrumentation", "Insulation", "Commissioning"];
  for (let i = 0; i < wbsNodes; i++) {
    row(30000 + i, project, (i % 50) * 10, i === 0 ? "Y" : "N", i === 0 ? "SCALE-4000" : `A${i}`,
      i === 0 ? "Plant expansion" : `${areas[i % areas.length]} area ${i}`, i === 0 ? 3063 : 30000 + (i < 20 ? 0 : Math.floor((i - 1) / 10)));
  }
  out.push("%T\tTASK");
  out.push("%F\ttask_id\tproj_id\twbs_id\tclndr_id\tphys_complete_pct\tcomplete_pct_type\ttask_type\tduration_type\tstatus_code\ttask_code\ttask_name\ttotal_float_hr_cnt\tremain_drtn_hr_cnt\ttarget_drtn_hr_cnt\tact_start_date\tact_end_date\tlate_start_date\tlate_end_date\tearly_start_date\tearly_end_date\ttarget_start_date\ttarget_end_date");
  const verbs = ["Install", "Erect", "Weld", "Test", "Pour", "Excavate", "Paint", "Inspect", "Connect", "Flush", "Commission", "Fabricate"];
  const things = ["pipe spool", "steel frame", "foundation", "cable tray", "pump skid", "vessel", "control loop", "duct run", "platform", "valve set"];
  for (let i = 0; i < tasks; i++) {
    const kind = rnd(100);
    const milestone = kind < 10;
    const s = start + rnd(spanDays) * DAY;
    const complete = !milestone && s + 40 * DAY < dataDate && kind < 70;
    const active = !milestone && !complete && s < dataDate;
    const hours = milestone ? 0 : 8 + rnd(30) * 8;
    const f = s + hours * 3_600_000 + (hours / 8) * 16 * 3_600_000;
    const float = rnd(400) - 40;
    const late = (t) => (complete ? "" : stamp(t + float * 3_600_000));
    row(1000000 + i, project, 30001 + rnd(wbsNodes - 1), 600 + rnd(calendars), complete ? 100 : active ? 1 + rnd(99) : 0, "CP_Drtn",
      milestone ? (i % 2 ? "TT_FinMile" : "TT_Mile") : "TT_Task", "DT_FixedDUR2", complete ? "TK_Complete" : active ? "TK_Active" : "TK_NotStart",
      `A${10000 + i * 10}`, `${verbs[rnd(verbs.length)]} ${things[rnd(things.length)]} ${i % 977}`, (float).toFixed(2),
      (complete ? 0 : hours).toFixed(2), hours.toFixed(2), complete || active ? stamp(s) : "", complete ? stamp(f) : "", late(s), late(f),
      complete ? "" : stamp(s), complete ? "" : stamp(f), stamp(s), stamp(f));
  }
  out.push("%T\tTASKPRED");
  out.push("%F\ttask_pred_id\ttask_id\tpred_task_id\tproj_id\tpred_proj_id\tpred_type\tlag_hr_cnt");
  const types = ["PR_FS", "PR_SS", "PR_FF", "PR_SF"];
  for (let i = 0; i < relationships; i++) {
    const succ = 1 + rnd(tasks - 1);
    const back = 1 + rnd(succ < 50 ? succ : 50);
    const t = rnd(10);
    row(5000000 + i, 1000000 + succ, 1000000 + Math.max(0, succ - back), project, project, types[t < 7 ? 0 : t - 6], (rnd(8) === 0 ? rnd(5) * 8 : 0).toFixed(2));
  }
  out.push("%E");
  return workFile(name, `${out.join("\r\n")}\r\n`);
}
