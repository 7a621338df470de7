#include "spill_file.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quendra::host {

namespace {

std::filesystem::path UniqueTemporaryPath() {
  std::random_device device;
  // Some runtimes' random_device is a fixed sequence; the clock tells runs apart there.
  const uint64_t salt = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const uint64_t number = (static_cast<uint64_t>(device()) << 32 ^ device()) ^ salt;
  char name[40];
  std::snprintf(name, sizeof name, "quendra-host-%016llx.tmp", static_cast<unsigned long long>(number));
  return std::filesystem::temp_directory_path() / name;
}

}  // namespace

SpillFile::SpillFile() {
  std::error_code error;
  path_ = UniqueTemporaryPath();
  file_.open(path_, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file_) throw std::runtime_error("cannot make the temporary file " + path_.string());
  // POSIX lets an open file lose its name; Windows keeps it until it is closed.
  removed_ = std::filesystem::remove(path_, error);
}

SpillFile::~SpillFile() {
  file_.close();
  std::error_code error;
  if (!removed_) std::filesystem::remove(path_, error);
}

void SpillFile::write(std::string_view bytes) {
  if (!file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) failed_ = true;
}

void SpillFile::rewind() {
  if (!file_.flush()) failed_ = true;
  file_.clear();
  file_.seekg(0);
}

std::size_t SpillFile::read(char* buffer, std::size_t size) {
  file_.read(buffer, static_cast<std::streamsize>(size));
  if (file_.bad()) failed_ = true;
  return static_cast<std::size_t>(file_.gcount());
}

}  // namespace quendra::host
