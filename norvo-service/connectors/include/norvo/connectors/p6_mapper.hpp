#pragma once
// The mapper from a P6 object set to the schedule: the objects are written into thirteen XER-named
// tables, every value in the text form an XER export gives it, and handed to the schedule builder,
// so a P6 API source reads exactly like an XER file. The mapper knows nothing of where the set came
// from: the P6 XML reader, the EPPM client and the Integration API bridge all hand it their sets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/connectors/p6_objects.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"
#include "norvo/xer/reader.hpp"
#include "norvo/xer/row_origins.hpp"
#include "norvo/xer/table.hpp"

namespace norvo::connectors {

// One entry of a code table: a P6 display name and the XER code it becomes.
struct CodeEntry {
  std::string_view name;
  std::string_view code;
};
using CodeTable = std::span<const CodeEntry>;

// The code tables, in table order (the first entry whose name matches wins).
inline constexpr std::array<CodeEntry, 3> kCriticalPathTypes = {
    {{"Critical Float", "CT_TotFloat"}, {"Total Float", "CT_TotFloat"}, {"Longest Path", "CT_DrivPath"}}};
inline constexpr std::array<CodeEntry, 3> kFloatTypes = {
    {{"Start Float", "FT_SF"}, {"Finish Float", "FT_FF"}, {"Smallest of Start Float and Finish Float", "FT_SmFl"}}};
inline constexpr std::array<CodeEntry, 4> kCalendarTypes = {
    {{"Global", "CA_Base"}, {"Project", "CA_Project"}, {"Resource", "CA_Rsrc"}, {"Shared", "CA_Rsrc"}}};
inline constexpr std::array<CodeEntry, 6> kTaskTypes = {{{"Task Dependent", "TT_Task"},
                                                         {"Resource Dependent", "TT_Rsrc"},
                                                         {"Level of Effort", "TT_LOE"},
                                                         {"Start Milestone", "TT_Mile"},
                                                         {"Finish Milestone", "TT_FinMile"},
                                                         {"WBS Summary", "TT_WBS"}}};
inline constexpr std::array<CodeEntry, 3> kStatuses = {
    {{"Not Started", "TK_NotStart"}, {"In Progress", "TK_Active"}, {"Completed", "TK_Complete"}}};
// As P6 itself writes them: one project exported both ways gives "Fixed Duration and Units" in the
// XML where the XER has DT_FixedDUR2, and "Fixed Duration and Units/Time" for DT_FixedDrtn.
inline constexpr std::array<CodeEntry, 4> kDurationTypes = {{{"Fixed Duration and Units/Time", "DT_FixedDrtn"},
                                                             {"Fixed Duration and Units", "DT_FixedDUR2"},
                                                             {"Fixed Units", "DT_FixedQty"},
                                                             {"Fixed Units/Time", "DT_FixedRate"}}};
inline constexpr std::array<CodeEntry, 3> kPercentCompleteTypes = {
    {{"Physical", "CP_Phys"}, {"Duration", "CP_Drtn"}, {"Units", "CP_Units"}}};
inline constexpr std::array<CodeEntry, 9> kConstraintTypes = {{{"Start On", "CS_MSO"},
                                                               {"Start On or Before", "CS_MSOB"},
                                                               {"Start On or After", "CS_MSOA"},
                                                               {"Finish On", "CS_MEO"},
                                                               {"Finish On or Before", "CS_MEOB"},
                                                               {"Finish On or After", "CS_MEOA"},
                                                               {"As Late As Possible", "CS_ALAP"},
                                                               {"Mandatory Start", "CS_MANDSTART"},
                                                               {"Mandatory Finish", "CS_MANDFIN"}}};
inline constexpr std::array<CodeEntry, 5> kPriorities = {
    {{"Top", "PT_Top"}, {"High", "PT_High"}, {"Normal", "PT_Normal"}, {"Low", "PT_Low"}, {"Lowest", "PT_Lowest"}}};
inline constexpr std::array<CodeEntry, 8> kRelationshipTypes = {{{"Finish to Start", "PR_FS"},
                                                                 {"Start to Start", "PR_SS"},
                                                                 {"Finish to Finish", "PR_FF"},
                                                                 {"Start to Finish", "PR_SF"},
                                                                 {"FS", "PR_FS"},
                                                                 {"SS", "PR_SS"},
                                                                 {"FF", "PR_FF"},
                                                                 {"SF", "PR_SF"}}};
inline constexpr std::array<CodeEntry, 3> kResourceTypes = {
    {{"Labor", "RT_Labor"}, {"Nonlabor", "RT_Equip"}, {"Material", "RT_Mat"}}};
inline constexpr std::array<CodeEntry, 3> kCodeScopes = {
    {{"Global", "AS_Global"}, {"EPS", "AS_EPS"}, {"Project", "AS_Project"}}};

// The value rules every stage uses (with name_key of p6_objects.hpp). None fails.
//
// "Y" for 1, y, yes, true; "N" for 0, n, no, false (by name key); the empty text otherwise.
std::string_view xer_flag(std::string_view text);
// Appends "2024-03-05 08:00" from a text that begins with a date year-month-day (then any "T" and
// blanks, then the first five bytes when their third is ":", else "00:00"); nothing otherwise.
void append_xer_date(std::string& out, std::string_view text);
// The XER code of a P6 name by name key, as a view of the table's code; a text holding "_" that already
// is one of the table's codes (ignoring ASCII case) passes through trimmed (a view of the text); the empty
// text when nothing matches.
std::string_view xer_code_view(std::string_view text, CodeTable table);
// Appends a GUID in the XER's form whatever the source wrote: P6 XML, EPPM and the Integration API write
// "{DD2EB94A-20C5-4D55-9AC0-64890EDB5155}" (hex, the first three groups as little-endian numbers),
// the XER the sixteen bytes in base 64 without padding ("Srku3cUgVU2awGSJDttRVQ"). The hex form, with
// or without braces and hyphens, in either letter case, is converted; any other text is kept trimmed
// and without braces at its ends.
void append_xer_guid(std::string& out, std::string_view text);

// The calendar data text of the CALENDAR table's clndr_data column.
std::string work_period_text(std::size_t position, const P6WorkTime& time);
std::string work_times_text(std::span<const P6WorkTime> times);
std::string clndr_data_text(const P6CalendarObject& calendar);

// How physical percent complete values are written. P6 XML exports carry fractions (1 is 100 %), so
// they are always scaled; other sources are scaled only when their values look like fractions.
enum class PercentForm { Detect, Fractions };

// One XER-named table as a stage writes it: a fixed list of columns and rows of exactly one text per
// column, in the order appended, each with the object it was written from (see norvo/xer/row_origins.hpp).
class TableDraft {
 public:
  // A column and the field of the objects it is written from (empty where none).
  struct SourceColumn {
    std::string_view column;
    std::string_view field;
  };
  // A table of rows written from objects of one kind (the first kind, 0).
  TableDraft(std::string name, std::string_view object, std::initializer_list<SourceColumn> columns);
  // A table of the same columns as another, of rows to be moved into it (take_rows).
  TableDraft(std::string name, std::vector<std::string> columns);
  const std::string& name() const { return table_.name; }
  const std::vector<std::string>& columns() const { return table_.fields(); }
  std::size_t row_count() const { return table_.row_count(); }
  // One more kind of object rows are written from: its fields by column; its place among the kinds.
  uint32_t add_kind(std::string_view object, std::vector<std::string> fields);
  void append(std::span<const std::string_view> row, RowOrigin origin) {
    table_.append_row(row);
    origins_.rows.push_back(origin);
  }
  // Appends the row whose values, none holding a tab, are `text` split at its tabs.
  void append_joined(std::string_view text, RowOrigin origin) {
    table_.append_tab_separated_row(text);
    origins_.rows.push_back(origin);
  }
  // Moves the rows of a draft of the same columns to the end, in order.
  void take_rows(TableDraft&& from);
  // The finished table (the draft is left empty).
  XerTable take() { return std::move(table_); }
  // Where the finished table's rows came from.
  TableOrigins take_origins() { return std::move(origins_); }

