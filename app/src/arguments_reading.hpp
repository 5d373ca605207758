#pragma once
// A command's body read into its JSON arguments. The long string values (a file's bytes, an export's
// text) are decoded apart, each into a string of its own length, and the rest is parsed as usual: the
// parser would otherwise keep two growing buffers of each of them besides the value itself.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "arguments_cost.hpp"
#include "norvo/text/result.hpp"

namespace norvo::app {

// Reads the body (taken: its memory is reused and freed) whose long string values stand at the spans
// that ArgumentsCost found. Errors are the JSON text's faults, as the parser words them.
Result<nlohmann::json> read_arguments(std::string body, const std::vector<TextSpan>& long_texts);

// Decodes the inside of a JSON string literal (without its quotes) into `out`, as the JSON parser
// does: the escapes, \u with surrogate pairs, UTF-8 checked. Gives an error text, or "" when it holds.
std::string decode_json_text(std::string_view literal, std::string& out);

}  // namespace norvo::app
