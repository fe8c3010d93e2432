// The growable array of the log's bytes: elements of itself survive its
// growth, and a size beyond its room stops the program.
#include "convert/large_vector.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(LargeVector, ElementsOfItselfSurviveTheGrowthTheyCause) {
  LargeVector<uint64_t> v;
  v.push_back(7);
  while (v.size() < v.capacity()) v.push_back(v.size());
  const size_t room = v.capacity();
  v.push_back(v[0]);  // full: growing may move the element being read
  ASSERT_GT(v.capacity(), room);
  EXPECT_EQ(v.back(), 7u);

  while (v.size() < v.capacity()) v.push_back(1);
  v.append(v.data(), 3);
  EXPECT_EQ(v[v.size() - 3], 7u);
  EXPECT_EQ(v[v.size() - 2], 1u);
  EXPECT_EQ(v[v.size() - 1], 2u);
}

TEST(LargeVectorDeathTest, ASizeBeyondItsRoomStopsTheProgram) {
  LargeVector<char> v;
  v.reserve(100);
  v.TakeInWritten(v.capacity());
  EXPECT_EQ(v.size(), v.capacity());
  EXPECT_DEATH(v.TakeInWritten(v.capacity() + 1), "");
}

}  // namespace
