#pragma once
// The frame of every page command's answer, its keys in byte order like every object a command answers
// with: {"data":…,"ok":true} around the value's text, or {"error":"…","ok":false}.
#include <string>
#include <string_view>

namespace norvo::app {

// What goes before and after the value's text in a success frame; a large value is written between
// them as it stands, never copied into one text.
inline constexpr std::string_view kDataFrameOpen = R"({"data":)";
inline constexpr std::string_view kDataFrameClose = R"(,"ok":true})";

// {"data":<value text>,"ok":true}
std::string data_frame(std::string_view value_text);
// {"error":"<text>","ok":false}; text that is not valid UTF-8 is mended as replies are.
std::string error_frame(std::string_view error);

}  // namespace norvo::app
