// Any text, as the content of an element of its own: the plain scanner either gives up or gives exactly
// the calls expat's walk of the whole element gives, with the same texts, ranges and trees; it never reads
// a text expat refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "norvo/xml/xml.hpp"
#include "xml_walk_recorder.hpp"

using norvo::xml_test::Recorder;
using namespace norvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  xml::ParseOptions options;
  options.max_depth = 8;
  Recorder plain;
  if (!xml::walk_plain_content(text, "chunk", plain, options)) return 0;
  const std::string whole = "<chunk>" + std::string(text) + "</chunk>";
  Recorder expat;
  if (!xml::walk_document(whole, expat, options).ok()) std::abort();  // read a text expat refuses
  if (plain.events != expat.events) std::abort();
  // The tree of the whole text, from the same calls.
  if (!xml::parse_document(whole, options).ok()) std::abort();
  return 0;
}
