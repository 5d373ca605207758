#include "norvo/base/codec.hpp"

#include <libdeflate.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>

namespace norvo::base {

std::vector<uint8_t> sha256_digest(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  // EVP_Digest with SHA-256 cannot fail for in-memory input short of allocation failure.
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &len, EVP_sha256(), nullptr) != 1) len = 0;
  out.resize(len);
  return out;
}

std::string sha256_hex(std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::vector<uint8_t> d = sha256_digest(bytes);
  std::string hex;
  hex.reserve(d.size() * 2);
  for (uint8_t b : d) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

std::string sha256_hex(std::string_view bytes) {
  return sha256_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

namespace {

std::string zlib_message(const z_stream& zs, int rc) {
  if (zs.msg) return zs.msg;
  switch (rc) {
    case Z_MEM_ERROR:
      return "out of memory";
    case Z_BUF_ERROR:
      return "unexpected end of compressed data";
    case Z_DATA_ERROR:
      return "invalid compressed data";
    case Z_STREAM_ERROR:
      return "invalid compression state";
    default:
      return "compression error " + std::to_string(rc);
  }
}

}  // namespace

// Whole gzip members, one per call, with one libdeflate compressor kept for all of them. The bytes of a
// member depend on its text and the level alone.
class GzipDeflater {
 public:
  explicit GzipDeflater(int level) : compressor_(libdeflate_alloc_compressor(level)) {
    if (compressor_ == nullptr)
      error_ = Error(level < 0 || level > 12 ? "gzip: no compression level " + std::to_string(level)
                                             : std::string("gzip: out of memory"));
  }
  ~GzipDeflater() { libdeflate_free_compressor(compressor_); }
  GzipDeflater(const GzipDeflater&) = delete;
  GzipDeflater& operator=(const GzipDeflater&) = delete;

  // Appends one whole gzip member of `bytes` to `out`. The member is made in a buffer of the deflater's
  // own, sized for the worst case, and only its bytes are copied out: a member held until its turn
  // takes what it compressed to, never the room its text might have needed.
  Status member(std::span<const uint8_t> bytes, std::vector<uint8_t>& out) {
    if (compressor_ == nullptr) return *error_;
    const std::size_t bound = libdeflate_gzip_compress_bound(compressor_, bytes.size());
    if (scratch_bytes_ < bound) {
      // Left unwritten: the library writes what it makes, and only that is read.
      scratch_ = std::make_unique_for_overwrite<uint8_t[]>(bound);
      scratch_bytes_ = bound;
    }
    const std::size_t written =
        libdeflate_gzip_compress(compressor_, bytes.data(), bytes.size(), scratch_.get(), scratch_bytes_);
    // The bound holds for any input; no room is a fault of the library.
    if (written == 0) return Error("gzip: the compressed member did not fit its bound");
    if (out.empty()) out.reserve(written);
    out.insert(out.end(), scratch_.get(), scratch_.get() + written);
    return ok_status();
  }
  Status member(std::string_view text, std::vector<uint8_t>& out) {
    return member(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), out);
  }

  // The buffer this thread writes the text of parts into, kept from one part to the next: a fresh one for
  // each part would grow (and fault in) its memory anew every time.
  std::string& text_buffer(std::size_t piece_bytes) {
    if (text_.capacity() < piece_bytes) text_.reserve(piece_bytes + (std::size_t{64} << 10));
    text_.clear();
    return text_;
  }

 private:
  libdeflate_compressor* compressor_;
  std::optional<Error> error_;
  std::unique_ptr<uint8_t[]> scratch_;
  std::size_t scratch_bytes_ = 0;
  std::string text_;
};

Result<std::vector<uint8_t>> gzip_compress(std::span<const uint8_t> bytes, int level) {
  // zlib's deflate with the gzip wrapper (windowBits 15 + 16: a plain header).
  z_stream zs{};
  const int init = deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  if (init != Z_OK) return Error("gzip: " + zlib_message(zs, init));
  std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(std::min<std::size_t>(bytes.size(), ULONG_MAX))) + 64);
  std::size_t in_pos = 0;
  std::size_t out_pos = 0;
  for (;;) {
    const std::size_t in_chunk = std::min<std::size_t>(bytes.size() - in_pos, UINT_MAX);
    zs.next_in = const_cast<Bytef*>(bytes.data() + in_pos);
    zs.avail_in = static_cast<uInt>(in_chunk);
    if (out.size() - out_pos < 64) out.resize(out.size() * 2 + 64);
    const std::size_t out_chunk = std::min<std::size_t>(out.size() - out_pos, UINT_MAX);
    zs.next_out = out.data() + out_pos;
    zs.avail_out = static_cast<uInt>(out_chunk);
    const bool last = in_pos + in_chunk == bytes.size();
    const int rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
    in_pos += in_chunk - zs.avail_in;
    out_pos += out_chunk - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      Error e("gzip: " + zlib_message(zs, rc));
      deflateEnd(&zs);
      return e;
    }
  }
  deflateEnd(&zs);
  out.resize(out_pos);
  return out;
}

