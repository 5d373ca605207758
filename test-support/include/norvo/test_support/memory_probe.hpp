#pragma once
// The peak resident memory of a benchmark, from /proc/self/status (Linux).
#include <sys/resource.h>

#include <fstream>
#include <optional>
#include <string>

namespace norvo::bench {

// A kB figure from /proc/self/status ("VmRSS", "VmHWM"), or -1.
inline long status_kb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':')
      return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

// Resets the peak resident memory to the current one, where the kernel allows it.
inline bool reset_peak_rss() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// The peak resident memory in kB: since the last reset, or since the process began.
inline long peak_rss_kb() {
  const long hwm = status_kb("VmHWM");
  if (hwm >= 0) return hwm;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Notes the resident memory and resets the peak when made, so that a peak read later tells what the
// work in between needed beyond what was already resident.
class MemoryProbe {
 public:
  MemoryProbe() : before_kb_(status_kb("VmRSS")), reset_(reset_peak_rss()) {}

  // `peak_kb` less the resident memory at the start; none where the kernel could not reset the peak.
  std::optional<long> extra_kb(long peak_kb) const {
    if (!reset_ || before_kb_ < 0) return std::nullopt;
    return peak_kb - before_kb_;
  }

 private:
  long before_kb_;
  bool reset_;
};

}  // namespace norvo::bench
