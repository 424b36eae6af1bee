// The catalogue's captions, the parameter store on the real registry, and the
// library's load and unload.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "ImportHook.h"
#include "MovasTest.h"
#include "ProcessUsage.h"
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

// How a thread other than the caller finds the mutex: a mutex owned by the
// caller's thread would be acquired again recursively by the caller itself.
DWORD WaitFromAnotherThread(const char* name) {
  DWORD waited = WAIT_FAILED;
  std::thread other([&] {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
    if (!mutex) return;
    waited = WaitForSingleObject(mutex, 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) ReleaseMutex(mutex);
    CloseHandle(mutex);
  });
  other.join();
  return waited;
}

TEST(Load, MutexLivesWhileLoadedAndIsNotOwned) {
  {
    MovasDll dll;
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Movella");
    ASSERT_NE(mutex, nullptr);
    CloseHandle(mutex);
    EXPECT_EQ(WaitFromAnotherThread("Movella"), WAIT_OBJECT_0) << "the library must not own it";

    dll.InitializeMovella();
    dll.ShutdownMovella();
    mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Movella");
    EXPECT_NE(mutex, nullptr) << "ShutdownMovella changes nothing";
    if (mutex) CloseHandle(mutex);
    EXPECT_EQ(WaitFromAnotherThread("Movella"), WAIT_OBJECT_0) << "nor do the exports own it";
    char buffer[34];
    EXPECT_EQ(dll.GetEffectCaption(3, buffer), 26);
  }
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "Movella"), nullptr);
}

// The check itself: a mutex owned by the thread that made it is found owned.
TEST(Load, TheOwnershipCheckSeesAnOwnedMutex) {
  HANDLE owned = CreateMutexA(nullptr, TRUE, "MovellaOwnershipProbe");
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(WaitForSingleObject(owned, 0), WAIT_OBJECT_0) << "the owner's own wait always succeeds";
  ReleaseMutex(owned);
  EXPECT_EQ(WaitFromAnotherThread("MovellaOwnershipProbe"), static_cast<DWORD>(WAIT_TIMEOUT));
  ReleaseMutex(owned);
  CloseHandle(owned);
}

TEST(Load, ASecondProcessLoadsItAtTheSameTime) {
  constexpr const char* kMarker = "MOVAS_SECOND_PROCESS";
  if (IsChild(kMarker)) {
    // The second process: before it loads the library itself, it finds the
    // first one's mutex; then it loads the library and works normally.
    ASSERT_EQ(GetModuleHandleA("PellvarisMovas.dll"), nullptr);
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Movella");
    ASSERT_NE(mutex, nullptr) << "the first process's mutex";
    {
      MovasDll dll;
      char buffer[34];
      EXPECT_EQ(dll.GetEffectCaption(1, buffer), 18);
    }
    CloseHandle(mutex);
    return;
  }
  MovasDll dll;
  ExpectPassesInAChild("Load.ASecondProcessLoadsItAtTheSameTime", kMarker);
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Movella");
  EXPECT_NE(mutex, nullptr) << "still ours after the second process ended";
  if (mutex) CloseHandle(mutex);
}

// The calling thread's COM apartment: "STA", "MTA", "NA", or "none" while COM is
// not initialised on it (the process's implicit MTA counts as none).
std::string Apartment() {
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  const HRESULT hr = CoGetApartmentType(&type, &qualifier);
  if (hr == CO_E_NOTINITIALIZED) return "none";
  if (FAILED(hr)) return "failed";
  if (type == APTTYPE_MTA && qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA) return "none";
  switch (type) {
    case APTTYPE_STA:
    case APTTYPE_MAINSTA: return "STA";
    case APTTYPE_MTA: return "MTA";
    case APTTYPE_NA: return "NA";
    default: return "other";
  }
}

// One thread's part in a test, started and awaited by the test's own thread.
class Step {
 public:
  void Done() { SetEvent(event_); }
  bool Wait() { return WaitForSingleObject(event_, 30000) == WAIT_OBJECT_0; }
  ~Step() { CloseHandle(event_); }

