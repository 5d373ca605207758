#pragma once
// Reply form of a version comparison (compare_versions, and the comparison inside scenario results).
#include "norvo/wire/compare_result.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

Json compare_result_to_json(const CompareResult& result);
// The same written as text.
void write_compare_result(ReplyOut& out, const CompareResult& result);

}  // namespace norvo::wire
