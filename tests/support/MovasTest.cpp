/*
 * Loads the library's DLL and resolves its exports, reads and writes its settings key in the
 * current user's registry hive, and inspects dialog windows. ModalWatcher hooks window activation
 * on the constructing thread to hand each dialog to a handler, while its watchdog thread closes
 * dialogs left open past a limit; BoxAnswerer is such a handler, recording each message box once
 * and confirming it with OK. Watchers share a locked list so the newest one on a thread receives
 * activations.
 */
#include "MovasTest.h"

#include <chrono>
#include <mutex>
#include <stdexcept>

namespace movastest {

namespace {
WORD MachineOf(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // Reads the machine field of a loaded module's PE header, to compare the DLL's build target with
  // this executable's.
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew)->FileHeader.Machine;
}

std::string DllPath() {
  char path[MAX_PATH];
  // The environment variable wins; a length of 0 (unset) or MAX_PATH or more (too long for the
  // buffer) falls back to the DLL beside this executable.
  if (const DWORD length = GetEnvironmentVariableA("MOVAS_DLL", path, MAX_PATH); length && length < MAX_PATH)
    return path;
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  folder.erase(folder.find_last_of("\\/") + 1);
  return folder + "PellvarisMovas.dll";
}
}  // namespace

HMODULE LoadMovasDll(std::string* error) {
  const std::string path = DllPath();
  const HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    *error = path + " did not load (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  const WORD mine = MachineOf(GetModuleHandleA(nullptr));
  const WORD its = MachineOf(module);
  // A DLL built for another machine type is released and reported with both machine codes in
  // hexadecimal.
  if (its != mine) {
    char text[64];
    wsprintfA(text, " is built for machine %04X, this test for %04X", its, mine);
    *error = path + text;
    FreeLibrary(module);
    return nullptr;
  }
  return module;
}

bool UnderX86Emulation() {
  char value[8];
  const DWORD length = GetEnvironmentVariableA("MOVAS_X86_EMULATED", value, sizeof value);
  // Only the exact value "1" counts; an empty or longer value is false.
  return length == 1 && value[0] == '1';
}

MovasDll::MovasDll() {
  std::string error;
  module_ = LoadMovasDll(&error);
  // Failing to load throws, so a constructed MovasDll always holds a module.
  if (!module_) throw std::runtime_error(error);
  Take(ApplyEffect, "ApplyEffect");
  Take(QuickApplyEffect, "QuickApplyEffect");
  Take(GetEffectCaption, "GetEffectCaption");
  Take(InitializeMovella, "InitializeMovella");
  Take(ShutdownMovella, "ShutdownMovella");
  Take(ShowAboutForm, "ShowAboutForm");
}

MovasDll::~MovasDll() {
  if (module_) FreeLibrary(module_);
}

FARPROC MovasDll::Proc(const char* name) const { return GetProcAddress(module_, name); }

void ClearSettings() { RegDeleteTreeA(HKEY_CURRENT_USER, kAppKey); RegDeleteKeyA(HKEY_CURRENT_USER, kAppKey); }

bool SettingsKeyExists() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::vector<std::string> StoredValueNames() {
  std::vector<std::string> names;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD length = sizeof name;
    // Enumeration stops at the first failure, which covers the normal end of values and any name
    // longer than the buffer.
    if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(key);
  return names;
}

std::optional<std::vector<uint8_t>> StoredBytes(const char* name, DWORD* type) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  // At most 256 bytes are read; a larger value makes the query fail and yields no result.
  std::vector<uint8_t> bytes(256);
  DWORD size = static_cast<DWORD>(bytes.size());
  DWORD kind = 0;
  const LSTATUS status = RegQueryValueExA(key, name, nullptr, &kind, bytes.data(), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  // size now holds the bytes actually stored, so the buffer shrinks to fit.
  bytes.resize(size);
  if (type) *type = kind;
  return bytes;
}

void StoreRaw(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    throw std::runtime_error("settings key not created");
  RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

void StoreReal(const char* name, double value) { StoreRaw(name, REG_BINARY, &value, sizeof value); }

std::string ThreadDecimalSeparator() {
  char separator[8] = "";
  GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, separator, sizeof separator);
  return separator;
}

