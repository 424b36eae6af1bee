#include "ShapeArray.h"

namespace {
[[noreturn]] void OutOfBounds() { throw EVariantError("Variant array index out of bounds"); }
}  // namespace

ShapeArray::ShapeArray(const TAutomationRef& shapes) {
  const VARIANT& value = shapes.Value();
  if (!(value.vt & VT_ARRAY)) throw EVariantError("Variant is not an array");
  // An array variant without its array (a dynamic array never dimensioned)
  // has no bounds to read: the bounds and the fetch report it.
  array_ = (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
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
  if (FAILED(SafeArrayGetVartype(array_, &type))) OutOfBounds();
  if (type == VT_RECORD) throw EVariantError("Invalid variant type");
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
    hr = SafeArrayGetElement(array_, &index, &out->llVal);
    if (SUCCEEDED(hr)) out->vt = type;
  }
  if (hr == DISP_E_BADINDEX) OutOfBounds();
  if (FAILED(hr)) throw EVariantError(OleErrorMessage(hr));
}
