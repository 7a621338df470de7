// For tests that put a FIFO where a file was: runs the work and, should it wait on the FIFO after all,
// frees it so the test fails instead of hanging. POSIX only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace quendra {

// Runs `work` on a thread of its own. When it has not ended by itself after a generous bound, it waits on
// the FIFO at `fifo`: a writer opening and closing the other end lets it end. True when it ended by itself.
inline bool EndsByItself(const std::function<void()>& work, const std::string& fifo) {
  std::future<void> done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
    done.get();
    return true;
  }
  while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  done.get();
  return false;
}

}  // namespace quendra
