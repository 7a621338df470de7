/*
 * Checks that SetThisThreadEndHook gives a hook to the calling thread alone, that
 * ThisThreadEndHook returns it on that thread and null on others, and that the hook is destroyed
 * once, when its thread ends. CountingHook reports destruction through an atomic counter that
 * lives on the test's stack and outlives every thread.
 */
#include "platform/thread_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace quendra::platform {
namespace {

// Counts its own destruction.
class CountingHook final : public ThreadEndHook {
 public:
  explicit CountingHook(std::atomic<int>& destroyed) : destroyed_(destroyed) {}
  ~CountingHook() override { ++destroyed_; }

 private:
  std::atomic<int>& destroyed_;
};

TEST(ThreadEnd, AHookIsDestroyedOnceWhenItsThreadEnds) {
  std::atomic<int> destroyed{0};
  bool set = false;
  std::thread([&] {
    EXPECT_EQ(ThisThreadEndHook(), nullptr);
    auto hook = std::make_unique<CountingHook>(destroyed);
    const ThreadEndHook* mine = hook.get();
    set = SetThisThreadEndHook(std::move(hook));
    EXPECT_EQ(ThisThreadEndHook(), mine);
    // Another thread has a hook of its own, or none.
    std::thread([] { EXPECT_EQ(ThisThreadEndHook(), nullptr); }).join();
    // The hook is still alive while its thread runs, even after a nested thread has ended.
    EXPECT_EQ(destroyed, 0);
  }).join();
  ASSERT_TRUE(set);
  EXPECT_EQ(destroyed, 1);
}

TEST(ThreadEnd, ThreadsWithoutAHookEndAsUsual) {
  std::atomic<int> destroyed{0};
  // Four later threads start without a hook, and the count stays at 1: only the one thread that
  // set a hook destroys one.
  std::thread([&] { ASSERT_TRUE(SetThisThreadEndHook(std::make_unique<CountingHook>(destroyed))); }).join();
  for (int i = 0; i < 4; ++i) std::thread([] { EXPECT_EQ(ThisThreadEndHook(), nullptr); }).join();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace quendra::platform
