// Reading the caller's one-dimensional array of shapes.
#pragma once

#include "Automation.h"

class ShapeArray {
 public:
  // Fails with "Variant is not an array" when `shapes` holds no array: directly, by reference
  // to the array, or by reference to a VARIANT that holds it (followed as an object reference is).
  explicit ShapeArray(const TAutomationRef& shapes);

  // The bounds of the first dimension; "Variant array index out of bounds" when unreadable.
  LONG Lower() const;
  LONG Upper() const;

  // Element `index` as a VARIANT of its own: a VARIANT element is copied
  // unchanged, a typed one becomes a VARIANT of the array's type. Fails with
  // "Variant array index out of bounds" unless the array has exactly one
  // dimension, the index lies within it and the descriptor's element size and
  // copy kind are those of its element type.
  void Fetch(LONG index, TAutomationRef& into) const;

 private:
  SAFEARRAY* array_;
  // The element type the VARIANT names, for a descriptor that records none.
  VARTYPE named_;
};
