#pragma once
// Reading a large P6 XML export in chunks on the worker pool. The text between the root's tags is cut
// just before object elements (Activity, Relationship, ...), and at the tags of each Project; every
// chunk is parsed on its own, as the content of an element of its own, and the chunks' objects are
// joined in document order. A cut in the wrong place leaves a chunk that does not parse, so the
// chunks either read exactly what one walk of the whole text reads, or give way to that walk.
#include <cstddef>
#include <optional>
#include <string_view>

#include "norvo/connectors/p6_objects.hpp"

namespace norvo::connectors::p6xml {

// Below this size one walk of the whole text is quicker than handing out chunks.
constexpr std::size_t kChunksFrom = std::size_t{256} << 10;

// The bytes after any UTF-8 byte-order mark when they are valid UTF-8, checked in pieces on the
// pool; none otherwise. For these bytes it is detect_encoding's choice of no decoding.
std::optional<std::string_view> utf8_text_on_pool(std::string_view bytes);

// The size of the chunks a text of this size is cut into.
std::size_t chunk_bytes_for(std::size_t text_bytes);

// What reading a text in chunks of about `chunk_bytes` made of it: the objects, or none, and whether the
// text is valid UTF-8, checked in the same pass on the pool that looks for the cuts (unknown when the
// chunks gave up before it). A text that is not UTF-8 is not read. None also when the text has something
// the chunks do not read (a fault anywhere, a document type declaration, a Project inside another or a
// self-closing one, another root element), which one walk of the whole text then reads.
struct ChunkedRead {
  std::optional<P6ObjectSet> set;
  std::optional<bool> utf8;
};
ChunkedRead read_chunked(std::string_view text, std::size_t chunk_bytes);

}  // namespace norvo::connectors::p6xml
