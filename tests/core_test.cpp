// The catalogue's captions, the parameter store on the real registry, and the
// library's load and unload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "ChildProcess.h"
#include "MovasTest.h"
#include "SimHost.h"
#include "SharedUnit.h"
#include "VBARegistry.h"

using namespace movastest;

namespace {

const char* const kCaptions[58] = {
    "Fade In Swipe Left", "Fade In Swipe Right", "Fade In Swipe Up (Rise Up)", "Fade In Swipe Down",
    "Fade Out Swipe Left", "Fade Out Swipe Right", "Fade Out Swipe Up", "Fade Out Swipe Down (Sink Down)",
    "Fade In Arrive Left", "Fade In Arrive Right", "Fade In Arrive Up (Ascend)", "Fade In Arrive Down (Descend)",
    "Fade Out Depart Left", "Fade Out Depart Right", "Fade Out Depart Up", "Fade Out Depart Down",
    "Loop Fade In Out", "Loop Reverse Fade In Out",
    "Pull In Left", "Pull In Right", "Pull In Up", "Pull In Down",
    "Pull Out Left", "Pull Out Right", "Pull Out Up", "Pull Out Down",
    "Faded Pull In Left", "Faded Pull In Right", "Faded Pull In Up", "Faded Pull In Down",
    "Faded Pull Out Left", "Faded Pull Out Right", "Faded Pull Out Up", "Faded Pull Out Down",
    "Glide In Left", "Glide In Right (Glide)", "Glide In Up", "Glide In Down",
    "Glide Out Left  (Glide)", "Glide Out Right", "Glide Out Up", "Glide Out Down",
    "Stretch Pull In Left", "Stretch Pull In Right", "Stretch Pull In Up", "Stretch Pull In Down",
    "Stretch Pull Out Left", "Stretch Pull Out Right", "Stretch Pull Out Up", "Stretch Pull Out Down",
    "Amalgamate", "Explode", "Materialize", "Fade Away",
    "Swivel Horizontal Multiple Shapes", "Swivel Vertical Multiple Shapes", "Fade In Out Multiple Shapes",
    "Loop Fade In Out Multiple Shapes",
};

TEST(Captions, EveryCaptionWithItsLengthAndOneZeroByte) {
  MovasDll dll;
  for (int id = 1; id <= 58; ++id) {
    char buffer[64];
    std::memset(buffer, 0x7E, sizeof buffer);
    const int32_t length = dll.GetEffectCaption(id, buffer);
    const size_t expected = std::strlen(kCaptions[id - 1]);
    EXPECT_EQ(length, static_cast<int32_t>(expected)) << id;
    EXPECT_EQ(std::string(buffer, expected), kCaptions[id - 1]) << id;
    EXPECT_EQ(buffer[expected], '\0') << id;
    EXPECT_EQ(buffer[expected + 1], 0x7E) << id << ": wrote past the zero byte";
  }
}

TEST(Captions, LongestAndDoubleBlank) {
  MovasDll dll;
  char buffer[34];
  EXPECT_EQ(dll.GetEffectCaption(55, buffer), 33);
  EXPECT_STREQ(buffer, "Swivel Horizontal Multiple Shapes");
  EXPECT_EQ(dll.GetEffectCaption(39, buffer), 23);
  EXPECT_STREQ(buffer, "Glide Out Left  (Glide)");
}

TEST(Captions, OutsideTheCatalogueGivesAnEmptyText) {
  MovasDll dll;
  for (int32_t id : {0, 59, -1, 100, INT32_MIN, INT32_MAX}) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(dll.GetEffectCaption(id, buffer), 0) << id;
    EXPECT_EQ(buffer[0], '\0') << id;
    EXPECT_EQ(buffer[1], 'x') << id;
  }
  EXPECT_EQ(dll.GetEffectCaption(1, nullptr), 18);
  EXPECT_EQ(dll.GetEffectCaption(0, nullptr), 0);
}

// The store's routines over the real registry, as linked into the DLL.
class Store : public ::testing::Test {
 protected:
  void SetUp() override { SettingsRegistry = std::make_unique<TVBARegistry>(HKEY_CURRENT_USER); }
  void TearDown() override { SettingsRegistry.reset(); }
  CleanSettings clean_;
};

