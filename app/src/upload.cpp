/*
 * Turns the page's upload arguments into bytes in memory, then into a file on disk. read_upload
 * checks the name and decodes the data without touching the disk; stage_upload then writes the
 * result. It appends the name to a path unchecked, so an Upload built any other way must already
 * hold a plain base name. Once the folder exists, a failed step removes what was made; after
 * success the caller owns the cleanup.
 */
#include "upload.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "norvo/base/file_write.hpp"

namespace norvo::app {

namespace {

bool is_base_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

Error system_error(const std::string& what, int err = errno) { return Error(what, {std::strerror(err)}); }

}  // namespace

Result<Upload> read_upload(const nlohmann::json& args) {
  if (!args.is_object() || !args.contains("name") || !args["name"].is_string()) return Error("missing argument 'name'");
  if (!args.contains("data") || !args["data"].is_string()) return Error("missing argument 'data'");
  Upload up;
  up.name = args["name"].get<std::string>();
  if (!is_base_name(up.name))
    return Error("the uploaded file's name must be a plain file name without folders: " + up.name);
  const std::string& data = args["data"].get_ref<const std::string&>();
  // Room for the largest possible result, cut to the real length after decoding: 10 characters
  // give 2 * 3 + 3 = 9 bytes.
  up.bytes.resize(data.size() / 4 * 3 + 3);
  size_t len = 0;
  const char* end = nullptr;
  // Line breaks are skipped. Given an end pointer, sodium stops at a bad character without
  // failing, so the end must also be compared.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(up.bytes.data()), up.bytes.size(), data.data(), data.size(),
                        "\r\n", &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != data.data() + data.size())
    return Error("the uploaded file's data is not valid Base64");
  up.bytes.resize(len);
  return up;
}

Result<StagedUpload> stage_upload(const Upload& upload, const std::filesystem::path& parent) {
  std::string templ = (parent / "upload-XXXXXX").string();
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return system_error("making a private folder for the uploaded file");
  StagedUpload staged;
  staged.folder = buf.data();
  staged.file = staged.folder / upload.name;
  const int fd = ::open(staged.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // The error is built before the cleanup, whose own calls may change errno.
    Error e = system_error("writing the uploaded file");
    remove_staged_upload(staged);
    return e;
  }
  if (const int err = base::write_all(fd, upload.bytes); err != 0) {
    Error e = system_error("writing the uploaded file", err);
    ::close(fd);
    remove_staged_upload(staged);
    return e;
  }
  if (::close(fd) != 0) {
    Error e = system_error("writing the uploaded file");
    remove_staged_upload(staged);
    return e;
  }
  return staged;
}

void remove_staged_upload(const StagedUpload& staged) {
  std::error_code ec;
  // The file goes first, since remove deletes a folder only when it is empty.
  std::filesystem::remove(staged.file, ec);
  std::filesystem::remove(staged.folder, ec);
}

}  // namespace norvo::app
