/*
 * Builds the text of a whole export in one string, table by table. generate_xer owns the string
 * and shares it with an XerWriter, so header lines appended directly and rows written through the
 * writer land in call order. One Random with a fixed seed supplies the drawn values, which makes
 * the number and order of draws part of the output: an added draw changes what follows it. Ids are
 * a table's first id plus an index, so later tables point at earlier rows without a lookup. The
 * network tables come first, then the optional resource, code and user-field tables.
 */
#pragma once
// A generator of large, realistic XER exports for benchmarks: one project with its calendars, a
// WBS tree, activities and relationships, with the fields P6 writes and the schedule builder reads.
// The output is deterministic for given sizes.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "norvo/text/datetime.hpp"

namespace norvo::bench {

// Picks the bytes of the one non-ASCII letter in the output. Everything else written is ASCII and
// is the same in both encodings.
enum class XerTextEncoding { Utf8, Windows1252 };

// Zero resources or zero code types also drops the tables that refer to them, whatever the
// assignment counts say. There must be at least one calendar when there are tasks, because each
// task draws its calendar with a modulo by that count.
struct XerSize {
  std::size_t tasks = 300000;
  std::size_t relationships = 600000;
  // Includes the root, which is row 0. Tasks are placed only under the other nodes, so it takes
  // two or more for their WBS ids to have rows.
  std::size_t wbs_nodes = 3000;
  std::size_t calendars = 3;
  // Activity names carry an accented letter now and then, written in this encoding.
  XerTextEncoding encoding = XerTextEncoding::Utf8;
  // What a real export carries besides the network; none of it by default. With `full_task_columns` the
  // TASK table has every column P6 writes (work and equipment quantities, remaining late dates, audit
  // fields) rather than only those the schedule builder reads.
  bool full_task_columns = false;
  std::size_t resources = 0;    // RSRC rows
  std::size_t assignments = 0;  // TASKRSRC rows, each to a random activity and resource
  std::size_t code_types = 0;   // ACTVTYPE rows, each with `codes_per_type` ACTVCODE rows
  std::size_t codes_per_type = 10;
  std::size_t code_assignments = 0;  // TASKACTV rows
  // The fields are filled one after another, each over all the activities. Up to as many values as
  // tasks gives only text values; all four kinds appear once there are more than three times as
  // many values as tasks.
  std::size_t udf_values = 0;        // UDFVALUE rows on activities, over four UDFTYPE rows
};

namespace detail {

// Appends rows to a string it does not own, which must outlive it. A row is tag, then one call per
// column in header order, then end_line. Each field brings its own leading tab, so a skipped
// column must still be written with empty, or the later values shift under the wrong headers. It
// holds no buffer of its own, so the caller may append to the same string between rows.
class XerWriter {
 public:
  explicit XerWriter(std::string& out) : out_(out) {}

  void tag(std::string_view t) { out_.append(t); }
  // Copies the value at once, so a view of a temporary string built in the call is fine. Nothing
  // is escaped: a tab or line break in the value would split the field or the row.
  void text(std::string_view v) {
    out_.push_back('\t');
    out_.append(v);
  }
  // Writes n empty fields, which are just n tabs; text with an empty string gives the same as one
  // of them.
  void empty(std::size_t n = 1) { out_.append(n, '\t'); }
  void number(int64_t v) {
    // The longest int64_t takes 20 characters, a sign and 19 digits, so to_chars cannot run out of
    // room here.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.push_back('\t');
    out_.append(buf, static_cast<std::size_t>(r.ptr - buf));
  }
  // Hours with two decimals, as P6 writes durations and floats.
  void hours(int64_t hundredths) {
    // The sign is written separately because the whole part can lose it: -50 has a whole part of 0
    // and must come out as "-0.50". Likewise 1205 gives "12.05". The lowest int64_t has no
    // positive counterpart and must not be passed.
    const bool negative = hundredths < 0;
    const int64_t a = negative ? -hundredths : hundredths;
    char buf[32];
    char* p = buf;
    if (negative) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, a / 100).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + (a / 10) % 10);
    *p++ = static_cast<char>('0' + a % 10);
    out_.push_back('\t');
    out_.append(buf, static_cast<std::size_t>(p - buf));
  }
  // A date-time "YYYY-MM-DD HH:MM" from minutes since 1970.
  void datetime(int64_t epoch_minutes) {
    const LocalDateTime t = from_epoch_minutes(epoch_minutes);
    char buf[17];
    // The year is written as two pairs of digits, 2024 as 20 and 24, so it must lie between 0 and
    // 9999.
    two(buf, static_cast<unsigned>(t.year / 100));
    two(buf + 2, static_cast<unsigned>(t.year % 100));
    buf[4] = '-';
    two(buf + 5, t.month);
    buf[7] = '-';
    two(buf + 8, t.day);
    buf[10] = ' ';
    two(buf + 11, t.hour);
    buf[13] = ':';
    two(buf + 14, t.minute);
    out_.push_back('\t');
    // The length is given because the buffer is never terminated; 16 is exactly the width of the
    // date-time.
    out_.append(buf, 16);
  }
  void end_line() { out_.append("\r\n"); }

