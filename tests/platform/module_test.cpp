#include "platform/module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quendra::platform {
namespace {

#ifdef _WIN32
constexpr const char* kSystemLibrary = "kernel32.dll";
constexpr const char* kSystemEntryPoint = "GetProcAddress";
// A library the test binary does not load by itself, so freeing it really unloads it.
constexpr const char* kSpareLibrary = "imagehlp.dll";
#else
constexpr const char* kSystemLibrary = "libc.so.6";
constexpr const char* kSystemEntryPoint = "malloc";
constexpr const char* kSpareLibrary = "libbz2.so.1";
#endif

ModuleHandle AddressAsHandle(const void* p) {
  return reinterpret_cast<ModuleHandle>(p);
}

TEST(Modules, EntryPointsAreFoundInLoadedModules) {
  const ModuleHandle system = find_loaded_module(kSystemLibrary);
  ASSERT_NE(system, 0u);
  EXPECT_NE(find_entry_point(system, kSystemEntryPoint), nullptr);
  EXPECT_EQ(find_entry_point(system, "fSendData"), nullptr);  // a module without the entry point
}

// A host may hand over any number as its module handle; only the handle of a loaded module is looked into.
TEST(Modules, ANumberThatIsNoLoadedModuleGivesNoEntryPoints) {
  const std::vector<unsigned char> junk(4096, 0xA5);  // memory a lookup would read as a module
  int on_stack = 0;
  const ModuleHandle system = find_loaded_module(kSystemLibrary);
  ASSERT_NE(system, 0u);
  struct Case {
    const char* what;
    ModuleHandle handle;
  };
  const Case cases[] = {
      {"small made-up number", 0x1234},
      {"heap memory", AddressAsHandle(junk.data())},
      {"stack memory", AddressAsHandle(&on_stack)},
      {"code", reinterpret_cast<ModuleHandle>(&find_entry_point)},
      {"one past a module's handle", system + 1},
      {"all bits set", ~ModuleHandle{0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_entry_point(c.handle, kSystemEntryPoint), nullptr) << c.what;
    EXPECT_EQ(find_entry_point(c.handle, "fSendData"), nullptr) << c.what;
  }
}

TEST(Modules, TheHandleOfAnUnloadedModuleGivesNoEntryPoints) {
  if (find_loaded_module(kSpareLibrary) != 0)
    GTEST_SKIP() << kSpareLibrary << " is loaded by the test itself";
  const ModuleHandle spare = load_library(kSpareLibrary);
  if (spare == 0) GTEST_SKIP() << kSpareLibrary << " is not installed";
  free_library(spare);
  if (find_loaded_module(kSpareLibrary) != 0) GTEST_SKIP() << kSpareLibrary << " stayed loaded";
  EXPECT_EQ(find_entry_point(spare, kSystemEntryPoint), nullptr);
  EXPECT_EQ(find_entry_point(spare, "fSendData"), nullptr);
}

}  // namespace
}  // namespace quendra::platform
