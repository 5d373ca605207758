// Decoding an XER file and splitting it into its header and tables.
#include "norvo/xer/reader.hpp"

#include <charconv>
#include <cstring>

#include "norvo/text/unicode.hpp"

namespace norvo {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t kMaxTagWarnings = 50;
constexpr std::size_t kShownTagChars = 12;

bool starts_with_bytes(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Decodes `bytes`; text that needs no conversion is given as a view into `bytes` itself, anything
// else is decoded into `storage` and given as a view of it.
std::string_view decode_into(std::string_view bytes, std::string& storage, std::string& label) {
  std::string_view s = bytes;
  if (starts_with_bytes(s, kUtf8Bom)) s.remove_prefix(3);
  if (is_valid_utf8(s)) {
    label = "utf-8";
    return s;
  }
  if (starts_with_bytes(s, kUtf8Bom)) {
    storage = decode_utf8_lossy(s.substr(3));
    label = "utf-8";
  } else if (starts_with_bytes(s, "\xFF\xFE")) {
    storage = decode_utf16le(s.substr(2));
    label = "UTF-16LE";
  } else if (starts_with_bytes(s, "\xFE\xFF")) {
    storage = decode_utf16be(s.substr(2));
    label = "UTF-16BE";
  } else {
    storage = decode_windows1252(s);
    label = "windows-1252";
  }
  return storage;
}

std::string decimal(std::size_t n) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

// The next line of `text` from `pos`, without its line feed and without the carriage returns at its
// end; `pos` moves past the line feed (or to the end of the text).
std::string_view next_line(std::string_view text, std::size_t& pos) {
  const char* start = text.data() + pos;
  const std::size_t left = text.size() - pos;
  const void* nl = std::memchr(start, '\n', left);
  std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : left;
  pos += nl ? len + 1 : len;
  while (len > 0 && start[len - 1] == '\r') --len;
  return std::string_view(start, len);
}

// Makes room in a newly opened table for the lines up to the next line that starts with "%T", so
// that filling it does not copy its storage while it grows.
void reserve_table(XerTable& table, std::string_view text, std::size_t pos) {
  std::size_t end = text.find("\n%T", pos);
  if (end == std::string_view::npos) end = text.size();
  std::size_t lines = 1, tabs = 0;
  const char* p = text.data();
  for (std::size_t i = pos; i < end; ++i) {
    lines += p[i] == '\n';
    tabs += p[i] == '\t';
  }
  table.reserve(end - pos, lines, tabs + lines);
}

}  // namespace

DecodedText decode_xer_text(std::string_view bytes) {
  DecodedText out;
  std::string storage;
  const std::string_view text = decode_into(bytes, storage, out.encoding);
  if (text.data() == storage.data() && text.size() == storage.size()) {
    out.text = std::move(storage);
  } else {
    out.text.assign(text);
  }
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
  std::string storage;
  const std::string_view text = decode_into(bytes, storage, file.encoding);

  std::size_t pos = 0;
  const std::string_view header = next_line(text, pos);
  if (!header.starts_with("ERMHDR")) return xer_read_error(XerError::MissingHeader);
  {
    std::size_t start = 0, piece = 0;
    while (piece <= file.header.size()) {
      const std::size_t tab = header.find('\t', start);
      const std::string_view value = header.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
      if (piece > 0 && !value.empty()) file.header[piece - 1] = std::string(value);
      if (tab == std::string_view::npos) break;
      start = tab + 1;
      ++piece;
    }
  }

  XerTable* open = nullptr;
  bool end_mark_seen = false;
  std::size_t padded_rows = 0;
  std::size_t line_number = 1;
  while (pos < text.size()) {
    const std::size_t line_start = pos;
    const std::string_view line = next_line(text, pos);
    ++line_number;
    if (line.empty()) continue;

    // The tag is the text before the first tab; the rest the text after it.
    std::string_view tag, rest;
    if (line.size() >= 3 && line[0] == '%' && line[2] == '\t') {
      tag = line.substr(0, 2);
      rest = line.substr(3);
    } else {
      const std::size_t tab = line.find('\t');
      tag = line.substr(0, tab);
      rest = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }

    if (tag == "%R") {
      if (open) {
        if (open->append_tab_separated_row(rest, open->fields().size())) ++padded_rows;
      } else {
        file.warnings.push_back("line " + decimal(line_number) + ": %R row before any %T table");
      }
    } else if (tag == "%T") {
      file.tables.emplace_back(std::string(trim_white_space(rest)));
      open = &file.tables.back();
      reserve_table(*open, text, line_start);
    } else if (tag == "%F") {
      if (open) {
        std::vector<std::string> names;
        std::size_t start = 0;
        while (true) {
          const std::size_t tab = rest.find('\t', start);
          names.emplace_back(trim_white_space(rest.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
          if (tab == std::string_view::npos) break;
          start = tab + 1;
        }
        set_fields(*open, std::move(names));
      }
    } else if (tag == "%E") {
      end_mark_seen = true;
    } else if (file.warnings.size() < kMaxTagWarnings) {
      file.warnings.push_back("line " + decimal(line_number) + ": unrecognised record tag '" +
                              std::string(utf8_prefix(tag, kShownTagChars)) + "'");
    }
  }

  if (file.tables.empty()) return xer_read_error(XerError::NoTables);
  if (!end_mark_seen) file.warnings.emplace_back("no %E end marker \u2014 the file may be truncated");
  if (padded_rows > 0) {
    file.warnings.push_back(decimal(padded_rows) + " rows had fewer values than fields and were padded");
  }
  return file;
}

}  // namespace norvo
