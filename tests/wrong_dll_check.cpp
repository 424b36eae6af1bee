// Run with MOVAS_DLL naming the build for the other processor: LoadMovasDll
// must refuse it for exactly that reason, so that no test can ever pass by
// running against the wrong build. Any other failure to load fails this too.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "MovasTest.h"

namespace {

TEST(WrongDll, TheOtherProcessorsBuildIsRefusedForItsMachine) {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("MOVAS_DLL", path, MAX_PATH);
  ASSERT_TRUE(length > 0 && length < MAX_PATH) << "MOVAS_DLL must name the other build";
#ifdef _WIN64
  const WORD mine = IMAGE_FILE_MACHINE_AMD64, other = IMAGE_FILE_MACHINE_I386;
#else
  const WORD mine = IMAGE_FILE_MACHINE_I386, other = IMAGE_FILE_MACHINE_AMD64;
#endif
  char machines[64];
  std::snprintf(machines, sizeof machines, " is built for machine %04X, this test for %04X", unsigned{other},
                unsigned{mine});
  std::string error;
  const HMODULE module = movastest::LoadMovasDll(&error);
  if (module) FreeLibrary(module);
  EXPECT_EQ(module, nullptr);
  // The loader refuses it as not for this processor (ERROR_BAD_EXE_FORMAT), or
  // it loads and the machine check refuses it.
  const std::string name(path);
  EXPECT_TRUE(error == name + " did not load (error 193)" || error == name + machines) << error;
}

}  // namespace
