#pragma once
// The risk register: the page's risk objects kept per project key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/core/store.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// A stored risk as the service returns it: the page's object with `id`, `createdAt`,
// `updatedAt` and `createdBy` set from its row.
using RiskRecord = nlohmann::json;

// The project's risks in ascending id order.
Result<std::vector<RiskRecord>> store_risk_rows(Store& store, std::string_view project_key);
// Inserts (no id) or updates (id) a risk; an update only finds a risk of the same project key.
// Result: the stored id.
Result<int64_t> store_save_risk(Store& store, std::optional<int64_t> risk_id, std::string_view project_key,
                                const nlohmann::json& risk, const std::optional<std::string>& user);
Status store_delete_risk(Store& store, int64_t risk_id);

// The number in a record's `code` ("R-012" -> 12, "R-R-7" -> 7, "12" -> 12), or none.
std::optional<int64_t> risk_code_number(const RiskRecord& record);
std::optional<int64_t> max_risk_code_number(const std::vector<RiskRecord>& records);
// "R-" and the number with at least three digits.
std::string risk_code_text(int64_t number);

// Commands.
Result<nlohmann::json> risk_list(Service& service, const nlohmann::json& args);
Result<nlohmann::json> risk_save(Service& service, const nlohmann::json& args);
Result<nlohmann::json> risk_delete(Service& service, const nlohmann::json& args);

}  // namespace norvo::core
