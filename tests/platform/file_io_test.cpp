#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "special_files.h"
#endif

namespace quendra::platform {
namespace {

namespace fs = std::filesystem;

// Faults for one scope; cleared however the scope ends.
class ScopedFileFaults {
 public:
  explicit ScopedFileFaults(FileFaults faults) { set_file_faults(std::move(faults)); }
  ~ScopedFileFaults() { set_file_faults(std::nullopt); }
  ScopedFileFaults(const ScopedFileFaults&) = delete;
  ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;
};

unsigned long OwnProcessId() {
#ifdef _WIN32
  return static_cast<unsigned long>(_getpid());
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// The id of a process that has ended.
unsigned long EndedProcessId() {
#ifdef _WIN32
  return 0xFFFFFFF0ul;  // process ids are multiples of 4 far below this
#else
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);  // reaped: the id names no process any more
  return static_cast<unsigned long>(child);
#endif
}

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("quendra_file_io_" + std::to_string(OwnProcessId()) + "_" + std::to_string(counter.fetch_add(1)));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(FileIoTest, ReadsAndWritesRegularFiles) {
  const std::string file = Path("settings.ini");
  EXPECT_EQ(read_whole_file(file), std::nullopt);
  write_file_atomically(file, "[Common]\r\nA=1\r\n");
  EXPECT_EQ(read_whole_file(file), "[Common]\r\nA=1\r\n");
  write_file_atomically(file, "B");
  EXPECT_EQ(read_whole_file(file), "B");
  EXPECT_EQ(Names(), std::set<std::string>{"settings.ini"});
}

// A save killed mid-write leaves its temporary file; the next save of the same file removes those of
// ended processes, and nothing else.
TEST_F(FileIoTest, TemporaryFilesThatEndedSavesLeftAreRemovedByTheNextSave) {
  const std::string ended = std::to_string(EndedProcessId());
  const std::string own = std::to_string(OwnProcessId());
  struct Case {
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {"settings.ini.tmp" + ended + "-0", true},
      {"settings.ini.tmp" + ended + "-17", true},
      {"settings.ini.tmp" + own + "-4000", false},  // a save of this process that is still writing
#ifndef _WIN32
      {"settings.ini.tmp1-0", false},  // a running process (init)
#endif
      {"other.ini.tmp" + ended + "-0", false},
      {"asettings.ini.tmp" + ended + "-0", false},
      {"settings.ini.tmp" + ended + "-0.bak", false},
      {"settings.ini.tmp" + ended, false},
      {"settings.ini.tmp" + ended + "-", false},
      {"settings.ini.tmp-0", false},
      {"settings.ini.tmpx" + ended + "-0", false},
      {"settings.ini.tmp" + ended + "-0x", false},
      {"settings.ini.bak", false},
  };
  for (const Case& c : cases) WriteFile(Path(c.name), std::string(1000, 'x'));
  const std::string folder_like_a_leftover = "settings.ini.tmp" + ended + "-9";
  fs::create_directory(dir_ / folder_like_a_leftover);

  write_file_atomically(Path("settings.ini"), "[Common]\r\n");

  std::set<std::string> expected{"settings.ini", folder_like_a_leftover};
  for (const Case& c : cases) {
    if (!c.removed) expected.insert(c.name);
  }
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(ReadFile(Path("settings.ini")), "[Common]\r\n");
}

#ifndef _WIN32

// Only a regular file is ever replaced: what stands for a device (a FIFO, a socket, a folder; reached
// directly, through a link or a chain of links) stays as it was, and the write says why it failed.
TEST_F(FileIoTest, WhatIsNotARegularFileIsNeverReplaced) {
  struct Case {
    SpecialFile kind;
    int links;  // 0: the path names the thing itself
  };
  const Case cases[] = {
      {SpecialFile::Fifo, 0},   {SpecialFile::Socket, 0}, {SpecialFile::Folder, 0}, {SpecialFile::Fifo, 1},
      {SpecialFile::Socket, 1}, {SpecialFile::Folder, 1}, {SpecialFile::Fifo, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string what =
        std::string(SpecialFileName(c.kind)) + " behind " + std::to_string(c.links) + " links";
    const std::string thing = Path("t" + std::to_string(n));
    MakeSpecialFile(c.kind, thing);
    std::string path = thing;
    for (int i = 0; i < c.links; ++i) {
      const std::string link = Path("l" + std::to_string(n) + "_" + std::to_string(i));
      fs::create_symlink(path, link);
      path = link;
    }
    const std::set<std::string> before = Names();
    try {
      write_file_atomically(path, "[Common]\r\n");
      ADD_FAILURE() << what << ": written";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), thing + " is not a regular file") << what;
    }
    EXPECT_TRUE(IsSpecialFile(c.kind, thing)) << what;
    EXPECT_EQ(Names(), before) << what;  // links kept, no temporary file left
    // Reading never opens such a thing as a file either.
    EXPECT_THROW(read_whole_file(path), FileError) << what;
    ++n;
  }
}

// Through a link to a regular file a save writes through: the link stays and the file it names changes.
TEST_F(FileIoTest, ALinkToARegularFileIsWrittenThrough) {
  const std::string file = Path("real.ini");
  const std::string link = Path("link.ini");
  WriteFile(file, "old");
  fs::create_symlink(file, link);
  write_file_atomically(link, "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(read_whole_file(link), "new");
  EXPECT_EQ(Names(), (std::set<std::string>{"link.ini", "real.ini"}));
}

// Another process puts a FIFO where the file was, between the look at the path and the open: the read
// neither waits for a writer that never comes nor reads the FIFO.
TEST_F(FileIoTest, AFifoPutInPlaceOfTheFileIsNotWaitedFor) {
  const std::string file = Path("settings.ini");
  WriteFile(file, "[Common]\r\n");
  FileFaults faults;
  faults.before_opening = [&file](const std::string& path) {
    if (path != file) return;
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  };
  ScopedFileFaults scoped(faults);
  bool refused = false;
  EXPECT_TRUE(EndsByItself(
      [&] {
        try {
          read_whole_file(file);
        } catch (const FileError&) {
          refused = true;
        }
      },
      file));
  EXPECT_TRUE(refused);
  EXPECT_TRUE(IsSpecialFile(SpecialFile::Fifo, file));
}

#else

TEST_F(FileIoTest, WhatIsNotARegularFileIsNeverReplaced) {
  const std::string folder = Path("folder.ini");
  fs::create_directory(folder);
  for (const std::string& path : {folder, std::string("NUL")}) {
    EXPECT_THROW(write_file_atomically(path, "[Common]\r\n"), FileError) << path;
    EXPECT_THROW(read_whole_file(path), FileError) << path;
  }
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(Names(), std::set<std::string>{"folder.ini"});
}

#endif

}  // namespace
}  // namespace quendra::platform