std::string WindowText(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

bool IsMessageBox(HWND window) { return ClassName(window) == "#32770" && GetDlgItem(window, 0xFFFF) != nullptr; }

BoxSeen ReadMessageBox(HWND window) {
  BoxSeen box;
  box.caption = WindowText(window);
  box.text = WindowText(GetDlgItem(window, 0xFFFF));
  // The error icon is the shared system "hand" icon in the box's icon control.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Every static control with the icon style is checked; the icon counts as the error icon when
    // its handle equals the shared one LoadIconA returns for IDI_HAND.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
    const HICON shown = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    box.errorIcon = shown && shown == LoadIconA(nullptr, IDI_HAND);
  }
  return box;
}

namespace {
// Watchers may nest (a test's own inside a fixture's); the innermost of the
// thread gets the windows.
std::mutex watcherLock;
std::vector<ModalWatcher*> watchers;
}  // namespace

ModalWatcher::ModalWatcher(Handler onActivate, DWORD limitMs)
    : onActivate_(std::move(onActivate)), limitMs_(limitMs), threadId_(GetCurrentThreadId()) {
  {
    std::lock_guard<std::mutex> guard(watcherLock);
    watchers.push_back(this);
  }
  hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, threadId_);
  watchdog_ = std::thread([this] { Watchdog(); });
}

ModalWatcher::~ModalWatcher() {
  {
    std::lock_guard<std::mutex> guard(stopLock_);
    // stop_ is set under the lock so the watchdog cannot miss the notification between its check
    // and its wait.
    stop_ = true;
  }
  stopSignal_.notify_all();
  watchdog_.join();
  if (hook_) UnhookWindowsHookEx(hook_);
  std::lock_guard<std::mutex> guard(watcherLock);
  std::erase(watchers, this);
}

LRESULT CALLBACK ModalWatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
  ModalWatcher* watcher = nullptr;
  {
    std::lock_guard<std::mutex> guard(watcherLock);
    // Searching from the back picks the most recently constructed watcher of this thread.
    for (auto it = watchers.rbegin(); it != watchers.rend() && !watcher; ++it)
      if ((*it)->threadId_ == GetCurrentThreadId()) watcher = *it;
  }
  // Only activations of dialog-class windows owned by the watcher's own thread reach the handler;
  // every hook call is passed on.
  if (code == HCBT_ACTIVATE && watcher) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    // Activation can report another process's window: only ours count.
    if (GetWindowThreadProcessId(window, nullptr) == watcher->threadId_ && ClassName(window) == "#32770")
      watcher->onActivate_(window);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

namespace {
BOOL CALLBACK CollectDialog(HWND window, LPARAM list) {
  if (IsWindowVisible(window) && ClassName(window) == "#32770")
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}
}  // namespace

void ModalWatcher::Watchdog() {
  struct Seen {
    HWND window;
    std::chrono::steady_clock::time_point since;
  };
  std::vector<Seen> seen;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(stopLock_);
      // Each round waits up to 50 ms and returns as soon as the destructor sets stop_.
      if (stopSignal_.wait_for(guard, std::chrono::milliseconds(50), [this] { return stop_; })) return;
    }
    const auto now = std::chrono::steady_clock::now();
    std::vector<HWND> open;
    EnumThreadWindows(threadId_, CollectDialog, reinterpret_cast<LPARAM>(&open));
    std::vector<Seen> still;
    for (HWND window : open) {
      auto since = now;
      for (const Seen& s : seen)
        if (s.window == window) since = s.since;
      // A newly seen dialog starts its clock now; one open past limitMs, e.g. 10 s, is sent
      // WM_CLOSE and IDCANCEL and its clock restarts, so it counts again if it stays.
      if (now - since > std::chrono::milliseconds(limitMs_)) {
        ++timedOut_;
        PostMessageA(window, WM_CLOSE, 0, 0);
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        since = now;
      }
      still.push_back({window, since});
    }
    // Dialogs no longer open drop out of the list.
    seen = std::move(still);
  }
}

bool BoxAnswerer::Answer(HWND window) {
  if (!IsMessageBox(window)) return false;
  // A box activated again after being answered is recognised and not recorded twice.
  for (HWND seen : answered_)
    if (seen == window) return true;
  answered_.push_back(window);
  boxes_.push_back(ReadMessageBox(window));
  PostMessageA(window, WM_COMMAND, IDOK, 0);
  return true;
}

}  // namespace movastest
