#pragma once
// Test helpers for reply texts: key order at every depth, and the number form of one value.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "norvo/wire/json.hpp"

namespace norvo::wire::testing {

namespace detail {

// Walks a JSON text without building a value (a parsed object would already be sorted) and records the
// first object whose keys are not in strictly ascending byte order.
class KeyOrderSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string problem;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    frames_.push_back({true, {}, false});
    return true;
  }
  bool key(string_t& k) override {
    Frame& f = frames_.back();
    if (f.has_key && !(f.last_key < k) && problem.empty()) {
      problem = "key \"" + k + "\" follows \"" + f.last_key + "\" at " + path();
    }
    f.last_key = k;
    f.has_key = true;
    return true;
  }
  bool end_object() override {
    frames_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    frames_.push_back({false, {}, false});
    return true;
  }
  bool end_array() override {
    frames_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    problem = std::string("not JSON: ") + ex.what();
    return false;
  }

 private:
  struct Frame {
    bool object;
    std::string last_key;
    bool has_key;
  };
  std::string path() const {
    std::string p = "$";
    for (const auto& f : frames_) {
      if (f.object && f.has_key)
        p += "." + f.last_key;
      else if (!f.object)
        p += "[]";
    }
    return p;
  }
  std::vector<Frame> frames_;
};

}  // namespace detail

// Success when every object of the text, at every depth, holds its keys in strictly ascending byte order.
inline ::testing::AssertionResult keys_in_byte_order(std::string_view text) {
  detail::KeyOrderSax sax;
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
  if (ok && sax.problem.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (sax.problem.empty() ? "not JSON" : sax.problem) << " in " << text;
}

// The same for a reply value, through the text the page receives.
inline ::testing::AssertionResult value_keys_in_byte_order(const Json& reply) {
  return keys_in_byte_order(reply_text(reply));
}

// The text the page receives for one value; tests compare number forms on it ("5.0" against "5").
inline std::string text_of(const Json& value) { return reply_text(value); }

}  // namespace norvo::wire::testing
