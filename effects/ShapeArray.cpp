#include "ShapeArray.h"

namespace {
[[noreturn]] void OutOfBounds() { throw EVariantError("Variant array index out of bounds"); }

// The VARIANT that holds the array: the argument, or the VARIANT it refers to.
const VARIANT& Holder(const VARIANT& value) {
  if (value.vt == (VT_VARIANT | VT_BYREF) && value.pvarVal && !(value.pvarVal->vt & VT_BYREF)) return *value.pvarVal;
  return value;
}

// Each element type as the platform lays it out: its size, and the features
// by which SafeArrayGetElement copies it (deep, counted, or byte for byte;
// an object counts through either object feature). A descriptor that states
// another size would be read past its slot; one with another copy feature
// would hand out references it never counted, or count what is no reference.
struct ElementKind {
  VARTYPE type;
  ULONG size;
  USHORT copy;
};
constexpr USHORT kObject = FADF_UNKNOWN | FADF_DISPATCH;
constexpr USHORT kCopyFeatures = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT | FADF_RECORD;
constexpr ElementKind kElementKinds[] = {
    {VT_I1, 1, 0},
    {VT_UI1, 1, 0},
    {VT_I2, 2, 0},
    {VT_UI2, 2, 0},
    {VT_BOOL, 2, 0},
    {VT_I4, 4, 0},
    {VT_UI4, 4, 0},
    {VT_INT, 4, 0},
    {VT_UINT, 4, 0},
    {VT_R4, 4, 0},
    {VT_ERROR, 4, 0},
    {VT_I8, 8, 0},
    {VT_UI8, 8, 0},
    {VT_R8, 8, 0},
    {VT_CY, 8, 0},
    {VT_DATE, 8, 0},
    {VT_DECIMAL, sizeof(DECIMAL), 0},
    {VT_BSTR, sizeof(BSTR), FADF_BSTR},
    {VT_UNKNOWN, sizeof(IUnknown*), kObject},
    {VT_DISPATCH, sizeof(IDispatch*), kObject},
    {VT_VARIANT, sizeof(VARIANT), FADF_VARIANT},
};

bool DescribesItsElements(const SAFEARRAY& array, VARTYPE type) {
  const USHORT copy = array.fFeatures & kCopyFeatures;
  for (const ElementKind& kind : kElementKinds)
    if (kind.type == type)
      return array.cbElements == kind.size && (kind.copy == kObject ? copy && !(copy & ~kObject) : copy == kind.copy);
  return false;
}
}  // namespace

ShapeArray::ShapeArray(const TAutomationRef& shapes) {
  const VARIANT& value = Holder(shapes.Value());
  if (!(value.vt & VT_ARRAY)) throw EVariantError("Variant is not an array");
  // An array variant without its array (a dynamic array never dimensioned)
  // has no bounds to read: the bounds and the fetch report it.
  array_ = (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
  named_ = value.vt & VT_TYPEMASK;
}

LONG ShapeArray::Lower() const {
  LONG bound = 0;
  if (FAILED(SafeArrayGetLBound(array_, 1, &bound))) OutOfBounds();
  return bound;
}

LONG ShapeArray::Upper() const {
  LONG bound = 0;
  if (FAILED(SafeArrayGetUBound(array_, 1, &bound))) OutOfBounds();
  return bound;
}

void ShapeArray::Fetch(LONG index, TAutomationRef& into) const {
  if (SafeArrayGetDim(array_) != 1) OutOfBounds();
  VARTYPE type = VT_EMPTY;
  // Some runtimes make the descriptor without an element type; the VARIANT then names it.
  if (FAILED(SafeArrayGetVartype(array_, &type))) type = named_;
  if (type == VT_RECORD) throw EVariantError("Invalid variant type");
  if (!DescribesItsElements(*array_, type)) OutOfBounds();
  VARIANT* out = into.Receive();
  HRESULT hr;
  if (type == VT_VARIANT) {
    hr = SafeArrayGetElement(array_, &index, out);
  } else if (type == VT_DECIMAL) {
    DECIMAL value;
    hr = SafeArrayGetElement(array_, &index, &value);
    if (SUCCEEDED(hr)) {
      out->decVal = value;
      out->vt = VT_DECIMAL;
    }
  } else {
    // Every other kind is at most eight bytes wide: the size check keeps it inside llVal.
    hr = SafeArrayGetElement(array_, &index, &out->llVal);
    if (SUCCEEDED(hr)) out->vt = type;
  }
  if (hr == DISP_E_BADINDEX) OutOfBounds();
  if (FAILED(hr)) throw EVariantError(OleErrorMessage(hr));
}
