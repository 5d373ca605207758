#pragma once
// A list of activity ids that keeps its first id in place. Nearly every activity of a result has at most one
// driving predecessor, so a result of many activities allocates only for the few that have more; a longer
// list moves to the heap and grows there like a vector.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace norvo::cpm {

class IdList {
 public:
  using value_type = int64_t;
  using size_type = size_t;
  using iterator = int64_t*;
  using const_iterator = const int64_t*;
  static constexpr uint32_t kInline = 1;  // ids held without an allocation

  IdList() = default;
  IdList(std::initializer_list<int64_t> ids) { assign(ids.begin(), ids.end()); }
  IdList(const IdList& o) { assign(o.begin(), o.end()); }
  IdList(IdList&& o) noexcept { take(o); }
  IdList& operator=(const IdList& o) {
    if (this != &o) assign(o.begin(), o.end());
    return *this;
  }
  IdList& operator=(IdList&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  ~IdList() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int64_t* data() { return on_heap() ? heap_ : inline_; }
  const int64_t* data() const { return on_heap() ? heap_ : inline_; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  int64_t& operator[](size_t k) { return data()[k]; }
  const int64_t& operator[](size_t k) const { return data()[k]; }

  void push_back(int64_t id) {
    if (size_ == capacity_) grow(size_t{size_} + 1);
    data()[size_++] = id;
  }
  void clear() { size_ = 0; }

  friend bool operator==(const IdList& a, const IdList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  bool on_heap() const { return capacity_ > kInline; }
  void assign(const int64_t* first, const int64_t* last) {
    const size_t n = static_cast<size_t>(last - first);
    size_ = 0;
    if (n > capacity_) grow(n);
    std::copy(first, last, data());
    size_ = static_cast<uint32_t>(n);
  }
  // Room for at least n ids, keeping those held.
  void grow(size_t n) {
    const size_t room = std::max(n, 2 * size_t{capacity_});
    if (room > std::numeric_limits<uint32_t>::max()) throw std::length_error("IdList: too many ids");
    int64_t* moved = new int64_t[room];
    std::copy(begin(), end(), moved);
    release();
    heap_ = moved;
    capacity_ = static_cast<uint32_t>(room);
  }
  void release() {
    if (on_heap()) delete[] heap_;
  }
  void take(IdList& o) noexcept {
    size_ = o.size_;
    capacity_ = o.capacity_;
    if (o.on_heap()) {
      heap_ = o.heap_;
    } else {
      std::copy(o.inline_, o.inline_ + kInline, inline_);
    }
    o.size_ = 0;
    o.capacity_ = kInline;
  }

  union {
    int64_t inline_[kInline] = {};
    int64_t* heap_;
  };
  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
};

}  // namespace norvo::cpm
