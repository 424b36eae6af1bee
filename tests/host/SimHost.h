// A simulated presentation host: real COM objects with IDispatch that stand in
// for the slide's animation model, recording what a caller builds and calls.
//
// Single-threaded, like the host it stands in for. Objects are owned by the
// Host; an object that still has outside references when the model is cleared
// or the Host is destroyed lives on, disconnected, until its last Release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <oleauto.h>

namespace simhost {

// The value as one line of text: "i4:3", "cy:0.001", "r8:4.999", "str:#ppt_x",
// "i4&:3", "var&:obj:Shape1", "obj:null", "obj:?", "bool:-1", "empty", "vt<n>".
std::string Render(const VARIANT& value);

// Owns one VARIANT: VariantClear on destruction.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  // Takes over `value` (its references and memory).
  explicit Variant(const VARIANT& value) : value_(value) {}
  Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
  Variant& operator=(Variant&& other) noexcept;
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&value_); }

  static Variant I4(LONG value);
  static Variant Text(const std::wstring& text);
  static Variant Null();
  // A new reference to `object` (AddRef), or VT_DISPATCH null.
  static Variant Dispatch(IDispatch* object);
  Variant Copy() const;  // VariantCopy

  const VARIANT& get() const { return value_; }
  VARIANT& get() { return value_; }
  VARIANT* ptr() { return &value_; }
  VARTYPE vt() const { return value_.vt; }
  IDispatch* dispatch() const { return value_.vt == VT_DISPATCH ? value_.pdispVal : nullptr; }
  void Clear() { VariantClear(&value_); }

 private:
  VARIANT value_;
};

// Plain argument values for raw IDispatch calls (nothing to free).
inline VARIANT I4(LONG n) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = n;
  return v;
}
inline VARIANT Cy(LONGLONG tenThousandths) {
  VARIANT v;
  v.vt = VT_CY;
  v.cyVal.int64 = tenThousandths;
  return v;
}
inline VARIANT R8(double d) {
  VARIANT v;
  v.vt = VT_R8;
  v.dblVal = d;
  return v;
}

enum class FaultKind {
  UnknownName,   // the call's name lookup fails with DISP_E_UNKNOWNNAME
  Exception,     // Invoke returns DISP_E_EXCEPTION with description, scode and wCode
  PlainHResult,  // Invoke returns `code`
};

struct Fault {
  FaultKind kind = FaultKind::PlainHResult;
  std::wstring description;  // Exception only; may be empty
  HRESULT code = E_FAIL;     // Exception: its scode, 0 for none
  WORD wCode = 0;            // Exception only: the host's own error number
  // Exception only: the EXCEPINFO comes back empty but for pfnDeferredFillIn,
  // which fills it in when the caller asks.
  bool deferred = false;
};

// One member call: its name lookup and the Invoke that follows it.
struct Call {
  std::string object;  // Timeline, Sequence, Effect, Timing, Behaviors, Behavior, SetEffect,
                       // FilterEffect, PropertyEffect, Points, Point, Shape
  std::string member;  // the host's spelling when known, else the name as asked
  WORD flags = 0;      // Invoke's wFlags; 0 while not invoked
  std::vector<std::string> args;  // rendered, first positional argument first
  bool namedPut = false;  // exactly one named argument, DISPID_PROPERTYPUT
  bool lookedUp = false;  // its own GetIDsOfNames, same member and object, came right before
  bool invoked = false;   // false: a lookup that no Invoke followed
  LCID lookupLcid = 0;
  LCID invokeLcid = 0;
  HRESULT result = S_OK;  // of the Invoke, or of the lookup when that failed

  // "Effect.Exit put(i4:0)", "Timeline.MainSequence get()", "Behaviors.Item method(i4:1)";
  // then " no-lookup", " lcid=N" and " -> XXXXXXXX" where they apply; "Effect.Foo lookup -> 80020006".
  std::string ToString() const;
};

// The model, as rendered values of the last put ("" when never put).
struct TimingModel {
  std::string accelerate, decelerate, duration, triggerDelayTime, repeatCount;
};

struct PointModel {
  std::string time, value, formula;
};

struct BehaviourModel {
  std::string type;  // last Type put, or the kind given to Add
  TimingModel timing;
  std::string setProperty, setTo;
  std::string filterType, filterSubtype, filterReveal;
  std::string property;
  std::vector<PointModel> points;
};

struct EffectModel {
  std::string shape, effectId, level, trigger;  // AddEffect's arguments, rendered
  std::string exit;
  TimingModel timing;
  std::vector<BehaviourModel> behaviours;  // in list order
};

namespace detail {
class State;
}

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // A new reference to the slide's timeline (always the same object).
  Variant Timeline();
  // A new shape named `name`.
  Variant Shape(const std::string& name);
  // A one-dimensional array of `count` new shapes "Shape1".."ShapeN" from `lowerBound`;
  // elements VT_VARIANT holding VT_DISPATCH, or VT_DISPATCH / VT_UNKNOWN elements.
  Variant ShapeArray(int count, LONG lowerBound = 1, VARTYPE elementType = VT_VARIANT);
  // VT_UNKNOWN of an object that has no IDispatch.
  Variant PlainUnknown();

  // The main sequence, in the order the effects were added.
  std::vector<EffectModel> Effects() const;
  size_t EffectCount() const;

  const std::vector<Call>& Trace() const;
  std::vector<std::string> TraceLines() const;
  // Forgets the recorded calls; the call numbering goes on.
  void ClearTrace();
  // Off: no Call records (numbering, model, counts and faults keep working).
  void SetTracing(bool on);
  // Forgets the built effects and unreferenced shapes, dropping the host's own references.
  void ClearModel();

  // Member calls started so far: every lookup starts one, and so does an Invoke without its own.
  size_t CallCount() const;
  // Call number n (counted as CallCount counts, from the host's start) fails.
  void FailAtCall(size_t n, Fault fault);
  // The occurrence-th call of `member` (any object, case-insensitive) from now on fails.
  void FailMember(std::string member, Fault fault, int occurrence = 1);
  void ClearFaults();

  // Outstanding outside references on all host objects, test-held ones included.
  long long ExternalRefs() const;
  // Objects with outstanding references, and any released below zero.
  std::string LeakReport() const;
  bool OverReleased() const;

 private:
  std::unique_ptr<detail::State> state_;
};

}  // namespace simhost
