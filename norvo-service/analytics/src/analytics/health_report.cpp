/*
 * Turns the reasons a check gathered into a finished HealthCheck record, orders such records and
 * scores a report from them. Reasons are reduced to one per id before anything is counted, so the
 * flagged count, the id list and the details of a record agree. The score reads only the verdicts,
 * so sorting before or after it makes no difference.
 */
#include "norvo/analytics/health_report.hpp"

#include <algorithm>

namespace norvo::analytics {

namespace {

// Stable order by id, keeping the last reason of each id.
void normalise(HealthReasons& details) {
  const auto by_id = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(details.begin(), details.end(), by_id)) std::stable_sort(details.begin(), details.end(), by_id);
  size_t out = 0;
  for (size_t i = 0; i < details.size(); ++i) {
    // Equal ids are adjacent after the sort, so an entry followed by its own id is dropped: (7,a),
    // (7,b), (9,c) becomes (7,b), (9,c).
    if (i + 1 < details.size() && details[i + 1].first == details[i].first) continue;
    if (out != i) details[out] = std::move(details[i]);
    ++out;
  }
  details.resize(out);
}

}  // namespace

void push_health_check(std::vector<HealthCheck>& checks, const HealthCheckInfo& info, HealthReasons details,
                       uint64_t population, std::optional<double> value, std::string threshold,
                       std::optional<bool> passed, std::optional<std::string> note) {
  HealthCheck check;
  check.id = std::string(info.id);
  check.dcma = info.dcma;
  check.category = std::string(info.category);
  check.name = std::string(info.name);
  check.description = std::string(info.description);
  check.value = value;
  check.unit = std::string(info.unit);
  check.threshold = std::move(threshold);
  check.passed = passed;
  normalise(details);
  check.flagged = details.size();
  check.population = population;
  check.activity_ids.reserve(details.size());
  // The ids are copied out before details is moved into the record.
  for (const auto& entry : details) check.activity_ids.push_back(entry.first);
  check.details = std::move(details);
  check.note = std::move(note);
  checks.push_back(std::move(check));
}

void sort_health_checks(std::vector<HealthCheck>& checks) {
  std::stable_sort(checks.begin(), checks.end(), [](const HealthCheck& a, const HealthCheck& b) {
    // A check without a dcma number sorts as 99, then by id among its equals.
    const int64_t na = a.dcma.value_or(99);
    const int64_t nb = b.dcma.value_or(99);
    if (na != nb) return na < nb;
    return a.id < b.id;  // std::string compares bytes as unsigned chars
  });
}

void score_health_report(HealthReport& report) {
  report.checks_passed = 0;
  report.checks_applicable = 0;
  for (const HealthCheck& check : report.checks) {
    // A check without a verdict counts neither way: 3 passes among 4 judged checks score 75,
    // however many are unjudged.
    if (!check.passed) continue;
    ++report.checks_applicable;
    if (*check.passed) ++report.checks_passed;
  }
  report.score.reset();
  if (report.checks_applicable > 0)
    report.score = 100.0 * static_cast<double>(report.checks_passed) / static_cast<double>(report.checks_applicable);
}

}  // namespace norvo::analytics
