/*
 * Runs blocking HTTP requests on one libcurl handle that an agent keeps for its whole life, so
 * cookies set by one answer go out with later requests. EppmAgent::make sets the lasting options
 * once; request adds those of a single transfer and afterwards detaches the pointers to its
 * locals. During the transfer write_body collects the answer up to a cap and progress polls for a
 * stop. A failed transfer comes back as a transport failure, whereas an HTTP error status is still
 * an answer for the caller to judge. One handle serves one request at a time.
 */
#include "eppm_agent.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <curl/curl.h>
#include <openssl/crypto.h>

namespace norvo::connectors {

namespace {

struct Sink {
  // The flag tells an answer over the cap from other write errors, since libcurl reports the same
  // code for both.
  std::string body;
  bool over_cap = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // Checked before appending, so the body never grows past the cap, whatever length the server
  // announced.
  if (sink->body.size() + n > kEppmMaxAnswerBytes) {
    sink->over_cap = true;
    return 0;  // ends the transfer
  }
  sink->body.append(data, n);
  return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // libcurl calls this repeatedly, also while no data arrives, so a stop takes effect during a
  // stalled transfer. A null ended flag is skipped.
  const auto* abort = static_cast<const EppmAbort*>(user);
  if (abort->ended && abort->ended->load()) return 1;
  if (abort->stop.stop_requested()) return 1;
  return 0;
}

void global_init() {
  static std::once_flag once;
  // The global set-up has to come before the first handle, and call_once keeps agents made on
  // several threads from running it together.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The proxy for the host, from the first proxy variable that is set; none: direct connections.
std::string proxy_for(const std::string& base_url) {
  const size_t start = base_url.find("://") + 3;
  const size_t end = base_url.find_first_of(":/", start);
  const std::string host = base_url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!use_environment_proxy(host)) return "";
  // The order is fixed and does not depend on the address's scheme; a variable set to an empty
  // text is passed over.
  for (const char* name : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

}  // namespace

void wipe(std::string& secret) {
  // A plain memset before the text is dropped could be optimised away; OPENSSL_cleanse is not. It
  // must run before clear, which sets the size to zero.
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

Result<std::unique_ptr<EppmAgent>> EppmAgent::make(const std::string& base_url, const EppmTrust& trust) {
  global_init();
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (!info || !(info->features & CURL_VERSION_SSL))
    return Error("TLS unavailable: the HTTP client has no TLS support");
  CURL* curl = curl_easy_init();
  if (!curl) return Error("TLS unavailable: the HTTP client could not be started");
  std::unique_ptr<EppmAgent> agent(new EppmAgent());
  // From here the agent owns the handle, so the error return further down frees it through the
  // destructor.
  agent->handle_ = curl;
  // Keeps libcurl from using signals for time-outs, which do not suit a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory only
  // A redirect comes back as an answer with its 3xx status, so the request's headers are not sent
  // on to another address.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  // There is no limit on the total time: a transfer ends only after 300 seconds below one byte per
  // second, so a large, slow answer can finish.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 300L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Stops early when the announced length is over the cap; write_body covers answers that announce
  // none.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kEppmMaxAnswerBytes));
  const std::string proxy = proxy_for(base_url);
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());  // "" turns the environment's proxies off
  if (!trust.extra_ca_pem.empty()) {
    // CURL_BLOB_COPY makes libcurl keep its own copy, so trust need not outlive this call.
    curl_blob blob{const_cast<char*>(trust.extra_ca_pem.data()), trust.extra_ca_pem.size(), CURL_BLOB_COPY};
    if (curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
      return Error("TLS unavailable: the certificate authority could not be added");
  }
  return agent;
}

EppmAgent::~EppmAgent() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

EppmAgent::Outcome EppmAgent::request(bool post, const std::string& url, std::vector<std::string>& headers,
                                      const EppmAbort& abort) {
  CURL* curl = static_cast<CURL*>(handle_);
  curl_slist* list = nullptr;
  // The list holds copies, so the caller's strings can be wiped before the transfer starts. They
  // come back empty and must be built anew for the next request.
  for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
  for (std::string& h : headers) wipe(h);
  Sink sink;
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
  // Both branches set the method, because the handle still has the one from the previous request.
  if (post) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // The handle outlives this call, while the list, the error buffer and possibly abort do not;
  // left set, these would be dangling pointers.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
  // These are the second copies of the headers, wiped before their memory is freed.
  for (curl_slist* node = list; node; node = node->next) OPENSSL_cleanse(node->data, std::strlen(node->data));
  curl_slist_free_all(list);

  Outcome out;
  if (code != CURLE_OK) {
    out.failure.transport = true;
    // The cap shows up in two ways: the flag from write_body, or libcurl's own code for the size
    // limit. Otherwise the detailed error text is used, and the general text for the code when
    // that buffer is empty.
    if (sink.over_cap || code == CURLE_FILESIZE_EXCEEDED)
      out.failure.text = "the answer is larger than the limit of 512 MiB";
    else if (code == CURLE_ABORTED_BY_CALLBACK)
      out.failure.text = "the request was stopped";
    else
      out.failure.text = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
    return out;
  }
  out.answer = EppmAnswer{status, std::move(sink.body)};
  return out;
}

}  // namespace norvo::connectors
