#include "platform/console.h"

#include <gtest/gtest.h>

namespace quendra::platform {
namespace {

// The host harness writes every row and log line through write_utf8. Asking the console's mode for each
// write cost a round trip to the wine server (33 to 50 microseconds), and the harness printed at 1.5 MB/s
// there against 52.6 MB/s on Linux.
TEST(Console, StandardStreamsAreAskedOnce) {
  write_utf8(stdout, "");
  write_utf8(stderr, "");
  const std::size_t asked = console_queries();
  for (int i = 0; i < 100; ++i) {
    write_utf8(stdout, "");
    write_utf8(stderr, "");
  }
  EXPECT_EQ(console_queries(), asked);
}

}  // namespace
}  // namespace quendra::platform
