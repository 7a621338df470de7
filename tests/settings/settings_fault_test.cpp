// Faults of the disk under an INI file: a read-only folder, a full disk, a read that fails or meets a file
// replaced under it. The file layer's test seam shows these even to a process running as root, where a
// folder without write permission would still be written. Whatever happens, the file on disk is either the
// old one or the new one, never a torn or emptied one, a failed save says so, and the module logs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../platform/special_files.h"
#endif

#include "platform/file_io.h"
#include "quendra/quendra_module.h"
#include "sample_settings.h"
#include "settings/settings_operations.h"
#include "settings/wreg.h"
#include "settings_sandbox.h"

namespace quendra {
namespace {

using testing::kDefaultIni;
using testing::kSampleIni;
using testing::ModuleMap;

// Faults for one scope; cleared however the scope ends, so a failed assertion cannot leak them.
class ScopedFileFaults {
 public:
  explicit ScopedFileFaults(platform::FileFaults faults) { platform::set_file_faults(std::move(faults)); }
  ~ScopedFileFaults() { platform::set_file_faults(std::nullopt); }
  ScopedFileFaults(const ScopedFileFaults&) = delete;
  ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;
};

platform::FileFaults ReadOnly() {
  platform::FileFaults faults;
  faults.read_only = true;
  return faults;
}

platform::FileFaults DiskWithFreeBytes(std::size_t bytes) {
  platform::FileFaults faults;
  faults.free_bytes = bytes;
  return faults;
}

class SettingsFaultTest : public testing::SettingsSandbox {
 protected:
  SettingsLocation Location() const {
    SettingsLocation location;
    location.RegistryPath = "\\" + registry_path_;
    location.IniFile = Path("settings.ini");
    return location;
  }

  // Saves the module's defaults to `ini` (with an INI section prefix) as the host's SAVE-SETTINGS-NOW does;
  // the lines the module logged.
  std::vector<std::string> SaveThroughModule(const std::string& ini, const std::string& prefix = {}) const {
    auto module = std::make_unique<TaPlugin>(nullptr);
    HostLocation location;
    location.INIFile = ini;
    location.INISectionPrefix = prefix;
    location.RegistryPath = registry_path_;
    module->SetHostLocation(location);
    module->Log().SetWindow(0x7fff0001);  // no such window: every line stays in the buffer the host drains
    module->NewConfiguration()->SaveConfig();
    return module->Log().Buffer().with_lock(
        [](TThreadStringList::List& l) { return std::vector<std::string>(l.begin(), l.end()); });
  }

  // The names in the sandbox folder other than the lock and registry folders: a failed write must not
  // leave its temporary file behind.
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(SettingsFaultTest, AFailedWriteLeavesTheOldFileWholeAndIsReported) {
  const std::size_t new_size = std::string(kDefaultIni).size();
  struct Case {
    const char* what;
    platform::FileFaults faults;
    bool file_existed;
  };
  const Case cases[] = {
      {"read-only folder, file present", ReadOnly(), true},
      {"read-only folder, no file yet", ReadOnly(), false},
      {"full disk", DiskWithFreeBytes(0), true},
      {"disk full after one byte", DiskWithFreeBytes(1), true},
      {"disk full halfway", DiskWithFreeBytes(new_size / 2), true},
      {"disk full one byte short", DiskWithFreeBytes(new_size - 1), true},
      {"disk full one byte short, no file yet", DiskWithFreeBytes(new_size - 1), false},
  };
  for (const Case& c : cases) {
    const std::string ini = Location().IniFile;
    std::filesystem::remove(ini);
    if (c.file_existed) WriteFile(ini, kSampleIni);
    TDataSourceCfg defaults;  // differs from the sample in every setting, so the whole file is rewritten
    {
      ScopedFileFaults faults(c.faults);
      EXPECT_FALSE(SaveSettings(Location(), ModuleMap(), defaults)) << c.what;
    }
    if (c.file_existed) {
      EXPECT_EQ(ReadFile(ini), kSampleIni) << c.what;
      TDataSourceCfg back;
      EXPECT_TRUE(LoadSettings(Location(), ModuleMap(), back)) << c.what;
      EXPECT_EQ(back.BegSign_Text, "Packet") << c.what;
      EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"settings.ini"}) << c.what;
    } else {
      EXPECT_FALSE(std::filesystem::exists(ini)) << c.what;
      EXPECT_EQ(FilesInFolder(), std::vector<std::string>{}) << c.what;
    }
  }
}

TEST_F(SettingsFaultTest, AWriteThatFitsTheDiskStillSucceeds) {
  // The seam itself lets through what fits: exactly the new file's size is enough.
  const std::string ini = Location().IniFile;
  WriteFile(ini, kSampleIni);
  TDataSourceCfg defaults;
  {
    ScopedFileFaults faults(DiskWithFreeBytes(std::string(kDefaultIni).size()));
    EXPECT_TRUE(SaveSettings(Location(), ModuleMap(), defaults));
  }
  EXPECT_EQ(ReadFile(ini), kDefaultIni);
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"settings.ini"});
}

