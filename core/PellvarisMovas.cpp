// The library's exports, its request road and its load and unload.
#include <windows.h>

#include <cstring>
#include <new>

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

// The box's text is built without the heap, for the failure may be that memory
// ran out; a message too long for the buffer is cut, never a character in two.
void ShowError(const char* message) noexcept {
  char text[1024];
  size_t length = 0;
  for (const char* prefix = "Error: "; *prefix;) text[length++] = *prefix++;
  for (const char* next = message; *next;) {
    const size_t width = IsDBCSLeadByte(static_cast<BYTE>(*next)) && next[1] ? 2 : 1;
    if (length + width >= sizeof text) break;
    for (size_t i = 0; i < width; ++i) text[length++] = *next++;
  }
  text[length] = '\0';
  MessageBoxA(nullptr, text, "Pellvaris Movella", MB_ICONERROR);
}

// The request road shared by both request exports. No exception leaves it, and
// its handlers allocate nothing.
bool RunRequest(EffectId id, const VARIANT& timeline, const VARIANT& shapes, bool withDialog) noexcept {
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
    ShowError(e.what());
  } catch (const std::bad_alloc&) {
    ShowError("Out of memory");
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unexpected failure");
  }
  return false;
}

}  // namespace

extern "C" {

int32_t __stdcall ApplyEffect(EffectId id, VARIANT timeline, VARIANT shapes) noexcept {
  return RunRequest(id, timeline, shapes, true) ? -1 : 0;
}

void __stdcall QuickApplyEffect(EffectId id, VARIANT timeline, VARIANT shapes) noexcept {
  RunRequest(id, timeline, shapes, false);
}

int32_t __stdcall GetEffectCaption(int32_t index, char* buffer) noexcept {
  const char* caption = IsEffectId(index) ? EffectCaptions[index] : "";
  const size_t length = std::strlen(caption);
  if (buffer) std::memcpy(buffer, caption, length + 1);
  return static_cast<int32_t>(length);
}

void __stdcall InitializeMovella() noexcept {}

void __stdcall ShutdownMovella() noexcept {}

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
