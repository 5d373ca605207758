/*
 * Finds the page file for a request path among the files held in the configuration and prepares it
 * for sending. A lookup gives the stored bytes, perhaps Brotli-compressed, with their type and
 * plain size; page_file_plain unpacks them when plain text is needed. The bridge script goes into
 * plain HTML only, so compressed pages must be unpacked first.
 */
#include "page_files.hpp"

#include <brotli/decode.h>

#include <array>
#include <utility>

#include "norvo/text/ascii.hpp"

namespace norvo::app {

std::string content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  }};
  const std::string lower = ascii_lower(path);
  // The order of the table does not matter: each extension includes its only dot, so a path can
  // end in at most one of them, and ".mjs" does not match ".js".
  for (const auto& [ext, type] : kTypes)
    if (lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
      return std::string(type);
  return "application/octet-stream";
}

PageFile lookup_page_file(const AppConfig& config, std::string_view request_path) {
  std::string base(request_path);
  std::string folder = base;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Cleared so that "/" gives "/index.html" and not "//index.html". For "/docs/" the candidates
  // are "/docs/", "/docs/.html" and "/docs/index.html".
  if (folder == "/") folder.clear();
  const std::string candidates[] = {base, base + ".html", folder + "/index.html"};
  for (const auto& c : candidates) {
    if (auto it = config.files.find(c); it != config.files.end())
      return PageFile{c, it->second.bytes, content_type_for(c), it->second.brotli, it->second.plain_size};
  }
  // Unknown paths get the start page, not an error. The configuration must hold "/index.html",
  // since at() throws without it.
  const auto& index = config.files.at("/index.html");
  return PageFile{"/index.html", index.bytes, content_type_for("/index.html"), index.brotli, index.plain_size};
}

Result<std::string> page_file_plain(const PageFile& file) {
  if (!file.brotli) return std::string(file.bytes);
  std::string out(file.plain_size, '\0');
  // Goes in as the room available and comes back as the bytes written; a result shorter than
  // plain_size is an error too.
  size_t size = out.size();
  const auto r = BrotliDecoderDecompress(file.bytes.size(), reinterpret_cast<const uint8_t*>(file.bytes.data()), &size,
                                         reinterpret_cast<uint8_t*>(out.data()));
  if (r != BROTLI_DECODER_RESULT_SUCCESS || size != file.plain_size)
    return Error("reading the page file " + file.path, {"its stored bytes are damaged"});
  return out;
}

std::string with_bridge_script(std::string_view html) {
  static constexpr std::string_view kTag = "<script src=\"/__norvo/bridge.js\"></script>";
  // Lowering ASCII letters keeps the length, so positions found in the copy hold for html.
  const std::string lower = ascii_lower(html);
  // After the opening <head> tag, else after <html>, else at the very start.
  auto after_tag = [&lower](std::string_view name) -> size_t {
    for (size_t pos = lower.find(name); pos != std::string::npos; pos = lower.find(name, pos + 1)) {
      const size_t end = pos + name.size();
      // The character after the name tells "<head>" from "<header>". In "<html><head><title>" the
      // match starts at 6, its ">" is at 11, and the script goes in at 12, ahead of the head's own
      // scripts.
      const char next = end < lower.size() ? lower[end] : '\0';
      if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r') {
        const size_t close = lower.find('>', pos);
        return close == std::string::npos ? std::string::npos : close + 1;
      }
    }
    return std::string::npos;
  };
  size_t at = after_tag("<head");
  if (at == std::string::npos) at = after_tag("<html");
  std::string out;
  out.reserve(html.size() + kTag.size());
  if (at == std::string::npos) {
    out.append(kTag);
    out.append(html);
  } else {
    out.append(html.substr(0, at));
    out.append(kTag);
    out.append(html.substr(at));
  }
  return out;
}

}  // namespace norvo::app
