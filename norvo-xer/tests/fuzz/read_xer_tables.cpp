// Any bytes: reading never crashes or hangs, and what it gives holds together.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "norvo/text/unicode.hpp"
#include "norvo/xer/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const norvo::DecodedText decoded = norvo::decode_xer_text(bytes);
  if (!norvo::is_valid_utf8(decoded.text)) std::abort();

  norvo::Result<norvo::XerFile> file = norvo::read_xer_tables(bytes);
  if (!file.ok()) return 0;
  if (file->encoding != decoded.encoding) std::abort();
  for (const norvo::XerTable& table : file->tables) {
    for (norvo::XerRow row : table.rows()) {
      if (row.size() < 1) std::abort();  // a row read from a file has at least one value
      for (std::size_t i = 0; i <= row.size(); ++i) (void)row[i];
      (void)norvo::filled_fields(row);
      for (const std::string& f : table.fields()) (void)norvo::xer_row_field(row, f);
    }
    const norvo::XerTable copy = table;
    if (copy.row_count() != table.row_count()) std::abort();
  }
  return 0;
}
