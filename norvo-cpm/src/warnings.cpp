/*
 * Appends warnings that carry the full count but only a capped sample of activity ids, and fills
 * values into message templates.
 */
#include "norvo/cpm/warnings.hpp"

#include <algorithm>

namespace norvo::cpm {

void push_cpm_warning(std::vector<CpmWarning>& warnings, std::string_view severity, std::string_view code,
                      std::string message, const std::vector<int64_t>& activity_ids) {
  // An empty list adds no warning, so callers need not check first.
  if (activity_ids.empty()) return;
  CpmWarning w;
  w.severity = severity;
  w.code = code;
  w.message = std::move(message);
  w.count = activity_ids.size();
  // The cap keeps the leading ids in the caller's order.
  const size_t samples = std::min(activity_ids.size(), kMaxWarningSamples);
  w.sample_activity_ids.assign(activity_ids.begin(), activity_ids.begin() + static_cast<std::ptrdiff_t>(samples));
  warnings.push_back(std::move(w));
}

std::string fill_warning_message(std::string_view message, std::string_view value) {
  std::string out(message);
  const size_t at = out.find("{}");
  // Only the first {} is replaced; without one the text stays unchanged.
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace norvo::cpm
