// The library's exports, its request road and its load and unload.
#include <windows.h>

#include <cstring>
#include <string>

#include "AnimProperties.h"
#include "Automation.h"
#include "EffectDispatch.h"
#include "InitMovas.h"
#include "ShapeArray.h"
#include "SharedUnit.h"
#include "VBARegistry.h"

namespace {

bool IsMultiShapeEffect(EffectId id) { return id >= 55 && id <= 58; }
bool HasNoDialog(EffectId id) { return id == 17 || id == 18 || IsMultiShapeEffect(id); }

void WalkShapes(EffectId id, const TAutomationRef& timeline, const TAutomationRef& shapes, TAnimParams& params) {
  const ShapeArray array(shapes);
  TAutomationRef element;
  params.WithPrevious = false;
  const LONG lower = array.Lower();
  const LONG upper = array.Upper();
  // The first element goes before the bounds are compared.
  array.Fetch(lower, element);
  DispatchEffect(id, timeline, element, params);
  params.WithPrevious = true;
  for (long long index = static_cast<long long>(lower) + 1; index <= upper; ++index) {
    array.Fetch(static_cast<LONG>(index), element);
    DispatchEffect(id, timeline, element, params);
  }
}

void ShowError(const std::string& message) {
  MessageBoxA(nullptr, ("Error: " + message).c_str(), "Pellvaris Movella", MB_ICONERROR);
}

// The request road shared by both request exports. No exception leaves it.
bool RunRequest(EffectId id, const VARIANT& timeline, const VARIANT& shapes, bool withDialog) {
  try {
    const TAutomationRef timelineCopy(timeline);
    const TAutomationRef shapesCopy(shapes);
    TAnimParams params;
    LoadParams(id, params);
    if (withDialog && !HasNoDialog(id) && !EditEffectParams(id, params)) return false;
    if (IsMultiShapeEffect(id))
      DispatchEffect(id, timelineCopy, shapesCopy, params);
    else
      WalkShapes(id, timelineCopy, shapesCopy, params);
    return true;
  } catch (const Exception& e) {
    ShowError(e.Message());
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unexpected failure");
  }
  return false;
}

}  // namespace

extern "C" {

int32_t __stdcall ApplyEffect(EffectId id, VARIANT timeline, VARIANT shapes) {
  return RunRequest(id, timeline, shapes, true) ? -1 : 0;
}

void __stdcall QuickApplyEffect(EffectId id, VARIANT timeline, VARIANT shapes) {
  RunRequest(id, timeline, shapes, false);
}

int32_t __stdcall GetEffectCaption(int32_t index, char* buffer) {
  const char* caption = IsEffectId(index) ? EffectCaptions[index] : "";
  const size_t length = std::strlen(caption);
  if (buffer) std::memcpy(buffer, caption, length + 1);
  return static_cast<int32_t>(length);
}

void __stdcall InitializeMovella() {}

void __stdcall ShutdownMovella() {}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      try {
        SettingsRegistry = std::make_unique<TVBARegistry>(HKEY_CURRENT_USER);
      } catch (...) {
        // Without the store every load gives the defaults.
      }
      InitMovas();
      DisableThreadLibraryCalls(instance);
      break;
    case DLL_PROCESS_DETACH:
      // A non-null reserved pointer: the process is ending.
      DoneMovas(reserved != nullptr);
      SettingsRegistry.reset();
      break;
    default: break;
  }
  return TRUE;
}
