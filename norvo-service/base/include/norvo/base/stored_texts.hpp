#pragma once
// The names and texts a command stores, bounded by the one rule an import bounds a file's texts by
// (norvo/text/text_bounds.hpp): control characters other than tab, line feed and carriage return removed,
// a text far past its kind's length cut at a character's start. What bounding changed is noted under the
// argument the text came from ("name: 1 control characters removed"); the command's reply carries the
// notes as its `warnings`, a member it has only when there are some.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace norvo::base {

class StoredTexts {
 public:
  // The text bounded to `limit` bytes (and trimmed of white space when `trim`), noted under `argument`
  // when bounding changed it.
  std::string bounded(std::string_view text, std::size_t limit, std::string_view argument, bool trim = false);
  // The same for a text that may be absent.
  std::optional<std::string> bounded_optional(const std::optional<std::string>& text, std::size_t limit,
                                              std::string_view argument);
  // Every text of a JSON value (strings at any depth, not the keys of objects), bounded in place to
  // kTextBytes, each noted by its path from `argument` ("risk.cause", "risk.steps[2]"). The texts of the
  // top members named in `limits` are bounded to theirs; a limit of 0 leaves a member as it is (one that
  // is not stored).
  struct MemberLimit {
    std::string_view key;
    std::size_t limit;
  };
  void bound_json(nlohmann::json& value, std::string_view argument, std::initializer_list<MemberLimit> limits = {});

  bool empty() const { return noted_ == 0; }
  // The notes: the first kListedBoundedTexts in the order they were made, then one that counts the rest.
  std::vector<std::string> warnings() const;
  // The notes as a JSON list of texts.
  nlohmann::json warnings_json() const;

 private:
  void note(std::string_view where, std::size_t removed, std::size_t cut_from, std::size_t kept);
  void bound_value(nlohmann::json& value, std::string& path, std::size_t limit);

  std::vector<std::string> notes_;
  std::size_t noted_ = 0;
};

// Adds the notes of bounding to an object reply as its `warnings`, when there are any.
void add_stored_text_warnings(nlohmann::json& reply, const StoredTexts& texts);

}  // namespace norvo::base