TEST_F(SettingsFaultTest, AReadErrorKeepsTheDefaultsAndTheFileIsNotOverwritten) {
  const std::string ini = Location().IniFile;
  WriteFile(ini, kSampleIni);
  platform::FileFaults failing;
  failing.while_reading = [](const std::string& path) { throw platform::FileError("Cannot read " + path); };
  ScopedFileFaults faults(failing);

  TDataSourceCfg cfg;
  EXPECT_FALSE(LoadSettings(Location(), ModuleMap(), cfg));
  EXPECT_EQ(cfg.BegSign_Text, "Data");
  EXPECT_EQ(cfg.Width, 337);
  EXPECT_TRUE(cfg.chkExpNode_Checked);
  // Saving over a file that could not be read would replace every setting it holds with this store's.
  EXPECT_FALSE(SaveSettings(Location(), ModuleMap(), cfg));
  EXPECT_EQ(ReadFile(ini), kSampleIni);
}

// A file a little over one read block, its first setting at the top and its second at the end, so that a
// read mixing two files would pair a top from one with an end from the other.
std::string LargeIni(const std::string& width, const std::string& start) {
  std::string text = "[Common]\r\nWidth=" + width + "\r\n";
  for (int i = 0; text.size() < 70000; ++i)
    text += "Filler " + std::to_string(i) + "=" + std::string(60, 'f') + "\r\n";
  return text + "Start string=" + start + "\r\n";
}

TEST_F(SettingsFaultTest, AFileReplacedDuringALoadIsReadWholeFromOneVersion) {
  const std::string ini = Location().IniFile;
  const std::string replacement = Path("replacement.ini");
  WriteFile(ini, LargeIni("111", "Old"));
  WriteFile(replacement, LargeIni("222", "New") + "Left=7\r\n");
  int replaced = 0;
  bool renamed = false;
  platform::FileFaults faults;
  faults.while_reading = [&](const std::string& path) {
    if (path != ini || replaced++ > 0) return;
    // Another process puts a new file in place the usual way: rename over the old one. Windows refuses
    // while the file is open for reading, which leaves the load as safe.
    std::error_code ec;
    std::filesystem::rename(replacement, ini, ec);
    renamed = !ec;
  };
  TDataSourceCfg cfg;
  {
    ScopedFileFaults scoped(faults);
    EXPECT_TRUE(LoadSettings(Location(), ModuleMap(), cfg));
  }
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(cfg.Width, 111);
  EXPECT_EQ(cfg.BegSign_Text, "Old");
  EXPECT_EQ(cfg.Left, 465);

  if (!renamed) return;
  TDataSourceCfg next;  // the next load sees the new file, whole
  EXPECT_TRUE(LoadSettings(Location(), ModuleMap(), next));
  EXPECT_EQ(next.Width, 222);
  EXPECT_EQ(next.BegSign_Text, "New");
  EXPECT_EQ(next.Left, 7);
}

