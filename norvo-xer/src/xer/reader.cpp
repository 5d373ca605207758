// Decoding an XER file and splitting it into its header and tables.
#include "norvo/xer/reader.hpp"

#include <cstring>

#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xer/decoding.hpp"

namespace norvo {

namespace {

constexpr std::size_t kMaxTagWarnings = 50;
constexpr std::size_t kShownTagChars = 12;

// Splits `text` at every tab.
template <class Fn>
void for_each_piece(std::string_view text, Fn&& fn) {
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = text.find('\t', start);
    if (tab == std::string_view::npos) {
      fn(text.substr(start));
      return;
    }
    fn(text.substr(start, tab - start));
    start = tab + 1;
  }
}

// The line-by-line reading of the decoded text, fed piece by piece (each piece holds whole lines).
class LineReader {
 public:
  explicit LineReader(XerFile& file) : file_(file) {}

  // Reads the lines of `text`; false once the header line is found missing.
  bool feed(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      const char* start = text.data() + pos;
      const std::size_t left = text.size() - pos;
      const void* nl = std::memchr(start, '\n', left);
      std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : left;
      pos += nl ? len + 1 : len;
      // Carriage returns at the end of a line, one or several, go; one inside a line stays.
      while (len > 0 && start[len - 1] == '\r') --len;
      if (!line(std::string_view(start, len))) return false;
    }
    return true;
  }

  bool header_seen() const { return line_number_ > 0; }

  // The closing warnings, after the line warnings.
  void finish() {
    if (!end_mark_seen_) file_.warnings.emplace_back("no %E end marker \u2014 the file may be truncated");
    if (padded_rows_ > 0) {
      file_.warnings.push_back(uint_text(padded_rows_) + " rows had fewer values than fields and were padded");
    }
  }

 private:
  bool line(std::string_view line) {
    ++line_number_;
    if (line_number_ == 1) return header(line);
    if (line.empty()) return true;

    // The tag is the text before the first tab (compared exactly); the rest the text after it.
    std::string_view tag, rest;
    if (line.size() >= 3 && line[0] == '%' && line[1] != '\t' && line[2] == '\t') {
      tag = line.substr(0, 2);
      rest = line.substr(3);
    } else {
      const std::size_t tab = line.find('\t');
      tag = line.substr(0, tab);
      rest = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }

    if (tag == "%R") {
      if (open_ != nullptr) {
        if (open_->append_tab_separated_row(rest, open_->fields().size())) ++padded_rows_;
      } else {
        file_.warnings.push_back("line " + uint_text(line_number_) + ": %R row before any %T table");
      }
    } else if (tag == "%T") {
      // Tables are appended as they open; the open one is always the last.
      file_.tables.emplace_back(std::string(trim_white_space(rest)));
      open_ = &file_.tables.back();
    } else if (tag == "%F") {
      if (open_ != nullptr) {
        std::vector<std::string> names;
        for_each_piece(rest, [&](std::string_view piece) { names.emplace_back(trim_white_space(piece)); });
        set_fields(*open_, std::move(names));
      }
    } else if (tag == "%E") {
      end_mark_seen_ = true;
    } else if (file_.warnings.size() < kMaxTagWarnings) {
      file_.warnings.push_back("line " + uint_text(line_number_) + ": unrecognised record tag '" +
                               std::string(utf8_prefix(tag, kShownTagChars)) + "'");
    }
    return true;
  }

  bool header(std::string_view line) {
    if (!line.starts_with("ERMHDR")) return false;
    std::size_t piece = 0;
    for_each_piece(line, [&](std::string_view value) {
      if (piece >= 1 && piece <= file_.header.size() && !value.empty()) file_.header[piece - 1] = std::string(value);
      ++piece;
    });
    return true;
  }

  XerFile& file_;
  XerTable* open_ = nullptr;
  bool end_mark_seen_ = false;
  std::size_t padded_rows_ = 0;
  std::size_t line_number_ = 0;
};

}  // namespace

DecodedText decode_xer_text(std::string_view bytes) {
  const DetectedEncoding d = detect_encoding(bytes);
  DecodedText out;
  out.encoding = d.label;
  append_decoded(d.decoder, d.bytes, out.text);
  return out;
}

std::string_view xer_error_text(XerError error) {
  switch (error) {
    case XerError::FileEmpty:
      return "file is empty";
    case XerError::MissingHeader:
      return "missing ERMHDR header line \u2014 this does not look like a Primavera XER file";
    case XerError::NoTables:
      return "no tables found in XER file";
  }
  return "unreadable XER file";
}

Result<XerFile> read_xer_tables(std::string_view bytes) {
  if (bytes.empty()) return xer_read_error(XerError::FileEmpty);

  XerFile file;
  const DetectedEncoding d = detect_encoding(bytes);
  file.encoding = d.label;
  LineReader reader(file);
  bool header_ok = true;
  if (d.decoder == Decoder::None) {
    header_ok = reader.feed(d.bytes);
  } else {
    std::string chunk;
    for (std::size_t pos = 0; pos < d.bytes.size() && header_ok;) {
      const std::size_t end = decode_piece_end(d.decoder, d.bytes, pos);
      chunk.clear();
      append_decoded(d.decoder, d.bytes.substr(pos, end - pos), chunk);
      header_ok = reader.feed(chunk);
      pos = end;
    }
  }
  // No text at all (a file of only a byte-order mark) has an empty first line.
  if (!header_ok || !reader.header_seen()) return xer_read_error(XerError::MissingHeader);
  if (file.tables.empty()) return xer_read_error(XerError::NoTables);
  reader.finish();
  return file;
}

}  // namespace norvo
