// What the error box says when a request fails without a text to give: the
// host's exceptions in each form, and a library that has no memory left.
#include <gtest/gtest.h>

#include <atomic>

#include "HostTest.h"
#include "ImportHook.h"

using namespace movastest;
using simhost::Fault;
using simhost::FaultKind;

namespace {

using Lines = std::vector<std::string>;

class HostException : public HostTest {};

// A status (scode) is a status and reads as one; a wCode is the host's own
// number, which no system table knows, so it is shown as the number itself
// (2 is not "file not found" here). Both the same when the host fills the
// exception in only when asked.
TEST_F(HostException, WithoutADescriptionItsCodeIsShownForWhatItIs) {
  const struct {
    const char* what;
    const wchar_t* description;
    HRESULT code;
    WORD wCode;
    bool deferred;
    const char* message;
  } cases[] = {
      {"scode", L"", static_cast<HRESULT>(0x80041234), 0, false, "Error: OLE error 80041234"},
      {"wCode 2", L"", 0, 2, false, "Error: OLE error 00000002"},
      {"wCode 1001", L"", 0, 1001, false, "Error: OLE error 000003E9"},
      {"deferred description", L"The value is out of range.\r\n", E_FAIL, 0, true,
       "Error: The value is out of range"},
      {"deferred scode", L"", static_cast<HRESULT>(0x80041234), 0, true, "Error: OLE error 80041234"},
      {"deferred wCode", L"", 0, 2, true, "Error: OLE error 00000002"},
  };
  for (const auto& c : cases) {
    host.ClearModel();
    host.ClearFaults();
    host.FailMember("Reveal", Fault{FaultKind::Exception, c.description, c.code, c.wCode, c.deferred});
    Quick(1, host.ShapeArray(2));
    EXPECT_EQ(BoxTexts(), Lines{c.message}) << c.what;
    EXPECT_EQ(host.EffectCount(), 1u) << c.what << ": the walk stops at the failing shape";
  }
}

// The box's text lives in a fixed buffer: a longer message is cut to fit. The
// text is taken at the library's call of MessageBoxA, whole.
std::string boxText;
int WINAPI RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  boxText = text ? text : "<null>";
  return IDOK;
}

TEST_F(HostException, AVeryLongDescriptionIsCutToTheBox) {
  ImportHook box(dll.Module(), "user32.dll", "MessageBoxA", reinterpret_cast<void*>(RecordBox));
  ASSERT_TRUE(box.Installed());
  const std::wstring description(3000, L'x');
  host.FailMember("Reveal", {FaultKind::Exception, description, E_FAIL});
  dll.QuickApplyEffect(1, host.Timeline().get(), host.ShapeArray(1).get());
  EXPECT_EQ(boxText, "Error: " + std::string(1023 - 7, 'x'));
}

// The library's heap runs dry on one thread: its imports of the C library's
// allocators fail there, for the next few calls or for all while the
// starvation lasts, so `new` inside the library throws, in its handlers too.
// Nothing else in the process is touched.
std::atomic<DWORD> starvedThread{0};
std::atomic<int> failuresLeft{0};  // below zero: every call fails
void*(__cdecl* realMalloc)(size_t) = nullptr;
void*(__cdecl* realCalloc)(size_t, size_t) = nullptr;
void*(__cdecl* realRealloc)(void*, size_t) = nullptr;
bool Refused() {
  if (starvedThread != GetCurrentThreadId() || failuresLeft == 0) return false;
  if (failuresLeft > 0) --failuresLeft;
  return true;
}
void* __cdecl StarvedMalloc(size_t size) { return Refused() ? nullptr : realMalloc(size); }
void* __cdecl StarvedCalloc(size_t count, size_t size) { return Refused() ? nullptr : realCalloc(count, size); }
void* __cdecl StarvedRealloc(void* block, size_t size) { return Refused() ? nullptr : realRealloc(block, size); }

class OutOfMemory : public HostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(malloc_.Installed() && calloc_.Installed() && realloc_.Installed());
    realMalloc = reinterpret_cast<decltype(realMalloc)>(malloc_.Original());
    realCalloc = reinterpret_cast<decltype(realCalloc)>(calloc_.Original());
    realRealloc = reinterpret_cast<decltype(realRealloc)>(realloc_.Original());
    starvedThread = GetCurrentThreadId();
    // The run time keeps state of its own on the heap, made when it is first
    // needed: the thread's exception state at its first throw, and the lock
    // of its emergency store for exceptions at the first exception that
    // finds the heap empty. No code of the library can do without them, so
    // they are made here: one failing request as it comes, and one whose
    // first allocation and the exception's own fail.
    Quick(1, noArray_);
    EXPECT_EQ(BoxTexts(), Lines{"Error: Variant is not an array"});
    failuresLeft = 2;
    Quick(1, noArray_);
    EXPECT_EQ(failuresLeft, 0);
  }
  void TearDown() override {
    Feed();
    starvedThread = 0;
    HostTest::TearDown();
  }
  static void Starve() { failuresLeft = -1; }
  static void Feed() { failuresLeft = 0; }

  const simhost::Variant noArray_ = simhost::Variant::I4(3);
  ImportHook malloc_{dll.Module(), "msvcrt.dll", "malloc", reinterpret_cast<void*>(StarvedMalloc)};
  ImportHook calloc_{dll.Module(), "msvcrt.dll", "calloc", reinterpret_cast<void*>(StarvedCalloc)};
  ImportHook realloc_{dll.Module(), "msvcrt.dll", "realloc", reinterpret_cast<void*>(StarvedRealloc)};
};

// Each request export reports the failure in its box and returns: nothing
// leaves it, though the text "Error: " + message can no longer be built on
// the heap. Then, fed again, the library works as before.
TEST_F(OutOfMemory, TheRequestExportsReportItAndReturn) {
  const simhost::Variant timeline = host.Timeline();
  for (EffectId id : {1, 17, 55}) {
    {
      MessageBoxCatcher catcher;
      Starve();
      dll.QuickApplyEffect(id, timeline.get(), noArray_.get());
      const int32_t applied = dll.ApplyEffect(id, timeline.get(), noArray_.get());
      Feed();
      EXPECT_EQ(applied, 0) << id;
      boxes = catcher.Boxes();
    }
    EXPECT_EQ(BoxTexts(), (Lines{"Error: Out of memory", "Error: Out of memory"})) << id;
  }
  EXPECT_EQ(host.EffectCount(), 0u);
  Quick(1, host.ShapeArray(1));
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(host.EffectCount(), 1u);
}

// The About box's dialog runs out once it is on the screen: its window
// procedure's guard must hold without the heap, and the export returns with
// the box gone.
TEST_F(OutOfMemory, TheAboutBoxEndsAndItsExportReturns) {
  int shown = 0;
  {
    ModalWatcher watcher([&](HWND window) {
      if (ClassName(window) != "#32770" || WindowText(window) != "About") return;
      ++shown;
      Starve();
      PostMessageA(window, WM_COMMAND, IDOK, 0);
    });
    dll.ShowAboutForm();
    Feed();
    EXPECT_EQ(watcher.TimedOut(), 0) << "the box stayed open";
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(FindWindowA("#32770", "About"), nullptr);
}

}  // namespace
