#pragma once
// Registered baselines per project key (the `baselines` table). The caller holds the store's lock.
//
// Versions count per key: a new baseline takes the largest version of its key plus 1; numbers are
// never reused while taken and never renumbered. At most one baseline per key is approved at any
// moment: approving clears the others in the same transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/core/store.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct BaselineRecord {
  std::string name;
  std::string origin;  // "norvo-snapshot", "dataset" or "p6-baseline"
  std::string created_at;
  std::optional<std::string> notes;
  std::optional<std::string> created_by;
  std::optional<std::string> source_label;
  std::optional<std::string> source_key;  // of the baseline's dataset
  std::optional<std::string> data_date;   // as dataset_projects stores it
  int64_t id = 0;
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  int64_t version = 0;
  bool approved = false;
};

struct BaselineRef {
  std::string project_key;
  int64_t dataset_id = 0;
  int64_t project_id = 0;
};

// The key's baselines, newest version first.
Result<std::vector<BaselineRecord>> store_baseline_rows(Store& store, const std::string& project_key);
// A new, unapproved baseline with the next version of its key; answers its id.
Result<int64_t> store_insert_baseline(Store& store, const std::string& project_key, int64_t dataset_id,
                                      int64_t project_id, const std::string& name, const std::string& origin,
                                      const std::optional<std::string>& notes,
                                      const std::optional<std::string>& created_by, const std::string& source_label);
// Name, notes and approval, each only when given, in one transaction. Approving an unknown id fails
// with "Query returned no rows"; renaming or annotating one changes nothing.
Status store_update_baseline(Store& store, int64_t id, const std::optional<std::string>& name,
                             const std::optional<std::string>& notes, std::optional<bool> approved);
// Removes the baseline and, when it was the last one pointing at a dataset of kind "baseline", that
// dataset, in one transaction: when the dataset cannot go (saved scenarios are based on it, say) the
// refusal is the error and nothing changes. Answers the baseline's reference as it was.
Result<BaselineRef> store_delete_baseline(Store& store, int64_t id);
// "Query returned no rows" for an unknown id.
Result<BaselineRef> store_baseline_ref(Store& store, int64_t id);

}  // namespace norvo::core
