// A large P6 XML export read in chunks on the worker pool: the cuts are found near evenly spaced
// places, each chunk is parsed as the content of an element of its own, and the objects are joined in
// document order. Every byte of the text is parsed once, in a chunk or in the frame (the prolog, the
// root's tags and the Project tags), so a chunk cut anywhere but between two elements of one level
// fails to parse, and the whole walk takes over. A chunk in the plain form P6 writes is scanned;
// expat reads any other chunk, and the frame.
#include "connectors/p6xml_chunks.hpp"

#include <string.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "connectors/p6xml_collect.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/text/worker_pool.hpp"
#include "norvo/xml/xml.hpp"

namespace norvo::connectors::p6xml {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kProject = "Project";
// Objects a project holds many of, never inside one another: a chunk may begin at one of these.
constexpr std::array<std::string_view, 5> kCutBefore = {"Activity", "Relationship", "ResourceAssignment", "WBS",
                                                        "ActivityExpense"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool ends_name(char c) { return is_space(c) || c == '>' || c == '/'; }

// Just past the ">" of the tag whose "<" is at `pos`, quoted attribute values skipped; npos when none.
std::size_t tag_end(std::string_view t, std::size_t pos) {
  char quote = 0;
  for (std::size_t i = pos + 1; i < t.size(); ++i) {
    const char c = t[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return npos;
}

bool self_closing(std::string_view t, std::size_t end) { return end >= 2 && t[end - 2] == '/'; }

struct RootTags {
  std::size_t open_end = 0;     // just past the root's start tag
  std::size_t close_begin = 0;  // the "<" of its end tag
};

// The root's tags, when the prolog holds nothing but the XML declaration, instructions, comments and
// blanks, and the root is an APIBusinessObjects element.
std::optional<RootTags> find_root(std::string_view t) {
  std::size_t p = 0;
  for (;;) {
    while (p < t.size() && is_space(t[p])) ++p;
    if (p + 1 >= t.size() || t[p] != '<') return std::nullopt;
    if (t[p + 1] == '?') {
      const std::size_t e = t.find("?>", p + 2);
      if (e == npos) return std::nullopt;
      p = e + 2;
    } else if (t.substr(p, 4) == "<!--") {
      const std::size_t e = t.find("-->", p + 4);
      if (e == npos) return std::nullopt;
      p = e + 3;
    } else if (t[p + 1] == '!') {
      return std::nullopt;  // a document type declaration: its entities belong to every chunk
    } else {
      break;
    }
  }
  RootTags root;
  root.open_end = tag_end(t, p);
  if (root.open_end == npos || self_closing(t, root.open_end)) return std::nullopt;
  std::size_t name_end = p + 1;
  while (name_end < root.open_end && !ends_name(t[name_end])) ++name_end;
  const std::string_view name = t.substr(p + 1, name_end - p - 1);
  if (xml::local_name_of(name) != kRoot) return std::nullopt;
  const std::string close = "</" + std::string(name);
  root.close_begin = t.rfind(close);
  if (root.close_begin == npos || root.close_begin < root.open_end) return std::nullopt;
  const std::size_t after = root.close_begin + close.size();
  if (after >= t.size() || !(is_space(t[after]) || t[after] == '>')) return std::nullopt;
  return root;
}

enum class Mark : uint8_t { Cut, ProjectOpen, ProjectClose, BaselineOpen, BaselineClose, Refused };

struct Place {
  std::size_t begin = 0;  // the "<"
  std::size_t end = 0;    // past the tag, for the Project tags
  Mark mark = Mark::Cut;
};

// The first place in [from, to) where an object a chunk may begin with starts.
std::optional<Place> cut_in(std::string_view t, std::size_t from, std::size_t to) {
  for (std::size_t p = from; p < to;) {
    const void* found = memchr(t.data() + p, '<', to - p);
    if (found == nullptr) return std::nullopt;
    p = static_cast<std::size_t>(static_cast<const char*>(found) - t.data());
    for (std::string_view name : kCutBefore) {
      const std::size_t after = p + 1 + name.size();
      if (after < t.size() && t.compare(p + 1, name.size(), name) == 0 && ends_name(t[after]))
        return Place{p, p, Mark::Cut};
    }
    ++p;
  }
  return std::nullopt;
}

// The Project and BaselineProject tags whose "<" is in [from, to), in order. Every such tag holds
// the "j" of "Project", a letter far rarer in the text than "<": the search runs from one to the next.
void tags_in(std::string_view t, std::size_t from, std::size_t to, std::vector<Place>& out) {
  constexpr std::string_view kOpenBaseline = "<Baseline";
  constexpr std::string_view kCloseBaseline = "</Baseline";
  const std::size_t search_end = std::min(t.size(), to + kCloseBaseline.size() + kProject.size());
  constexpr std::size_t kJ = 3;  // the place of the "j" in "Project"
  for (std::size_t j = from + kJ; j < search_end; ++j) {
    const void* found = memchr(t.data() + j, 'j', search_end - j);
    if (found == nullptr) return;
    j = static_cast<std::size_t>(static_cast<const char*>(found) - t.data());
    const std::size_t q = j - kJ;
    if (t.compare(q, kProject.size(), kProject) != 0) continue;
    const std::size_t after = q + kProject.size();
    const std::string_view before = t.substr(0, q);
    std::size_t p = 0;
    bool closing = false, baseline = false;
    if (before.ends_with('<')) {
      p = before.size() - 1;
    } else if (before.ends_with("</")) {
      p = before.size() - 2;
      closing = true;
    } else if (before.ends_with(kOpenBaseline)) {
      p = before.size() - kOpenBaseline.size();
      baseline = true;
    } else if (before.ends_with(kCloseBaseline)) {
      p = before.size() - kCloseBaseline.size();
      closing = baseline = true;
    } else {
      continue;
    }
    if (p < from || p >= to) continue;
    if (after >= t.size() || !ends_name(t[after])) continue;
    const std::size_t end = tag_end(t, p);
    if (end == npos) {
      out.push_back(Place{p, p, Mark::Refused});
    } else if (closing) {
      out.push_back(Place{p, end, baseline ? Mark::BaselineClose : Mark::ProjectClose});
    } else if (!self_closing(t, end)) {
      out.push_back(Place{p, end, baseline ? Mark::BaselineOpen : Mark::ProjectOpen});
    } else if (!baseline) {
      out.push_back(Place{p, end, Mark::Refused});  // an empty project: the whole walk reads it
    }
  }
}

enum class Level : uint8_t { Root, InProject, ProjectOpen, ProjectClose };

struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
  Level level = Level::Root;
};

// The ranges of the root's content in order, from the places found; none when they do not nest as
// the chunks need (a Project inside another or inside a baseline, a tag that does not end).
std::optional<std::vector<Range>> plan_ranges(const RootTags& root, const std::vector<Place>& places) {
  std::vector<Range> out;
  std::size_t at = root.open_end;
  Level level = Level::Root;
  bool in_baseline = false;
  auto emit = [&](std::size_t end, Level as) {
    if (end > at) out.push_back(Range{at, end, as});
    at = end;
  };
  for (const Place& p : places) {
    if (p.begin < at) return std::nullopt;
    switch (p.mark) {
      case Mark::Cut:
        if (!in_baseline) emit(p.begin, level);
        break;
      case Mark::ProjectOpen:
        if (level != Level::Root || in_baseline) return std::nullopt;
        emit(p.begin, Level::Root);
        out.push_back(Range{p.begin, p.end, Level::ProjectOpen});
        at = p.end;
        level = Level::InProject;
        break;
      case Mark::ProjectClose:
        if (level != Level::InProject || in_baseline) return std::nullopt;
        emit(p.begin, Level::InProject);
        out.push_back(Range{p.begin, p.end, Level::ProjectClose});
        at = p.end;
        level = Level::Root;
        break;
      case Mark::BaselineOpen:
        if (in_baseline) return std::nullopt;
        in_baseline = true;
        break;
      case Mark::BaselineClose:
        if (!in_baseline) return std::nullopt;
        in_baseline = false;
        break;
      case Mark::Refused:
        return std::nullopt;
    }
  }
  if (level != Level::Root || in_baseline || root.close_begin < at) return std::nullopt;
  emit(root.close_begin, Level::Root);
  return out;
}

// One chunk's objects, and the fields of the project holding it in document order.
struct Chunk {
  Batch batch;
  std::vector<std::pair<std::string, std::string>> project_fields;
};

// Reads the content of the root or of a Project as the whole walk does, given as the content of an
// element of its own (depth 1).
class ChunkWalker final : public xml::Walker {
 public:
  explicit ChunkWalker(bool in_project) : in_project_(in_project) { object_.use_slab(chunk.batch.set.row_slabs.add()); }
  Chunk chunk;

  Result<xml::Take> open(const xml::ElementHead& head, std::size_t depth) override {
    if (depth == 1) return xml::Take::Walk;
    const std::string_view name = head.local_name();
    if (name == kProject) return Error("a project the chunks do not read");
    if (name == "BaselineProject") {
      ++chunk.batch.counts[std::string(kBaselineCount)];
      return xml::Take::Skip;
    }
    if (is_object_name(name)) {
      object_.open(name, in_project_);
      return xml::Take::Fields;
    }
    return in_project_ ? xml::Take::Whole : xml::Take::Skip;
  }

  Status field(std::string_view name, std::optional<std::string_view> text, std::size_t) override {
    object_.field(name, text);
    return ok_status();
  }

  Status element(xml::Element&& e, std::size_t depth) override {
    if (depth > 2) {
      object_.element(std::move(e));
    } else if (in_project_ && !e.has_child_elements()) {
      chunk.project_fields.emplace_back(std::string(e.local_name()), std::string(element_text(&e)));
    }
    return ok_status();
  }

  Status close_fields(const xml::ElementHead& head, std::size_t, xml::ByteRange, bool had_child_elements,
                      std::optional<std::string_view> first_text) override {
    if (in_project_ && !had_child_elements)
      chunk.project_fields.emplace_back(std::string(head.local_name()),
                                        std::string(trim_white_space(first_text.value_or(std::string_view()))));
    object_.close(in_project_, chunk.batch);
    return ok_status();
  }

  Status close(const xml::ElementHead& head, std::size_t depth, xml::ByteRange, bool had_child_elements) override {
    if (depth == 1) return ok_status();
    const std::string_view name = head.local_name();
    if (name != "BaselineProject" && had_child_elements && !in_project_) ++chunk.batch.counts[std::string(name)];
    if (!had_child_elements && in_project_) chunk.project_fields.emplace_back(std::string(name), std::string());
    return ok_status();
  }

 private:
  bool in_project_;
  ObjectReader object_;
};

std::optional<Chunk> read_chunk(std::string_view text, bool in_project) {
  xml::ParseOptions options;
  if (in_project) --options.max_depth;  // the chunk's own element stands for the Project, one level down
  constexpr std::string_view kOpen = "<chunk>", kClose = "</chunk>";
  {
    // The plain form P6 writes is scanned; anything else in the chunk is expat's to read.
    ChunkWalker walker(in_project);
    if (xml::walk_plain_content(text, "chunk", walker, options)) return std::move(walker.chunk);
  }
  ChunkWalker walker(in_project);
  xml::Parser parser(walker, options);
  if (!parser.feed(kOpen) || !parser.feed(text) || !parser.feed(kClose) || !parser.finish()) return std::nullopt;
  return std::move(walker.chunk);
}

// Skips everything below the root: the frame only has to be well-formed.
class FrameWalker final : public xml::Walker {
 public:
  Result<xml::Take> open(const xml::ElementHead&, std::size_t depth) override {
    return depth == 1 ? xml::Take::Walk : xml::Take::Skip;
  }
  Status element(xml::Element&&, std::size_t) override { return ok_status(); }
  Status close(const xml::ElementHead&, std::size_t, xml::ByteRange, bool) override { return ok_status(); }
};

bool frame_reads(std::string_view t, const RootTags& root, const std::vector<Range>& ranges) {
  std::string frame(t.substr(0, root.open_end));
  for (const Range& r : ranges)
    if (r.level == Level::ProjectOpen || r.level == Level::ProjectClose) frame += t.substr(r.begin, r.end - r.begin);
  frame += t.substr(root.close_begin);
  FrameWalker walker;
  xml::Parser parser(walker);
  return parser.feed(frame).ok() && parser.finish().ok() && !parser.refers_outside();
}

// The first byte of the character holding byte `at` of a text, found within three bytes back; none
// when more continuation bytes than that come in a row, which is not UTF-8.
std::optional<std::size_t> character_begin(std::string_view bytes, std::size_t at) {
  at = std::min(bytes.size(), at);
  for (std::size_t back = 0; at > 0 && at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
       ++back, --at)
    if (back == 3) return std::nullopt;
  return at;
}

// Whether the bytes from the character holding `from` to the one holding `to` are valid UTF-8: the
// pieces a text is cut into this way are valid each exactly when the whole is.
bool valid_utf8_piece(std::string_view bytes, std::size_t from, std::size_t to) {
  const auto begin = character_begin(bytes, from), end = character_begin(bytes, to);
  return begin && end && is_valid_utf8(bytes.substr(*begin, *end - *begin));
}

}  // namespace

std::optional<std::string_view> utf8_text_on_pool(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const std::size_t pieces = (bytes.size() + kPiece - 1) / kPiece;
  std::atomic<bool> invalid{false};
  for_each_index_on_pool(pieces, WorkerPool::shared().threads(), [&](std::size_t k) {
    if (invalid.load(std::memory_order_relaxed)) return;
    if (!valid_utf8_piece(bytes, k * kPiece, (k + 1) * kPiece)) invalid.store(true, std::memory_order_relaxed);
  });
  if (invalid.load()) return std::nullopt;
  return bytes;
}

std::size_t chunk_bytes_for(std::size_t text_bytes) {
  const std::size_t chunks = std::size_t{4} * WorkerPool::shared().threads();
  return std::max<std::size_t>(std::size_t{64} << 10, text_bytes / chunks);
}

ChunkedRead read_chunked(std::string_view text, std::size_t chunk_bytes) {
  ChunkedRead out;
  if (text.size() > xml::ParseOptions{}.max_input_bytes) return out;
  const auto root = find_root(text);
  if (!root) return out;
  chunk_bytes = std::max<std::size_t>(chunk_bytes, 1);
  const unsigned helpers = WorkerPool::shared().threads();

  // The places to cut at and the Project tags, looked for in stretches of the content at once; the
  // stretches with the frame around them are checked as UTF-8 in the same pass.
  const std::size_t content = root->close_begin - root->open_end;
  const std::size_t stretches = (content + chunk_bytes - 1) / chunk_bytes;
  std::vector<std::vector<Place>> found(stretches);
  std::atomic<bool> invalid{stretches == 0 && !is_valid_utf8(text)};
  for_each_index_on_pool(stretches, helpers, [&](std::size_t k) {
    const std::size_t from = root->open_end + k * chunk_bytes;
    const std::size_t to = std::min(root->close_begin, from + chunk_bytes);
    if (!valid_utf8_piece(text, k == 0 ? 0 : from, k + 1 == stretches ? text.size() : to))
      invalid.store(true, std::memory_order_relaxed);
    std::vector<Place>& places = found[k];
    tags_in(text, from, to, places);
    if (k == 0) return;
    if (auto cut = cut_in(text, from, to)) places.push_back(*cut);
  });
  out.utf8 = !invalid.load();
  if (!*out.utf8) return out;
  std::vector<Place> places;
  for (std::vector<Place>& f : found) places.insert(places.end(), f.begin(), f.end());
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.begin < b.begin; });
  auto ranges = plan_ranges(*root, places);
  if (!ranges) return out;

