/*
 * Builds the JSON text of an answer: a success value is spliced in unparsed, so it must already be
 * JSON, while an error is encoded as a JSON string.
 */
#include "reply_frame.hpp"

#include "norvo/wire/json.hpp"

namespace norvo::app {

std::string data_frame(std::string_view value_text) {
  std::string out;
  out.reserve(kDataFrameOpen.size() + value_text.size() + kDataFrameClose.size());
  out.append(kDataFrameOpen).append(value_text).append(kDataFrameClose);
  return out;
}

std::string error_frame(std::string_view error) {
  std::string out = R"({"error":)";
  out.append(wire::reply_text(wire::Json(error))).append(R"(,"ok":false})");
  return out;
}

}  // namespace norvo::app
