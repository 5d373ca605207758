/*
 * Reads a text such as "ds:5:12" and loads the schedule it names, together with its project id and
 * a label. The text is split at its colons, the first field and the field count choose the kind,
 * and the other fields are read as integers. The kind then decides which loader supplies the
 * schedule. Each step hands back the error of the one before it, so nothing is loaded for a
 * malformed reference.
 */
#include "norvo/core/version_ref.hpp"
#include "norvo/core/labels.hpp"

#include <limits>
#include <vector>

#include "norvo/core/cache.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/version_sources.hpp"

namespace norvo::core {

namespace {

// Empty fields are kept: "ds::5" gives three fields, passes the shape test and fails later as an
// empty integer. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(':', from);
    if (at == std::string_view::npos) {
      fields.push_back(text.substr(from));
      return fields;
    }
    fields.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

Result<LoadedVersion> stored_version(Service& service, int64_t dataset_id, int64_t project_id) {
  auto schedule = load_dataset(service, dataset_id);
  if (!schedule) return schedule.take_error();
  auto label = dataset_label(service, dataset_id, project_id);
  if (!label) return label.take_error();
  return LoadedVersion{std::move(*schedule), project_id, std::move(*label)};
}

}  // namespace

Result<int64_t> parse_reference_integer(std::string_view text) {
  if (text.empty()) return Error("cannot parse integer from empty string");
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return Error("invalid digit found in string");
  // Accumulate toward the sign, so that the most negative value reads too.
  int64_t value = 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return Error("invalid digit found in string");
    const int digit = c - '0';
    if (negative) {
      // Tested before the multiplication, since signed overflow is undefined. The division
      // truncates toward zero: after -922337203685477580 a digit 8 is still accepted and gives the
      // minimum, while a digit 9 moves the bound to -922337203685477579 and is refused.
      if (value < (kMin + digit) / 10) return Error("number too small to fit in target type");
      value = value * 10 - digit;
    } else {
      if (value > (kMax - digit) / 10) return Error("number too large to fit in target type");
      value = value * 10 + digit;
    }
  }
  return value;
}

Result<VersionRef> parse_version_ref(std::string_view reference) {
  const std::vector<std::string_view> f = split_fields(reference);
  VersionRef ref;
  if (f.size() == 3 && f[0] == "eng") {
    ref.kind = VersionRef::Kind::Engine;
  } else if (f.size() == 3 && f[0] == "ds") {
    ref.kind = VersionRef::Kind::Stored;
  } else if (f.size() == 4 && f[0] == "p6b") {
    ref.kind = VersionRef::Kind::P6Baseline;
  } else if (f.size() == 2 && f[0] == "sc") {
    ref.kind = VersionRef::Kind::Scenario;
  } else {
    return Error("invalid version reference '" + std::string(reference) + "'");
  }
  // The field counts tested above guarantee the indexes used below: one number for "sc", two for
  // "eng" and "ds", three for "p6b".
  std::vector<int64_t> numbers;
  for (std::size_t i = 1; i < f.size(); ++i) {
    auto n = parse_reference_integer(f[i]);
    if (!n) return n.take_error();
    numbers.push_back(*n);
  }
  if (ref.kind == VersionRef::Kind::Scenario) {
    ref.scenario_id = numbers[0];
    return ref;
  }
  ref.dataset_id = numbers[0];
  ref.project_id = numbers[1];
  if (ref.kind == VersionRef::Kind::P6Baseline) ref.baseline_id = numbers[2];
  return ref;
}

Result<LoadedVersion> load_with_baseline_ref(Service& service, std::string_view reference) {
  auto ref = parse_version_ref(reference);
  if (!ref) return ref.take_error();
  switch (ref->kind) {
    case VersionRef::Kind::Engine: {
      auto run = prepare_run_schedule(service, ref->dataset_id, ref->project_id);
      if (!run) return run.take_error();
      // The result gets a schedule object of its own, made from the run's engine schedule.
      return LoadedVersion{std::make_shared<const Schedule>((*run)->engine_schedule), ref->project_id,
                           run_label(service, ref->dataset_id, ref->project_id)};
    }
    case VersionRef::Kind::Stored:
      return stored_version(service, ref->dataset_id, ref->project_id);
    case VersionRef::Kind::P6Baseline: {
      // Finds the baseline project's dataset, importing it from P6 the first time.
      auto found = import_p6_baseline(service, ref->dataset_id, ref->project_id, ref->baseline_id);
      if (!found) return found.take_error();
      // The ids come from the import's answer, not from the reference, because the baseline is
      // stored as a dataset of its own.
      return stored_version(service, found->dataset_id, found->project_id);
    }
    case VersionRef::Kind::Scenario:
      return load_scenario_version(service, ref->scenario_id);
  }
  return Error("invalid version reference '" + std::string(reference) + "'");
}

}  // namespace norvo::core