Result<std::vector<uint8_t>> gzip_compress(std::string_view bytes, int level) {
  return gzip_compress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), level);
}

namespace {

// How much text one call of GzipTextSource::more gives at most.
constexpr std::size_t kInflateStep = std::size_t{256} << 10;

}  // namespace

GzipTextSource::GzipTextSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

GzipTextSource::~GzipTextSource() {
  if (zs_ != nullptr) {
    inflateEnd(zs_);
    delete zs_;
  }
}

bool GzipTextSource::more(std::string& out) {
  while (!done_) {
    if (!member_open_) {
      // The next member begins here; the file has ended when nothing is left after a whole member.
      if (in_pos_ == bytes_.size() && zs_ != nullptr) {
        done_ = true;
        return false;
      }
      int rc = Z_OK;
      if (zs_ == nullptr) {
        zs_ = new z_stream{};
        rc = inflateInit2(zs_, 15 + 16);
      } else {
        rc = inflateReset(zs_);
      }
      if (rc != Z_OK) {
        error_ = Error("gzip: " + zlib_message(*zs_, rc));
        done_ = true;
        return false;
      }
      member_open_ = true;
    }
    const std::size_t in_chunk = std::min<std::size_t>(bytes_.size() - in_pos_, UINT_MAX);
    zs_->next_in = const_cast<Bytef*>(bytes_.data() + in_pos_);
    zs_->avail_in = static_cast<uInt>(in_chunk);
    const std::size_t at = out.size();
    out.resize(at + kInflateStep);
    zs_->next_out = reinterpret_cast<Bytef*>(out.data() + at);
    zs_->avail_out = static_cast<uInt>(kInflateStep);
    const int rc = inflate(zs_, Z_NO_FLUSH);
    in_pos_ += in_chunk - zs_->avail_in;
    const std::size_t produced = kInflateStep - zs_->avail_out;
    out.resize(at + produced);
    if (rc == Z_STREAM_END) {
      member_open_ = false;
    } else if (rc == Z_BUF_ERROR && in_pos_ == bytes_.size() && zs_->avail_out != 0) {
      error_ = Error("gzip: unexpected end of compressed data");
      done_ = true;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      error_ = Error("gzip: " + zlib_message(*zs_, rc));
      done_ = true;
    }
    if (produced > 0) return true;
  }
  return false;
}

void GzipTextSource::drain() {
  std::string scratch;
  while (more(scratch)) scratch.clear();
}

Result<std::string> gzip_decompress(std::span<const uint8_t> bytes) {
  GzipTextSource source(bytes);
  std::string out;
  out.reserve(bytes.size() * 4 + 1024);
  while (source.more(out)) {
  }
  if (source.error()) return *source.error();
  return out;
}

GzipMemberWriter::GzipMemberWriter(int level, unsigned threads, std::size_t piece_bytes)
    : level_(level), threads_(threads), piece_bytes_(piece_bytes) {
  if (threads_ == 0) threads_ = WorkerPool::shared().threads();
}

GzipMemberWriter::~GzipMemberWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  done_.notify_all();
  (void)loops_.close();  // the loops catch what they meet
}

