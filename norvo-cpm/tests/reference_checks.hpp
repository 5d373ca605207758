#pragma once
// The engine's result checked against the plain transcription's.
#include <gtest/gtest.h>

#include "norvo/cpm/lib.hpp"

namespace norvo::cpm::test {

// Every activity in order, the links and the project finish; wrap it in ASSERT_NO_FATAL_FAILURE to stop
// the test at the first activity that differs.
inline void expect_as_reference(const CpmResult& got, const CpmResult& want) {
  ASSERT_EQ(got.activities.size(), want.activities.size());
  for (size_t i = 0; i < want.activities.size(); ++i) {
    ASSERT_EQ(got.activities[i], want.activities[i]) << "activity " << want.activities[i].activity_id;
  }
  EXPECT_EQ(got.links, want.links);
  EXPECT_EQ(got.project_finish, want.project_finish);
}

}  // namespace norvo::cpm::test
