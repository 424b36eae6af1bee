// The library's exports, its request road and its load and unload.
#include <windows.h>

#include <cstring>
#include <string>

#include "AnimProperties.h"
#include "Automation.h"
#include "EffectDispatch.h"
#include "InitMovas.h"
#include "SharedUnit.h"
#include "VBARegistry.h"

namespace {

bool IsMultiShapeEffect(EffectId id) { return id >= 55 && id <= 58; }
bool HasNoDialog(EffectId id) { return id == 17 || id == 18 || IsMultiShapeEffect(id); }

SAFEARRAY* ArrayOf(const VARIANT& value) {
  if (!(value.vt & VT_ARRAY)) throw EVariantError("Variant is not an array");
  SAFEARRAY* array = (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
  if (!array) throw EVariantError("Variant is not an array");
  return array;
}

[[noreturn]] void OutOfBounds() { throw EVariantError("Variant array index out of bounds"); }

// Fetches element `index` of a one-dimensional array as a VARIANT of its own:
// a VARIANT element is copied unchanged, a typed one takes the array's type.
void FetchElement(SAFEARRAY* array, LONG index, TAutomationRef& into) {
  if (SafeArrayGetDim(array) != 1) OutOfBounds();
  VARTYPE type = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(array, &type))) OutOfBounds();
  VARIANT* out = into.Receive();
  HRESULT hr;
  if (type == VT_VARIANT) {
    hr = SafeArrayGetElement(array, &index, out);
  } else if (type == VT_DECIMAL) {
    DECIMAL value;
    hr = SafeArrayGetElement(array, &index, &value);
    if (SUCCEEDED(hr)) {
      out->decVal = value;
      out->vt = VT_DECIMAL;
    }
  } else if (type == VT_RECORD) {
    throw EVariantError("Invalid variant type");
  } else {
    hr = SafeArrayGetElement(array, &index, &out->llVal);
    if (SUCCEEDED(hr)) out->vt = type;
  }
  if (hr == DISP_E_BADINDEX) OutOfBounds();
  if (FAILED(hr)) throw EVariantError(OleErrorMessage(hr));
}

void WalkShapes(EffectId id, const TAutomationRef& timeline, const TAutomationRef& shapes, TAnimParams& params) {
  SAFEARRAY* array = ArrayOf(shapes.Value());
  TAutomationRef element;
  params.WithPrevious = false;
  LONG lower = 0;
  LONG upper = 0;
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upper)))
    OutOfBounds();
  // The first element goes before the bounds are compared.
  FetchElement(array, lower, element);
  DispatchEffect(id, timeline, element, params);
  params.WithPrevious = true;
  for (long long index = static_cast<long long>(lower) + 1; index <= upper; ++index) {
    FetchElement(array, static_cast<LONG>(index), element);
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
