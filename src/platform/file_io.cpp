/*
 * Holds the process-wide file-fault state that tests set and the platform layers query, builds and
 * parses the names of temporary files written beside a target, and reads whole files. Every fault
 * query first does a relaxed load of g_faults_set and only takes g_faults_lock when it is true.
 * Hooks are copied out under the lock and called after it is released. read_whole_file relies on
 * the platform's open_regular_file for opening and for rejecting non-regular files.
 */
#include "platform/file_io.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "base/ascii_text.h"

namespace quendra::platform {

namespace {

// The seam costs production one relaxed load per call: the mutex is only taken while faults are set.
std::atomic<bool> g_faults_set{false};
std::mutex g_faults_lock;
std::optional<FileFaults> g_faults;

}  // namespace

void set_file_faults(std::optional<FileFaults> faults) {
  const std::lock_guard<std::mutex> guard(g_faults_lock);
  g_faults = std::move(faults);
  // Set under the lock, so a reader that sees true then rechecks g_faults under the same lock and
  // copes with a clear that happened in between.
  g_faults_set.store(g_faults.has_value());
}

namespace detail {

bool fault_refuses_create() {
  if (!g_faults_set.load(std::memory_order_relaxed)) return false;
  const std::lock_guard<std::mutex> guard(g_faults_lock);
  return g_faults && g_faults->read_only;
}

std::size_t fault_write_allowance(std::size_t wanted) {
  if (!g_faults_set.load(std::memory_order_relaxed)) return wanted;
  const std::lock_guard<std::mutex> guard(g_faults_lock);
  if (!g_faults || !g_faults->free_bytes) return wanted;
  // Example: wanted 100 with 40 free bytes allows 40 and leaves 0, so the next write is allowed 0
  // and fails as on a full disk.
  const std::size_t allowed = wanted < *g_faults->free_bytes ? wanted : *g_faults->free_bytes;
  *g_faults->free_bytes -= allowed;
  return allowed;
}

std::string temporary_file_name(const std::string& file, unsigned long process_id, unsigned serial) {
  // Example: "data.cfg", process 123, serial 4 gives "data.cfg.tmp123-4", the form
  // temporary_file_owner parses back.
  return file + ".tmp" + std::to_string(process_id) + "-" + std::to_string(serial);
}

std::optional<unsigned long> temporary_file_owner(std::string_view entry, std::string_view file,
                                                  bool ignore_case) {
  constexpr std::string_view kMark = ".tmp";
  if (entry.size() <= file.size() + kMark.size()) return std::nullopt;
  const std::string_view head = entry.substr(0, file.size());
  if (ignore_case ? !SameTextAscii(head, file) : head != file) return std::nullopt;
  std::string_view rest = entry.substr(file.size());
  if (rest.substr(0, kMark.size()) != kMark) return std::nullopt;
  rest.remove_prefix(kMark.size());
  // "<process>-<serial>", both decimal, nothing after.
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto all_digits = [](std::string_view s) {
    // The cap of ten digits keeps stoull from overflowing.
    return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view process = rest.substr(0, dash);
  if (!all_digits(process) || !all_digits(rest.substr(dash + 1))) return std::nullopt;
  const unsigned long long id = std::stoull(std::string(process));
  // Process 0 and ids that do not fit in 32 bits are rejected.
  if (id == 0 || id > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<unsigned long>(id);
}

void fault_before_opening(const std::string& path) {
  if (!g_faults_set.load(std::memory_order_relaxed)) return;
  std::function<void(const std::string&)> hook;
  {
    const std::lock_guard<std::mutex> guard(g_faults_lock);
    if (g_faults) hook = g_faults->before_opening;
  }
  if (hook) hook(path);  // Outside the lock: the hook may make files itself.
}

}  // namespace detail

namespace {

void FaultWhileReading(const std::string& path) {
  if (!g_faults_set.load(std::memory_order_relaxed)) return;
  std::function<void(const std::string&)> hook;
  {
    const std::lock_guard<std::mutex> guard(g_faults_lock);
    if (g_faults) hook = g_faults->while_reading;
  }
  if (hook) hook(path);  // Outside the lock: the hook may write files itself.
}

}  // namespace

std::optional<std::string> read_whole_file(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(detail::open_regular_file(path), &std::fclose);
  // Null means nothing was at the path; any other failure was already thrown as FileError.
  if (!file) return std::nullopt;
  std::string data;
  char buf[65536];
  // One open file is read to its end: a file renamed over the path meanwhile is not mixed in.
  for (bool first = true;; first = false) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, file.get());
    data.append(buf, n);
    // The hook runs once, after the first block, so a test can replace the file while it is open.
    if (first) FaultWhileReading(path);
    // A short read ends the loop on end of file and on error alike; ferror below tells the two
    // apart.
    if (n < sizeof buf) break;
  }
  if (std::ferror(file.get())) throw FileError("Cannot read " + path);
  return data;
}

}  // namespace quendra::platform
