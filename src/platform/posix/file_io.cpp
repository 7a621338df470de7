#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quendra::platform {

namespace {

std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Follows a chain of symbolic links to the file that is really written.
std::string ResolveLinks(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, ec); ++hops) {
    const std::filesystem::path target = std::filesystem::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p.string();
}

}  // namespace

bool file_exists(const std::string& path) {
  // Regular files only: opening a FIFO or a device for reading could block or never end.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string canonical_file_path(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  if (ec) p = std::filesystem::absolute(path, ec).lexically_normal();
  return p.string();
}

std::FILE* detail::open_regular_file(const std::string& path) {
  // A first look keeps most other things (devices above all) from being opened at all.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) throw FileError(path + " is not a regular file");
  fault_before_opening(path);
  // Something else may stand at the path by now. Opening without blocking never waits for a FIFO's
  // writer; what was opened is then checked, not the path.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return nullptr;
    throw FileError(ErrorText("Cannot open", path));
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw FileError(path + " is not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    const std::string msg = ErrorText("Cannot open", path);
    ::close(fd);
    throw FileError(msg);
  }
  return file;
}

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Throws FileError unless `name` in the folder is a regular file or nothing at all. A link counts as
// something else: the links were followed before, so one here was put there since. `mode` receives the
// permissions of a file that is there.
void CheckTarget(int dir, const std::string& name, const std::string& target, mode_t* mode) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;
    throw FileError(ErrorText("Cannot look at", target));
  }
  if (!S_ISREG(st.st_mode)) throw FileError(target + " is not a regular file");
  if (mode) *mode = st.st_mode & 07777;
}

bool ProcessHasEnded(unsigned long id) {
  if (id > static_cast<unsigned long>(INT_MAX)) return true;
  return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of `name` that saves of ended processes left in the folder. The process
// must have ended: a save running now (of this process, or of one that reaches the file by another
// name and so under another lock) still needs its file.
void RemoveLeftoverTemporaries(int dir, const std::string& name) {
  const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return;
  }
  const unsigned long self = static_cast<unsigned long>(::getpid());
  while (const dirent* entry = ::readdir(entries)) {
    const auto owner = detail::temporary_file_owner(entry->d_name, name, false);
    if (!owner || *owner == self || !ProcessHasEnded(*owner)) continue;
    struct stat st {};
    if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(dir, entry->d_name, 0);  // Best effort: a file that stays is only space.
  }
  ::closedir(entries);
}

// A new file in the folder, never one that is there already or a link; -1 with errno set when it cannot be.
int CreateExclusive(int dir, const std::string& name, mode_t mode) {
  if (detail::fault_refuses_create()) {
    errno = EROFS;
    return -1;
  }
  return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// False with errno set when not all of `data` could be written.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const std::size_t chunk = detail::fault_write_allowance(data.size());
    if (chunk == 0) {
      errno = ENOSPC;
      return false;
    }
    const ssize_t n = ::write(fd, data.data(), chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view data) {
  static std::atomic<unsigned> counter{0};
  const std::string target = ResolveLinks(path);
  const std::filesystem::path target_path(target);
  const std::string name = target_path.filename().string();
  std::string folder = target_path.parent_path().string();
  if (folder.empty()) folder = ".";
  if (name.empty() || name == "." || name == "..") throw FileError(target + " is not a regular file");

  // Every step names the file relative to this one folder, so a link swapped in above it meanwhile
  // cannot send the temporary file or the rename elsewhere.
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) throw FileError(ErrorText("Cannot open folder", folder));

  mode_t mode = 0666;
  CheckTarget(dir.get(), name, target, &mode);
  RemoveLeftoverTemporaries(dir.get(), name);

  const std::string temp_name =
      detail::temporary_file_name(name, static_cast<unsigned long>(::getpid()), counter.fetch_add(1));
  const std::string temp = (target_path.parent_path() / temp_name).string();
  const int fd = CreateExclusive(dir.get(), temp_name, mode);
  if (fd < 0) throw FileError(ErrorText("Cannot create", temp));
  const bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  const std::string failure = ok ? std::string() : ErrorText("Cannot write", temp);
  ::close(fd);
  if (!ok) {
    ::unlinkat(dir.get(), temp_name.c_str(), 0);
    throw FileError(failure);
  }
  try {
    // Looked at again just before the rename: rename replaces whatever stands there. What may still slip
    // in between takes write access to this folder, which can remove the entry anyway.
    CheckTarget(dir.get(), name, target, nullptr);
  } catch (const FileError&) {
    ::unlinkat(dir.get(), temp_name.c_str(), 0);
    throw;
  }
  if (::renameat(dir.get(), temp_name.c_str(), dir.get(), name.c_str()) != 0) {
    const std::string msg = ErrorText("Cannot replace", target);
    ::unlinkat(dir.get(), temp_name.c_str(), 0);
    throw FileError(msg);
  }
  ::fsync(dir.get());  // Best effort: the rename is already atomic; this only makes it durable.
}

}  // namespace quendra::platform
