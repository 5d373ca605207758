#pragma once
// Activity codes and user-defined fields, keyed by P6's object ids.
#include <cstdint>
#include <optional>
#include <string>

#include "norvo/text/datetime.hpp"

namespace norvo {

struct ActivityCodeType {
  int64_t id = 0;
  std::string name;
  std::optional<std::string> scope;  // "AS_Global", "AS_EPS", "AS_Project", as exported
  std::optional<int64_t> project_id;
  int64_t seq = 0;
  bool operator==(const ActivityCodeType&) const = default;
};

struct ActivityCode {
  int64_t id = 0;
  int64_t type_id = 0;
  std::optional<int64_t> parent_id;
  std::string value;        // P6's short name of the value
  std::string description;  // P6's name of the value
  int64_t seq = 0;
  bool operator==(const ActivityCode&) const = default;
};

struct ActivityCodeAssignment {
  int64_t activity_id = 0;
  int64_t type_id = 0;
  int64_t code_id = 0;
  int64_t project_id = 0;  // 0 when the source names none
  bool operator==(const ActivityCodeAssignment&) const = default;
};

struct UdfType {
  int64_t id = 0;
  std::string table;  // P6 table whose records carry the field ("TASK" for activities)
  std::string label;
  std::string data_type;  // P6's logical data type, as text
  bool operator==(const UdfType&) const = default;
};

struct UdfValue {
  int64_t type_id = 0;
  int64_t foreign_id = 0;  // id of the record in the type's table
  std::optional<int64_t> project_id;
  std::optional<std::string> text;
  std::optional<double> number;
  std::optional<LocalDateTime> date;
  std::optional<int64_t> code_id;
  bool operator==(const UdfValue&) const = default;
};

}  // namespace norvo
