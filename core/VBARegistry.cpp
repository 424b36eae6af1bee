/*
 * Stores and reads 8-byte real values under a per-application, per-section key below the VBA
 * program-settings path of SettingsRegistry's root. The free functions build the key path and go
 * through SettingsRegistry. When it is absent, reads return the default and writes do nothing.
 * Each access opens its own key, and KeyHandle closes it on return.
 */
#include "VBARegistry.h"

#include <cstring>

std::unique_ptr<TVBARegistry> SettingsRegistry;

namespace {

class KeyHandle {
 public:
  KeyHandle() = default;
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  ~KeyHandle() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::string SettingsKey(const char* appName, const char* section) {
  // For example, ("Pellvaris Movella", "Animation Parameters") gives "Software\VB and VBA Program
  // Settings\Pellvaris Movella\Animation Parameters".
  return std::string("Software\\VB and VBA Program Settings\\") + appName + "\\" + section;
}

}  // namespace

double TVBARegistry::ReadReal(const std::string& key, const char* valueName, double defaultValue) const {
  KeyHandle handle;
  // Reading asks only to read: a key the user may not write still loads.
  if (RegOpenKeyExA(root_, key.c_str(), 0, KEY_QUERY_VALUE, handle.out()) != ERROR_SUCCESS) return defaultValue;
  unsigned char buffer[8];
  DWORD type = 0;
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(handle.get(), valueName, nullptr, &type, buffer, &size) != ERROR_SUCCESS) return defaultValue;
  // Only an exact 8-byte REG_BINARY value is read back as a double; anything else yields the
  // default.
  if (type != REG_BINARY || size != sizeof buffer) return defaultValue;
  double value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

void TVBARegistry::WriteReal(const std::string& key, const char* valueName, double value) const {
  KeyHandle handle;
  // Creates any missing part of the key path before writing.
  if (RegCreateKeyExA(root_, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, handle.out(),
                      nullptr) != ERROR_SUCCESS)
    return;
  unsigned char buffer[8];
  std::memcpy(buffer, &value, sizeof buffer);
  RegSetValueExA(handle.get(), valueName, 0, REG_BINARY, buffer, sizeof buffer);
}

double ReadVBASettingReal(const char* appName, const char* section, const char* valueName, double defaultValue) {
  // The store never reports: whatever goes wrong leaves the default.
  try {
    if (SettingsRegistry) return SettingsRegistry->ReadReal(SettingsKey(appName, section), valueName, defaultValue);
  } catch (...) {
  }
  return defaultValue;
}

void WriteVBASettingReal(const char* appName, const char* section, const char* valueName, double value) {
  try {
    if (SettingsRegistry) SettingsRegistry->WriteReal(SettingsKey(appName, section), valueName, value);
  } catch (...) {
  }
}
