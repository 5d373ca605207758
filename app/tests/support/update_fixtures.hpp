#pragma once
// Test support for updates: keys and signatures made by Debian's minisign tool, and a release feed
// served on 127.0.0.1.
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "norvo/test_support/file_bytes.hpp"

namespace norvo::test {

namespace fs = std::filesystem;

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string to_base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

inline bool have_minisign() { return std::system("minisign -v >/dev/null 2>&1") == 0; }

// A key pair of the minisign tool in a folder of its own.
class MinisignTool {
 public:
  explicit MinisignTool(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    ok_ = run("minisign -G -W -p " + q(pub()) + " -s " + q(sec()));
  }
  bool ok() const { return ok_; }
  // The public key file's text, and that text in Base64 (the form of the build setting).
  std::string public_key_file() const { return test_support::read_file_bytes(pub()); }
  std::string public_key_setting() const { return to_base64(public_key_file()); }
  // The signature file's text for the file; legacy signs the file itself instead of its hash. The
  // trusted comment names the release the package is.
  std::optional<std::string> sign(const fs::path& file, bool legacy = false,
                                  const std::string& trusted = "version:0.3.0 platform:linux-x86_64") const {
    const fs::path sig = file.string() + ".minisig";
    fs::remove(sig);
    if (!run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + q(sec()) + " -m " + q(file) + " -x " + q(sig) +
             " -t " + q(trusted)))
      return std::nullopt;
    return test_support::read_file_bytes(sig);
  }

 private:
  static std::string q(const fs::path& p) {
    std::string out = "'";
    out += p.string();
    out += "'";
    return out;
  }
  static bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1 </dev/null").c_str()) == 0; }
  fs::path pub() const { return folder_ / "key.pub"; }
  fs::path sec() const { return folder_ / "key.sec"; }
  fs::path folder_;
  bool ok_ = false;
};

// A server on 127.0.0.1 that answers GET requests from a table of paths, in a thread of its own.
class FeedServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool chunked = false;          // no length announced
    bool stall = false;            // sends a first chunk, then nothing until the server ends
    std::optional<size_t> cut_at;  // announce the whole length, then close after this many bytes
  };

  FeedServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::optional<Answer> a;
      {
        std::lock_guard l(m_);
        ++requests_;
        if (auto it = answers_.find(req.path); it != answers_.end()) a = it->second;
      }
      if (!a) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      }
      res.status = a->status;
      auto body = std::make_shared<std::string>(a->body);
      if (a->stall) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [this, body](size_t offset, httplib::DataSink& sink) {
                                           if (offset == 0)
                                             return sink.write(body->data(), std::min<size_t>(100, body->size()));
                                           std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                           return !closing_.load() && sink.is_writable();
                                         });
      } else if (a->chunked) {
        res.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
          if (offset >= body->size()) {
            sink.done();
            return true;
          }
          const size_t n = std::min<size_t>(1000, body->size() - offset);
          return sink.write(body->data() + offset, n);
        });
      } else if (a->cut_at) {
        const size_t cut = *a->cut_at;
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset >= cut) return false;  // drops the connection
                                   return sink.write(body->data() + offset, std::min(cut, body->size()) - offset);
                                 });
      } else {
        res.set_content(a->body, "application/octet-stream");
      }
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~FeedServer() {
    closing_ = true;
    server_.stop();
    thread_.join();
  }
  void serve(const std::string& path, int status, std::string body, bool chunked = false,
             std::optional<size_t> cut_at = std::nullopt) {
    std::lock_guard l(m_);
    answers_[path] = Answer{status, std::move(body), chunked, false, cut_at};
  }
  void serve_stalling(const std::string& path, std::string body) {
    std::lock_guard l(m_);
    answers_[path] = Answer{200, std::move(body), true, true, std::nullopt};
  }
  int requests() {
    std::lock_guard l(m_);
    return requests_;
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::map<std::string, Answer> answers_;
  int requests_ = 0;
  std::atomic<bool> closing_{false};
};

}  // namespace norvo::test
