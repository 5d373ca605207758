#pragma once
// The reader's cut of a file into pieces of whole lines, read side by side and joined in file order.
#include <cstddef>
#include <string_view>

#include "norvo/xer/reader.hpp"

namespace norvo::xer_detail {

// read_xer_tables with the file's lines cut into pieces of about `piece_bytes` bytes (each ends at
// the first line feed at or after that many bytes; 1 makes every line a piece). The result is the
// same for any piece size.
Result<XerFile> read_xer_tables_in_pieces(std::string_view bytes, std::size_t piece_bytes);

// The piece size read_xer_tables uses for a file of this many bytes.
std::size_t default_piece_bytes(std::size_t file_bytes);

}  // namespace norvo::xer_detail
