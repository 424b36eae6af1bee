#include "DialogDriver.h"

#include <chrono>

namespace movastest {

namespace {

constexpr const char* kBarrierClass = "MovasTestBarrier";

}  // namespace

bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

DialogDriver::DialogDriver(Script script, DWORD limitMs)
    : thread_(GetCurrentThreadId()),
      watcher_(
          [this](HWND window) { answerer_.Answer(window); },
          limitMs) {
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
  script_ = std::thread([this, script = std::move(script)] { script(*this); });
}

DialogDriver::~DialogDriver() {
  Finish();
  DestroyWindow(barrier_);
}

void DialogDriver::Finish() {
  if (script_.joinable()) script_.join();
}

LRESULT CALLBACK DialogDriver::BarrierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
  Send(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void Type(HWND edit, const std::string& text) {
  Send(edit, EM_SETSEL, 0, -1);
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
  return MulDiv(pixels, dpi, 96);
}

}  // namespace movastest
