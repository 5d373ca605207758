// Editing the Tools menu of Primavera.Config.xml in place.
#include "norvo/p6/tools_menu.hpp"

#include <algorithm>

#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::p6 {

namespace {

using xml::each_element;
using xml::Element;
using xml::first_named;

// Edits the menu as text, using parsed byte ranges, so that bytes outside the edited places stay
// as they were. An edit first removes the program's own entries everywhere, then chooses the
// sections and inserts fresh entries into each. Since every insertion shifts later offsets, the
// text is parsed again before the next one. At the end the foreign entries are compared with those
// from the start, and the own entries are counted in each edited section; a mismatch returns an
// error instead of the text.
constexpr std::string_view kSections[] = {"P6Professional", "P6EPPM"};

// Ownership rests on the tag's prefix alone and is case-sensitive: Norvo_Old counts as own and is
// removed, norvo_Old is foreign and kept.
bool is_own(const Element& entry) { return entry.local_name().substr(0, 6) == "Norvo_"; }

struct EntryRef {
  std::string id;
  bool own = false;
  xml::ByteRange range;
};

// Collects the direct children of each External_Applications element, wherever it stands in the
// tree. The id joins the parent's name and the child's, as in
// "P6Professional/Norvo_Simulation_Suite"; duplicates are kept because callers compare and count
// them.
std::vector<EntryRef> entries_of(const Element& root) {
  std::vector<EntryRef> out;
  each_element(root, [&](const Element& e, const Element* parent) {
    if (e.local_name() != "External_Applications") return;
    const std::string section = parent ? std::string(parent->local_name()) : std::string();
    for (const Element& c : e.child_elements())
      out.push_back({section + "/" + std::string(c.local_name()), is_own(c), c.range});
  });
  return out;
}

// One CR LF pair anywhere decides for CR LF, so a file with mixed endings gets CR LF in its new
// lines.
std::string newline_of(std::string_view text) { return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n"; }

// Where new children go: before the end tag, and before the blanks and the line break that lead to it.
std::size_t insertion_point(std::string_view text, const Element& e) {
  std::string_view own = text.substr(e.range.begin, e.range.end - e.range.begin);
  // The last "</" in the element's own bytes is its end tag. In "<R>\n  <A/>\n</R>" it lies at 11,
  // and stepping over the line feed gives 10, so a new child lands after <A/> and the end tag
  // keeps its line. The caller must rule out self-closing elements first, since they have no such
  // tag.
  std::size_t p = e.range.begin + own.rfind("</");
  while (p > 0 && (text[p - 1] == ' ' || text[p - 1] == '\t')) --p;
  if (p > 0 && text[p - 1] == '\n') {
    --p;
    if (p > 0 && text[p - 1] == '\r') --p;
  }
  // In a file with line feeds only, a line feed written after a stray carriage return would make the
  // file's first CR LF pair, and the next edit would take CR LF for its newline: go before such returns.
  if (newline_of(text) == "\n")
    while (p > 0 && text[p - 1] == '\r') --p;
  return p;
}

// Tells <A/> from <A></A>, which a parsed tree need not distinguish. The first has no end tag to
// insert before and must be replaced as a whole.
bool written_empty(std::string_view text, const Element& e) {
  std::string_view own = text.substr(e.range.begin, e.range.end - e.range.begin);
  while (!own.empty() && (own.back() == ' ' || own.back() == '\t' || own.back() == '\r' || own.back() == '\n'))
    own.remove_suffix(1);
  return own.size() >= 2 && own.substr(own.size() - 2) == "/>";
}

// Text inserted before an end tag ends without a break because the break already standing there
// follows it. A second one would leave a blank line.
std::string without_trailing_breaks(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string replace_range(std::string_view text, xml::ByteRange r, std::string_view with) {
  std::string out(text.substr(0, r.begin));
  out += with;
  out += text.substr(r.end);
  return out;
}

std::string insert_at(std::string_view text, std::size_t at, std::string_view what) {
  std::string out(text.substr(0, at));
  out += what;
  out += text.substr(at);
  return out;
}

// Quotes and backslashes are escaped so that the borders between items stay clear in the error
// message.
std::string debug_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += '"';
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "]";
}

// Adds the rows at the deepest level that already exists: inside the section's
// External_Applications, else in a new one inside the section, else in a new section under the
// root. At each level a self-closing element is rewritten as an open and close pair. The text is
// parsed here because ranges from before an earlier insertion would no longer fit.
RegResult<std::string> insert_section(std::string_view text, std::string_view section, std::string_view exe,
                                      std::string_view working_dir, const std::vector<ToolsMenuEntry>& rows,
                                      const std::string& nl) {
  auto doc = parse_config_xml(text);
  if (auto* err = std::get_if<RegistrationError>(&doc)) return *err;
  const Element& root = std::get<Element>(doc);
  auto entries_with = [&](std::string_view indent) {
    std::string out;
    for (const auto& r : rows) out += format_menu_entry(r, exe, working_dir, indent, nl);
    return out;
  };
  if (const Element* s = first_named(root, section)) {
    if (const Element* e = s->child("External_Applications")) {
      const std::string p = line_indent(text, e->range.begin);
      // New entries take the indentation of the first existing child, or two spaces more than the
      // parent when there is none.
      std::string indent = p + "  ";
      for (const Element& c : e->child_elements()) {
        indent = line_indent(text, c.range.begin);
        break;
      }
      if (written_empty(text, *e))
        return replace_range(text, e->range,
                             "<External_Applications>" + nl + entries_with(indent) + p + "</External_Applications>");
      std::string_view own = text.substr(e->range.begin, e->range.end - e->range.begin);
      // insertion_point relies on finding an end tag, so its absence is reported here before any
      // offset is computed from it.
      if (own.find("</") == std::string_view::npos)
        return RegistrationError{RegistrationError::Kind::NotWellFormed, "External_Applications has no closing tag"};
      // The inserted text begins with a break and ends with the last entry's tag.
      // remove_own_entries takes away a break, the indentation and the entry, so registering again
      // does not pile up blank lines.
      return insert_at(text, insertion_point(text, *e), without_trailing_breaks(nl + entries_with(indent)));
    }
    const std::string q = line_indent(text, s->range.begin);
    const std::string x = q + "  ";
    const std::string element =
        x + "<External_Applications>" + nl + entries_with(x + "  ") + x + "</External_Applications>" + nl;
    const std::string name(section);
    if (written_empty(text, *s))
      return replace_range(text, s->range, "<" + name + ">" + nl + element + q + "</" + name + ">");
    return insert_at(text, insertion_point(text, *s), without_trailing_breaks(nl + element));
  }
  const std::string name(section);
  // A new section gets fixed indents of 2, 4 and 6 spaces, since there is no section whose layout
  // could be followed.
  const std::string sec = "  <" + name + ">" + nl + "    <External_Applications>" + nl + entries_with("      ") +
                          "    </External_Applications>" + nl + "  </" + name + ">";
  if (written_empty(text, root)) {
    const std::string rn(root.local_name());
    return replace_range(text, root.range, "<" + rn + ">" + nl + sec + nl + "</" + rn + ">");
  }
  return insert_at(text, insertion_point(text, root), nl + sec);
}

}  // namespace

std::string fmt_registration_error(const RegistrationError& error) {
  switch (error.kind) {
    case RegistrationError::Kind::NotWellFormed:
      return "Primavera.Config.xml is not well-formed XML: " + error.detail;
    case RegistrationError::Kind::UnsupportedEncoding:
      return "unsupported file encoding (" + error.detail + "); edit the file manually or re-save as UTF-8";
    case RegistrationError::Kind::ValidationFailed:
      return "validation failed after edit: " + error.detail;
    case RegistrationError::Kind::Io:
      // Io leaves the switch for the return below, which also covers a value outside the listed
      // kinds.
      break;
  }
  return "I/O error: " + error.detail;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for callers.
const std::vector<ToolsMenuEntry>& tools_menu_entries() {
  static const std::vector<ToolsMenuEntry> rows{{"Norvo_Simulation_Suite", "Norvo Simulation Suite", std::nullopt}};
  return rows;
}

// The match is exact and unknown text is not an error: "ppm" selects one section, while "PPM" or
// an empty string gives Auto.
RegistrationTarget registration_target_from(std::string_view text) {
  if (text == "ppm") return RegistrationTarget::Ppm;
  if (text == "eppm") return RegistrationTarget::Eppm;
  return RegistrationTarget::Auto;
}

RegResult<Element> parse_config_xml(std::string_view text) {
  xml::ParseOptions options;
  // Document type declarations are refused, so a file that has one is reported as not well-formed
  // and never reaches the editing steps.
  options.refuse_dtd = true;
  options.max_depth = 4096;
  auto doc = xml::parse_document(text, options);
  if (!doc.ok()) return RegistrationError{RegistrationError::Kind::NotWellFormed, doc.error().text()};
  return std::move(doc).value();
}

// Makes text fit for element content, with pure ASCII as output: "R&D é" becomes "R&amp;D &#233;".
// Quotes pass unchanged, which is enough between tags but would not be inside an attribute value.
std::string escape_xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Decoding whole code points matters here: escaping byte by byte would turn é into two wrong
    // references, 195 and 169, instead of 233.
    const auto step = utf8_next(text, pos);
    const char32_t c = step.code_point;
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c > 0x7F) {
      out += "&#";
      append_uint(out, c);
      out += ';';
    } else {
      out += static_cast<char>(c);
    }
    pos += step.length;
  }
  return out;
}

