// The percent pre-pass and the activities stage (TASK).
#include <array>
#include <cmath>

#include "connectors/mapper_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::connectors::mapping {

namespace {

std::optional<double> percent_value(const P6Row& a) {
  return parse_decimal_number(field(a, "PhysicalPercentComplete"));
}

std::string percent_text(const P6Row& a, bool scale) {
  auto v = percent_value(a);
  if (!v) return {};
  if (std::isnan(*v)) return "NaN";
  const double value = scale ? *v * 100.0 : *v;
  return fixed_number_text(value);
}

}  // namespace

void percent_prepass(Run& run, PercentForm form) {
  if (form == PercentForm::Fractions) {
    run.scale_percent = true;
    return;
  }
  double largest = 0.0;
  for (const P6Row& a : run.objects.activities) {
    const auto v = percent_value(a);
    if (v && !std::isnan(*v) && *v > largest) largest = *v;
  }
  if (!(largest > 0.0 && largest <= 1.0)) return;
  for (const P6Row& a : run.objects.activities) {
    const auto v = percent_value(a);
    if (v && *v > 0.0 && *v < 1.0) {
      run.notes.emplace_back("percent complete values were 0\u20131 fractions and were scaled to 0\u2013100");
      run.scale_percent = true;
      return;
    }
  }
}

void map_activities(Run& run) {
  for (const P6Row& a : run.objects.activities) {
    const std::string_view pid = field(a, "ProjectObjectId");
    const auto root = run.project_roots.find(std::string(pid));
    if (root == run.project_roots.end()) continue;
    const std::string_view w = field(a, "WBSObjectId");
    const bool own_wbs = !w.empty() && w != pid && run.wbs_ids.contains(std::string(w));
    const std::string_view id = field(a, "ObjectId");
    run.activity_projects.insert_or_assign(std::string(id), std::string(pid));

    auto text = [&](std::string_view key) { return std::string(field(a, key)); };
    auto date = [&](std::string_view key) { return xer_date(field(a, key)); };
    auto code = [&](std::string_view key, CodeTable table) { return xer_code(field(a, key), table); };
    const std::array<std::string, 38> row = {
        std::string(id),
        std::string(pid),
        own_wbs ? std::string(w) : root->second,
        text("CalendarObjectId"),
        text("PrimaryResourceObjectId"),
        text("Id"),
        text("Name"),
        code("Type", kTaskTypes),
        code("Status", kStatuses),
        code("DurationType", kDurationTypes),
        code("PercentCompleteType", kPercentCompleteTypes),
        text("PlannedDuration"),
        text("RemainingDuration"),
        percent_text(a, run.scale_percent),
        date("ActualStartDate"),
        date("ActualFinishDate"),
        date("EarlyStartDate"),
        date("EarlyFinishDate"),
        date("LateStartDate"),
        date("LateFinishDate"),
        date("PlannedStartDate"),
        date("PlannedFinishDate"),
        date("RemainingEarlyStartDate"),
        date("RemainingEarlyFinishDate"),
        date("ExpectedFinishDate"),
        date("SuspendDate"),
        date("ResumeDate"),
        text("TotalFloat"),
        text("FreeFloat"),
        code("PrimaryConstraintType", kConstraintTypes),
        date("PrimaryConstraintDate"),
        code("SecondaryConstraintType", kConstraintTypes),
        date("SecondaryConstraintDate"),
        std::string(xer_flag(field(a, "DrivingPathFlag"))),
        text("FloatPath"),
        text("FloatPathOrder"),
        code("LevelingPriority", kPriorities),
        xer_guid(field(a, "GUID")),
    };
    run.task.append(row);
  }
}

}  // namespace norvo::connectors::mapping
