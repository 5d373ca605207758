#pragma once
// Reading P6 XER files: encoding detection, the header line and the %T/%F/%R/%E records.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/text/result.hpp"
#include "norvo/xer/row_origins.hpp"
#include "norvo/xer/table.hpp"

namespace norvo {

// Why a file cannot be read at all.
enum class XerError { FileEmpty, MissingHeader, NoTables };

// The display text of an XerError: "file is empty", "missing ERMHDR header line — this does not
// look like a Primavera XER file", "no tables found in XER file".
std::string_view xer_error_text(XerError error);

// The result of reading one file. It owns all its texts; the decoded text of the file is not kept.
struct XerFile {
  // Values 1 to 8 of the header line, held as written: header[n - 1] is value n. A value is absent
  // when the line has fewer values or the value is empty. Value 0, the tag ERMHDR, is not kept.
  std::array<std::optional<std::string>, 8> header;
  // In the order of their %T lines; two %T lines with one name give two tables.
  std::vector<XerTable> tables;
  // The reader's warnings: line warnings in line order, then the end-mark and filled-rows warnings.
  std::vector<std::string> warnings;
  // The label of the decoding used: "utf-8", "windows-1252", "UTF-16LE" or "UTF-16BE" (the choice of
  // detect_encoding, norvo/xer/decoding.hpp).
  std::string encoding;
  // By table position, for tables a connector wrote from another source's objects: where their rows came
  // from. Empty (or shorter than the tables) for a file read from an XER export.
  std::vector<TableOrigins> origins;

  // Header value n (1 to 8), or none when absent or n is out of range.
  std::optional<std::string_view> header_value(std::size_t n) const {
    if (n < 1 || n > header.size() || !header[n - 1]) return std::nullopt;
    return std::string_view(*header[n - 1]);
  }
};

// Decodes and reads the bytes of an XER file. Fails only with an error whose message is the text
// of an XerError (see xer_read_error); everything else amiss becomes a warning. A large file's lines
// are read in pieces on the shared worker pool and joined in file order: the result is that of reading
// them one after another.
Result<XerFile> read_xer_tables(std::string_view bytes);

// The Error that read_xer_tables gives for an XerError.
inline Error xer_read_error(XerError error) { return Error(std::string(xer_error_text(error))); }

}  // namespace norvo
