#pragma once
// Reading a large P6 XML export in pieces on the worker pool. The text between the root's tags is cut
// just before object elements (Activity, Relationship, ...), and at the tags of each Project; every
// piece is parsed on its own, as the content of an element of its own, and the pieces' objects are
// joined in document order. A cut in the wrong place leaves a piece that does not parse, so the
// pieces either read exactly what one walk of the whole text reads, or give way to that walk.
#include <cstddef>
#include <optional>
#include <string_view>

#include "norvo/connectors/p6_objects.hpp"

namespace norvo::connectors::p6xml {

// Below this size one walk of the whole text is quicker than handing out pieces.
constexpr std::size_t kPiecesFrom = std::size_t{256} << 10;

// The size of the pieces a text of this size is cut into.
std::size_t piece_bytes_for(std::size_t text_bytes);

// The objects of a UTF-8 export read in pieces of about `piece_bytes`; none when the text has
// something the pieces do not read (a fault anywhere, a document type declaration, a Project inside
// another or a self-closing one, another root element), which one walk of the whole text then reads.
std::optional<P6ObjectSet> read_in_pieces(std::string_view text, std::size_t piece_bytes);

}  // namespace norvo::connectors::p6xml