 private:
  // Writes exactly two digits with a leading zero, 7 as "07"; anything above 99 loses its higher
  // digits.
  static void two(char* p, unsigned v) {
    p[0] = static_cast<char>('0' + (v / 10) % 10);
    p[1] = static_cast<char>('0' + v % 10);
  }
  std::string& out_;
};

// A small deterministic generator (xorshift64*).
class Random {
 public:
  // A state of zero would stay zero forever under shifts and XORs, so the lowest bit is forced on.
  // An even seed therefore gives the same sequence as the odd one after it.
  explicit Random(uint64_t seed) : state_(seed | 1) {}
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    // Only the returned value is multiplied; the stored state stays the plain xorshift one.
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // A number from 0 to n - 1. n must not be zero, which is why callers guard counts that may be.
  // The result is unsigned, so callers cast it to int64_t before subtracting from it.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

 private:
  uint64_t state_;
};

// 22 characters, each drawn from 64, so a call always uses 22 draws. Uniqueness rests on chance;
// nothing checks for repeats.
inline std::string guid(Random& rng) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string g(22, 'A');
  for (char& c : g) c = kAlphabet[rng.below(64)];
  return g;
}

// P6 calendar text for a week of the given working days (bit 0 Sunday) from 08:00 to 12:00 and
// 13:00 to 17:00, with a run of holidays. Its lines are parted by two DEL bytes, as P6 writes them: a line
// break would end the CALENDAR row.
inline std::string calendar_data(unsigned working_days, int holidays, int first_holiday) {
  std::string s = "(0||CalendarData()(\x7f\x7f  (0||DaysOfWeek()(\x7f\x7f";
  for (int d = 1; d <= 7; ++d) {
    s += "    (0||";
    s += std::to_string(d);
    s += "()(";
    // Day d is tested against bit d - 1: with 0x3E, bits 1 to 5 are set, so days 2 to 6 get the
    // two periods and days 1 and 7 stay empty.
    if (working_days & (1u << (d - 1))) {
      s += "\x7f\x7f      (0||0(s|08:00|f|12:00)())\x7f\x7f      (0||1(s|13:00|f|17:00)())";
    }
    s += "))\x7f\x7f";
  }
  s += "  ))\x7f\x7f  (0||VIEW(ShowTotal|Y)())\x7f\x7f  (0||Exceptions()(\x7f\x7f";
  for (int h = 0; h < holidays; ++h) {
    s += "    (0||";
    s += std::to_string(h);
    s += "(d|";
    // Holidays lie seven days apart: from 45000 the next are 45007 and 45014. Each exception has
    // no periods, unlike the working days above.
    s += std::to_string(first_holiday + h * 7);
    s += ")())\x7f\x7f";
  }
  s += "  ))))";
  return s;
}

