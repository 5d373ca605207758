// The short id list of a result record: ids past the one held in place move to the heap, and copies, moves
// and comparisons behave like those of a vector whatever the lengths involved.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "norvo/cpm/id_list.hpp"

namespace norvo::cpm {
namespace {

IdList list_of(size_t n, int64_t first) {
  IdList l;
  for (size_t k = 0; k < n; ++k) l.push_back(first + static_cast<int64_t>(k));
  return l;
}

std::vector<int64_t> ids(const IdList& l) { return {l.begin(), l.end()}; }

std::vector<int64_t> vector_of(size_t n, int64_t first) {
  std::vector<int64_t> v;
  for (size_t k = 0; k < n; ++k) v.push_back(first + static_cast<int64_t>(k));
  return v;
}

TEST(IdList, KeepsOrderAcrossItsRoomAndCopiesAndMovesLikeAVector) {
  const size_t lengths[] = {0, 1, 2, 3, 40};
  for (size_t n : lengths) {
    SCOPED_TRACE(testing::Message() << n << " ids");
    const std::vector<int64_t> want = vector_of(n, 100);
    IdList l = list_of(n, 100);
    ASSERT_EQ(l.size(), n);
    EXPECT_EQ(l.empty(), n == 0);
    EXPECT_EQ(ids(l), want);
    for (size_t k = 0; k < n; ++k) EXPECT_EQ(l[k], want[k]);

    IdList copy = l;
    if (n > 0) copy[0] = -1;  // a copy holds ids of its own
    EXPECT_EQ(ids(l), want);
    for (size_t other : lengths) {
      SCOPED_TRACE(testing::Message() << "onto " << other << " ids");
      IdList assigned = list_of(other, 7);
      assigned = l;
      EXPECT_EQ(ids(assigned), want);
      IdList moved_onto = list_of(other, 7);
      IdList source = l;
      moved_onto = std::move(source);
      EXPECT_EQ(ids(moved_onto), want);
      EXPECT_TRUE(source.empty());  // a moved-from list is empty and usable
      source.push_back(5);
      EXPECT_EQ(ids(source), std::vector<int64_t>{5});
    }
    IdList taken = std::move(copy);
    EXPECT_EQ(taken.size(), n);
    const IdList& self = l;
    l = self;
    EXPECT_EQ(ids(l), want);
    l.clear();
    EXPECT_TRUE(l.empty());
    l.push_back(9);
    EXPECT_EQ(l, (IdList{9}));
  }
}

TEST(IdList, ComparesIdsInOrder) {
  EXPECT_EQ(IdList{}, IdList{});
  EXPECT_EQ((IdList{1, 2, 3}), list_of(3, 1));
  EXPECT_EQ((IdList{4, 4}), (IdList{4, 4}));  // one predecessor linked twice stands twice
  EXPECT_NE((IdList{1, 2}), (IdList{2, 1}));
  EXPECT_NE((IdList{1}), (IdList{1, 1}));
  EXPECT_NE(IdList{}, (IdList{0}));
}

}  // namespace
}  // namespace norvo::cpm
