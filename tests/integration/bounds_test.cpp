// What one block or one host thread may cost: a block asking for more values than the bound gives no rows,
// and the rows and text a thread was handed are given back when the thread ends.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' own allocator, which glibc's statistics do not see (GCC ships no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define QUENDRA_HEAP_IN_USE() __sanitizer_get_current_allocated_bytes()
#elif defined(__GLIBC__)
#include <malloc.h>
#define QUENDRA_HEAP_IN_USE() mallinfo2().uordblks
#elif defined(_WIN32)
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
namespace {
// The process's private bytes (its commit charge), the figure a host's operator watches. PagefileUsage holds
// it on Windows as PrivateUsage does; wine fills only the former.
std::size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PagefileUsage;
}
}  // namespace
#define QUENDRA_HEAP_IN_USE() PrivateBytes()
#endif

#include "test_instance.h"

namespace quendra::host {
namespace {

// `depth` nested elements each with a text, then `leaves` empty leaves: every leaf's row repeats all the
// ancestors' values.
std::string deep_block(int depth, int leaves) {
  std::string block = "<Data>";
  for (int i = 0; i < depth; ++i) block += "<b>x";
  for (int i = 0; i < leaves; ++i) block += "<c/>";
  for (int i = 0; i < depth; ++i) block += "</b>";
  return block + "</Data>";
}

TEST(Bounds, ABlockPastTheValueBoundGivesNoRowsButKeepsItsText) {
  TestInstance instance(601);
  const std::string huge = deep_block(1500, 1000);  // about 1.5 million values from 16,000 bytes
  ASSERT_LT(huge.size(), 16384u);
  const TestInstance::Answer answer =
      instance.process("<Data><t>1</t></Data>" + huge + "<Data><t>2</t></Data>");
  EXPECT_EQ(answer.text, "<Data><t>1</t></Data><{[::]}>" + huge + "<{[::]}><Data><t>2</t></Data><{[::]}>");
  EXPECT_EQ(answer.rows, (std::vector<std::string>{"t=\"1\";", "t=\"2\";"}));
  const std::string log = instance.log();
  EXPECT_NE(
      log.find("\x02Quendra. A data block was given no rows: it would produce more than 1000000 values\r\n"),
      std::string::npos)
      << log;
}

#ifdef QUENDRA_HEAP_IN_USE
// A thread that made one large data call and ended leaves nothing of it behind.
TEST(Bounds, RowsOfAThreadThatEndedAreFreed) {
  TestInstance instance(602);
  const std::string block = deep_block(400, 2000);  // about 820,000 values, below the bound
  instance.process("<Data><t>0</t></Data>");        // the instance's lasting state exists before the measure
  const std::size_t before = QUENDRA_HEAP_IN_USE();
  ASSERT_GT(before, 0u) << "the measure is unavailable";
  std::size_t rows = 0;
  std::thread([&] { rows = instance.process(block).rows.size(); }).join();
  const std::size_t after = QUENDRA_HEAP_IN_USE();
  EXPECT_EQ(rows, 2000u);
  // The rows took about 40 MB; what stays is the data source's reusable room (the parsed tree, an array).
  EXPECT_LT(after, before + 12 * 1024 * 1024) << "before " << before << " after " << after;
}
#endif

}  // namespace
}  // namespace quendra::host