// RSRC and TASKRSRC, with every column P6 writes; nothing when the size asks for no resources.
inline void write_resource_tables(XerWriter& w, std::string& out, const XerSize& size, Random& rng, int64_t project,
                                  int64_t calendar, int64_t first_task, int64_t data_date) {
  // Also protects the draw of a resource below, which would otherwise take a modulo by zero. The
  // string passed as out must be the one the writer appends to, since headers go to one and rows
  // to the other.
  if (size.resources == 0) return;
  constexpr int64_t kFirstResource = 10000;
  constexpr int64_t kFirstAssignment = 8000000;
  static constexpr std::array<std::string_view, 6> kTrades = {"Pipefitter", "Welder",   "Electrician",
                                                              "Crane",      "Labourer", "Instrument tech"};
  out += "%T\tRSRC\r\n";
  out +=
      "%F\trsrc_id\tparent_rsrc_id\tclndr_id\trole_id\tshift_id\tuser_id\tpobs_id\tguid\trsrc_seq_num\temail_addr\t"
      "employee_code\toffice_phone\tother_phone\trsrc_name\trsrc_short_name\trsrc_title_name\tdef_qty_per_hr\t"
      "cost_qty_type\tot_factor\tactive_flag\tauto_compute_act_flag\tdef_cost_qty_link_flag\tot_flag\tcurr_id\t"
      "unit_id\trsrc_type\tlocation_id\trsrc_notes\tload_tasks_flag\tlevel_flag\tlast_checksum\r\n";
  for (std::size_t r = 0; r < size.resources; ++r) {
    // Index 3 of the trades is the crane, the only equipment. The assignment rows repeat this test
    // with a literal 6 and 3, so a change to the list of trades must be made there too.
    const bool equipment = r % kTrades.size() == 3;
    w.tag("%R");
    w.number(kFirstResource + static_cast<int64_t>(r));
    // The first resource has no parent and is the parent of all the others, which gives a tree of
    // two levels.
    if (r == 0) {
      w.empty();
    } else {
      w.number(kFirstResource);
    }
    w.number(calendar);
    w.empty(4);
    w.text(guid(rng));
    w.number(static_cast<int64_t>(r) * 10);
    w.empty(4);
    w.text(std::string(kTrades[r % kTrades.size()]).append(" crew ").append(std::to_string(r)));
    w.text(std::string("R").append(std::to_string(100 + r)));
    w.empty();
    w.hours(100);
    w.text("QT_Hour");
    w.empty();
    w.text("Y");
    w.text("Y");
    w.text("Y");
    w.text("N");
    w.number(1);
    w.empty();
    w.text(equipment ? "RT_Equip" : "RT_Labor");
    w.empty(2);
    w.text("Y");
    w.text("Y");
    w.empty();
    w.end_line();
  }
  out += "%T\tTASKRSRC\r\n";
  out +=
      "%F\ttaskrsrc_id\ttask_id\tproj_id\tcost_qty_link_flag\trole_id\tacct_id\trsrc_id\tpobs_id\tskill_level\t"
      "remain_qty\ttarget_qty\tremain_qty_per_hr\ttarget_lag_drtn_hr_cnt\ttarget_qty_per_hr\tact_ot_qty\t"
      "act_reg_qty\trelag_drtn_hr_cnt\tot_factor\tcost_per_qty\ttarget_cost\tact_reg_cost\tact_ot_cost\t"
      "remain_cost\tact_start_date\tact_end_date\trestart_date\treend_date\ttarget_start_date\ttarget_end_date\t"
      "rem_late_start_date\trem_late_end_date\trollup_dates_flag\ttarget_crv\tremain_crv\tactual_crv\t"
      "ts_pend_act_end_flag\tguid\trate_type\tact_this_per_cost\tact_this_per_qty\tcurv_id\trsrc_type\t"
      "cost_per_qty_source_type\tcreate_user\tcreate_date\thas_rsrchours\ttaskrsrc_sum_id\r\n";
  // Keeps the modulo in the draw away from zero when no tasks are asked for.
  const std::size_t tasks = size.tasks > 0 ? size.tasks : 1;
  for (std::size_t a = 0; a < size.assignments; ++a) {
    const std::size_t task = rng.below(tasks);
    const std::size_t resource = rng.below(size.resources);
    // Whole days of 8 hours, from 8 to 240. Being even, the number halves exactly for the done
    // part in the next line.
    const int64_t hours = static_cast<int64_t>(8 + rng.below(30) * 8);
    const int64_t done = static_cast<int64_t>(rng.below(3)) * hours / 2;   // none, half or all
    const int64_t rate = 4500 + static_cast<int64_t>(resource % 7) * 500;  // cents per hour
    // From 200 days before the data date to 399 after it, at the same time of day. The cast comes
    // before the subtraction because an unsigned draw below 200 would wrap round.
    const int64_t start = data_date + (static_cast<int64_t>(rng.below(600)) - 200) * 1440;
    // One calendar day for each 8 hours, so 24 hours finish three days later at the same time of
    // day.
    const int64_t finish = start + (hours / 8) * 1440;
    w.tag("%R");
    w.number(kFirstAssignment + static_cast<int64_t>(a));
    w.number(first_task + static_cast<int64_t>(task));
    w.number(project);
    w.text("Y");
    w.empty(2);
    // This 10000 is kFirstResource again; the two must stay equal, or assignments name resources
    // that have no row.
    w.number(10000 + static_cast<int64_t>(resource));
    w.empty(2);
    // Quantities are whole hours and need the factor 100 to become hundredths. Costs below need
    // none, as the rate is already in cents: 24 hours at 4500 are 108000, written "1080.00". Done
    // and remaining parts add up to the target in both.
    w.hours((hours - done) * 100);
    w.hours(hours * 100);
    w.hours(100);
    w.hours(0);
    w.hours(100);
    w.hours(0);
    w.hours(done * 100);
    w.hours(0);
    w.empty();
    w.hours(rate);
    w.hours(hours * rate);
    w.hours(done * rate);
    w.hours(0);
    w.hours((hours - done) * rate);
    if (done > 0) {
      w.datetime(start);
    } else {
      w.empty();
    }
    if (done == hours) {
      w.datetime(finish);
    } else {
      w.empty();
    }
    w.datetime(start);
    w.datetime(finish);
    w.datetime(start);
    w.datetime(finish);
    w.datetime(start + 10 * 1440);
    w.datetime(finish + 10 * 1440);
    w.text("Y");
    w.empty(3);
    w.text("N");
    w.text(guid(rng));
    w.text("COST_PER_QTY");
    w.hours(0);
    w.number(0);
    w.empty();
    w.text(resource % 6 == 3 ? "RT_Equip" : "RT_Labor");
    w.text("ST_Rsrc");
    w.text("admin");
    w.datetime(data_date - 100 * 1440);
    w.empty(2);
    w.end_line();
  }
}