void GzipMemberWriter::add_loop(std::unique_lock<std::mutex>& lock) {
  if (loops_queued_ >= threads_ || queue_.empty() || stopping_) return;
  ++loops_queued_;
  // Waking a sleeping pool thread takes a while: the lock is not held meanwhile.
  lock.unlock();
  loops_.submit([this] { work(); });
  lock.lock();
}

GzipDeflater& GzipMemberWriter::own_deflater() {
  if (!own_deflater_) own_deflater_ = std::make_unique<GzipDeflater>(level_);
  return *own_deflater_;
}

// The sink of a part being written: its pieces are numbered in order, and each is compressed at once on
// the thread that wrote it, while its text is still in that thread's cache. A member whose turn has come
// is joined to the output at once; a part whose turn has not come waits once it holds a few members, so
// that a part with a huge value (a name of a hundred megabytes) never keeps its members apart until the
// parts before it end. The first part not yet joined never waits, so the wait always ends.
class GzipMemberWriter::PartSink final : public json::TextSink {
 public:
  PartSink(GzipMemberWriter& writer, GzipDeflater& deflater, std::size_t index)
      : writer_(writer), deflater_(deflater), index_(index) {}
  void take(std::string& piece) override {
    Done done = writer_.compress(deflater_, piece);
    piece.clear();
    std::unique_lock lock(writer_.mutex_);
    writer_.finished_.emplace(std::pair{index_, pieces_++}, std::move(done));
    writer_.collect_ready();
    writer_.done_.wait(lock,
                       [&] { return index_ <= writer_.next_out_ || pieces_ < kMembersAhead || writer_.stopping_; });
  }
  std::size_t pieces() const { return pieces_; }

 private:
  // The members a part whose turn has not come holds before it waits.
  static constexpr std::size_t kMembersAhead = 4;
  GzipMemberWriter& writer_;
  GzipDeflater& deflater_;
  std::size_t index_;
  std::size_t pieces_ = 0;
};

GzipMemberWriter::Done GzipMemberWriter::compress(GzipDeflater& deflater, std::string_view text) {
  Done done;
  try {
    if (Status st = deflater.member(text, done.bytes); !st) done.error = st.take_error();
  } catch (const std::exception& e) {
    // Out of memory, most likely: the payload fails, the program goes on.
    done.bytes.clear();
    done.error = Error(std::string("gzip: ") + e.what());
  }
  return done;
}

std::string GzipMemberWriter::spare_buffer() {
  if (spare_.empty()) return std::string();
  std::string b = std::move(spare_.back());
  spare_.pop_back();
  return b;
}

void GzipMemberWriter::run_next(GzipDeflater& deflater, std::unique_lock<std::mutex>& lock) {
  Task task = std::move(queue_.front());
  queue_.pop_front();
  lock.unlock();
  if (task.part) {
    // Written here, in pieces of the same size as the calling thread's.
    PartSink sink(*this, deflater, task.index);
    std::optional<Error> failed;
    try {
      std::string& buffer = deflater.text_buffer(piece_bytes_);
      task.part(json::JsonOut(buffer, sink, piece_bytes_));
      if (!buffer.empty()) sink.take(buffer);
    } catch (const std::exception& e) {
      failed = Error(std::string("gzip: ") + e.what());
    }
    lock.lock();
    if (failed) finished_.emplace(std::pair{task.index, sink.pieces()}, Done{{}, failed});
    pieces_[task.index] = sink.pieces() + (failed ? 1 : 0);
  } else {
    Done done = compress(deflater, task.text);
    task.text.clear();
    lock.lock();
    finished_.emplace(std::pair{task.index, std::size_t{0}}, std::move(done));
    pieces_[task.index] = 1;
    if (spare_.size() < 2 * threads_ && task.text.capacity() > 0) spare_.push_back(std::move(task.text));
  }
  --in_flight_;
  if (!task.part) --texts_in_flight_;
  // Joined here, so that a part waiting for its turn (PartSink) learns of it from whoever ends the task.
  collect_ready();
  done_.notify_all();
}

