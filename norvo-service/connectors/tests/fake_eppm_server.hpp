/*
 * Runs an HTTP or HTTPS listener on a background thread, so client code can be tested over a real
 * socket. A GET or POST is copied into a SeenRequest, logged under a mutex, then passed to the
 * installed answer or the default one. A test builds the server, gives url() to the client, swaps
 * replies with set_answer() and reads the log with requests(). The mutex is needed because the
 * test thread and the handler threads share the log and the answer. small_project_answer can serve
 * as such an answer, choosing its JSON by the last path segment and, for projects, the filter.
 */
#pragma once
// A scripted stand-in for a P6 EPPM server on 127.0.0.1 (any free port) inside the test process. It
// records every request and answers each through `answer`, by default an empty JSON array for reads
// and a sign-in that sets a session cookie.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace norvo::testing {

// Owned copies, so they outlive the request. A missing parameter or header becomes an empty string
// and looks the same as one sent empty.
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

  FakeEppmServer() : FakeEppmServer(std::make_unique<httplib::Server>()) {}
  // The TLS variant, with the certificate and key in these PEM files.
  FakeEppmServer(const std::string& cert_path, const std::string& key_path)
      : FakeEppmServer(std::make_unique<httplib::SSLServer>(cert_path.c_str(), key_path.c_str())) {
    // A delegating constructor cannot initialise members itself, so this is set after the listener
    // is already running; only url() reads it.
    tls_ = true;
  }

  explicit FakeEppmServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      // Initialisers go by position and every field is a string, so a swapped pair would still
      // compile; keep them in the order of SeenRequest.
      SeenRequest seen{req.method,
                       req.target,
                       req.path,
                       req.get_param_value("Fields"),
                       req.get_param_value("Filter"),
                       req.get_header_value("Authorization"),
                       req.get_header_value("authToken"),
                       req.get_header_value("Cookie"),
                       req.get_header_value("Accept")};
      // The answer is copied under the lock but called outside it, so it may call requests() or
      // set_answer() without deadlock.
      Answer answer;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(seen);
        answer = answer_;
      }
      if (answer)
        answer(seen, res);
      else
        default_answer(seen, res);
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    // Binding before the thread starts means port_ is fixed, and url() correct, once the
    // constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
  }
  // stop() makes listen_after_bind() return, which lets join() finish; destroying a thread that is
  // still joinable would terminate the process.
  ~FakeEppmServer() {
    server_->stop();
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

  // Takes effect from the next request that reads answer_; one already being answered keeps its
  // copy. An empty function brings back default_answer.
  void set_answer(Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = std::move(answer);
  }
  // Returns a copy, so the caller can walk it while handlers keep appending.
  std::vector<SeenRequest> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
  }
  std::string url(const std::string& host = "127.0.0.1") const {
    return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + "/p6ws/restapi";
  }
  int port() const { return port_; }

 private:
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<SeenRequest> requests_;
  Answer answer_;
};

}  // namespace norvo::testing

namespace norvo::testing {

// Answers of a small P6 project (object id 77): two activities linked finish-to-start, one WBS node,
// one calendar; no resource, code or expense rows unless `with_codes`.
inline void small_project_answer(const SeenRequest& req, httplib::Response& res, bool with_codes = false) {
  // The added slash makes the whole last segment match: ".../restapi/project" is "project", but a
  // segment that merely ends in that word is not.
  auto entity = [&](const char* name) { return req.path.ends_with(std::string("/") + name); };
  std::string body = "[]";
  if (req.path.ends_with("/login")) {
    res.set_header("Set-Cookie", "JSESSIONID=abc123; Path=/");
    body = "";
  } else if (entity("project")) {
    // No filter lists both projects, the filter for 77 gives one bare object rather than an array,
    // and an unlisted filter keeps the empty array.
    if (req.filter == "ObjectId :lt: 0")
      body = "[]";
    else if (req.filter.empty())
      body =
          R"([{"ObjectId":77,"Id":"P-77","Name":"Plant","ParentEPSName":null},{"ObjectId":78,"Id":"P-78","Name":"Other"}])";
    else if (req.filter == "ObjectId :eq: 77")
      body = R"({"ObjectId":77,"Id":"P-77","Name":"Plant","DataDate":"2024-03-04T08:00:00",
                "PlannedStartDate":"2024-03-04T08:00:00","ActivityDefaultCalendarObjectId":5,
                "GUID":"{43AC9E2F-3033-40D7-879E-6E7825B73CEC}"})";
  } else if (entity("wbs")) {
    body = R"([{"ObjectId":900,"ProjectObjectId":77,"Code":"W","Name":"Work"}])";
  } else if (entity("activity")) {
    // The ids tie the rows together: WBS 900, calendar 5, project 77. At 8 hours a day, the 16
    // hours of A1 fill March 4 and 5, and the 8 hours of A2 fill March 6.
    body = R"([{"ObjectId":1,"Id":"A1","Name":"First","ProjectObjectId":77,"WBSObjectId":900,"CalendarObjectId":5,
                "Type":"Task Dependent","Status":"Not Started","PlannedDuration":16,"RemainingDuration":16,
                "PlannedStartDate":"2024-03-04T08:00:00","PlannedFinishDate":"2024-03-05T16:00:00"},
               {"ObjectId":2,"Id":"A2","Name":"Second","ProjectObjectId":77,"WBSObjectId":900,"CalendarObjectId":5,
                "Type":"Task Dependent","Status":"Not Started","PlannedDuration":8,"RemainingDuration":8,
                "PlannedStartDate":"2024-03-06T08:00:00","PlannedFinishDate":"2024-03-06T16:00:00"}])";
  } else if (entity("relationship")) {
    body =
        R"([{"ObjectId":10,"PredecessorActivityObjectId":1,"SuccessorActivityObjectId":2,"Type":"Finish to Start","Lag":0}])";
  } else if (entity("calendar")) {
    body = R"([{"ObjectId":5,"Name":"Standard","Type":"Global","HoursPerDay":8,"IsDefault":true}])";
  } else if (entity("activitycodeassignment") && with_codes) {
    // Only the assignment is answered; a read of code 300 or type 30 themselves still gets the
    // empty array.
    body = R"([{"ActivityObjectId":1,"ActivityCodeObjectId":300,"ActivityCodeTypeObjectId":30}])";
  }
  res.set_content(body, "application/json");
}

}  // namespace norvo::testing
