#pragma once
// Byte codecs of the store: SHA-256 digests and gzip (RFC 1952) streams.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/json/reader.hpp"
#include "norvo/json/writer.hpp"
#include "norvo/text/result.hpp"
#include "norvo/text/worker_pool.hpp"

struct z_stream_s;

namespace norvo::base {

// SHA-256 (FIPS 180-4) of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::span<const uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);
// The raw 32-byte digest.
std::vector<uint8_t> sha256_digest(std::span<const uint8_t> bytes);

// A gzip stream with a plain header (no file name, no comment), by zlib's deflate at the given level (0..9).
Result<std::vector<uint8_t>> gzip_compress(std::span<const uint8_t> bytes, int level);
Result<std::vector<uint8_t>> gzip_compress(std::string_view bytes, int level);
// Decompresses a complete gzip file: one member or several in a row, each checked whole; a damaged or
// truncated stream, or bytes after the last member that begin none, is an error.
Result<std::string> gzip_decompress(std::span<const uint8_t> bytes);

// Decompresses a gzip file piece by piece, as gzip_decompress does, for a reader that streams. At
// the end (`more` false) `error()` tells whether the stream was whole.
class GzipTextSource final : public json::TextSource {
 public:
  // `bytes` must outlive the source.
  explicit GzipTextSource(std::span<const uint8_t> bytes);
  ~GzipTextSource() override;
  GzipTextSource(const GzipTextSource&) = delete;
  GzipTextSource& operator=(const GzipTextSource&) = delete;

  bool more(std::string& out) override;
  // Decompresses what is left, dropping it, so that error() speaks for the whole stream.
  void drain();
  // The decompressor's error, once met.
  const std::optional<Error>& error() const { return error_; }

 private:
  std::span<const uint8_t> bytes_;
  z_stream_s* zs_ = nullptr;
  std::size_t in_pos_ = 0;
  bool member_open_ = false;  // inside a member whose end has not been met
  bool done_ = false;
  std::optional<Error> error_;
};

// One whole gzip member after another with one compressor (internal to the codecs).
class GzipDeflater;

// Compresses a text given piece by piece into a gzip file of independent members, one per piece, on
// several threads at once (the shared pool's; the calling thread runs queued work itself whenever it
// would otherwise wait). It also takes parts of the text to write (take_part): each is written on a
// worker, cut into pieces of `piece_bytes` at its piece boundaries, each piece a member compressed there
// as it comes. The output depends on the text and its cuts alone, never on the number of threads; every
// gzip reader takes a file of several members as the text of all of them joined. The members are
// libdeflate's, at its `level` (0..12; 1 is faster than zlib's fastest and smaller too).
// Memory stays bounded whatever the text: a few pieces of text wait for a thread, a member waiting for
// its turn keeps only its compressed bytes, and a part whose turn has not come waits once it holds a
// few members; what has had its turn is joined to the output at once.
class GzipMemberWriter final : public json::TextSink {
 public:
  // Up to `threads` pool threads compress pieces at once; 0 takes as many as the shared pool has.
  explicit GzipMemberWriter(int level, unsigned threads = 0, std::size_t piece_bytes = std::size_t{512} << 10);
  ~GzipMemberWriter() override;
  GzipMemberWriter(const GzipMemberWriter&) = delete;
  GzipMemberWriter& operator=(const GzipMemberWriter&) = delete;

  // Takes a piece of the text (waiting while too many are on their way) and gives back an empty buffer.
  void take(std::string& piece) override;
  bool takes_parts() const override { return true; }
  void take_part(std::string& piece, json::TextPart part) override;
  // Waits for every piece and part and returns the members in their order, or the first error.
  Result<std::vector<uint8_t>> finish();

 private:
  class PartSink;
  struct Task {
    std::size_t index = 0;  // the place in the text
    std::string text;       // a piece to compress
    json::TextPart part;    // or a part to write, each of its pieces compressed as it comes
  };
  struct Done {
    std::vector<uint8_t> bytes;
    std::optional<Error> error;
  };
  // Queues another loop on the pool while fewer than `threads_` are queued and work waits.
  void add_loop(std::unique_lock<std::mutex>& lock);
  void work();
  // Runs the first queued task on this thread: taken under `lock`, run without it, done under it again.
  void run_next(GzipDeflater& deflater, std::unique_lock<std::mutex>& lock);
  GzipDeflater& own_deflater();
  // Until `ready()`: the calling thread runs the queued tasks itself, the oldest first, and once every
  // task is on a worker, waits for one to end.
  template <class Ready>
  void help_until(std::unique_lock<std::mutex>& lock, Ready ready);
  void collect_ready();
  void queue(std::unique_lock<std::mutex>& lock, Task task);
  static Done compress(GzipDeflater& deflater, std::string_view text);
  std::string spare_buffer();

  int level_;
  unsigned threads_;
  std::size_t piece_bytes_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a task queued, or stopping
  std::condition_variable done_;  // a task done
  std::deque<Task> queue_;
  std::map<std::pair<std::size_t, std::size_t>, Done> finished_;  // by (index, member within the task)
  std::map<std::size_t, std::size_t> pieces_;                     // the number of members of each task done
  std::vector<std::string> spare_;                                // emptied buffers to hand back
  unsigned loops_queued_ = 0;                                     // the pool loops queued; each runs until stopping
  std::unique_ptr<GzipDeflater> own_deflater_;                    // the calling thread's, when it helps
  std::optional<std::string> first_;  // the first piece, kept back: a text of one piece needs no thread
  std::size_t next_index_ = 0;        // index of the next task
  std::size_t next_out_ = 0;          // index of the next task to join to the output
  std::size_t next_sub_ = 0;          // and of its next member
  std::size_t in_flight_ = 0;         // tasks queued or running
  std::size_t texts_in_flight_ = 0;   // of which pieces of text (not parts)
  bool finishing_ = false;            // every task is queued (finish has begun)
  bool stopping_ = false;
  // The members joined so far, in order: each is moved here under the lock, and finish() copies them
  // into one buffer of their exact size without it, so that no thread waits for the copying.
  std::vector<std::vector<uint8_t>> joined_;
  std::size_t joined_bytes_ = 0;
  std::optional<Error> error_;
  PoolTasks loops_;  // closed in the destructor, before the members above go
};

}  // namespace norvo::base
