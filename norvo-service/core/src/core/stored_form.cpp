/*
 * Checks that a schedule's values can be written to the stored payload and read back, and changes
 * a few of them in place to a form that can. The walk starts at the schedule's described fields:
 * settle_record passes each field to settle, which picks a rule by type and goes down into
 * optionals, maps, lists and nested records. The first value that cannot be kept ends the walk
 * with false. A type without a rule stops the build.
 */
#include "core/stored_form.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "norvo/model/schedule_fields.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::core {
namespace {

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
inline constexpr bool kIsMap = false;
// Matches maps with the default ordering only; a map with its own comparator falls through to the
// static_assert in settle.
template <class K, class V>
inline constexpr bool kIsMap<std::map<K, V>> = true;

template <class T>
inline constexpr bool kIsList = false;
template <class T>
inline constexpr bool kIsList<std::vector<T>> = true;
template <class T, std::size_t N>
inline constexpr bool kIsList<std::array<T, N>> = true;

// What the payload's date parser takes: a year of the signed 64-bit range but its lowest value, a date that
// exists, a time of day to the second.
bool reads_back(const LocalDate& d) {
  return d.year != std::numeric_limits<int64_t>::min() && is_valid_date(d.year, d.month, d.day);
}

// Declared ahead because settle_record and settle call each other.
template <class T>
bool settle(T& value);

// A map's key is written as the map's codec writes it (texts as they are, dates in their form).
template <class K>
bool key_reads_back(const K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    return is_valid_utf8(key);
  } else {
    static_assert(std::is_same_v<K, LocalDate>, "a map key the payload writes in a form not settled here");
    return reads_back(key);
  }
}

template <records::DescribedRecord R>
bool settle_record(R& record) {
  // The fold over && stops at the first field that fails, so later fields are neither checked nor
  // changed.
  return std::apply(
      [&](const auto&... field) {
        return ([&](const auto& f) {
          using F = std::decay_t<decltype(f)>;
          static_assert(std::is_same_v<typename F::codec, records::Codec<typename F::value_type>>,
                        "a field with a codec of its own writes a form not settled here");
          return settle(record.*(f.member));
        }(field) &&
                ...);
      },
      records::Record<R>::fields);
}

template <class T>
bool settle(T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return is_valid_utf8(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return std::isfinite(value);
  } else if constexpr (std::is_same_v<T, std::optional<double>>) {
    // Has to come before the general optional case, which would reject the value. An optional
    // holding NaN becomes empty and passes, while a plain double holding NaN fails.
    if (value && !std::isfinite(*value)) value.reset();
    return true;
  } else if constexpr (kIsOptional<T>) {
    return !value || settle(*value);
  } else if constexpr (std::is_same_v<T, LocalDateTime>) {
    // An oversized fraction is cut, not carried: 1,500,000,000 becomes 999,999,999 and the second
    // stays as it was.
    if (value.nanosecond > 999'999'999u) value.nanosecond = 999'999'999u;
    return reads_back(value.date()) && value.hour <= 23 && value.minute <= 59 && value.second <= 59;
  } else if constexpr (std::is_same_v<T, LocalDate>) {
    return reads_back(value);
  } else if constexpr (records::SpelledEnum<T>) {
    // With three spellings the values 0 to 2 pass and 3 fails; a negative value turns into a huge
    // index and fails too.
    return static_cast<std::size_t>(value) < enum_spellings(value).size();
  } else if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, WorkPeriod>) {
    return true;
  } else if constexpr (records::DescribedRecord<T>) {
    return settle_record(value);
  } else if constexpr (kIsMap<T>) {
    // Keys are const inside a map, so they can only be checked, while entries may be changed.
    for (auto& [key, entry] : value)
      if (!key_reads_back(key) || !settle(entry)) return false;
    return true;
  } else {
    static_assert(kIsList<T>, "a value the payload writes in a form not settled here");
    for (auto& entry : value)
      if (!settle(entry)) return false;
    return true;
  }
}

}  // namespace

// On false the schedule may already be partly changed, since fields before the failing one have
// been settled.
bool settle_as_stored(Schedule& schedule) { return settle_record(schedule); }

}  // namespace norvo::core
