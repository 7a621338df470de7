#include "common/per_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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

// Counts the values alive, so a test sees when one is destroyed.
struct Counted {
  static inline std::atomic<int> alive{0};
  Counted() { ++alive; }
  ~Counted() { --alive; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

// A host serving each client on a thread of its own must not keep every ended thread's value until the owner
// clears them; a thread that never asked for one has nothing to give back.
TEST(PerThread, AThreadsValueIsDestroyedWhenTheThreadEnds) {
  PerThread<Counted> values;
  values.local();
  ASSERT_EQ(Counted::alive, 1);
  for (int i = 0; i < 3; ++i) {
    std::thread([&] {
      values.local();
      EXPECT_EQ(Counted::alive, 2);
    }).join();
    EXPECT_EQ(Counted::alive, 1) << "after thread " << i;
  }
  std::thread([] {}).join();
  EXPECT_EQ(Counted::alive, 1);
  values.clear();
  EXPECT_EQ(Counted::alive, 0);
}

// The owner may go first (an instance released while its threads live on), or clear while threads end.
TEST(PerThread, ThreadsEndAfterTheirOwnerIsGoneOrWhileItClears) {
  std::mutex mutex;
  std::condition_variable changed;
  bool used = false, go_on = false;
  std::optional<PerThread<Counted>> owner(std::in_place);
  std::thread survivor([&] {
    owner->local();
    std::unique_lock lock(mutex);
    used = true;
    changed.notify_all();
    changed.wait(lock, [&] { return go_on; });
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return used; });
  }
  owner.reset();
  EXPECT_EQ(Counted::alive, 0);
  {
    std::lock_guard lock(mutex);
    go_on = true;
  }
  changed.notify_all();
  survivor.join();

  PerThread<Counted> values;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int j = 0; j < 50; ++j) values.local();
    });
  for (int i = 0; i < 200; ++i) values.clear();
  for (auto& thread : threads) thread.join();
  values.clear();
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
}  // namespace quendra
