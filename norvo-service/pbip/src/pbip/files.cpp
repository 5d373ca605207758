/*
 * Turns JSON values into text and puts project files on disk. pbip_write_json first makes the
 * whole text through append_value, then hands it to pbip_write_file, which checks the path for
 * links, makes the parent folders and replaces the target. Failures come back as a Status or
 * Result for the caller to pass on, and a value that cannot be serialised fails before the disk is
 * touched.
 */
#include "norvo/pbip/files.hpp"

#include <sys/stat.h>

#include "norvo/base/file_write.hpp"
#include "norvo/json/writer.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::pbip {

namespace fs = std::filesystem;

namespace {

void indent(std::string& out, int level) { out.append(static_cast<size_t>(level) * 2, ' '); }

// Appends one value, calling itself for members and elements with the level one higher. The caller
// has already placed the value's first line, so only inner lines and the closing bracket are
// indented: {"a":[1]} puts "a" after two spaces, 1 after four, the ] after two and the } after
// none. On an error, out keeps what was written so far, and pbip_json_text drops it.
Status append_value(std::string& out, const Json& value, int level) {
  switch (value.type()) {
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return ok_status();
      }
      out += "{\n";
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ",\n";
        first = false;
        if (!is_valid_utf8(key)) return Error("a JSON key is not UTF-8");
        indent(out, level + 1);
        json::write_json_string(out, key);
        out += ": ";
        if (Status st = append_value(out, member, level + 1); !st) return st;
      }
      out.push_back('\n');
      indent(out, level);
      out.push_back('}');
      return ok_status();
    }
    case Json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return ok_status();
      }
      out += "[\n";
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ",\n";
        first = false;
        indent(out, level + 1);
        if (Status st = append_value(out, element, level + 1); !st) return st;
      }
      out.push_back('\n');
      indent(out, level);
      out.push_back(']');
      return ok_status();
    }
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      if (!is_valid_utf8(text)) return Error("a JSON text is not UTF-8");
      json::write_json_string(out, text);
      return ok_status();
    }
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return ok_status();
    case Json::value_t::number_integer:
      json::write_json_int(out, value.get<int64_t>());
      return ok_status();
    case Json::value_t::number_unsigned:
      json::write_json_uint(out, value.get<uint64_t>());
      return ok_status();
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      json::write_json_number(out, d);
      return ok_status();
    }
    case Json::value_t::null:
      out += "null";
      return ok_status();
    // Binary and discarded values land here, as JSON text has no form for them.
    default:
      return Error("a JSON value cannot be written");
  }
}

}  // namespace

// No separator is added, so the path brings its own leading slash.
std::string pbip_schema(std::string_view path) {
  std::string out(kFabricSchemaBase);
  out.append(path);
  return out;
}

Result<std::string> pbip_json_text(const Json& value) {
  std::string out;
  if (Status st = append_value(out, value, 0); !st) return st.take_error();
  return out;
}

// Looks at each prefix of the path in turn, the last component included: /a/b is tested as /, /a
// and /a/b. lstat reports on a link itself, where stat would follow it.
Status pbip_check_no_links(const fs::path& path) {
  fs::path walked;
  for (const fs::path& part : path) {
    walked /= part;
    struct stat st {};
    if (::lstat(walked.c_str(), &st) != 0) return ok_status();  // nothing further exists
    if (S_ISLNK(st.st_mode))
      return Error("writing " + path.string(),
                   {walked.string() + " is a link; Norvo writes no project file through a link"});
  }
  return ok_status();
}

Status pbip_write_file(const fs::path& path, std::string_view bytes) {
  const std::string shown = path.string();
  // Must come before the folders are made, or they could be created on the far side of a link.
  if (Status st = pbip_check_no_links(path); !st) return st;
  const fs::path parent = path.parent_path();
  if (!parent.empty())
    if (Status st = base::create_private_folders(parent); !st) return st;
  // Beside the target and renamed over it: a reader, or a writer stopped half-way, never leaves a torn file.
  // Flushed to disk as one batch by the project writer, before the .pbip file that vouches for them.
  if (Status st = base::replace_file(path, bytes, base::FileAccess::Private, nullptr, base::FileSync::Batched); !st)
    return Error("writing " + shown, {st.error().message});
  return ok_status();
}

Status pbip_write_json(const fs::path& path, const Json& value) {
  auto text = pbip_json_text(value);
  if (!text) return text.take_error();
  return pbip_write_file(path, *text);
}

}  // namespace norvo::pbip
