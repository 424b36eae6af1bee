// Points one imported function of a loaded module at a stand-in, for as long
// as the hook lives.
#pragma once

#include <windows.h>

namespace movastest {

class ImportHook {
 public:
  // `dll` and `function` as the module imports them, e.g. "user32.dll", "MessageBoxA".
  ImportHook(HMODULE module, const char* dll, const char* function, void* standIn);
  ~ImportHook();
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;

  bool Installed() const { return slot_ != nullptr; }
  void* Original() const { return original_; }

 private:
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

}  // namespace movastest
