#pragma once
// Shared helper of the Power BI tests: a cell as text for comparing rows.
#include "norvo/core/sqlite.hpp"
#include "norvo/text/number.hpp"

namespace norvo::bi::testing {

// NULL as "NULL"; integers in decimal, reals in their shortest fixed form (4.0 as "4"), texts as stored.
inline std::string cell_text(const core::Statement& st, int i) {
  switch (st.column_type(i)) {
    case core::CellType::Null: return "NULL";
    case core::CellType::Integer: return int_text(st.raw_int(i));
    case core::CellType::Real: return fixed_number_text(st.raw_real(i));
    default: return std::string(st.raw_bytes(i));
  }
}

}  // namespace norvo::bi::testing