void GzipMemberWriter::work() {
  GzipDeflater deflater(level_);
  std::unique_lock lock(mutex_);
  for (;;) {
    // A thread with nothing to do sleeps until a task is queued: it takes no processor time meanwhile.
    // Once the text is all handed over, a loop that finds the queue empty ends: the destructor then has
    // none to wake and wait for.
    wake_.wait(lock, [&] { return stopping_ || finishing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    // More work waits than this thread takes: another loop is queued from here, so that the threads
    // wake one another rather than the calling thread waking each.
    if (queue_.size() > 1) add_loop(lock);
    if (queue_.empty()) continue;
    run_next(deflater, lock);
  }
}

void GzipMemberWriter::collect_ready() {
  for (;;) {
    for (auto it = finished_.find({next_out_, next_sub_}); it != finished_.end();
         it = finished_.find({next_out_, next_sub_})) {
      if (it->second.error && !error_) error_ = it->second.error;
      joined_bytes_ += it->second.bytes.size();
      joined_.push_back(std::move(it->second.bytes));
      finished_.erase(it);
      ++next_sub_;
    }
    const auto count = pieces_.find(next_out_);
    if (count == pieces_.end() || next_sub_ < count->second) return;
    pieces_.erase(count);
    ++next_out_;
    next_sub_ = 0;
  }
}

template <class Ready>
void GzipMemberWriter::help_until(std::unique_lock<std::mutex>& lock, Ready ready) {
  while (!ready()) {
    if (!queue_.empty()) {
      run_next(own_deflater(), lock);
      // Joined as they come, so that the members done are not all held apart until the end.
      collect_ready();
      continue;
    }
    // Every task is on a worker: sleep until one ends.
    done_.wait(lock, [&] { return ready() || !queue_.empty(); });
    collect_ready();
  }
}

void GzipMemberWriter::queue(std::unique_lock<std::mutex>& lock, Task task) {
  if (first_) {
    queue_.push_back(Task{0, std::move(*first_), {}});
    first_.reset();
    ++in_flight_;
    ++texts_in_flight_;
  }
  // The pieces of text are bounded, so that the text waiting for a thread stays a few pieces long. A part
  // holds no text until a thread writes it, so parts are queued at once: were the calling thread to run
  // one itself while the bound held, the threads would run out of work until it came back to queue more.
  if (!task.part) {
    help_until(lock, [&] { return texts_in_flight_ < 2 * threads_; });
    ++texts_in_flight_;
  }
  queue_.push_back(std::move(task));
  ++in_flight_;
  wake_.notify_one();
  if (loops_queued_ == 0) add_loop(lock);
  collect_ready();
}

void GzipMemberWriter::take(std::string& piece) {
  if (!first_ && next_index_ == 0) {
    first_ = std::move(piece);
    piece = std::string();
    next_index_ = 1;
    return;
  }
  std::unique_lock lock(mutex_);
  queue(lock, Task{next_index_++, std::move(piece), {}});
  piece = spare_buffer();
}

void GzipMemberWriter::take_part(std::string& piece, json::TextPart part) {
  if (!piece.empty()) take(piece);
  std::unique_lock lock(mutex_);
  queue(lock, Task{next_index_++, std::string(), std::move(part)});
}

Result<std::vector<uint8_t>> GzipMemberWriter::finish() {
  std::unique_lock lock(mutex_);
  if (loops_queued_ == 0 && queue_.empty() && in_flight_ == 0) {
    // Nothing was handed out: one piece or none, one member, compressed here.
    lock.unlock();
    std::vector<uint8_t> out;
    if (Status st = own_deflater().member(first_ ? std::string_view(*first_) : std::string_view(), out); !st)
      return st.take_error();
    return out;
  }
  finishing_ = true;
  help_until(lock, [&] { return in_flight_ == 0; });
  collect_ready();
  if (error_) return *error_;
  std::vector<std::vector<uint8_t>> members = std::move(joined_);
  const std::size_t bytes = joined_bytes_;
  lock.unlock();
  std::vector<uint8_t> out;
  out.reserve(bytes);
  for (std::vector<uint8_t>& member : members) {
    out.insert(out.end(), member.begin(), member.end());
    std::vector<uint8_t>().swap(member);  // each goes once copied
  }
  return out;
}

}  // namespace norvo::base
