// Decoding an XER file and splitting it into its header and tables.
#include "norvo/xer/reader.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/text/worker_pool.hpp"
#include "norvo/xer/decoding.hpp"
#include "reader_split.hpp"

namespace norvo {

namespace {

constexpr std::size_t kMaxTagWarnings = 50;
constexpr std::size_t kShownTagChars = 12;
// A file is read in about this many pieces, each within these bounds (a piece that is decoded
// is held decoded while it is read).
constexpr std::size_t kPiecesPerFile = 32;
constexpr std::size_t kMinPieceBytes = std::size_t{64} << 10;
constexpr std::size_t kMaxPieceBytes = std::size_t{4} << 20;
// At most this many blocks of row storage (16 MiB) are made ahead for the pieces.
constexpr std::size_t kMaxSupplyBlocks = 256;
// Bytes of the file per pool thread that helps read it: waking a thread costs more than reading a few
// pieces, and a file of a few megabytes is read while its digest is taken beside it, so more threads
// would only wait for the digest.
constexpr std::size_t kBytesPerHelper = std::size_t{1} << 20;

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

// A warning of one line, its number counted from the start of its piece until the pieces are joined.
struct LineWarning {
  enum class Kind : unsigned char { RowBeforeTable, UnknownTag };
  std::size_t line;
  Kind kind;
  std::string tag;  // the shown part of an unknown tag
};

// Where a piece's reading begins: at the header line (the first piece), after it where no table can
// be open, or inside the table some earlier line opened.
enum class PieceStart { Header, NoTable, InTable };

// What the lines of one piece give.
struct PieceResult {
  bool header_ok = true;
  std::array<std::optional<std::string>, 8> header;
  // The rows that belong to the table open where the piece begins (InTable), with the field names of
  // a %F line for it when the piece has one before its first %T.
  XerTable continued;
  bool continued_fields = false;
  // Rows of `continued` read before the open table's field count was known, so not filled up, and the
  // fewest values one of them has.
  std::size_t unsized_rows = 0;
  std::size_t fewest_values = 0;
  std::vector<XerTable> tables;
  // The %R-before-table warnings and the first kMaxTagWarnings tag warnings, in line order: no more
  // of the tag warnings can be kept once that many warnings are in.
  std::vector<LineWarning> warnings;
  std::size_t tag_warnings = 0;
  std::size_t lines = 0;
  std::size_t padded_rows = 0;
  bool end_mark = false;
};

// The line-by-line reading of one piece, fed text that holds whole lines.
class PieceReader {
 public:
  // `width` is the field count of the table open at the start (InTable), none when it is not known.
  PieceReader(PieceResult& out, PieceStart start, std::optional<std::size_t> width, XerBlockSupply* supply)
      : out_(out), supply_(supply), header_pending_(start == PieceStart::Header) {
    if (start == PieceStart::InTable) {
      open_ = &out_.continued;
      // The piece's rows are of this table up to the next %T: about a piece's worth of text.
      open_->draw_blocks_from(supply_, true);
      width_ = width.value_or(0);
      width_known_ = width.has_value();
    }
  }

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

 private:
  bool line(std::string_view line) {
    ++out_.lines;
    if (header_pending_) {
      header_pending_ = false;
      out_.header_ok = header(line);
      return out_.header_ok;
    }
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
      if (open_ == nullptr) {
        out_.warnings.push_back({out_.lines, LineWarning::Kind::RowBeforeTable, {}});
      } else if (width_known_) {
        if (open_->append_tab_separated_row(rest, width_)) ++out_.padded_rows;
      } else {
        open_->append_tab_separated_row(rest);
        const std::size_t values = open_->row(open_->row_count() - 1).size();
        out_.fewest_values = out_.unsized_rows == 0 ? values : std::min(out_.fewest_values, values);
        ++out_.unsized_rows;
      }
    } else if (tag == "%T") {
      out_.tables.emplace_back(std::string(trim_white_space(rest)));
      open_ = &out_.tables.back();
      open_->draw_blocks_from(supply_);
      width_ = 0;
      width_known_ = true;
    } else if (tag == "%F") {
      if (open_ != nullptr) {
        std::vector<std::string> names;
        for_each_piece(rest, [&](std::string_view piece) { names.emplace_back(trim_white_space(piece)); });
        width_ = names.size();
        width_known_ = true;
        set_fields(*open_, std::move(names));
        if (open_ == &out_.continued) out_.continued_fields = true;
      }
    } else if (tag == "%E") {
      out_.end_mark = true;
    } else if (out_.tag_warnings < kMaxTagWarnings) {
      ++out_.tag_warnings;
      out_.warnings.push_back(
          {out_.lines, LineWarning::Kind::UnknownTag, std::string(utf8_prefix(tag, kShownTagChars))});
    }
    return true;
  }

