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

enum class XerTextEncoding { Utf8, Windows1252 };

struct XerSize {
  std::size_t tasks = 300000;
  std::size_t relationships = 600000;
  std::size_t wbs_nodes = 3000;
  std::size_t calendars = 3;
  // Activity names carry an accented letter now and then, written in this encoding.
  XerTextEncoding encoding = XerTextEncoding::Utf8;
};

namespace detail {

class XerWriter {
 public:
  explicit XerWriter(std::string& out) : out_(out) {}

  void tag(std::string_view t) { out_.append(t); }
  void text(std::string_view v) {
    out_.push_back('\t');
    out_.append(v);
  }
  void empty(std::size_t n = 1) { out_.append(n, '\t'); }
  void number(int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.push_back('\t');
    out_.append(buf, static_cast<std::size_t>(r.ptr - buf));
  }
  // Hours with two decimals, as P6 writes durations and floats.
  void hours(int64_t hundredths) {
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
    out_.append(buf, 16);
  }
  void end_line() { out_.append("\r\n"); }

 private:
  static void two(char* p, unsigned v) {
    p[0] = static_cast<char>('0' + (v / 10) % 10);
    p[1] = static_cast<char>('0' + v % 10);
  }
  std::string& out_;
};

// A small deterministic generator (xorshift64*).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed | 1) {}
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

 private:
  uint64_t state_;
};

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
    s += std::to_string(first_holiday + h * 7);
    s += ")())\x7f\x7f";
  }
  s += "  ))))";
  return s;
}

}  // namespace detail

// The bytes of a generated XER export of the given size.
inline std::string generate_xer(const XerSize& size = {}) {
  using detail::XerWriter;
  std::string out;
  out.reserve(size.tasks * 330 + size.relationships * 60 + size.wbs_nodes * 120 + 4096);
  XerWriter w(out);
  detail::Random rng(20240105);

  constexpr int64_t kProject = 4681;
  constexpr int64_t kFirstCalendar = 600;
  constexpr int64_t kFirstWbs = 30000;
  constexpr int64_t kFirstTask = 1000000;
  constexpr int64_t kFirstPred = 5000000;
  const int64_t data_date = to_epoch_minutes(LocalDateTime{2024, 3, 4, 8, 0, 0, 0});
  const int64_t project_start = to_epoch_minutes(LocalDateTime{2023, 6, 5, 8, 0, 0, 0});
  const int64_t project_finish = to_epoch_minutes(LocalDateTime{2026, 11, 27, 17, 0, 0, 0});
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
    const unsigned days = c % 3 == 0 ? 0x3E : c % 3 == 1 ? 0x7E : 0x7F;  // Mon-Fri, Mon-Sat, every day
    const int per_week = c % 3 == 0 ? 40 : c % 3 == 1 ? 48 : 56;
    w.tag("%R");
    w.number(kFirstCalendar + static_cast<int64_t>(c));
    w.text(base ? "Y" : "N");
    w.text(base ? std::string("Standard 5 Day Workweek") : std::string("Project calendar ").append(std::to_string(c)));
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
      w.number(3063);
    } else {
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
      "guid\tdriving_path_flag\r\n";
  static constexpr std::array<std::string_view, 12> kVerbs = {"Install", "Erect",    "Weld",       "Test",
                                                              "Pour",    "Excavate", "Paint",      "Inspect",
                                                              "Connect", "Flush",    "Commission", "Fabricate"};
  static constexpr std::array<std::string_view, 10> kThings = {
      "pipe spool", "steel frame",  "foundation", "cable tray", "pump skid",
      "vessel",     "control loop", "duct run",   "platform",   "valve set"};
  const std::size_t span_minutes = static_cast<std::size_t>(project_finish - project_start);
  for (std::size_t i = 0; i < size.tasks; ++i) {
    const int64_t id = kFirstTask + static_cast<int64_t>(i);
    const std::size_t kind = rng.below(100);
    const bool milestone = kind < 4;
    const bool complete = kind >= 4 && kind < 34;
    const bool active = kind >= 34 && kind < 44;
    const int64_t duration = milestone ? 0 : static_cast<int64_t>(8 + rng.below(30) * 8);  // hours
    const int64_t start = project_start + static_cast<int64_t>(rng.below(span_minutes / 1440)) * 1440;
    const int64_t finish = start + duration * 60 + (duration / 8) * 16 * 60;
    const int64_t float_hours = static_cast<int64_t>(rng.below(400)) - 40;

    w.tag("%R");
    w.number(id);
    w.number(kProject);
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
      if (i % 50 == 0) {
        name += " r";
        name += accented;
        name += "vision";
      }
      w.text(name);
    }
    w.empty();  // rsrc_id
    w.hours(float_hours * 100);
    w.hours(float_hours > 0 ? float_hours * 50 : 0);
    w.hours(complete ? 0 : duration * 100);
    w.hours(duration * 100);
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
    w.end_line();
  }

  out += "%T\tTASKPRED\r\n";
  out +=
      "%F\ttask_pred_id\ttask_id\tpred_task_id\tproj_id\tpred_proj_id\tpred_type\tlag_hr_cnt\tfloat_path\t"
      "aref\tarls\r\n";
  static constexpr std::array<std::string_view, 4> kTypes = {"PR_FS", "PR_SS", "PR_FF", "PR_SF"};
  for (std::size_t i = 0; i < size.relationships; ++i) {
    const std::size_t succ = size.tasks > 1 ? 1 + rng.below(size.tasks - 1) : 0;
    const std::size_t back = 1 + rng.below(succ < 50 ? (succ > 0 ? succ : 1) : 50);
    const std::size_t pred = succ >= back ? succ - back : 0;
    const std::size_t type = rng.below(10);
    w.tag("%R");
    w.number(kFirstPred + static_cast<int64_t>(i));
    w.number(kFirstTask + static_cast<int64_t>(succ));
    w.number(kFirstTask + static_cast<int64_t>(pred));
    w.number(kProject);
    w.number(kProject);
    w.text(kTypes[type < 7 ? 0 : type - 6]);
    w.hours(rng.below(8) == 0 ? static_cast<int64_t>(rng.below(5)) * 800 : 0);
    w.empty(3);
    w.end_line();
  }
  out += "%E\r\n";
  return out;
}

}  // namespace norvo::bench
