/*
 * Implements ThreadRows: get makes the calling thread's list on first use, and reset frees every
 * thread's list.
 */
#include "plugin/thread_rows.h"

namespace quendra {

void ThreadRows::reset() noexcept {
  live_.store(false);
  lists_.clear();
}

TzelRowsParamsList* ThreadRows::get() {
  if (!live_.load()) return nullptr;
  ListPtr& list = lists_.local();
  if (!list) list.reset(TzelRowsParamsList::create_with_arena());
  return list.get();
}

}  // namespace quendra