// The log line of a failed save names the file and the reason.
TEST_F(SettingsFaultTest, TheModuleLogsASaveThatFailed) {
  struct Case {
    const char* what;
    std::optional<platform::FileFaults> faults;
    const char* reason;  // how the line ends, the system's word for the fault; null: no line
  };
  const Case cases[] = {
#ifdef _WIN32
      {"read-only folder", ReadOnly(), " (error 19))"},        // ERROR_WRITE_PROTECT
      {"full disk", DiskWithFreeBytes(100), " (error 112))"},  // ERROR_DISK_FULL
#else
      {"read-only folder", ReadOnly(), ": Read-only file system)"},
      {"full disk", DiskWithFreeBytes(100), ": No space left on device)"},
#endif
      {"no fault", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    const std::string ini = Path(std::string("module_") + (c.faults ? "fault" : "fine") + ".ini");
    WriteFile(ini, kSampleIni);
    std::vector<std::string> lines;
    {
      std::optional<ScopedFileFaults> faults;
      if (c.faults) faults.emplace(*c.faults);
      lines = SaveThroughModule(ini);
    }
    EXPECT_EQ(ReadFile(ini), c.reason ? std::string(kSampleIni) : std::string(kDefaultIni)) << c.what;
    if (!c.reason) {
      EXPECT_EQ(lines, std::vector<std::string>{}) << c.what;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.what;
    // The temporary file's name follows: "<file>.tmp<process>-<serial>".
    const std::string start =
        "\x01Quendra. Error occurred while changing the configuration (the settings could not be saved to " +
        ini + ": Cannot " + (c.faults->read_only ? "create " : "write ") + ini + ".tmp";
    EXPECT_EQ(lines[0].substr(0, start.size()), start) << c.what;
    EXPECT_TRUE(lines[0].ends_with(c.reason)) << lines[0];
  }
}

// An INI section prefix the file format cannot hold: nothing is written, and the log says where and why.
TEST_F(SettingsFaultTest, ASectionPrefixTheFileCannotHoldIsLogged) {
  struct Case {
    const char* prefix;
    const char* reason;  // as the log line shows it (line breaks become spaces)
  };
  const Case cases[] = {
      {"a]b", "Invalid INI section name: a]b.Common"},
      {"Top\r\n[Evil", "Invalid INI section name: Top  [Evil.Common"},
      {" lead", "Invalid INI section name:  lead.Common"},
  };
  for (const Case& c : cases) {
    for (bool file_existed : {false, true}) {
      const std::string ini = Path("prefix.ini");
      std::filesystem::remove(ini);
      if (file_existed) WriteFile(ini, kSampleIni);
      const std::vector<std::string> lines = SaveThroughModule(ini, c.prefix);
      ASSERT_EQ(lines.size(), 1u) << c.prefix;
      const std::string start =
          "\x01Quendra. Error occurred while changing the configuration (the settings could not be saved "
          "to " +
          ini + ": " + c.reason + " (";
      EXPECT_EQ(lines[0].substr(0, start.size()), start) << lines[0];
      EXPECT_TRUE(lines[0].ends_with(" settings not saved))")) << lines[0];
      if (file_existed) {
        EXPECT_EQ(ReadFile(ini), kSampleIni) << c.prefix;
      } else {
        EXPECT_FALSE(std::filesystem::exists(ini)) << c.prefix;
      }
    }
  }
}

// The settings store's own word on entries it could not write: how many of how many.
TEST_F(SettingsFaultTest, ASaveWithRefusedEntriesFailsAndCountsThem) {
  TWreg store;
  store.INIFile = Path("entries.ini");
  store.INIFileSectionPrefix = "a]b";
  store.Components().SetLines({"BegSign.Text,Start string", "FmtDate.Text,Date format", "; comment"});
  TDataSourceCfg cfg;
  EXPECT_FALSE(store.SaveProperties(cfg));
  EXPECT_EQ(store.Failure(),
            store.INIFile + ": Invalid INI section name: a]b.Common (2 of 2 settings not saved)");
  EXPECT_FALSE(std::filesystem::exists(store.INIFile));

  store.INIFileSectionPrefix.clear();
  EXPECT_TRUE(store.SaveProperties(cfg));
  EXPECT_EQ(store.Failure(), "");
}

#ifndef _WIN32

mode_t FileType(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Settings linked to a device (as /dev/null): the save fails, is logged and leaves the device alone. A
// FIFO, a socket and a folder stand in for devices, which a test cannot make without being root.
TEST_F(SettingsFaultTest, ASaveNeverReplacesWhatIsNotARegularFile) {
  struct Case {
    const char* what;
    SpecialFile kind;
    bool through_link;
    mode_t type;
  };
  const Case cases[] = {
      {"link to a FIFO", SpecialFile::Fifo, true, S_IFIFO},
      {"link to a socket", SpecialFile::Socket, true, S_IFSOCK},
      {"link to a folder", SpecialFile::Folder, true, S_IFDIR},
      {"FIFO", SpecialFile::Fifo, false, S_IFIFO},
      {"socket", SpecialFile::Socket, false, S_IFSOCK},
      {"folder", SpecialFile::Folder, false, S_IFDIR},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string device = Path("dev" + std::to_string(n));
    MakeSpecialFile(c.kind, device);
    std::string ini = device;
    if (c.through_link) {
      ini = Path("link" + std::to_string(n) + ".ini");
      std::filesystem::create_symlink(device, ini);
    }
    ++n;
    const std::vector<std::string> lines = SaveThroughModule(ini);
    EXPECT_EQ(FileType(device), c.type) << c.what;
    if (c.through_link) {
      EXPECT_EQ(FileType(ini), S_IFLNK) << c.what;
    }
    EXPECT_EQ(lines,
              std::vector<std::string>{"\x01Quendra. Error occurred while changing the configuration (the "
                                       "settings could not be saved to " +
                                       ini + ": " + ini + " is not a regular file)"})
        << c.what;
  }
  for (const std::string& name : FilesInFolder()) ADD_FAILURE() << "left behind: " << name;
}

// The settings file is replaced by a FIFO after the store looked at it and before it opened it: neither a
// load nor a save waits on the FIFO (holding the file's lock, which would stop every other store on it),
// and the FIFO stays a FIFO.
TEST_F(SettingsFaultTest, AFifoSwappedInDuringALoadOrSaveIsNotWaitedFor) {
  for (bool save : {false, true}) {
    const std::string ini = Path(save ? "save.ini" : "load.ini");
    WriteFile(ini, kSampleIni);
    platform::FileFaults faults;
    faults.before_opening = [&ini](const std::string& path) {
      if (path != ini) return;
      std::filesystem::remove(ini);
      ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    };
    bool result = true;
    {
      ScopedFileFaults scoped(faults);
      EXPECT_TRUE(EndsByItself(
          [&] {
            TDataSourceCfg cfg;
            result = save ? SaveSettings(Location(), ModuleMap(), cfg, ini)
                          : LoadSettings(Location(), ModuleMap(), cfg, ini);
          },
          ini))
          << (save ? "save" : "load");
    }
    EXPECT_FALSE(result) << (save ? "save" : "load");
    EXPECT_EQ(FileType(ini), S_IFIFO) << (save ? "save" : "load");
    // The file's lock is free again.
    std::filesystem::remove(ini);
    TDataSourceCfg cfg;
    EXPECT_TRUE(SaveSettings(Location(), ModuleMap(), cfg, ini));
  }
}

// Saves killed mid-write left their temporary files; the next save of that file removes them, and only
// them.
TEST_F(SettingsFaultTest, TheNextSaveRemovesTemporaryFilesOfKilledSaves) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);  // an ended process, as a killed save's
  const std::string ended = std::to_string(child);
  const std::string ini = Location().IniFile;
  WriteFile(ini, kSampleIni);
  const std::vector<std::string> leftovers = {"settings.ini.tmp" + ended + "-0",
                                              "settings.ini.tmp" + ended + "-3"};
  const std::vector<std::string> others = {"other.ini.tmp" + ended + "-0", "settings.ini.old"};
  for (const std::string& name : leftovers) WriteFile(Path(name), std::string(100000, 'x'));
  for (const std::string& name : others) WriteFile(Path(name), "keep");
  TDataSourceCfg defaults;
  EXPECT_TRUE(SaveSettings(Location(), ModuleMap(), defaults));
  EXPECT_EQ(ReadFile(ini), kDefaultIni);
  std::vector<std::string> names = FilesInFolder();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"other.ini.tmp" + ended + "-0", "settings.ini", "settings.ini.old"}));
}

#endif

}  // namespace
}  // namespace quendra
