#pragma once
// The engine's links grouped by the position of one of their ends: one array of offsets and one of
// link indexes, each group in link order. The float paths and the logic trace walk them.
#include <cstdint>
#include <span>
#include <vector>

#include "norvo/cpm/network.hpp"

namespace norvo::analytics {

using cpm::kNoPosition;

struct LinkGroups {
  std::vector<uint32_t> begin;  // the links of position p: links[begin[p] .. begin[p + 1])
  std::vector<uint32_t> links;  // indexes into the engine's links

  std::span<const uint32_t> of(uint32_t position) const {
    return {links.data() + begin[position], links.data() + begin[position + 1]};
  }
};

// position_of(i) is the position link i is filed under, or kNoPosition to leave it out; positions run
// below count.
template <typename PositionOf>
LinkGroups group_links(size_t link_count, size_t count, PositionOf&& position_of) {
  LinkGroups groups;
  // Counts, summed to each group's end; filled from the last link back, each group's end moves to its start.
  groups.begin.assign(count + 1, 0);
  for (size_t i = 0; i < link_count; ++i)
    if (const uint32_t p = position_of(i); p != kNoPosition) ++groups.begin[p];
  for (size_t p = 1; p < count; ++p) groups.begin[p] += groups.begin[p - 1];
  if (count > 0) groups.begin[count] = groups.begin[count - 1];
  groups.links.resize(groups.begin[count]);
  for (size_t i = link_count; i-- > 0;)
    if (const uint32_t p = position_of(i); p != kNoPosition) groups.links[--groups.begin[p]] = static_cast<uint32_t>(i);
  return groups;
}

}  // namespace norvo::analytics
