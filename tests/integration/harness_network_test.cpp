// quendra-host --listen as users run it for days: stopped by a signal, hammered by short connections, out of
// descriptors, holding thousands of idle connections, flooded with blocks it cannot parse.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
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
    // The client stayed connected but sent nothing more: the drain ended by its quiet time, not its bound.
    EXPECT_EQ(host.err().find("still sending"), std::string::npos) << host.err();
  }
}

// A client that never stops sending does not keep a stopping server from ending: it is read for ten drain
// times, then what had arrived is processed and the operator is told; the rows are the first ones it sent,
// in order, none missing or doubled.
TEST(HarnessNetwork, StopEndsWhileAClientKeepsSending) {
  HarnessProcess::Options options = serving("jsonl");
  options.args.insert(options.args.end(), {"--drain-seconds", "1"});
  HarnessProcess host(options);
  const uint16_t port = host.port();
  ASSERT_NE(port, 0) << host.err();
  TcpClient client(port);
  std::string first;
  for (int n = 0; n < 100; ++n) first += block(1, n);
  client.send(first);
  ASSERT_TRUE(client.delivered());
  std::atomic<bool> stop{false};
  std::atomic<int> sent{100};
  std::thread sender([&] {
    // Line noise between the blocks: a flood of bytes that gives rows at a pace the test can check.
    const std::string noise(4000, ' ');
    try {
      for (int n = 100; !stop; n += 100) {
        std::string more;
        for (int k = n; k < n + 100; ++k) more += block(1, k) + noise;
        client.send(more);
        sent = n + 100;
      }
    } catch (const std::exception&) {  // the server closed the connection
    }
  });
  // Stopped while the client is sending: its first batch after the stop is read like the rest.
  const bool sending = wait_until([&] { return sent > 100; }, std::chrono::seconds(60));
  host.signal(SIGTERM);
  const bool ended = host.exited_with(0, std::chrono::seconds(60));
  if (!ended) host.signal(SIGKILL);
  host.wait();
  stop = true;
  sender.join();
  ASSERT_TRUE(sending);
  ASSERT_TRUE(ended) << host.err();
  const std::string out = host.out();
  const std::size_t rows = count(out, "\n");
  EXPECT_GE(rows, 200u);
  std::string expected;
  for (std::size_t n = 0; n < rows; ++n) expected += json_row(1, static_cast<int>(n)) + "\n";
  EXPECT_TRUE(out == expected) << "rows lost, doubled or out of order";
  EXPECT_NE(host.err().find("quendra-host: 1 client still sending 10 s after the stop; what had arrived is "
                            "read, the rest is not\n"),
            std::string::npos)
      << host.err();
}

// The state letter of a process in /proc: 'T' while a signal keeps it stopped.
char process_state(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// The `n` of each client's rows in the order printed, from JSON lines as json_row writes them.
std::map<int, std::vector<int>> numbers_by_client(const std::string& out) {
  std::map<int, std::vector<int>> numbers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    int c = -1, n = -1;
    if (std::sscanf(line.c_str(), "{\"c\": \"%d\", \"n\": \"%d\"}", &c, &n) == 2) numbers[c].push_back(n);
  }
  return numbers;
}

// Stopped while it lagged behind its clients: most of what they had sent still waited in their own send
// queues, since the harness's receive queues were full. Reading only what had reached the harness's system
// lost a quarter of a million blocks of eight streaming clients after a pause of two seconds. Now every
// block each client sent, up to its orderly close, is printed once and in its order.
TEST(HarnessNetwork, StopReadsWhatClientsSentWhileTheHarnessLagged) {
  constexpr int kClients = 8;
  constexpr int kBatch = 100;
  // Long enough that no client, however slowly scheduled, looks quiet: each ends the drain by closing.
  HarnessProcess host(
      {{"--format", "jsonl", "--hide", kHidden, "--listen", "0", "--drain-seconds", "60"}, kSettings, "", 0});
  const uint16_t port = host.port();
  ASSERT_NE(port, 0) << host.err();
  std::vector<std::unique_ptr<TcpClient>> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.push_back(std::make_unique<TcpClient>(port));
    clients.back()->send(block(c, 0));
  }
  // Every client is accepted and served before the harness falls behind.
  ASSERT_TRUE(wait_until([&] { return count(host.out(), "\n") == kClients; }, std::chrono::seconds(60)))
      << host.err();

  host.signal(SIGSTOP);
  ASSERT_TRUE(wait_until([&] { return process_state(host.pid()) == 'T'; }, std::chrono::seconds(60)));
  std::atomic<bool> finish{false};
  std::vector<int> sent(kClients, 1);  // blocks sent whole, block 0 among them
  std::vector<std::string> failures(kClients);
  std::vector<std::thread> senders;
  for (int c = 0; c < kClients; ++c) {
    senders.emplace_back([&, c] {
      try {
        while (!finish) {
          std::string batch;
          for (int k = sent[c]; k < sent[c] + kBatch; ++k) batch += block(c, k);
          clients[c]->send(batch);
          sent[c] += kBatch;
        }
        clients[c]->close();
      } catch (const std::exception& failure) {
        failures[c] = failure.what();
      }
    });
  }
  // The harness has fallen behind every client: each has bytes waiting on its own side.
  constexpr int kBehind = 64 * 1024;
  const bool behind = wait_until(
      [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [&](const auto& client) { return client->unacknowledged() >= kBehind; });
      },
      std::chrono::seconds(60));
  // Stopped while paused, so the harness sees the stop as soon as it runs again, with the most waiting.
  host.signal(SIGTERM);
  finish = true;
  host.signal(SIGCONT);
  const bool ended = host.exited_with(0);
  if (!ended) host.signal(SIGKILL);
  host.wait();
  for (std::thread& sender : senders) sender.join();
  ASSERT_TRUE(behind);
  ASSERT_TRUE(ended) << host.err();
  for (int c = 0; c < kClients; ++c) EXPECT_EQ(failures[c], "") << "client " << c;

  const auto numbers = numbers_by_client(host.out());
  int total = 0;
  for (int c = 0; c < kClients; ++c) {
    SCOPED_TRACE("client " + std::to_string(c));
    std::vector<int> expected(static_cast<std::size_t>(sent[c]));
    for (int n = 0; n < sent[c]; ++n) expected[static_cast<std::size_t>(n)] = n;
    const auto found = numbers.find(c);
    ASSERT_NE(found, numbers.end());
    EXPECT_EQ(found->second.size(), expected.size());
    EXPECT_TRUE(found->second == expected) << "lost, doubled or out of order";
    total += sent[c];
  }
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kClients));
  EXPECT_NE(host.err().find("\nblocks " + std::to_string(total) + " rows " + std::to_string(total) + " "),
            std::string::npos)
      << host.err();
  EXPECT_EQ(host.err().find("still sending"), std::string::npos) << host.err();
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
