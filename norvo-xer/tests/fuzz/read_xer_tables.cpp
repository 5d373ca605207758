// Any bytes: reading never crashes or hangs, and what it gives holds together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "norvo/text/unicode.hpp"
#include "norvo/xer/decoding.hpp"
#include "norvo/xer/reader.hpp"

// Inputs stay small (the seeds are small exports of our own) so that each run is quick and the
// fuzzer explores instead of re-reading whole exports.
constexpr size_t kMaxInput = 64 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The reader's decoding, piece by piece: every piece is UTF-8.
  const norvo::DetectedEncoding decoded = norvo::detect_encoding(bytes);
  norvo::for_each_decoded_piece(decoded, [](std::string_view piece) {
    if (!norvo::is_valid_utf8(piece)) std::abort();
    return true;
  });

  norvo::Result<norvo::XerFile> file = norvo::read_xer_tables(bytes);
  if (!file.ok()) return 0;
  if (file->encoding != decoded.label) std::abort();
  for (const norvo::XerTable& table : file->tables) {
    for (norvo::XerRow row : table.rows()) {
      if (row.size() < 1) std::abort();  // a row read from a file has at least one value
      for (std::size_t i = 0; i <= row.size(); ++i) (void)row[i];
      for (const std::string& f : table.fields()) (void)norvo::xer_row_field(row, f);
    }
    const norvo::XerTable copy = table;
    if (copy.row_count() != table.row_count()) std::abort();
  }
  return 0;
}