// ACTVTYPE, ACTVCODE and TASKACTV; nothing when the size asks for no code types.
inline void write_code_tables(XerWriter& w, std::string& out, const XerSize& size, Random& rng, int64_t project,
                              int64_t first_task) {
  // Both counts are divisors in the TASKACTV loop, so either being zero ends the function before
  // any table is started.
  if (size.code_types == 0 || size.codes_per_type == 0) return;
  constexpr int64_t kFirstType = 1700;
  constexpr int64_t kFirstCode = 7400;
  static constexpr std::array<std::string_view, 5> kTypes = {"Phase", "Area", "Discipline", "Responsible", "Stage"};
  out += "%T\tACTVTYPE\r\n";
  out += "%F\tactv_code_type_id\tactv_short_len\tseq_num\tactv_code_type\tproj_id\twbs_id\tactv_code_type_scope\r\n";
  for (std::size_t t = 0; t < size.code_types; ++t) {
    w.tag("%R");
    w.number(kFirstType + static_cast<int64_t>(t));
    w.number(8);
    w.number(static_cast<int64_t>(t));
    w.text(std::string(kTypes[t % kTypes.size()]).append(" ").append(std::to_string(t)));
    w.number(project);
    w.empty();
    w.text("AS_Project");
    w.end_line();
  }
  out += "%T\tACTVCODE\r\n";
  out += "%F\tactv_code_id\tparent_actv_code_id\tactv_code_type_id\tactv_code_name\tshort_name\tseq_num\tcolor\r\n";
  for (std::size_t t = 0; t < size.code_types; ++t) {
    for (std::size_t c = 0; c < size.codes_per_type; ++c) {
      w.tag("%R");
      // Codes are numbered type by type: with 10 codes per type, code 3 of type 2 is 7400 + 23 =
      // 7423. The TASKACTV rows rebuild ids with the same formula, so the two must change
      // together.
      w.number(kFirstCode + static_cast<int64_t>(t * size.codes_per_type + c));
      w.empty();
      w.number(kFirstType + static_cast<int64_t>(t));
      w.text(std::string(kTypes[t % kTypes.size()]).append(" value ").append(std::to_string(c)));
      w.text(std::string("C").append(std::to_string(c)));
      w.number(static_cast<int64_t>(c));
      w.text("0000FF");
      w.end_line();
    }
  }
  out += "%T\tTASKACTV\r\n";
  out += "%F\ttask_id\tactv_code_type_id\tactv_code_id\tproj_id\r\n";
  const std::size_t tasks = size.tasks > 0 ? size.tasks : 1;
  for (std::size_t i = 0; i < size.code_assignments; ++i) {
    // Each activity takes the types in turn, so that no activity has two codes of one type.
    const std::size_t task = i % tasks;
    // Moves to the next type after each full pass over the tasks: with 1000 tasks and 5 types, row
    // 2500 is task 500 with type 2. The pairs stay distinct for up to tasks times code types rows;
    // after that the types start over.
    const std::size_t type = (i / tasks) % size.code_types;
    w.tag("%R");
    w.number(first_task + static_cast<int64_t>(task));
    w.number(kFirstType + static_cast<int64_t>(type));
    w.number(kFirstCode + static_cast<int64_t>(type * size.codes_per_type + rng.below(size.codes_per_type)));
    w.number(project);
    w.end_line();
  }
}