  // Every chunk, and the frame, parsed at once.
  std::vector<std::optional<Chunk>> chunks(ranges->size());
  std::atomic<bool> failed{false};
  for_each_index_on_pool(ranges->size() + 1, helpers, [&](std::size_t i) {
    if (failed.load(std::memory_order_relaxed)) return;
    bool ok = true;
    if (i == ranges->size()) {
      ok = frame_reads(text, *root, *ranges);
    } else if (const Range& r = (*ranges)[i]; r.level == Level::Root || r.level == Level::InProject) {
      chunks[i] = read_chunk(text.substr(r.begin, r.end - r.begin), r.level == Level::InProject);
      ok = chunks[i].has_value();
    }
    if (!ok) failed.store(true, std::memory_order_relaxed);
  });
  if (failed.load()) return out;

  // The projects' fields in document order, so that each project's id is known before the rows
  // inside it that name no project take it: each chunk's rows take it on the pool as they join.
  std::vector<P6Row> projects;
  std::vector<std::size_t> project_of(ranges->size(), npos);
  for (std::size_t i = 0; i < ranges->size(); ++i) {
    if ((*ranges)[i].level == Level::ProjectOpen) projects.emplace_back();
    if ((*ranges)[i].level != Level::InProject) continue;
    project_of[i] = projects.size() - 1;
    for (const auto& [key, value] : chunks[i]->project_fields) projects.back().insert(key, value);
  }

  // Joined in document order.
  std::vector<Batch*> batches;
  std::vector<std::size_t> range_of;
  for (std::size_t i = 0; i < ranges->size(); ++i) {
    if (!chunks[i]) continue;
    batches.push_back(&chunks[i]->batch);
    range_of.push_back(i);
  }
  Batch all;
  all.set.projects = std::move(projects);
  append_batches(batches, all, [&](std::size_t b) {
    const std::size_t i = range_of[b];
    if (project_of[i] == npos) return;
    const P6Row& project = all.set.projects[project_of[i]];
    resolve_pending(chunks[i]->batch, 0, 0, project.get("ObjectId").value_or(std::string_view()));
  });
  chunks.clear();
  out.set = std::move(all.set);
  add_count_warnings(all.counts, *out.set);
  return out;
}

}  // namespace norvo::connectors::p6xml