  bool header(std::string_view line) {
    if (!line.starts_with("ERMHDR")) return false;
    std::size_t piece = 0;
    for_each_piece(line, [&](std::string_view value) {
      if (piece >= 1 && piece <= out_.header.size() && !value.empty()) out_.header[piece - 1] = std::string(value);
      ++piece;
    });
    return true;
  }

  PieceResult& out_;
  XerBlockSupply* supply_;
  bool header_pending_;
  XerTable* open_ = nullptr;
  std::size_t width_ = 0;  // the field count of the open table: the least number of values of its rows
  bool width_known_ = true;
};

// Reads one piece of the file's bytes, decoding it first where the file needs it.
PieceResult read_piece(Decoder decoder, std::string_view bytes, PieceStart start, std::optional<std::size_t> width,
                       XerBlockSupply* supply = nullptr) {
  PieceResult out;
  PieceReader reader(out, start, width, supply);
  if (decoder == Decoder::None) {
    reader.feed(bytes);
  } else {
    std::string text;
    append_decoded(decoder, bytes, text);
    reader.feed(text);
  }
  out.continued.draw_blocks_from(nullptr);
  for (XerTable& t : out.tables) t.draw_blocks_from(nullptr);
  return out;
}

// Where the piece that starts at `pos` ends: after the first line feed at or beyond pos + piece_bytes - 1.
std::size_t piece_end(std::string_view bytes, std::size_t pos, std::size_t piece_bytes) {
  if (bytes.size() - pos <= piece_bytes) return bytes.size();
  const std::size_t from = pos + piece_bytes - 1;
  const void* nl = std::memchr(bytes.data() + from, '\n', bytes.size() - from);
  return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - bytes.data()) + 1 : bytes.size();
}

// The file as one piece of decoded text after another (for decodings whose pieces cannot be cut in the
// bytes at a line feed byte).
PieceResult read_decoded_whole(const DetectedEncoding& d) {
  PieceResult out;
  PieceReader reader(out, PieceStart::Header, std::nullopt, nullptr);
  for_each_decoded_piece(d, [&](std::string_view text) { return reader.feed(text); });
  if (out.lines == 0) out.header_ok = false;  // no text at all has an empty first line
  return out;
}

// Which pieces began inside a table before that table's field count or its very existence was known,
// where that matters (rows that would have been filled up, or rows and field lines before any table):
// each with the start it should have had. Found from the pieces' own results, in file order.
std::vector<std::pair<std::size_t, std::optional<std::size_t>>> pieces_to_read_again(
    const std::vector<PieceResult>& results) {
  std::vector<std::pair<std::size_t, std::optional<std::size_t>>> again;  // (piece, width of the open table)
  std::optional<std::size_t> open_width;  // the field count of the open table; none before any table
  for (std::size_t k = 0; k < results.size(); ++k) {
    const PieceResult& r = results[k];
    if (k > 0) {
      if (!open_width) {
        if (r.continued.row_count() > 0 || r.continued_fields) again.emplace_back(k, std::nullopt);
      } else {
        if (r.unsized_rows > 0 && r.fewest_values < *open_width) again.emplace_back(k, open_width);
        if (r.continued_fields) open_width = r.continued.fields().size();
      }
    }
    if (!r.tables.empty()) open_width = r.tables.back().fields().size();
  }
  return again;
}

