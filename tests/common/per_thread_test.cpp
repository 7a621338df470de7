#include "common/per_thread.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace quendra {
namespace {

TEST(PerThread, EachThreadHasItsOwnValue) {
  PerThread<int> values;
  values.local() = 1;
  int other = 0;
  std::thread([&] {
    other = values.local();  // made anew for this thread
    values.local() = 2;
  }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(values.local(), 1);
}

// A thread keeps the value it used last at hand: after a clear, or for another owner, it must not be
// handed out again.
TEST(PerThread, ClearedOrNewOwnersNeverGetAnOldValue) {
  PerThread<int> values;
  values.local() = 5;
  values.clear();
  EXPECT_EQ(values.local(), 0);

  PerThread<int> second;
  second.local() = 7;
  EXPECT_EQ(values.local(), 0);
  EXPECT_EQ(second.local(), 7);

  // A new owner made where a destroyed one lived.
  std::optional<PerThread<int>> place;
  place.emplace().local() = 9;
  place.reset();
  EXPECT_EQ(place.emplace().local(), 0);
}

}  // namespace
}  // namespace quendra