std::string menu_parameters(const std::optional<std::string>& module_id) {
  static constexpr std::pair<std::string_view, std::string_view> kOptions[] = {
      {"--project-ids", "$PROJECT_IDS"},
      {"--project-codes", "$PROJECT_CODES"},
      {"--selected-project", "$SELECTED_PROJECT_ID"},
      {"--selected-baseline", "$SELECTED_BASELINE_ID"},
      {"--db", "$CURRENT_DBNAME"},
      {"--alias", "$ALIASNAME"},
      {"--user", "$USER"},
      {"--lang", "$LANGUAGE"},
      {"--country", "$COUNTRY"},
      {"--calling-app", "$CALLING_APP"},
      {"--rundir", "$RUNDIR"},
      {"--tempdir", "$TEMPDIR"}};
  std::string out = "--from-p6";
  // The switch appears only when a module is given; an entry without one starts with --from-p6 and
  // goes straight on to the project options.
  if (module_id) out += " --module=" + *module_id;
  for (const auto& [option, macro] : kOptions) {
    out += ' ';
    out += option;
    // Quotes hold a value together if it contains blanks after its macro is replaced, as in
    // --db="$CURRENT_DBNAME".
    out += "=\"";
    out += macro;
    out += '"';
  }
  return out;
}

// The entry ends with a newline so that several can be joined directly; callers trim the last one
// where the file already has a break. Tags go in unescaped and must therefore be valid XML names,
// whereas the menu name, paths and parameters are escaped.
std::string format_menu_entry(const ToolsMenuEntry& entry, std::string_view exe, std::string_view working_dir,
                              std::string_view indent, std::string_view newline) {
  const std::string i(indent);
  const std::string c = i + "  ";
  const std::string n(newline);
  std::string out;
  out += i + "<" + entry.tag + ">" + n;
  out += c + "<Default></Default>" + n;
  out += c + "<Menu_Name>" + escape_xml_text(entry.menu_name) + "</Menu_Name>" + n;
  out += c + "<APIApplication>N</APIApplication>" + n;
  out += c + "<Application>" + escape_xml_text(exe) + "</Application>" + n;
  out += c + "<EnableIfNoProjects>Y</EnableIfNoProjects>" + n;
  out += c + "<Parameters>" + escape_xml_text(menu_parameters(entry.module_id)) + "</Parameters>" + n;
  out += c + "<VisibleInMenu>Y</VisibleInMenu>" + n;
  out += c + "<Working_Dir>" + escape_xml_text(working_dir) + "</Working_Dir>" + n;
  out += i + "</" + entry.tag + ">" + n;
  return out;
}