// Joins the pieces' results, in file order, into `file` as one reading of the whole would have made
// them (every piece read with the start it needed: see pieces_to_read_again).
void join_pieces(XerFile& file, std::vector<PieceResult>& results) {
  std::size_t lines_before = 0;
  std::size_t padded_rows = 0;
  bool end_mark = false;
  for (std::size_t k = 0; k < results.size(); ++k) {
    PieceResult* r = &results[k];
    if (k == 0) file.header = std::move(r->header);
    if (k > 0 && !file.tables.empty()) {
      XerTable* open = &file.tables.back();
      open->take_rows(std::move(r->continued));
      if (r->continued_fields) set_fields(*open, r->continued.fields());
    }
    for (LineWarning& w : r->warnings) {
      if (w.kind == LineWarning::Kind::RowBeforeTable) {
        file.warnings.push_back("line " + uint_text(lines_before + w.line) + ": %R row before any %T table");
      } else if (file.warnings.size() < kMaxTagWarnings) {
        file.warnings.push_back("line " + uint_text(lines_before + w.line) + ": unrecognised record tag '" + w.tag +
                                "'");
      }
    }
    if (file.tables.empty()) {
      file.tables = std::move(r->tables);
    } else {
      for (XerTable& t : r->tables) file.tables.push_back(std::move(t));
    }
    lines_before += r->lines;
    padded_rows += r->padded_rows;
    end_mark = end_mark || r->end_mark;
    *r = PieceResult();
  }
  if (!end_mark) file.warnings.emplace_back("no %E end marker \u2014 the file may be truncated");
  if (padded_rows > 0) {
    file.warnings.push_back(uint_text(padded_rows) + " rows had fewer values than fields and were padded");
  }
}

}  // namespace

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

namespace xer_detail {

std::size_t default_piece_bytes(std::size_t file_bytes) {
  return std::clamp(file_bytes / kPiecesPerFile, kMinPieceBytes, kMaxPieceBytes);
}

Result<XerFile> read_xer_tables_in_pieces(std::string_view bytes, std::size_t piece_bytes) {
  if (bytes.empty()) return xer_read_error(XerError::FileEmpty);

  XerFile file;
  const DetectedEncoding d = detect_encoding(bytes);
  file.encoding = d.label;
  std::vector<PieceResult> results;
  std::vector<std::string_view> pieces;
  if (d.decoder == Decoder::Utf16Le || d.decoder == Decoder::Utf16Be) {
    results.push_back(read_decoded_whole(d));
  } else {
    // Every other decoding keeps each byte below 0x80 as it is and makes no such byte of others, so
    // the lines, their tags and the header's first word are found in the bytes.
    if (!d.bytes.starts_with("ERMHDR")) return xer_read_error(XerError::MissingHeader);
    for (std::size_t pos = 0; pos < d.bytes.size();) {
      const std::size_t end = piece_end(d.bytes, pos, std::max<std::size_t>(piece_bytes, 1));
      pieces.push_back(d.bytes.substr(pos, end - pos));
      pos = end;
    }
    results.resize(pieces.size());
    // The larger blocks of the tables are made here, so their memory is this thread's to use again
    // (for the schedule built next) once the tables are gone; those left over go right after reading.
    std::optional<XerBlockSupply> supply;
    if (pieces.size() > 1)
      supply.emplace(std::min(d.bytes.size() / 2 * 3 / XerBlockSupply::kBlockBytes + pieces.size(), kMaxSupplyBlocks));
    XerBlockSupply* const blocks = supply ? &*supply : nullptr;
    const auto helpers =
        static_cast<unsigned>(std::min<std::size_t>(WorkerPool::shared().threads(), d.bytes.size() / kBytesPerHelper));
    for_each_index_on_pool(pieces.size(), helpers, [&](std::size_t k) {
      results[k] =
          read_piece(d.decoder, pieces[k], k == 0 ? PieceStart::Header : PieceStart::InTable, std::nullopt, blocks);
    });
    // Pieces that began where their start could not be known are read again, now that it is.
    const auto again = pieces_to_read_again(results);
    for_each_index_on_pool(again.size(), helpers, [&](std::size_t i) {
      const auto& [k, width] = again[i];
      results[k] = PieceResult();
      results[k] = read_piece(d.decoder, pieces[k], width ? PieceStart::InTable : PieceStart::NoTable, width, blocks);
    });
  }
  if (!results[0].header_ok) return xer_read_error(XerError::MissingHeader);
  join_pieces(file, results);
  if (file.tables.empty()) return xer_read_error(XerError::NoTables);
  return file;
}

}  // namespace xer_detail

Result<XerFile> read_xer_tables(std::string_view bytes) {
  return xer_detail::read_xer_tables_in_pieces(bytes, xer_detail::default_piece_bytes(bytes.size()));
}

}  // namespace norvo
