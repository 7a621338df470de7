// Commands that rebuild the parser's signs while data flows: UNLOAD/LOAD/SET-STATE as a host reloads a
// configuration, LOAD-SETTINGS-NOW, the parser role off and on. Whatever the timing, every answer is a run of
// whole blocks exactly as sent, and no block comes twice.
#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "plugin_library.h"

namespace quendra::host {
namespace {

constexpr uint32_t kHandle = 91;
constexpr int kThreads = 4;  // one client each
constexpr int kCycles = 200;
constexpr std::string_view kSeparator = "<{[::]}>";

const PluginLibrary& library() {
  static PluginLibrary lib(QUENDRA_PLUGIN_PATH);
  return lib;
}

int32_t command(const std::string& ini, const char* name,
                std::initializer_list<std::pair<const char*, OleVariant>> values = {}) {
  ParamsPtr params(TzelParamsList::create());
  for (const auto& [key, value] : values) params->Add(key, value);
  params->Add("INI-FILE", OleVariant::from_ansi_as_wide(ini));
  params->Add("COMMAND", OleVariant::from_ansi_as_wide(name));
  QuendraCallRec rec = library().record(kHandle, params.get());
  return library().api().ExecutePluginCommand(&rec);
}

int32_t set_state(const std::string& ini, int state) {
  return command(ini, "SET-STATE",
                 {{"DATA-SOURCES-IN-CFG", OleVariant::from_ansi_as_wide("1;COM1;Port 1")},
                  {"RESULT", OleVariant::from_int32(state)}});
}

// Block n of client c, with padding so that a few hundred blocks outgrow a client's buffer.
std::string block(int client, int n) {
  return "<Data><r c=\"" + std::to_string(client) + "\" n=\"" + std::to_string(n) + "\">" +
         std::string(40 + (n * 37) % 300, 'p') + "</r></Data>";
}

// The number of a block exactly as `block` makes it for `client`; -1 for anything else.
int block_number(std::string_view text, int client) {
  const std::string head = "<Data><r c=\"" + std::to_string(client) + "\" n=\"";
  if (text.substr(0, head.size()) != head) return -1;
  int n = -1;
  const char* digits = text.data() + head.size();
  const auto [end, error] = std::from_chars(digits, text.data() + text.size(), n);
  if (error != std::errc() || n < 0) return -1;
  return text == block(client, n) ? n : -1;
}

// Stops the data threads between their calls, as a host stops its data sources around a reload. A plain
// shared mutex may starve the stopper while readers keep coming.
class DataGate {
 public:
  void enter() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !stopped_; });
    ++inside_;
  }
  void leave() {
    std::lock_guard lock(mutex_);
    if (--inside_ == 0) changed_.notify_all();
  }
  void stop() {
    std::unique_lock lock(mutex_);
    stopped_ = true;
    changed_.wait(lock, [&] { return inside_ == 0; });
  }
  void resume() {
    std::lock_guard lock(mutex_);
    stopped_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  int inside_ = 0;
};

struct Client {
  int id = 0;
  std::string pending;  // bytes not sent yet
  int next_block = 0;
  int last_delivered = -1;
  long delivered = 0;
  std::atomic<long> calls{0};
  std::string fault;  // the first bad answer
};

class ReloadWhileDataFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quendra-reload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ini_ = (dir_ / "settings.ini").string();
    std::ofstream(ini_, std::ios::binary) << "[Common]\r\nExport nodes=False\r\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Sends the next chunk of the client's stream and checks the answer.
  void feed(Client& client, std::mt19937& random) {
    while (client.pending.size() < 2000) {
      for (int g = static_cast<int>(random() % 30); g > 0; --g)
        client.pending += "x> </Da"[random() % 7];  // never a root tag
      client.pending += block(client.id, client.next_block++);
    }
    const std::size_t n = 1 + random() % 700;
    ParamsPtr params(TzelParamsList::create());
    QuendraCallRec rec = library().record(kHandle, params.get());
    rec.DataSourceID = 1;
    rec.ClientID = client.id;
    rec.DataType = QUENDRA_DT_TEXT;
    rec.Data = client.pending.data();
    rec.DataSize = static_cast<int32_t>(n);
    const int32_t result = library().api().ProcessData(&rec);
    client.pending.erase(0, n);
    ++client.calls;
    if (result < 0 && result != -1) client.fault = "result " + std::to_string(result);
    if (result <= 0 || !client.fault.empty()) return;
    std::string_view text(static_cast<const char*>(rec.Data), static_cast<std::size_t>(rec.DataSize));
    while (!text.empty()) {
      const std::size_t end = text.find(kSeparator);
      const int number = block_number(text.substr(0, end), client.id);
      if (end == std::string_view::npos || number <= client.last_delivered) {
        client.fault = "answer " + std::string(text.substr(0, 80)) + " after block " +
                       std::to_string(client.last_delivered);
        return;
      }
      client.last_delivered = number;
      ++client.delivered;
      text.remove_prefix(end + kSeparator.size());
    }
  }

  std::filesystem::path dir_;
  std::string ini_;
};

TEST_F(ReloadWhileDataFlows, EveryAnswerIsWholeBlocksAndNoneTwice) {
  ASSERT_EQ(command(ini_, "LOAD"), 0);
  ASSERT_EQ(set_state(ini_, 1), 0);

  std::vector<Client> clients(kThreads);
  DataGate gate;
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    clients[t].id = t + 1;
    threads.emplace_back([&, t] {
      std::mt19937 random(4321 + t);
      while (!done.load()) {
        gate.enter();
        feed(clients[t], random);
        gate.leave();
      }
    });
  }
  // Lets every client make some calls under the current state before the next command.
  const auto let_data_flow = [&] {
    std::vector<long> before;
    for (const Client& c : clients) before.push_back(c.calls.load());
    for (std::size_t i = 0; i < clients.size(); ++i)
      while (clients[i].calls.load() < before[i] + 3) std::this_thread::yield();
  };

  std::mt19937 random(99);
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    let_data_flow();
    switch (random() % 3) {
      case 0: {  // a reload as a host makes it: data threads stopped around UNLOAD and LOAD only
        gate.stop();
        const int32_t unloaded = command(ini_, "UNLOAD");
        const int32_t loaded = command(ini_, "LOAD");
        gate.resume();
        ASSERT_EQ(unloaded, 0);
        ASSERT_EQ(loaded, 0);
        let_data_flow();
        ASSERT_EQ(set_state(ini_, 1), 0);
        break;
      }
      case 1:
        ASSERT_EQ(command(ini_, "LOAD-SETTINGS-NOW"), 0);
        break;
      default:
        ASSERT_EQ(set_state(ini_, 0), 0);
        let_data_flow();
        ASSERT_EQ(set_state(ini_, 1), 0);
        break;
    }
  }
  done = true;
  for (auto& thread : threads) thread.join();

  // At rest, each client's next blocks come through whole.
  std::mt19937 settle(7);
  for (Client& client : clients) {
    const long before = client.delivered;
    for (int call = 0; call < 10000 && client.delivered < before + 3 && client.fault.empty(); ++call)
      feed(client, settle);
    EXPECT_GE(client.delivered, before + 3) << "client " << client.id;
  }
  for (const Client& client : clients) EXPECT_EQ(client.fault, "") << "client " << client.id;
  EXPECT_EQ(command(ini_, "UNLOAD"), 0);
  QuendraCallRec release = library().record(kHandle, nullptr);
  release.ReleaseFlag = QUENDRA_RELEASE_FLAG;
  library().api().ExecutePluginCommand(&release);
  library().drain_log(kHandle);
}

}  // namespace
}  // namespace quendra::host