RegResult<std::vector<std::string>> list_foreign_entries(std::string_view text) {
  auto doc = parse_config_xml(text);
  if (auto* err = std::get_if<RegistrationError>(&doc)) return *err;
  std::vector<std::string> out;
  for (auto& e : entries_of(std::get<Element>(doc)))
    if (!e.own) out.push_back(std::move(e.id));
  // Sorting makes two lists comparable even when an edit changes where the sections stand.
  std::sort(out.begin(), out.end());
  return out;
}

RegResult<std::vector<std::string>> list_own_entries(std::string_view text) {
  auto doc = parse_config_xml(text);
  if (auto* err = std::get_if<RegistrationError>(&doc)) return *err;
  std::vector<std::string> out;
  for (auto& e : entries_of(std::get<Element>(doc)))
    if (e.own) out.push_back(std::move(e.id));
  return out;
}

RegResult<std::pair<std::string, std::size_t>> remove_own_entries(std::string_view text) {
  auto doc = parse_config_xml(text);
  if (auto* err = std::get_if<RegistrationError>(&doc)) return *err;
  std::vector<xml::ByteRange> ranges;
  for (const auto& e : entries_of(std::get<Element>(doc))) {
    if (!e.own) continue;
    // The range grows backwards over the indentation and one line break. For "A\n  <N/>\nB" the
    // element covers 4 to 8 and the start moves to 1, so erasing leaves "A\nB" without a blank
    // line.
    std::size_t b = e.range.begin;
    while (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
    if (b > 0 && text[b - 1] == '\n') {
      --b;
      if (b > 0 && text[b - 1] == '\r') --b;
    }
    ranges.push_back({b, e.range.end});
  }
  std::sort(ranges.begin(), ranges.end(), [](const xml::ByteRange& a, const xml::ByteRange& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
  });
  std::string out(text);
  // Erasing from the last range to the first keeps the offsets of the earlier ranges valid; going
  // forwards, each erase would shift those that follow.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) out.erase(it->begin, it->end - it->begin);
  return std::pair{std::move(out), ranges.size()};
}

// Returns the blanks at the start of the line holding the position, even if other tags stand
// between. For "  <A><B/>" and the position of <B/>, 5, the result is two spaces. A position past
// the end is cut to the text's length.
std::string line_indent(std::string_view text, std::size_t position) {
  position = std::min(position, text.size());
  const std::size_t nl = text.substr(0, position).rfind('\n');
  std::size_t start = nl == std::string_view::npos ? 0 : nl + 1;
  std::size_t end = start;
  while (end < position && (text[end] == ' ' || text[end] == '\t')) ++end;
  return std::string(text.substr(start, end - start));
}

RegResult<ToolsMenuEdit> edit_tools_menu(std::string_view text, RegistrationTarget target, std::string_view exe,
                                         std::string_view working_dir, const std::vector<ToolsMenuEntry>& entries) {
  auto before = list_foreign_entries(text);
  if (auto* err = std::get_if<RegistrationError>(&before)) return *err;
  auto stripped = remove_own_entries(text);
  if (auto* err = std::get_if<RegistrationError>(&stripped)) return *err;
  // Taken from the text as it was before removal, because the removed entries may have held the
  // file's only CR LF pairs.
  const std::string nl = newline_of(text);
  ToolsMenuEdit edit;
  edit.foreign_entries = std::move(std::get<0>(before));
  // Counts own entries from all sections, including one that the target does not select, since
  // removal ignores the target. The added count, by contrast, is per section: one entry written to
  // two sections counts as 1.
  edit.removed = std::get<0>(stripped).second;
  edit.added = entries.size();
  std::string current = std::move(std::get<0>(stripped).first);

  std::vector<std::string_view> chosen;
  if (target == RegistrationTarget::Ppm) {
    chosen = {kSections[0]};
  } else if (target == RegistrationTarget::Eppm) {
    chosen = {kSections[1]};
  } else {
    auto doc = parse_config_xml(current);
    if (auto* err = std::get_if<RegistrationError>(&doc)) return *err;
    // Auto edits those known sections that the file already has. If it has neither, both are
    // created, in the order of the table.
    for (auto s : kSections)
      if (first_named(std::get<Element>(doc), s)) chosen.push_back(s);
    if (chosen.empty()) chosen = {kSections[0], kSections[1]};
  }
  for (auto section : chosen) {
    auto next = insert_section(current, section, exe, working_dir, entries, nl);
    if (auto* err = std::get_if<RegistrationError>(&next)) return *err;
    current = std::move(std::get<std::string>(next));
    edit.sections_updated.emplace_back(section);
  }

  auto after = list_foreign_entries(current);
  if (auto* err = std::get_if<RegistrationError>(&after)) return *err;
  const auto& after_list = std::get<0>(after);
  // This guards against an insertion or removal that hit a neighbour's tags. The id lists must
  // match exactly, duplicates included.
  if (after_list != edit.foreign_entries)
    return RegistrationError{
        RegistrationError::Kind::ValidationFailed,
        "non-Norvo entries changed: before=" + debug_list(edit.foreign_entries) + " after=" + debug_list(after_list)};
  auto final_doc = parse_config_xml(current);
  if (auto* err = std::get_if<RegistrationError>(&final_doc)) return *err;
  for (const auto& section : edit.sections_updated) {
    std::size_t count = 0;
    each_element(std::get<Element>(final_doc), [&](const Element& e, const Element*) {
      if (e.local_name() != section) return;
      for (const Element& ea : e.child_elements()) {
        if (ea.local_name() != "External_Applications") continue;
        for (const Element& c : ea.child_elements())
          if (is_own(c)) ++count;
      }
    });
    // Foreign entries may be intact and the own ones still misplaced, so they are counted in the
    // final tree. With one entry wanted, both 0 and 2 are errors.
    if (count != entries.size())
      return RegistrationError{
          RegistrationError::Kind::ValidationFailed,
          section + ": expected " + uint_text(entries.size()) + " Norvo entries, found " + uint_text(count)};
  }
  edit.text = std::move(current);
  return edit;
}

}  // namespace norvo::p6