 private:
  HANDLE event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

// Loading and unloading on one thread leave that thread's OLE as they found it.
TEST(Load, LoadAndUnloadOnOneThreadBalanceItsOle) {
  ASSERT_EQ(GetModuleHandleA("PellvarisMovas.dll"), nullptr);
  std::vector<std::string> seen;
  std::thread([&] {
    seen.push_back(Apartment());
    {
      MovasDll dll;
      seen.push_back(Apartment());
    }
    seen.push_back(Apartment());
    // A thread with OLE of its own keeps exactly its own count.
    OleInitialize(nullptr);
    { MovasDll dll; }
    seen.push_back(Apartment());
    OleUninitialize();
    seen.push_back(Apartment());
  }).join();
  EXPECT_EQ(seen, (std::vector<std::string>{"none", "STA", "none", "STA", "none"}));
}

// Loaded on thread A, unloaded on thread B: B's OLE, which the library never
// started, keeps its own count, and A keeps the one the library gave it.
// A and B live at once, which 32-bit Wine under qemu-i386 cannot carry: the
// x86 runner leaves this case out there (a skip would not do, the report of
// it starts a thread of GoogleTest's own).
TEST(Load, UnloadOnAnotherThreadLeavesThatThreadsOleAlone) {
  ASSERT_EQ(GetModuleHandleA("PellvarisMovas.dll"), nullptr);
  std::unique_ptr<MovasDll> dll;
  std::string aLoaded, aAfter, bOwn, bUnloaded, bBalanced;
  Step bReady, loaded, unloaded;
  std::thread a([&] {
    // Not while B starts its OLE: the library starts OLE under the loader's
    // lock, and OLE starting on two threads at once can deadlock on it.
    if (!bReady.Wait()) return;
    dll = std::make_unique<MovasDll>();
    aLoaded = Apartment();
    loaded.Done();
    if (unloaded.Wait()) aAfter = Apartment();
  });
  std::thread b([&] {
    // The host's own OLE on this thread, as on its user interface thread.
    OleInitialize(nullptr);
    bOwn = Apartment();
    bReady.Done();
    if (!loaded.Wait()) return;
    dll.reset();
    bUnloaded = Apartment();
    unloaded.Done();
    OleUninitialize();
    bBalanced = Apartment();
  });
  a.join();
  b.join();
  EXPECT_EQ(GetModuleHandleA("PellvarisMovas.dll"), nullptr) << "unloaded on B";
  EXPECT_EQ(aLoaded, "STA") << "OLE started on the loading thread";
  EXPECT_EQ(bOwn, "STA");
  EXPECT_EQ(bUnloaded, "STA") << "the unload took a count off B that B had given itself";
  EXPECT_EQ(bBalanced, "none") << "B's own OleUninitialize ends B's OLE: its count was one";
  EXPECT_EQ(aAfter, "STA") << "A's count is A's until A ends; nothing on B may take it";
}

// Once a thread is gone its id goes to a later thread (Wine hands freed ids out
// again after a few hundred more have been freed). The loading thread's id on
// a later thread is not the loading thread: the unload there must leave that
// thread's own OLE alone. One thread at a time, so this runs anywhere.
TEST(Load, UnloadOnAThreadThatCarriesTheLoadingThreadsOldIdLeavesItsOleAlone) {
  ASSERT_EQ(GetModuleHandleA("PellvarisMovas.dll"), nullptr);
  std::unique_ptr<MovasDll> dll;
  DWORD loader = 0;
  std::thread([&] {
    dll = std::make_unique<MovasDll>();
    loader = GetCurrentThreadId();
  }).join();
  ASSERT_TRUE(dll);
  // Threads one after another until one carries the loader's id; the last one
  // unloads anyway, as another thread.
  constexpr int kMostThreads = 4000;
  bool reused = false;
  std::string own, unloaded, balanced;
  for (int i = 0; i < kMostThreads && own.empty(); ++i) {
    std::thread([&] {
      reused = GetCurrentThreadId() == loader;
      if (!reused && i + 1 < kMostThreads) return;
      // The host's own OLE on this thread.
      OleInitialize(nullptr);
      own = Apartment();
      dll.reset();
      unloaded = Apartment();
      OleUninitialize();
      balanced = Apartment();
    }).join();
  }
  const char* const where = reused ? "on a thread with the loader's old id" : "on a later thread";
  EXPECT_EQ(GetModuleHandleA("PellvarisMovas.dll"), nullptr) << where;
  EXPECT_EQ(own, "STA") << where;
  EXPECT_EQ(unloaded, "STA") << "the unload " << where << " took a count that thread had given itself";
  EXPECT_EQ(balanced, "none") << where;
}

// A C++ exception raised inside the library on a thread leaves per-thread
// blocks of the library's own run time behind (its thread record, a thread
// handle, the exception globals) unless the run time's TLS callbacks hear the
// thread end, which DisableThreadLibraryCalls would stop. So many short-lived
// threads, each failing one request, must leave the process as they found it.
// Measured with the library's thread notifications switched off in the loader:
// 1,000 threads leave about 900 KiB and 2,000 handles behind, far above the
// noise (Wine's heap grows by 64 KiB now and then); the run takes about 4 s
// under 64-bit Wine.
constexpr int kShortLivedThreads = 1000;
std::atomic<int> boxesShown{0};
std::atomic<int> boxesWrong{0};

// A thousand error boxes drawn would take Wine minutes: the box's text is
// taken at the library's call of MessageBoxA, as the fault sweep does.
int WINAPI CountBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  ++boxesShown;
  if (!text || std::strcmp(text, "Error: Variant is not an array") != 0 || type != MB_ICONERROR) ++boxesWrong;
  return IDOK;
}

