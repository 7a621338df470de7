// A host log window that is slow to answer: the packet that logged waits for it, nobody else does.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "module_host.h"

namespace quendra::testing {
namespace {

// Root <Data>, one rule: the element v read as an Integer, so "a1" fails to convert and is logged.
constexpr const char* kSettings =
    "Start string=Data\r\n"
    "XMLs=v||1||1||8%0d%0a\r\n"
    "Export nodes=True\r\n";

std::string ConversionLine(const std::string& value) {
  return "\x01Quendra. Error occurred while parameter formatting ('" + value +
         "' is not a valid integer value)";
}

// Opens and closes the window's answer: the window thread waits in its procedure until the test opens it.
class Gate {
 public:
  // On the window thread: tells the test that the window is held, and waits until it is let go. A test that
  // never lets go fails (the bound only keeps a broken build from hanging the run).
  void Hold() {
    std::unique_lock lock(mutex_);
    held_ = true;
    changed_.notify_all();
    released_in_time_ = changed_.wait_for(lock, std::chrono::seconds(60), [this] { return released_; });
    ended_ = true;
    changed_.notify_all();
  }
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Once the window answers again: whether it was let go before the bound.
  bool ReleasedInTime() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ended_; });
    return released_in_time_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false, released_ = false, released_in_time_ = false, ended_ = false;
};

TEST_F(ModuleHost, ALogWindowThatDoesNotAnswerHoldsUpOnlyThePacketThatLogged) {
  Gate gate;
  HostLogWindow window([&](const std::string& line) {
    if (line == ConversionLine("a1")) gate.Hold();
  });
  Settings(kSettings);
  LoadWithSources(window.handle(), "1;COM1;Port 1\r\n2;COM2;Port 2\r\n");
  const std::size_t load_messages = window.messages().size();  // the settings summary

  // Client 1 of data source 1 sends three blocks whose values do not convert: three lines, the first of
  // which the window keeps waiting.
  std::atomic<bool> logging_packet_done{false};
  std::thread logging([&] {
    const Answer answer = Process("<Data><v>a1</v></Data><Data><v>a2</v></Data><Data><v>a3</v></Data>", 1, 1);
    EXPECT_EQ(answer.result, 66 + 3 * 8);
    logging_packet_done.store(true);
  });
  gate.WaitUntilHeld();

  // Meanwhile: another client of the same data source, and a client of another data source.
  struct Case {
    int32_t source, client;
  };
  for (const Case& c : {Case{1, 2}, Case{2, 0}, Case{2, 5}}) {
    const Answer answer = Process("<Data><v>7</v></Data>", c.source, c.client);
    EXPECT_EQ(answer.text, "<Data><v>7</v></Data><{[::]}>") << c.source << "/" << c.client;
  }
  EXPECT_FALSE(logging_packet_done.load()) << "the window's first line had an answer already";
  gate.Release();
  logging.join();

  EXPECT_TRUE(gate.ReleasedInTime());
  // Every line once, in order, each at once as a line of its own: none fell back to the buffer.
  std::vector<WindowMessage> expected = {
      {QUENDRA_WM_COPYDATA, QUENDRA_COPYDATA_LOG_LINE, ConversionLine("a1")},
      {QUENDRA_WM_COPYDATA, QUENDRA_COPYDATA_LOG_LINE, ConversionLine("a2")},
      {QUENDRA_WM_COPYDATA, QUENDRA_COPYDATA_LOG_LINE, ConversionLine("a3")}};
  const std::vector<WindowMessage> all = window.messages();
  const std::vector<WindowMessage> received(all.begin() + static_cast<std::ptrdiff_t>(load_messages),
                                            all.end());
  ASSERT_EQ(received.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(received[i].message, expected[i].message) << i;
    EXPECT_EQ(received[i].tag, expected[i].tag) << i;
    EXPECT_EQ(received[i].text, expected[i].text) << i;
  }
  EXPECT_EQ(WaitingLog(), "");
}

}  // namespace
}  // namespace quendra::testing
