#pragma once
// Where the rows of a table came from when a connector wrote the table from the objects of another source
// (a P6 XML file, EPPM, the Integration API): what the schedule builder notes about a row's text then names
// the object and its field as that source names them ("Activity 2, Id"), not the XER table, row and field
// ("TASK row 2, task_code"), which the user's source never showed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvo {

// One kind of object a table's rows are written from.
struct ObjectKind {
  std::string name;                 // "Activity"
  std::vector<std::string> fields;  // by the table's field position: the object's field, or empty for none
};

// The row's kind (its place in the kinds) and the object's place among the source's objects of that kind.
struct RowOrigin {
  uint32_t kind = 0;
  uint32_t object = 0;
};

struct TableOrigins {
  std::vector<ObjectKind> kinds;
  std::vector<RowOrigin> rows;  // by row

  // "Activity 2, Id": the object and field a row's field came from (the object counted from 1); none where
  // the row or the field has no origin.
  std::optional<std::string> place(std::size_t row, std::size_t field) const;
};

}  // namespace norvo