// UDFTYPE and UDFVALUE on activities: a text, a number, a date and a cost field in turn.
inline void write_udf_tables(XerWriter& w, std::string& out, const XerSize& size, Random& rng, int64_t project,
                             int64_t first_task, int64_t data_date) {
  if (size.udf_values == 0) return;
  constexpr int64_t kFirstType = 900;
  static constexpr std::array<std::string_view, 4> kLabels = {"Work package", "Weight", "Forecast start", "Budget"};
  static constexpr std::array<std::string_view, 4> kKinds = {"FT_TEXT", "FT_FLOAT_2_DECIMALS", "FT_START_DATE",
                                                             "FT_MONEY"};
  out += "%T\tUDFTYPE\r\n";
  out +=
      "%F\tudf_type_id\ttable_name\tudf_type_name\tudf_type_label\tlogical_data_type\tsuper_flag\tindicator_"
      "expression\tsummary_indicator_expression\texport_flag\r\n";
  for (std::size_t t = 0; t < kLabels.size(); ++t) {
    w.tag("%R");
    w.number(kFirstType + static_cast<int64_t>(t));
    w.text("TASK");
    w.text(std::string("user_field_").append(std::to_string(t)));
    w.text(kLabels[t]);
    w.text(kKinds[t]);
    w.text("N");
    w.empty(2);
    w.text("Y");
    w.end_line();
  }
  out += "%T\tUDFVALUE\r\n";
  out += "%F\tudf_type_id\tfk_id\tproj_id\tudf_date\tudf_number\tudf_text\tudf_code_id\r\n";
  const std::size_t tasks = size.tasks > 0 ? size.tasks : 1;
  for (std::size_t i = 0; i < size.udf_values; ++i) {
    // As with the codes, one pass over the tasks per field, so an activity has at most one value
    // of a field for up to four times as many values as tasks.
    const std::size_t type = (i / tasks) % kLabels.size();
    w.tag("%R");
    w.number(kFirstType + static_cast<int64_t>(type));
    w.number(first_task + static_cast<int64_t>(i % tasks));
    w.number(project);
    // Just one of the date, number and text columns is filled, by the kind at this index in
    // kKinds; reordering that list means changing these tests. Index 1 and 3, the number and the
    // cost, share the number column.
    if (type == 2) {
      w.datetime(data_date + static_cast<int64_t>(rng.below(400)) * 1440);
    } else {
      w.empty();
    }
    if (type == 1 || type == 3) {
      w.hours(static_cast<int64_t>(rng.below(1000000)));
    } else {
      w.empty();
    }
    if (type == 0) {
      w.text(std::string("WP-").append(std::to_string(100 + rng.below(900))));
    } else {
      w.empty();
    }
    w.empty();
    w.end_line();
  }
}

}  // namespace detail

