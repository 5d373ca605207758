#pragma once
// Items grouped by a position (an activity's place, a rank below a count) with one stable counting sort:
// one array of offsets and one of the items, each group in the order its items came. The engine's links by
// activity, the health checks' predecessor lists, the comparison's links and its entries per activity are
// grouped so.
#include <cstdint>
#include <span>
#include <vector>

#include "norvo/cpm/network.hpp"

namespace norvo::analytics {

using cpm::kNoPosition;

template <class T>
struct PositionGroups {
  std::vector<uint32_t> begin;  // the items of position p: items[begin[p] .. begin[p + 1])
  std::vector<T> items;

  std::span<const T> of(uint32_t position) const {
    return {items.data() + begin[position], items.data() + begin[position + 1]};
  }
};

// Item i is item_of(i), filed under position_of(i), a position below count, or left out for kNoPosition.
template <class T, class PositionOf, class ItemOf>
PositionGroups<T> group_by_position(size_t n, size_t count, PositionOf&& position_of, ItemOf&& item_of) {
  PositionGroups<T> groups;
  // Counts, summed to each group's end; filled from the last item back, each group's end moves to its start.
  groups.begin.assign(count + 1, 0);
  for (size_t i = 0; i < n; ++i)
    if (const uint32_t p = position_of(i); p != kNoPosition) ++groups.begin[p];
  for (size_t p = 1; p < count; ++p) groups.begin[p] += groups.begin[p - 1];
  if (count > 0) groups.begin[count] = groups.begin[count - 1];
  groups.items.resize(groups.begin[count]);
  for (size_t i = n; i-- > 0;)
    if (const uint32_t p = position_of(i); p != kNoPosition) groups.items[--groups.begin[p]] = item_of(i);
  return groups;
}

// The engine's links by the position of one of their ends, as indexes into the links.
using LinkGroups = PositionGroups<uint32_t>;

template <class PositionOf>
LinkGroups group_links(size_t link_count, size_t count, PositionOf&& position_of) {
  return group_by_position<uint32_t>(link_count, count, position_of, [](size_t i) { return static_cast<uint32_t>(i); });
}

}  // namespace norvo::analytics