TEST_F(Store, FirstUseGivesDefaultsAndCreatesNothing) {
  struct Case {
    EffectId id;
    float distance, bounce, initialSize;
  };
  const Case cases[] = {
      {1, 1.0f, 0.03f, 0}, {4, 1.0f, 0.03f, 0}, {5, 1.0f, 0.02f, 0}, {8, 1.0f, 0.02f, 0},
      {9, 0.1f, 0, 0},     {16, 0.1f, 0, 0},    {17, 0, 0, 0},       {18, 0, 0, 0},
      {19, 0, 0, 4.0f},    {34, 0, 0, 4.0f},    {35, 0.2f, 0, 0},    {42, 0.2f, 0, 0},
      {43, 0, 0, 4.0f},    {54, 0, 0, 4.0f},    {55, 0, 0, 0},       {58, 0, 0, 0},
      {0, 0, 0, 0},        {59, 0, 0, 0},       {-1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TAnimParams params;
    LoadParams(c.id, params);
    EXPECT_EQ(params.Distance, c.distance) << c.id;
    EXPECT_EQ(params.Bounce, c.bounce) << c.id;
    EXPECT_EQ(params.InitialSize, c.initialSize) << c.id;
    EXPECT_FALSE(params.WithPrevious) << c.id;
  }
  EXPECT_FALSE(SettingsKeyExists());
}

TEST_F(Store, DefaultsAreSinglePrecisionAndTouchOnlyTheFamilysFields) {
  TAnimParams params{true, 0.5f, 0.7f, 2.0f};
  SetDefaultParams(9, params);
  EXPECT_EQ(params.Distance, 0.1f);
  EXPECT_EQ(static_cast<double>(params.Distance), 0.10000000149011612);
  EXPECT_EQ(params.Bounce, 0.7f);
  EXPECT_EQ(params.InitialSize, 2.0f);
  EXPECT_TRUE(params.WithPrevious);

  SetDefaultParams(2, params);
  EXPECT_EQ(params.Distance, 1.0f);
  EXPECT_EQ(static_cast<double>(params.Bounce), 0.029999999329447746);
  SetDefaultParams(6, params);
  EXPECT_EQ(static_cast<double>(params.Bounce), 0.019999999552965164);
  SetDefaultParams(35, params);
  EXPECT_EQ(static_cast<double>(params.Distance), 0.20000000298023224);

  for (EffectId id : {0, 17, 18, 55, 56, 57, 58, 59, -1}) {
    TAnimParams untouched{false, 0.25f, 0.5f, 0.75f};
    SetDefaultParams(id, untouched);
    EXPECT_EQ(untouched.Distance, 0.25f) << id;
    EXPECT_EQ(untouched.Bounce, 0.5f) << id;
    EXPECT_EQ(untouched.InitialSize, 0.75f) << id;
  }
}

TEST_F(Store, ValueNamesFollowTheFamilyDirectionAndField) {
  const struct {
    EffectId id;
    const char* first;
    const char* second;
  } cases[] = {
      {1, "FadeInSwipeLeftDistance", "FadeInSwipeLeftBounce"},
      {8, "FadeOutSwipeDownDistance", "FadeOutSwipeDownBounce"},
      {11, "FadeInArriveUpDistance", nullptr},
      {14, "FadeOutDepartRightDistance", nullptr},
      {19, "PullInLeftInitialSize", nullptr},
      {26, "PullOutDownInitialSize", nullptr},
      {27, "FadedPullInLeftInitialSize", nullptr},
      {33, "FadedPullOutUpInitialSize", nullptr},
      {36, "GlideInRightDistance", nullptr},
      {41, "GlideOutUpDistance", nullptr},
      {46, "StretchPullInDownInitialSize", nullptr},
      {47, "StretchPullOutLeftInitialSize", nullptr},
      {51, "Amalgamate", nullptr},
      {52, "Explode", nullptr},
      {53, "Materialize", nullptr},
      {54, "FadeAway", nullptr},
  };
  for (const auto& c : cases) {
    TAnimParams params{false, 0.5f, 0.25f, 2.5f};
    SaveParams(c.id, params);
    std::vector<std::string> expected{c.first};
    if (c.second) expected.push_back(c.second);
    std::vector<std::string> stored = StoredValueNames();
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected) << c.id;
    ClearSettings();
  }
}

TEST_F(Store, FirstSaveCreatesTheKeyWithOneValue) {
  ASSERT_FALSE(SettingsKeyExists());
  TAnimParams params{false, 0.3f, 0.9f, 7.0f};
  SaveParams(36, params);
  EXPECT_EQ(StoredValueNames(), std::vector<std::string>{"GlideInRightDistance"});
}

TEST_F(Store, ValuesAreEightByteDoubles) {
  TAnimParams params{false, 0, 0, 2.5f};
  SaveParams(21, params);
  DWORD type = 0;
  const auto bytes = StoredBytes("PullInUpInitialSize", &type);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x40}));
}

TEST_F(Store, EffectsWithoutParametersStoreNothing) {
  TAnimParams params{true, 1, 1, 1};
  for (EffectId id : {17, 18, 55, 56, 57, 58, 0, 59, -1}) SaveParams(id, params);
  EXPECT_FALSE(SettingsKeyExists());
}