using QuickApply = void(__stdcall*)(int32_t, VARIANT, VARIANT);

DWORD WINAPI FailOneRequest(void* quick) {
  VARIANT timeline;
  VariantInit(&timeline);
  VARIANT shapes;
  shapes.vt = VT_I4;  // no array
  shapes.lVal = 3;
  reinterpret_cast<QuickApply>(quick)(1, timeline, shapes);
  return 0;
}

// In waves of a few at once, each awaited before the next starts; one at a
// time under the x86 emulator, which cannot run threads side by side.
void RunShortLivedThreads(QuickApply quick, int count) {
  constexpr int kMostAtOnce = 8;
  const int atOnce = UnderX86Emulation() ? 1 : kMostAtOnce;
  for (int started = 0; started < count;) {
    HANDLE wave[kMostAtOnce];
    int n = 0;
    for (; n < atOnce && started < count; ++n, ++started) {
      wave[n] = CreateThread(nullptr, 0, FailOneRequest, reinterpret_cast<void*>(quick), 0, nullptr);
      ASSERT_NE(wave[n], nullptr);
    }
    WaitForMultipleObjects(n, wave, TRUE, INFINITE);
    for (int i = 0; i < n; ++i) CloseHandle(wave[i]);
  }
}

TEST(Load, ShortLivedThreadsThatFailARequestLeaveNothingBehind) {
  MovasDll dll;
  ImportHook box(dll.Module(), "user32.dll", "MessageBoxA", reinterpret_cast<void*>(CountBox));
  ASSERT_TRUE(box.Installed());
  boxesShown = boxesWrong = 0;
  RunShortLivedThreads(dll.QuickApplyEffect, 50);  // the heap and Wine settle
  const ProcessUsage before = MeasureProcess();
  const auto start = std::chrono::steady_clock::now();
  RunShortLivedThreads(dll.QuickApplyEffect, kShortLivedThreads);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const ProcessUsage after = MeasureProcess();
  std::printf("%d threads in %lld ms: private %llu -> %llu KiB, handles %lu -> %lu\n", kShortLivedThreads,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()),
              static_cast<unsigned long long>(before.privateBytes / 1024),
              static_cast<unsigned long long>(after.privateBytes / 1024), before.handles, after.handles);
  EXPECT_EQ(boxesShown, 50 + kShortLivedThreads);
  EXPECT_EQ(boxesWrong, 0);
  EXPECT_LE(after.handles, before.handles + 2);
  EXPECT_LT(after.privateBytes, before.privateBytes + 256 * 1024);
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
