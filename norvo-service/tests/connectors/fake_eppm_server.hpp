#pragma once
// A scripted stand-in for a P6 EPPM server on 127.0.0.1 (any free port) inside the test process. It
// records every request and answers each through `answer`, by default an empty JSON array for reads
// and a sign-in that sets a session cookie.
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace norvo::testing {

struct SeenRequest {
  std::string method;
  std::string target;  // path and raw query
  std::string path;
  std::string fields;  // the decoded Fields parameter
  std::string filter;  // the decoded Filter parameter
  std::string authorization, auth_token, cookie, accept;
};

class FakeEppmServer {
 public:
  using Answer = std::function<void(const SeenRequest&, httplib::Response&)>;

  FakeEppmServer() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      SeenRequest seen{req.method, req.target, req.path, req.get_param_value("Fields"), req.get_param_value("Filter"),
                       req.get_header_value("Authorization"), req.get_header_value("authToken"),
                       req.get_header_value("Cookie"), req.get_header_value("Accept")};
      Answer answer;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(seen);
        answer = answer_;
      }
      if (answer) answer(seen, res);
      else default_answer(seen, res);
    };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~FakeEppmServer() {
    server_.stop();
    thread_.join();
  }

  static void default_answer(const SeenRequest& req, httplib::Response& res) {
    if (req.path.ends_with("/login")) {
      res.set_header("Set-Cookie", "JSESSIONID=abc123; Path=/");
      res.set_content("", "text/plain");
      return;
    }
    res.set_content("[]", "application/json");
  }

  void set_answer(Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(answer);
  }
  std::vector<SeenRequest> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/p6ws/restapi"; }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<SeenRequest> requests_;
  Answer answer_;
};

}  // namespace norvo::testing
