#pragma once
// Downloads over HTTPS with libcurl: certificates always checked, redirects only to https and at most
// five, time-outs and a size cap. Plain http is taken only from the loopback address (a feed of one's
// own machine, as tests serve it).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "norvo/text/result.hpp"

namespace norvo::app {

struct DownloadLimits {
  uint64_t max_bytes = 512ull << 20;
  std::chrono::seconds connect_timeout{30};
  std::chrono::seconds total_timeout{30 * 60};
  std::chrono::seconds stall_timeout{60};     // a transfer slower than 1 byte/s for this long ends
  const std::atomic<bool>* cancel = nullptr;  // when it turns true the transfer ends
};

// Called after every chunk: the bytes received so far and the announced length, if any.
using DownloadProgress = std::function<void(uint64_t downloaded, std::optional<uint64_t> total)>;

// Fails unless the address is https, or http to 127.0.0.1, ::1 or localhost.
Status check_download_address(const std::string& url);

// The body of a successful answer (2xx), or why there is none.
Result<std::string> download(const std::string& url, const DownloadLimits& limits,
                             const DownloadProgress& progress = {});

}  // namespace norvo::app
