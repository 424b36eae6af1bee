// One real value per name under the current user's VBA program-settings key.
#pragma once

#include <memory>
#include <string>

#include <windows.h>

// The one registry access object: HKEY_CURRENT_USER root, keys closed without
// flushing (lazy write), no key held open between two accesses.
class TVBARegistry {
 public:
  explicit TVBARegistry(HKEY root) : root_(root) {}
  TVBARegistry(const TVBARegistry&) = delete;
  TVBARegistry& operator=(const TVBARegistry&) = delete;

  double ReadReal(const std::string& key, const char* valueName, double defaultValue) const;
  void WriteReal(const std::string& key, const char* valueName, double value) const;

 private:
  HKEY root_;
};

// Made at load, freed at unload.
extern std::unique_ptr<TVBARegistry> SettingsRegistry;

double ReadVBASettingReal(const char* appName, const char* section, const char* valueName, double defaultValue);
void WriteVBASettingReal(const char* appName, const char* section, const char* valueName, double value);