TEST_F(Store, StoredValuesLoadOverTheDefaults) {
  StoreReal("FadeInSwipeLeftBounce", 0.5);
  TAnimParams params;
  LoadParams(1, params);
  EXPECT_EQ(params.Distance, 1.0f);
  EXPECT_EQ(params.Bounce, 0.5f);

  StoreReal("GlideInLeftDistance", 7.5);
  LoadParams(35, params);
  EXPECT_EQ(params.Distance, 7.5f);

  StoreReal("FadeInArriveLeftDistance", 0.1);
  LoadParams(9, params);
  EXPECT_EQ(params.Distance, 0.1f);  // the nearest 32-bit value
}

TEST_F(Store, WhatWeSaveLoadsBackUnchanged) {
  for (float value : {0.0f, -0.2f, 0.0001f, 0.305f, 3.33f, 1e30f}) {
    TAnimParams saved{false, 0, 0, value};
    SaveParams(43, saved);
    TAnimParams loaded;
    LoadParams(43, loaded);
    EXPECT_EQ(loaded.InitialSize, value);
  }
}

TEST_F(Store, UnusableValuesLeaveTheDefault) {
  const float four = 4.0f;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double huge = 1e300;
  const char text[] = "0.5";
  struct Case {
    const char* what;
    DWORD type;
    const void* data;
    DWORD size;
  } cases[] = {
      {"text", REG_SZ, text, sizeof text},
      {"four bytes", REG_BINARY, &four, 4},
      {"dword", REG_DWORD, &four, 4},
      {"not a number", REG_BINARY, &nan, 8},
      {"infinite", REG_BINARY, &inf, 8},
      {"beyond a 32-bit real", REG_BINARY, &huge, 8},
  };
  for (const Case& c : cases) {
    StoreRaw("StretchPullOutUpInitialSize", c.type, c.data, c.size);
    TAnimParams params;
    LoadParams(49, params);
    EXPECT_EQ(params.InitialSize, 4.0f) << c.what;
  }
}

TEST(Load, MutexLivesWhileLoadedAndIsNotOwned) {
  {
    MovasDll dll;
    HANDLE mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, "Movella");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the library must not own it";
    ReleaseMutex(mutex);
    CloseHandle(mutex);

    dll.InitializeMovella();
    dll.ShutdownMovella();
    mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Movella");
    EXPECT_NE(mutex, nullptr) << "ShutdownMovella changes nothing";
    if (mutex) CloseHandle(mutex);
    char buffer[34];
    EXPECT_EQ(dll.GetEffectCaption(3, buffer), 26);
  }
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "Movella"), nullptr);
}

TEST(Load, ASecondProcessLoadsItAtTheSameTime) {
  MovasDll dll;
  if (GetEnvironmentVariableA("MOVAS_SECOND_PROCESS", nullptr, 0)) {
    // The second process: it finds the first one's mutex and works normally.
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Movella");
    ASSERT_NE(mutex, nullptr);
    CloseHandle(mutex);
    char buffer[34];
    EXPECT_EQ(dll.GetEffectCaption(1, buffer), 18);
    return;
  }
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self + "\" --gtest_filter=Load.ASecondProcessLoadsItAtTheSameTime";
  SetEnvironmentVariableA("MOVAS_SECOND_PROCESS", "1");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  SetEnvironmentVariableA("MOVAS_SECOND_PROCESS", nullptr);
  const DWORD waited = WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(code, 0u);
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Movella");
  EXPECT_NE(mutex, nullptr) << "still ours after the second process ended";
  if (mutex) CloseHandle(mutex);
}

TEST(Load, StoredParametersSurviveUnload) {
  CleanSettings clean;
  StoreReal("ExplodeX", 1.0);  // not ours, must stay too
  StoreReal("Explode", 2.5);
  { MovasDll dll; }
  const auto bytes = StoredBytes("Explode");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 4, 0x40}));
  EXPECT_TRUE(StoredBytes("ExplodeX"));
}

// An add-in is unloaded and reloaded, on whatever thread the host likes, and
// the host then closes with it loaded: a crash there is how a host comes to
// disable an add-in. The child makes no window calls from a second thread.
TEST(Load, ReloadedAcrossThreadsTheProcessStillEndsCleanly) {
  constexpr const char* kMarker = "MOVAS_RELOAD_CHILD";
  if (!IsChild(kMarker)) {
    ExpectPassesInAChild("Load.ReloadedAcrossThreadsTheProcessStillEndsCleanly", kMarker);
    return;
  }
  CleanSettings clean;
  simhost::Host host;
  const auto use = [&](const MovasDll& dll) {
    char buffer[34];
    EXPECT_EQ(dll.GetEffectCaption(55, buffer), 33);
    const size_t before = host.EffectCount();
    dll.QuickApplyEffect(1, host.Timeline().get(), host.ShapeArray(2).get());
    EXPECT_EQ(host.EffectCount(), before + 2);
  };
  { MovasDll first; use(first); }
  std::thread([&] { MovasDll second; use(second); }).join();
  // Never freed: still loaded when the process ends.
  use(*new MovasDll);
}

}  // namespace
