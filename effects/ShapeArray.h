// Reading the caller's one-dimensional array of shapes.
#pragma once

#include "Automation.h"

class ShapeArray {
 public:
  // Fails with "Variant is not an array" when `shapes` is no array variant (directly or by reference).
  explicit ShapeArray(const TAutomationRef& shapes);

  // The bounds of the first dimension; "Variant array index out of bounds" when unreadable.
  LONG Lower() const;
  LONG Upper() const;

  // Element `index` as a VARIANT of its own: a VARIANT element is copied
  // unchanged, a typed one becomes a VARIANT of the array's type. Fails with
  // "Variant array index out of bounds" unless the array has exactly one
  // dimension and the index lies within it.
  void Fetch(LONG index, TAutomationRef& into) const;

 private:
  SAFEARRAY* array_;
};
