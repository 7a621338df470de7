// A temporary file for output that must wait: written once, then read back once from the start. It lives in
// the system's temporary folder and goes away when closed (on POSIX at once, so even a killed run leaves
// nothing behind).
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace quendra::host {

class SpillFile {
 public:
  // Throws std::runtime_error naming the file when it cannot be made.
  SpillFile();
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  void write(std::string_view bytes);
  // Ends writing; read() then starts at the beginning.
  void rewind();
  // Up to `size` bytes; 0 at the end.
  std::size_t read(char* buffer, std::size_t size);
  // Whether a write or read failed (a full disk): what was written is not all there.
  bool failed() const { return failed_; }

 private:
  std::filesystem::path path_;
  std::fstream file_;
  bool removed_ = false;
  bool failed_ = false;
};

}  // namespace quendra::host
