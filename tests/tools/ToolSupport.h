// What the developer tools share: the DLL beside them, the stored parameters
// they set for a run and put back afterwards, and error boxes that must not block.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "MovasTest.h"

namespace movastools {

using movastest::kAppKey;
using movastest::kSettingsKey;

inline bool KeyExists(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// PellvarisMovas.dll as the tests load it; unloaded on destruction.
class Dll {
 public:
  using QuickApply = void(__stdcall*)(int32_t, VARIANT, VARIANT);
  using Caption = int32_t(__stdcall*)(int32_t, char*);

  Dll() {
    module_ = movastest::LoadMovasDll(&error_);
    if (!module_) return;
    quickApply_ = reinterpret_cast<QuickApply>(reinterpret_cast<void*>(GetProcAddress(module_, "QuickApplyEffect")));
    caption_ = reinterpret_cast<Caption>(reinterpret_cast<void*>(GetProcAddress(module_, "GetEffectCaption")));
  }
  ~Dll() {
    if (module_) FreeLibrary(module_);
  }
  Dll(const Dll&) = delete;
  Dll& operator=(const Dll&) = delete;

  bool Ok() const { return module_ && quickApply_ && caption_; }
  const std::string& Error() const { return error_; }
  void QuickApplyEffect(int32_t id, const VARIANT& timeline, const VARIANT& shapes) const {
    quickApply_(id, timeline, shapes);
  }
  std::string CaptionOf(int32_t id) const {
    if (id < 1 || id > 58) return {};
    char buffer[64] = {};
    caption_(id, buffer);
    return buffer;
  }

 private:
  std::string error_;
  HMODULE module_ = nullptr;
  QuickApply quickApply_ = nullptr;
  Caption caption_ = nullptr;
};

// Stores values for one run and puts the previous ones back (or removes them) on destruction.
class StoredParams {
 public:
  StoredParams() : appKeyExisted_(KeyExists(kAppKey)), keyExisted_(KeyExists(kSettingsKey)) {}
  StoredParams(const StoredParams&) = delete;
  StoredParams& operator=(const StoredParams&) = delete;
  ~StoredParams() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      Key key(true);
      if (!key.handle) continue;
      if (it->previous)
        RegSetValueExA(key.handle, it->name.c_str(), 0, it->type, it->previous->data(),
                       static_cast<DWORD>(it->previous->size()));
      else
        RegDeleteValueA(key.handle, it->name.c_str());
    }
    // Keys made for the run go too (RegDeleteKey leaves a key that has subkeys).
    if (!keyExisted_) RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
    if (!appKeyExisted_) RegDeleteKeyA(HKEY_CURRENT_USER, kAppKey);
  }

  // An 8-byte IEEE double as REG_BINARY, as the library stores it.
  bool StoreReal(const char* name, double value) { return Store(name, REG_BINARY, &value, sizeof value); }
  // Removes the value for the run, so that the default applies.
  void Remove(const char* name) {
    Remember(name);
    Key key(false);
    if (key.handle) RegDeleteValueA(key.handle, name);
  }

 private:
  struct Key {
    HKEY handle = nullptr;
    explicit Key(bool create) {
      if (create)
        RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
      else
        RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &handle);
    }
    ~Key() {
      if (handle) RegCloseKey(handle);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
  };
  struct Saved {
    std::string name;
    DWORD type = 0;
    std::optional<std::vector<BYTE>> previous;
  };

  void Remember(const char* name) {
    Saved saved{name, 0, std::nullopt};
    Key key(false);
    DWORD size = 0;
    if (key.handle && RegQueryValueExA(key.handle, name, nullptr, &saved.type, nullptr, &size) == ERROR_SUCCESS) {
      std::vector<BYTE> bytes(size);
      if (RegQueryValueExA(key.handle, name, nullptr, &saved.type, bytes.data(), &size) == ERROR_SUCCESS) {
        bytes.resize(size);
        saved.previous = std::move(bytes);
      }
    }
    saved_.push_back(std::move(saved));
  }
  bool Store(const char* name, DWORD type, const void* data, DWORD size) {
    Remember(name);
    Key key(true);
    return key.handle &&
           RegSetValueExA(key.handle, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  }

  bool appKeyExisted_;
  bool keyExisted_;
  std::vector<Saved> saved_;
};

// Answers every message box of this thread with OK and keeps its text, so that
// a failing request reports instead of waiting for a user.
class ErrorBoxes {
 public:
  ErrorBoxes() {
    current_ = this;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~ErrorBoxes() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  ErrorBoxes(const ErrorBoxes&) = delete;
  ErrorBoxes& operator=(const ErrorBoxes&) = delete;

  // "caption: text" of each box seen.
  const std::vector<std::string>& Seen() const { return seen_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current_) {
      const HWND window = reinterpret_cast<HWND>(wParam);
      char className[32] = {};
      GetClassNameA(window, className, sizeof className);
      if (std::string(className) == "#32770") {
        char caption[256] = {};
        char text[1024] = {};
        GetWindowTextA(window, caption, sizeof caption);
        GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
        current_->seen_.push_back(std::string(caption) + ": " + text);
        PostMessageA(window, WM_COMMAND, IDOK, 0);
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline ErrorBoxes* current_ = nullptr;
  HHOOK hook_ = nullptr;
  std::vector<std::string> seen_;
};

}  // namespace movastools
