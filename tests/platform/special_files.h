// For tests about what is not a regular file where a file was expected: FIFOs, sockets and folders stand in
// for devices, and a work that should not wait on such a FIFO is freed if it does. POSIX only.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include <gtest/gtest.h>

namespace quendra {

// What stands for a device in these tests, which make no device nodes.
enum class SpecialFile { Fifo, Socket, Folder };

inline const char* SpecialFileName(SpecialFile kind) {
  switch (kind) {
    case SpecialFile::Fifo:
      return "FIFO";
    case SpecialFile::Socket:
      return "socket";
    case SpecialFile::Folder:
      return "folder";
  }
  return "?";
}

// Makes a thing of `kind` at `path`.
inline void MakeSpecialFile(SpecialFile kind, const std::string& path) {
  switch (kind) {
    case SpecialFile::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
      return;
    case SpecialFile::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path) << path;
      path.copy(address.sun_path, path.size());
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
      ::close(fd);  // the socket file stays
      return;
    }
    case SpecialFile::Folder:
      ASSERT_TRUE(std::filesystem::create_directory(path)) << path;
      return;
  }
}

// True when `path` itself (not what a link points to) is a thing of `kind`.
inline bool IsSpecialFile(SpecialFile kind, const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  switch (kind) {
    case SpecialFile::Fifo:
      return S_ISFIFO(st.st_mode);
    case SpecialFile::Socket:
      return S_ISSOCK(st.st_mode);
    case SpecialFile::Folder:
      return S_ISDIR(st.st_mode);
  }
  return false;
}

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
