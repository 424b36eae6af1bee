/*
 * Drives modal dialogs from a test script that runs as a fiber on the dialog thread itself. A
 * thread timer's Tick resumes the script from whichever modal loop is pumping, and each wait in
 * the script calls Pause, which switches back to that loop until the next tick. Thread-local state
 * maps timer ids to drivers and marks the driver whose fiber is active, so WaitUntil knows whether
 * to pause or sleep. A message-only barrier window lets Sync confirm that earlier posted messages
 * were dispatched.
 */
#include "DialogDriver.h"

#include <gtest/gtest.h>

#include <chrono>

namespace movastest {

namespace {

constexpr const char* kBarrierClass = "MovasTestBarrier";
// How often a paused script looks again.
constexpr UINT kTickMs = 10;
// Room for the modal loops that a script's clicks can open on its own stack.
constexpr SIZE_T kScriptStack = 2 * 1024 * 1024;

// The drivers of this thread, and the one whose script is running now.
thread_local std::vector<DialogDriver*> drivers;
thread_local DialogDriver* scripted = nullptr;

}  // namespace

// Inside a script each failed look yields one tick (about 10 ms) to the message loop, so the
// condition can actually change; outside a script it sleeps 5 ms instead.
bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (scripted)
      scripted->Pause();
    else
      Sleep(5);
  }
  return true;
}

DialogDriver::DialogDriver(Script script, DWORD limitMs)
    : scriptToRun_(std::move(script)),
      thread_(GetCurrentThreadId()),
      watcher_(
          [this](HWND window) { answerer_.Answer(window); },
          limitMs) {
  // The window class is registered once per process, on the first driver's construction.
  static const ATOM registered = [] {
    WNDCLASSA type{};
    type.lpfnWndProc = BarrierProc;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = kBarrierClass;
    return RegisterClassA(&type);
  }();
  (void)registered;
  barrier_ = CreateWindowExA(0, kBarrierClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
  SetWindowLongPtrA(barrier_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // A thread that is a fiber already stays one.
  converted_ = ConvertThreadToFiber(nullptr) != nullptr;
  fiber_ = CreateFiberEx(0, kScriptStack, FIBER_FLAG_FLOAT_SWITCH, RunScript, this);
  drivers.push_back(this);
  timer_ = SetTimer(nullptr, 0, kTickMs, Tick);
  // Without a fiber or timer the script can never run, so it is marked done and Finish returns at
  // once.
  if (!fiber_ || !timer_) {
    ADD_FAILURE() << "no fiber or timer for the dialog script: " << GetLastError();
    done_ = true;
  }
}

// Finish runs first so the script has ended and switched back before its fiber is deleted and the
// thread converted back.
DialogDriver::~DialogDriver() {
  Finish();
  if (timer_) KillTimer(nullptr, timer_);
  std::erase(drivers, this);
  if (fiber_) DeleteFiber(fiber_);
  if (converted_) ConvertFiberToThread();
  DestroyWindow(barrier_);
}

void CALLBACK DialogDriver::RunScript(void* data) {
  auto* driver = static_cast<DialogDriver*>(data);
  driver->scriptToRun_(*driver);
  driver->done_ = true;
  driver->running_ = false;
  scripted = nullptr;
  // A fiber's procedure never returns: its thread would end.
  for (;;) SwitchToFiber(driver->caller_);
}

// Records the current fiber as the return point, switches into the script, and restores the
// previously active driver when the script pauses or ends, so nested drivers keep their own state.
void DialogDriver::Resume() {
  // Not from within the script, when its own clicks run a modal loop.
  if (running_ || done_) return;
  DialogDriver* const outer = scripted;
  // GetCurrentFiber reads the thread block at a fixed segment offset, which
  // GCC 12 takes for an access past an empty array (in mingw-w64's
  // psdk_inc/intrin-impl.h); that is the one warning silenced here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
  caller_ = GetCurrentFiber();
#pragma GCC diagnostic pop
  running_ = true;
  scripted = this;
  SwitchToFiber(fiber_);
  scripted = outer;
}

// Called on the script's fiber: hands control back to the fiber that last resumed it, and marks
// itself active again once the next tick resumes it.
void DialogDriver::Pause() {
  running_ = false;
  scripted = nullptr;
  SwitchToFiber(caller_);
  running_ = true;
  scripted = this;
}

// The timer has no window, so its id is the only way to tell which driver's tick this is.
void CALLBACK DialogDriver::Tick(HWND, UINT, UINT_PTR timer, DWORD) {
  for (DialogDriver* driver : drivers)
    if (driver->timer_ == timer) return driver->Resume();
}

void DialogDriver::Finish() {
  // The script's waits are bounded: it ends while the thread's messages are handled.
  while (!done_) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // Waits up to one tick for new input instead of spinning, so the timer keeps firing and the
    // script advances.
    if (!done_) MsgWaitForMultipleObjects(0, nullptr, FALSE, kTickMs, QS_ALLINPUT);
  }
}

LRESULT CALLBACK DialogDriver::BarrierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // wParam carries the mark Sync posted; recording it shows that every message posted before it
  // was dispatched.
  if (message == WM_APP) {
    if (auto* driver = reinterpret_cast<DialogDriver*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
      driver->handled_ = static_cast<long>(wParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

namespace {

struct Search {
  const char* caption;
  HWND found;
};

BOOL CALLBACK FindShownDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (IsWindowVisible(window) && ClassName(window) == "#32770" && WindowText(window) == search->caption) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND DialogDriver::WaitFor(const char* caption, DWORD ms) const {
  Search search{caption, nullptr};
  WaitUntil([&] {
    EnumThreadWindows(thread_, FindShownDialog, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, ms);
  return search.found;
}

bool DialogDriver::WaitGone(HWND window, DWORD ms) const {
  return WaitUntil([&] { return !IsWindow(window); }, ms);
}

bool DialogDriver::Sync() const {
  // Each call posts a larger mark, e.g. 3 after two earlier calls, and waits until a mark at least
  // that high has been handled.
  const long mark = ++posted_;
  PostMessageA(barrier_, WM_APP, mark, 0);
  return WaitUntil([&] { return handled_ >= mark; }, 5000);
}

HWND DialogDriver::Focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread_, &info) ? info.hwndFocus : nullptr;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 5000, &result);
  return static_cast<LRESULT>(result);
}

void Click(HWND button) { Send(button, BM_CLICK); }

void PostClick(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

void Pick(HWND combo, int index) {
  Send(combo, CB_SETCURSEL, index);
  // CB_SETCURSEL sends no notification, so the parent is sent the CBN_SELCHANGE a user's choice
  // would produce.
  Send(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void Type(HWND edit, const std::string& text) {
  Send(edit, EM_SETSEL, 0, -1);
  // With all text selected, one backspace clears it; otherwise the first typed character replaces
  // the selection.
  if (text.empty()) Send(edit, WM_CHAR, VK_BACK, 1);
  for (const char c : text) Send(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
  ReleaseKey(edit, text.empty() ? VK_BACK : 'A');
}

void ReleaseKey(HWND window, WPARAM key) { Send(window, WM_KEYUP, key, 0xC0000001); }

void PressKey(HWND window, WPARAM key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

LOGFONTA FontOf(HWND control) {
  LOGFONTA description{};
  GetObjectA(reinterpret_cast<HFONT>(Send(control, WM_GETFONT)), sizeof description, &description);
  return description;
}

RECT PlaceOf(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

int Scaled(int pixels) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // 96 dpi is the design resolution: at 144 dpi, Scaled(10) returns 15.
  return MulDiv(pixels, dpi, 96);
}

}  // namespace movastest
