// quendra-host run as a user runs it: a child process with arguments, a settings file, standard input from a
// file and standard output and error in files the test reads. Waits are on conditions (the process ended, a
// text appeared) with generous bounds, never fixed sleeps.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quendra::host::testing {

// Polls `done` until it is true or `limit` has passed; the answer of the last poll.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
inline bool is_utf8(std::string_view text) {
  static const unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
  static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
    if ((lead >= 0x80 && lead < 0xC0) || lead >= 0xF8 || text.size() - i <= extra) return false;
    uint32_t code = lead & kLeadBits[extra];
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

class HarnessProcess {
 public:
  struct Options {
    std::vector<std::string> args;  // after the program name; the plug-in and settings are added
    std::string settings;           // the settings file's bytes
    std::string input;              // standard input's bytes
    rlim_t max_descriptors = 0;     // 0: the test's own limit
  };

  explicit HarnessProcess(const Options& options) {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("quendra-harness-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "settings.ini", std::ios::binary) << options.settings;
    std::ofstream(dir_ / "in", std::ios::binary) << options.input;

    std::vector<std::string> args = {QUENDRA_HOST_PATH, "--plugin", QUENDRA_PLUGIN_PATH, "--settings",
                                     (dir_ / "settings.ini").string()};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string in = (dir_ / "in").string(), out = (dir_ / "out").string(),
                      err = (dir_ / "err").string();
    const std::string registry = "QUENDRA_REGISTRY_ROOT=" + (dir_ / "registry").string();
    std::vector<std::string> environment = {"QUENDRA_ANSI_CODEPAGE=1252", registry};
    for (char** e = environ; *e; ++e) {
      std::string_view entry(*e);
      if (entry.rfind("QUENDRA_ANSI_CODEPAGE=", 0) != 0 && entry.rfind("QUENDRA_REGISTRY_ROOT=", 0) != 0)
        environment.emplace_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      const int in_fd = ::open(in.c_str(), O_RDONLY);
      const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in_fd < 0 || out_fd < 0 || err_fd < 0) ::_exit(126);
      ::dup2(in_fd, 0);
      ::dup2(out_fd, 1);
      ::dup2(err_fd, 2);
      if (options.max_descriptors) {
        rlimit limit{options.max_descriptors, options.max_descriptors};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      // Descriptors the test holds (its clients' sockets) must not count against the harness.
      ::close_range(3, ~0u, 0);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
  }

  ~HarnessProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  HarnessProcess(const HarnessProcess&) = delete;
  HarnessProcess& operator=(const HarnessProcess&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int number) const { ::kill(pid_, number); }

  // The exit status as waitpid reports it, or nullopt while the process still runs after `limit`.
  std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    wait_until([&] { return !running(); }, limit);
    return status_;
  }
  // True when the process ended by returning `code`.
  bool exited_with(int code, std::chrono::milliseconds limit = std::chrono::minutes(2)) {
    auto status = wait(limit);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
  }
  bool running() {
    int status = 0;
    if (!status_ && ::wait4(pid_, &status, WNOHANG, &usage_) == pid_) status_ = status;
    return !status_;
  }
  // The most memory the process had resident at once, once it has ended.
  long peak_resident_kib() const { return usage_.ru_maxrss; }

  std::string out() const { return read_file(dir_ / "out"); }
  std::string err() const { return read_file(dir_ / "err"); }
  const std::filesystem::path& dir() const { return dir_; }

  // Waits until standard error holds `text`; false when it did not appear in time or the process ended first.
  bool wait_for_err(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return wait_until([&] { return err().find(text) != std::string::npos || !running(); }, limit) &&
           err().find(text) != std::string::npos;
  }

  // The port of a harness started with --listen 0, once it listens; 0 when it never did.
  uint16_t port() {
    const std::string_view marker = "listening on 127.0.0.1:";
    if (!wait_for_err(marker)) return 0;
    const std::string text = err();
    return static_cast<uint16_t>(std::stoi(text.substr(text.find(marker) + marker.size())));
  }

  // Processor time the process has used so far (user and system), from /proc.
  double cpu_seconds() const {
    std::string stat = read_file("/proc/" + std::to_string(pid_) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) user = std::stoull(field);
      if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

  // Descriptors the process has open now (its sockets among them).
  std::size_t open_descriptors() const {
    std::size_t n = 0;
    std::error_code ignored;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid_) + "/fd", ignored), end;
         it != end; it.increment(ignored))
      ++n;
    return n;
  }

  // Threads the process runs now.
  std::size_t threads() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task"))
      ++n;
    return n;
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
  rusage usage_{};
};

}  // namespace quendra::host::testing