 private:
  XerTable table_;
  TableOrigins origins_;
};

// The thirteen tables of a set in builder order (PROJECT, SCHEDOPTIONS, CALENDAR, PROJWBS, TASK,
// TASKPRED, RSRC, RSRCRATE, TASKRSRC, ACTVTYPE, ACTVCODE, TASKACTV, PROJCOST), with the set's warnings
// and the mapper's notes as the file's warnings, `source_kind` as its encoding label, and for each table
// the objects its rows came from (each counted in its list of the set, in the set's order).
XerFile p6_objects_to_tables(const P6ObjectSet& objects, std::string_view source_kind,
                             PercentForm percents = PercentForm::Detect);

struct P6SourceText {
  std::string_view kind;  // "p6xml", "eppm", "javaapi": the kind of the schedule's source
  std::optional<std::string> file_name;
  std::string_view description;  // "P6 XML export", "P6 EPPM REST API", "P6 Integration API"
};

// The schedule of an object set. Fails only for a set without projects: "no projects found in the
// {description} data". The first note reads "read from {description}", then the set's warnings, the
// mapper's notes and the builder's.
Result<Schedule> p6_objects_to_schedule(const P6ObjectSet& objects, const P6SourceText& source,
                                        PercentForm percents = PercentForm::Detect);
// The same, where the set is not needed afterwards: it is freed on the worker pool while the schedule
// is built.
Result<Schedule> p6_objects_to_schedule(P6ObjectSet&& objects, const P6SourceText& source,
                                        PercentForm percents = PercentForm::Detect);

}  // namespace norvo::connectors