// The bytes of a generated XER export of the given size.
inline std::string generate_xer(const XerSize& size = {}) {
  using detail::XerWriter;
  std::string out;
  // An estimate in bytes per row to avoid regrowing a large string, about 135 MB for the default
  // size. It is not a limit: the optional tables and columns are not counted and simply let the
  // string grow.
  out.reserve(size.tasks * 330 + size.relationships * 60 + size.wbs_nodes * 120 + 4096);
  XerWriter w(out);
  // The fixed seed is what makes two calls with the same size return the same bytes.
  detail::Random rng(20240105);

  constexpr int64_t kProject = 4681;
  constexpr int64_t kFirstCalendar = 600;
  constexpr int64_t kFirstWbs = 30000;
  constexpr int64_t kFirstTask = 1000000;
  constexpr int64_t kFirstPred = 5000000;
  const int64_t data_date = to_epoch_minutes(LocalDateTime{2024, 3, 4, 8, 0, 0, 0});
  const int64_t project_start = to_epoch_minutes(LocalDateTime{2023, 6, 5, 8, 0, 0, 0});
  const int64_t project_finish = to_epoch_minutes(LocalDateTime{2026, 11, 27, 17, 0, 0, 0});
  // The same letter is two bytes in UTF-8 and one in Windows-1252.
  const std::string_view accented = size.encoding == XerTextEncoding::Utf8 ? "\xC3\xA9" : "\xE9";

  out += "ERMHDR\t8.2\t2024-03-04\tProject\tadmin\tAdministrator\tdbxDatabaseNoName\tProject Management\tUSD\r\n";

  out += "%T\tPROJECT\r\n";
  out +=
      "%F\tproj_id\tproj_short_name\tclndr_id\tcritical_drtn_hr_cnt\tlast_recalc_date\tplan_start_date\t"
      "plan_end_date\tscd_end_date\tdef_duration_type\tguid\tcritical_path_type\tsum_base_proj_id\r\n";
  w.tag("%R");
  w.number(kProject);
  w.text("PLANT-EXP-2024");
  w.number(kFirstCalendar);
  w.hours(0);
  w.datetime(data_date);
  w.datetime(project_start);
  w.empty();
  w.datetime(project_finish);
  w.text("DT_FixedDUR2");
  w.text(detail::guid(rng));
  w.text("CT_TotFloat");
  w.empty();
  w.end_line();

  out += "%T\tCALENDAR\r\n";
  out +=
      "%F\tclndr_id\tdefault_flag\tclndr_name\tproj_id\tbase_clndr_id\tlast_chng_date\tclndr_type\tday_hr_cnt\t"
      "week_hr_cnt\tmonth_hr_cnt\tyear_hr_cnt\trsrc_private\tclndr_data\r\n";
  for (std::size_t c = 0; c < size.calendars; ++c) {
    const bool base = c == 0;
    // Bit 0 is Sunday, as calendar_data reads it. The hours per week in the next line must match
    // these masks at 8 hours a day: 5, 6 and 7 days give 40, 48 and 56.
    const unsigned days = c % 3 == 0 ? 0x3E : c % 3 == 1 ? 0x7E : 0x7F;  // Mon-Fri, Mon-Sat, every day
    const int per_week = c % 3 == 0 ? 40 : c % 3 == 1 ? 48 : 56;
    w.tag("%R");
    w.number(kFirstCalendar + static_cast<int64_t>(c));
    w.text(base ? "Y" : "N");
    w.text(base ? std::string("Standard 5 Day Workweek") : std::string("Project calendar ").append(std::to_string(c)));
    // Only the first calendar stands alone; the others belong to the project and name the first
    // one as their base.
    if (base) {
      w.empty(2);
    } else {
      w.number(kProject);
      w.number(kFirstCalendar);
    }
    w.datetime(data_date - 90 * 1440);
    w.text(base ? "CA_Base" : "CA_Project");
    w.number(8);
    w.number(per_week);
    w.number(per_week * 4);
    w.number(per_week * 52);
    w.text("N");
    w.text(detail::calendar_data(days, 40 + 10 * static_cast<int>(c), 45000 + static_cast<int>(c)));
    w.end_line();
  }

  out += "%T\tPROJWBS\r\n";
  out +=
      "%F\twbs_id\tproj_id\tobs_id\tseq_num\tproj_node_flag\tsum_data_flag\tstatus_code\twbs_short_name\t"
      "wbs_name\tparent_wbs_id\tguid\r\n";
  static constexpr std::array<std::string_view, 8> kAreas = {
      "Civil", "Structural", "Piping", "Mechanical", "Electrical", "Instrumentation", "Insulation", "Commissioning"};
  for (std::size_t i = 0; i < size.wbs_nodes; ++i) {
    const bool root = i == 0;
    w.tag("%R");
    w.number(kFirstWbs + static_cast<int64_t>(i));
    w.number(kProject);
    w.number(540);
    w.number(static_cast<int64_t>(i % 50) * 10);
    w.text(root ? "Y" : "N");
    w.text("N");
    w.text("WS_Open");
    w.text(root ? std::string("PLANT-EXP-2024") : std::string("A").append(std::to_string(i)));
    w.text(root ? std::string("Plant expansion 2024")
                : std::string(kAreas[i % kAreas.size()]).append(" area ").append(std::to_string(i)));
    if (root) {
      // The root's parent id lies outside the ids of this table, which start at 30000, so a reader
      // finds no row for it.
      w.number(3063);
    } else {
      // Nodes 1 to 39 hang from the root and later ones from node (i - 1) / 20: node 2999 is under
      // 149, that under 7, and that under the root. The parent's index is always lower than i, so
      // parents come first in the table and no loop can form.
      w.number(kFirstWbs + static_cast<int64_t>(i < 40 ? 0 : (i - 1) / 20));
    }
    w.text(detail::guid(rng));
    w.end_line();
  }

  out += "%T\tTASK\r\n";
  out +=
      "%F\ttask_id\tproj_id\twbs_id\tclndr_id\tphys_complete_pct\tcomplete_pct_type\ttask_type\tduration_type\t"
      "status_code\ttask_code\ttask_name\trsrc_id\ttotal_float_hr_cnt\tfree_float_hr_cnt\tremain_drtn_hr_cnt\t"
      "target_drtn_hr_cnt\tcstr_date\tact_start_date\tact_end_date\tlate_start_date\tlate_end_date\t"
      "expect_end_date\tearly_start_date\tearly_end_date\trestart_date\treend_date\ttarget_start_date\t"
      "target_end_date\tcstr_type\tpriority_type\tsuspend_date\tresume_date\tfloat_path\tfloat_path_order\t"
      "guid\tdriving_path_flag";
  // These names and the values written at the end of each task row depend on the same flag and
  // must keep the same order and number.
  if (size.full_task_columns) {
    out +=
        "\trev_fdbk_flag\tlock_plan_flag\tauto_compute_act_flag\tact_work_qty\tremain_work_qty\ttarget_work_qty\t"
        "target_equip_qty\tact_equip_qty\tremain_equip_qty\trem_late_start_date\trem_late_end_date\ttmpl_guid\t"
        "cstr_date2\tcstr_type2\tact_this_per_work_qty\tact_this_per_equip_qty\texternal_early_start_date\t"
        "external_late_end_date\tcreate_date\tupdate_date\tcreate_user\tupdate_user\tlocation_id";
  }
  out += "\r\n";
  static constexpr std::array<std::string_view, 12> kVerbs = {"Install", "Erect",    "Weld",       "Test",
                                                              "Pour",    "Excavate", "Paint",      "Inspect",
                                                              "Connect", "Flush",    "Commission", "Fabricate"};
  static constexpr std::array<std::string_view, 10> kThings = {
      "pipe spool", "steel frame",  "foundation", "cable tray", "pump skid",
      "vessel",     "control loop", "duct run",   "platform",   "valve set"};
  const std::size_t span_minutes = static_cast<std::size_t>(project_finish - project_start);
  for (std::size_t i = 0; i < size.tasks; ++i) {
    const int64_t id = kFirstTask + static_cast<int64_t>(i);
    // One draw out of 100 sets the mix: 4 milestones, 30 complete, 10 active and 56 not started.
    // Milestones are neither complete nor active, so they are written as not started with no
    // duration.
    const std::size_t kind = rng.below(100);
    const bool milestone = kind < 4;
    const bool complete = kind >= 4 && kind < 34;
    const bool active = kind >= 34 && kind < 44;
    const int64_t duration = milestone ? 0 : static_cast<int64_t>(8 + rng.below(30) * 8);  // hours
    const int64_t start = project_start + static_cast<int64_t>(rng.below(span_minutes / 1440)) * 1440;
    // Adds the 16 idle hours of each 8-hour day, so 24 hours give 1440 + 2880 = 4320 minutes,
    // three calendar days. Weekends and holidays are not skipped, and a milestone finishes when it
    // starts.
    const int64_t finish = start + duration * 60 + (duration / 8) * 16 * 60;
    // From -40 to 359 hours, so some activities are late; those at zero or below are flagged as on
    // the driving path.
    const int64_t float_hours = static_cast<int64_t>(rng.below(400)) - 40;

    w.tag("%R");
    w.number(id);
    w.number(kProject);
    // The 1 skips the root node. With one node or none the draw is from a single value, which
    // avoids a modulo by zero.
    w.number(kFirstWbs + 1 + static_cast<int64_t>(rng.below(size.wbs_nodes > 1 ? size.wbs_nodes - 1 : 1)));
    w.number(kFirstCalendar + static_cast<int64_t>(rng.below(size.calendars)));
    w.number(complete ? 100 : active ? static_cast<int64_t>(rng.below(99) + 1) : 0);
    w.text("CP_Drtn");
    w.text(milestone ? (i % 2 ? "TT_FinMile" : "TT_Mile") : "TT_Task");
    w.text("DT_FixedDUR2");
    w.text(complete ? "TK_Complete" : active ? "TK_Active" : "TK_NotStart");
    w.text(std::string("A").append(std::to_string(10000 + i * 10)));
    {
      std::string name(kVerbs[rng.below(kVerbs.size())]);
      name += ' ';
      name += kThings[rng.below(kThings.size())];
      name += ' ';
      name += std::to_string(i % 977);
      // Every fiftieth name, starting with the first, ends in the accented word, so even a small
      // export contains the letter.
      if (i % 50 == 0) {
        name += " r";
        name += accented;
        name += "vision";
      }
      w.text(name);
    }
    w.empty();  // rsrc_id
    w.hours(float_hours * 100);
    // Half of the total float, as 50 hundredths per hour: 24 hours of float give "12.00". Negative
    // float gives zero here.
    w.hours(float_hours > 0 ? float_hours * 50 : 0);
    w.hours(complete ? 0 : duration * 100);
    w.hours(duration * 100);
    // Kept in a variable because the constraint's date and its type are far apart in the row and
    // must be both filled or both empty.
    const bool constrained = rng.below(20) == 0;
    if (constrained) {
      w.datetime(start);
    } else {
      w.empty();
    }
    if (complete || active) {
      w.datetime(start);
    } else {
      w.empty();
    }
    if (complete) {
      w.datetime(finish);
    } else {
      w.empty();
    }
    if (complete) {
      w.empty(2);  // late dates
    } else {
      // Float is added as clock time, not working time, so 8 hours move the date by 480 minutes.
      w.datetime(start + float_hours * 60);
      w.datetime(finish + float_hours * 60);
    }
    w.empty();  // expect_end_date
    if (complete) {
      w.empty(4);
    } else {
      w.datetime(start);
      w.datetime(finish);
      w.datetime(start);
      w.datetime(finish);
    }
    w.datetime(start);
    w.datetime(finish);
    w.text(constrained ? "CS_MSOA" : "");
    w.text("PT_Normal");
    w.empty(4);  // suspend, resume, float path and its order
    w.text(detail::guid(rng));
    w.text(float_hours <= 0 ? "Y" : "N");
    // Nothing in this block draws from the generator, so switching the extra columns on leaves
    // every other value in the export unchanged.
    if (size.full_task_columns) {
      w.text("N");
      w.text("N");
      w.text("N");
      const int64_t work = duration * 100;
      w.hours(complete ? work : 0);
      w.hours(complete ? 0 : work);
      w.hours(work);
      w.hours(0);
      w.hours(0);
      w.hours(0);
      if (complete) {
        w.empty(2);
      } else {
        w.datetime(start + float_hours * 60);
        w.datetime(finish + float_hours * 60);
      }
      w.empty(3);  // template guid, secondary constraint and its date
      w.hours(0);
      w.hours(0);
      w.empty(2);  // external dates
      w.datetime(data_date - 200 * 1440);
      w.datetime(data_date - 2 * 1440);
      w.text("admin");
      w.text("planner");
      w.empty();
    }
    w.end_line();
  }

  out += "%T\tTASKPRED\r\n";
  out +=
      "%F\ttask_pred_id\ttask_id\tpred_task_id\tproj_id\tpred_proj_id\tpred_type\tlag_hr_cnt\tfloat_path\t"
      "aref\tarls\r\n";
  static constexpr std::array<std::string_view, 4> kTypes = {"PR_FS", "PR_SS", "PR_FF", "PR_SF"};
  for (std::size_t i = 0; i < size.relationships; ++i) {
    // Never the first task, which has none before it to be linked from.
    const std::size_t succ = size.tasks > 1 ? 1 + rng.below(size.tasks - 1) : 0;
    // How many tasks back the predecessor lies: at most 50, and never past the first task.
    // Successor 10 gets one of 0 to 9, successor 500 one of 450 to 499. With two or more tasks,
    // links therefore always run from a lower index to a higher one and the network has no cycle.
    const std::size_t back = 1 + rng.below(succ < 50 ? (succ > 0 ? succ : 1) : 50);
    const std::size_t pred = succ >= back ? succ - back : 0;
    const std::size_t type = rng.below(10);
    w.tag("%R");
    w.number(kFirstPred + static_cast<int64_t>(i));
    w.number(kFirstTask + static_cast<int64_t>(succ));
    w.number(kFirstTask + static_cast<int64_t>(pred));
    w.number(kProject);
    w.number(kProject);
    // Draws 0 to 6 give finish-to-start, seven links in ten; 7, 8 and 9 map to entries 1, 2 and 3,
    // one in ten each.
    w.text(kTypes[type < 7 ? 0 : type - 6]);
    // One link in eight draws a lag of 0, 8, 16, 24 or 32 hours, so one in ten ends up with a lag
    // above zero.
    w.hours(rng.below(8) == 0 ? static_cast<int64_t>(rng.below(5)) * 800 : 0);
    w.empty(3);
    w.end_line();
  }
  // The optional tables draw after the network is written, so asking for them leaves the tables
  // above byte for byte the same. Their order matters too: more assignments change the codes and
  // user values drawn after them.
  detail::write_resource_tables(w, out, size, rng, kProject, kFirstCalendar, kFirstTask, data_date);
  detail::write_code_tables(w, out, size, rng, kProject, kFirstTask);
  detail::write_udf_tables(w, out, size, rng, kProject, kFirstTask, data_date);
  out += "%E\r\n";
  return out;
}

}  // namespace norvo::bench
