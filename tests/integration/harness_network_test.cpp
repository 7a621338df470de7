// quendra-host --listen as users run it for days: stopped by a signal, hammered by short connections, out of
// descriptors, holding thousands of idle connections, flooded with blocks it cannot parse.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness_process.h"
#include "tcp_client.h"

namespace quendra::host::testing {
namespace {

const std::string kSettings = "[Common]\r\nExport nodes=False\r\n";
const std::string kHidden =
    "FULL_DATA_PACKET,DATA_PACKET,DATE_TIME_STAMP,DATA_SOURCE_ID,DATA_SOURCE_FULL_NAME,DATA_SOURCE_NAME,"
    "CLIENTID";
// Closing tags are never matched, but one that leaves the document followed by more content is refused.
const std::string kUnparseable = "<Data></a></b>x</Data>";

std::string block(int client, int n) {
  return "<Data><r c=\"" + std::to_string(client) + "\" n=\"" + std::to_string(n) + "\"/></Data>";
}

std::string json_row(int client, int n) {
  return "{\"c\": \"" + std::to_string(client) + "\", \"n\": \"" + std::to_string(n) + "\"}";
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

HarnessProcess::Options serving(const std::string& format, rlim_t max_descriptors = 0) {
  return {{"--format", format, "--hide", kHidden, "--listen", "0"}, kSettings, "", max_descriptors};
}

// Threads a server may run however many clients it has: main, accepting, workers, and some to spare.
constexpr std::size_t kMostThreads = 16;

// Stopped the documented way while a client is still connected: what the client sent is processed, the
// rows are printed whole, the summary follows, and the exit is clean.
TEST(HarnessNetwork, StopRequestPrintsEveryRowThatArrived) {
  struct Case {
    const char* format;
    int signal;
  };
  for (const Case& c : {Case{"csv", SIGTERM}, Case{"jsonl", SIGTERM}, Case{"csv", SIGINT}}) {
    SCOPED_TRACE(std::string(c.format) + " signal " + std::to_string(c.signal));
    HarnessProcess host(serving(c.format));
    const uint16_t port = host.port();
    ASSERT_NE(port, 0) << host.err();
    TcpClient client(port);
    std::string sent, expected = c.format == std::string("csv") ? "c,n\n" : "";
    for (int n = 0; n < 1000; ++n) {
      sent += block(1, n);
      expected += c.format == std::string("csv") ? "1," + std::to_string(n) + "\n" : json_row(1, n) + "\n";
    }
    client.send(sent);
    ASSERT_TRUE(client.delivered());
    host.signal(c.signal);
    ASSERT_TRUE(host.exited_with(0)) << host.err();
    EXPECT_EQ(host.out(), expected);
    EXPECT_NE(host.err().find("\nblocks 1000 rows 1000 bytes " + std::to_string(sent.size()) + " "),
              std::string::npos)
        << host.err();
  }
}

// A client that never stops sending does not keep a stopping server from ending: what had arrived is
// processed, and the rows are the first ones it sent, in order, none missing or doubled.
TEST(HarnessNetwork, StopEndsWhileAClientKeepsSending) {
  HarnessProcess host(serving("jsonl"));
  const uint16_t port = host.port();
  ASSERT_NE(port, 0) << host.err();
  TcpClient client(port);
  std::string first;
  for (int n = 0; n < 100; ++n) first += block(1, n);
  client.send(first);
  ASSERT_TRUE(client.delivered());
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    try {
      for (int n = 100; !stop; n += 100) {
        std::string more;
        for (int k = n; k < n + 100; ++k) more += block(1, k);
        client.send(more);
      }
    } catch (const std::exception&) {  // the server closed the connection
    }
  });
  host.signal(SIGTERM);
  const bool ended = host.exited_with(0, std::chrono::seconds(60));
  if (!ended) host.signal(SIGKILL);
  host.wait();
  stop = true;
  sender.join();
  ASSERT_TRUE(ended) << host.err();
  const std::string out = host.out();
  const std::size_t rows = count(out, "\n");
  EXPECT_GE(rows, 100u);
  std::string expected;
  for (std::size_t n = 0; n < rows; ++n) expected += json_row(1, static_cast<int>(n)) + "\n";
  EXPECT_EQ(out, expected);
}

// Every connection that ended is closed and forgotten at once: a server that kept them (a thread each)
// ran out of memory maps after about 32,700 and aborted, losing its rows.
TEST(HarnessNetwork, FortyThousandShortConnections) {
  HarnessProcess host(serving("jsonl"));
  const uint16_t port = host.port();
  ASSERT_NE(port, 0) << host.err();
  constexpr int kConnections = 40000;
  constexpr int kSendEvery = 100;  // the others connect and reset
  std::vector<std::string> expected;
  for (int i = 0; i < kConnections; ++i) {
    // Many source addresses, so the orderly closes' lingering ports never run out.
    TcpClient client(port, static_cast<uint8_t>(2 + i % 16));
    if (i % kSendEvery != 0) {
      client.reset();
      continue;
    }
    client.send(block(i / kSendEvery, 0));
    ASSERT_TRUE(client.delivered());
    expected.push_back(json_row(i / kSendEvery, 0));
  }
  EXPECT_LE(host.threads(), kMostThreads);
  TcpClient last(port);
  last.send(block(kConnections, 0));
  ASSERT_TRUE(last.delivered());
  expected.push_back(json_row(kConnections, 0));
  std::sort(expected.begin(), expected.end());
  host.signal(SIGTERM);
  ASSERT_TRUE(host.exited_with(0)) << host.err();
  EXPECT_EQ(sorted_lines(host.out()), expected);
  EXPECT_NE(host.err().find(" 0 refused\n"), std::string::npos) << host.err();
}

// Out of descriptors, accepting fails until a connection ends; trying again at once would spin. The server
// says so once, waits, and takes the waiting connections as others end.
TEST(HarnessNetwork, OutOfDescriptorsWaitsForAConnectionToEnd) {
  HarnessProcess host(serving("jsonl", 256));
  const uint16_t port = host.port();
  ASSERT_NE(port, 0) << host.err();
  constexpr int kClients = 400;
  std::vector<std::unique_ptr<TcpClient>> clients;
  std::vector<std::string> expected;
  for (int c = 0; c < kClients; ++c) {
    clients.push_back(std::make_unique<TcpClient>(port));
    clients.back()->send(block(c, 0));
    expected.push_back(json_row(c, 0));
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_TRUE(host.wait_for_err("cannot accept connections")) << host.err();
  // Waiting costs nothing: over two seconds the server does not use half a second of processor time (a
  // loop that tries again at once uses all of it).
  const double before = host.cpu_seconds();
  EXPECT_FALSE(wait_until([&] { return host.cpu_seconds() - before > 0.5; }, std::chrono::seconds(2)))
      << host.cpu_seconds() - before << " s";
  for (auto& client : clients) ASSERT_TRUE(client->delivered());
  clients.clear();  // orderly closes: the accepted ones end, and the waiting ones get their turn
  // The last rows and the notice that accepting goes on come from different threads, in either order.
  EXPECT_TRUE(wait_until([&] { return count(host.out(), "\n") == kClients; }, std::chrono::seconds(60)))
      << count(host.out(), "\n") << " rows";
  EXPECT_TRUE(host.wait_for_err("accepting connections again")) << host.err();
  host.signal(SIGTERM);
  ASSERT_TRUE(host.exited_with(0)) << host.err();
  EXPECT_EQ(sorted_lines(host.out()), expected);
  EXPECT_EQ(count(host.err(), "cannot accept connections"), 1u) << host.err();
}

// Thousands of connected clients that send nothing cost no thread each and no processor time: over two
// seconds not a tenth of a second (a thread per connection that looks for data every 100 ms used half a
// core).
TEST(HarnessNetwork, IdleConnectionsCostNothing) {
  constexpr int kClients = 5000;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_max < 2 * kClients + 100) GTEST_SKIP() << "needs " << 2 * kClients + 100 << " descriptors";
  limit.rlim_cur = limit.rlim_max;  // the harness inherits it
  ::setrlimit(RLIMIT_NOFILE, &limit);

  HarnessProcess host(serving("jsonl"));
  const uint16_t port = host.port();
  ASSERT_NE(port, 0) << host.err();
  std::vector<std::unique_ptr<TcpClient>> clients;
  for (int c = 0; c < kClients; ++c) clients.push_back(std::make_unique<TcpClient>(port));
  ASSERT_TRUE(wait_until([&] { return host.open_descriptors() > kClients; }, std::chrono::seconds(60)))
      << host.open_descriptors() << " descriptors";
  EXPECT_LE(host.threads(), kMostThreads);
  const double before = host.cpu_seconds();
  EXPECT_FALSE(wait_until([&] { return host.cpu_seconds() - before > 0.1; }, std::chrono::seconds(2)))
      << host.cpu_seconds() - before << " s";
  host.signal(SIGTERM);
  ASSERT_TRUE(host.exited_with(0)) << host.err();
  EXPECT_NE(host.err().find("quendra-host: " + std::to_string(kClients) + " connections served, 0 refused\n"),
            std::string::npos)
      << host.err();
}

// A client that sends nothing but blocks the plug-in cannot parse: every one is logged (none lost), and the
// other clients are served meanwhile. Each log line goes from the worker to the host window, so the window
// must answer at once: answered every 10 ms, these lines alone took five minutes.
TEST(HarnessNetwork, FloodOfUnparseableBlocksIsLoggedWhileOthersAreServed) {
  HarnessProcess host(serving("jsonl"));
  const uint16_t port = host.port();
  ASSERT_NE(port, 0) << host.err();
  constexpr int kBad = 50000;
  std::string flood;
  for (int i = 0; i < kBad; ++i) flood += kUnparseable;
  TcpClient flooder(port);
  std::thread sender([&] {
    try {
      flooder.send(flood);
    } catch (const std::exception&) {  // the harness was killed: the checks below say why
    }
  });
  TcpClient client(port);
  std::string sent;
  for (int n = 0; n < 100; ++n) sent += block(1, n);
  client.send(sent);
  const bool all_there = wait_until(
      [&] { return count(host.err(), "Unable to parse data") == kBad && count(host.out(), "\n") == 100; },
      std::chrono::seconds(60));
  EXPECT_TRUE(all_there) << count(host.err(), "Unable to parse data") << " lines, " << count(host.out(), "\n")
                         << " rows";
  host.signal(SIGTERM);
  EXPECT_TRUE(host.exited_with(0)) << host.err();
  if (host.running()) host.signal(SIGKILL);  // so the sender's connection ends
  host.wait();
  sender.join();
  EXPECT_EQ(count(host.err(), "Unable to parse data"), static_cast<std::size_t>(kBad));
  std::vector<std::string> expected;
  for (int n = 0; n < 100; ++n) expected.push_back(json_row(1, n));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_lines(host.out()), expected);
}

}  // namespace
}  // namespace quendra::host::testing
