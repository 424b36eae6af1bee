// What tests through the real DLL share: its exports, the settings key in the
// registry, and the modal windows it shows.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace movastest {

// PellvarisMovas.dll from the executable's own folder, or from the path in the
// environment variable MOVAS_DLL. Refuses a DLL built for another processor
// than the executable's, so that a test never passes on the wrong build.
// Returns null with the reason in *error.
HMODULE LoadMovasDll(std::string* error);

// True when this 32-bit process runs under qemu-i386 (the x86 runner says so
// in MOVAS_X86_EMULATED): there Wine crashes when several threads run at once,
// so tests run their threads one at a time.
bool UnderX86Emulation();

// The DLL of LoadMovasDll; unloaded on destruction.
class MovasDll {
 public:
  MovasDll();
  ~MovasDll();
  MovasDll(const MovasDll&) = delete;
  MovasDll& operator=(const MovasDll&) = delete;

  HMODULE Module() const { return module_; }
  FARPROC Proc(const char* name) const;

  int32_t(__stdcall* ApplyEffect)(int32_t, VARIANT, VARIANT) = nullptr;
  void(__stdcall* QuickApplyEffect)(int32_t, VARIANT, VARIANT) = nullptr;
  int32_t(__stdcall* GetEffectCaption)(int32_t, char*) = nullptr;
  void(__stdcall* InitializeMovella)() = nullptr;
  void(__stdcall* ShutdownMovella)() = nullptr;
  void(__stdcall* ShowAboutForm)() = nullptr;

 private:
  // GetProcAddress's type stands for every export's: the cast goes through
  // the generic function type, which converts to and from any.
  template <typename Function>
  void Take(Function& entry, const char* name) const {
    entry = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(Proc(name)));
  }

  HMODULE module_ = nullptr;
};

// The parameter store's key and its values, read and written around the DLL.
inline constexpr const char* kAppKey = "Software\\VB and VBA Program Settings\\Pellvaris Movella";
inline constexpr const char* kSettingsKey =
    "Software\\VB and VBA Program Settings\\Pellvaris Movella\\Animation Parameters";

void ClearSettings();
bool SettingsKeyExists();
std::vector<std::string> StoredValueNames();
std::optional<std::vector<uint8_t>> StoredBytes(const char* name, DWORD* type = nullptr);
void StoreRaw(const char* name, DWORD type, const void* data, DWORD size);
void StoreReal(const char* name, double value);

// Starts each test with no stored parameters and removes what it stored.
class CleanSettings {
 public:
  CleanSettings() { ClearSettings(); }
  ~CleanSettings() { ClearSettings(); }
};

struct BoxSeen {
  std::string caption;
  std::string text;
  bool errorIcon = false;
};

// Watches the calling thread for dialog-class windows (message boxes and our
// dialogs) as they are activated, and hands each to `onActivate`. A window of
// the thread that is still open after `limit` is closed and counted, so that a
// test which misses a window fails instead of hanging.
class ModalWatcher {
 public:
  using Handler = std::function<void(HWND)>;
  explicit ModalWatcher(Handler onActivate, DWORD limitMs = 15000);
  ~ModalWatcher();
  ModalWatcher(const ModalWatcher&) = delete;
  ModalWatcher& operator=(const ModalWatcher&) = delete;

  int TimedOut() const { return timedOut_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  void Watchdog();

  Handler onActivate_;
  DWORD limitMs_;
  DWORD threadId_;
  HHOOK hook_ = nullptr;
  std::mutex stopLock_;
  std::condition_variable stopSignal_;
  bool stop_ = false;
  std::atomic<int> timedOut_{0};
  std::thread watchdog_;
};

// Answers message boxes with OK, each once, and keeps what they said.
class BoxAnswerer {
 public:
  // True when `window` is a message box, answered now or before: a box that
  // loses and regains activation before it closes is one box.
  bool Answer(HWND window);
  const std::vector<BoxSeen>& Boxes() const { return boxes_; }

 private:
  std::vector<BoxSeen> boxes_;
  std::vector<HWND> answered_;
};

// Answers every message box of the thread while it lives.
class MessageBoxCatcher {
 public:
  MessageBoxCatcher() : watcher_([this](HWND window) { answerer_.Answer(window); }) {}
  const std::vector<BoxSeen>& Boxes() const { return answerer_.Boxes(); }
  int TimedOut() const { return watcher_.TimedOut(); }

 private:
  BoxAnswerer answerer_;
  ModalWatcher watcher_;
};

// The thread's locale for the life of a scope, put back however the scope ends.
class ThreadLocale {
 public:
  explicit ThreadLocale(LCID locale) : previous_(GetThreadLocale()) { SetThreadLocale(locale); }
  ~ThreadLocale() { SetThreadLocale(previous_); }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  LCID previous_;
};
// A locale whose decimal separator is a comma.
inline constexpr LCID kGermanLocale = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
// The decimal separator of the calling thread's locale.
std::string ThreadDecimalSeparator();

std::string WindowText(HWND window);
std::string ClassName(HWND window);
bool IsMessageBox(HWND window);
BoxSeen ReadMessageBox(HWND window);

}  // namespace movastest
