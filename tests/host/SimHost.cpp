/*
 * Simulates an Automation host for tests. It builds a tree of IDispatch objects: a timeline, its
 * main sequence, and the effects, behaviours, timing and point objects below them. A client drives
 * these by name lookup and Invoke. State owns every object through an intrusive list and counts
 * outside references. Each lookup, and each Invoke not tied to a lookup, counts as one call, can
 * be logged as a Call record and can consume an armed Fault. GetIDsOfNames leaves a pending lookup
 * that the next Invoke on the same object and DISPID joins. Values put on members are kept in
 * Stored and only turned into text when Host::Effects builds the model structs.
 */
#include "SimHost.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

namespace simhost {
namespace detail {

// Asks a host object for itself, without adding a reference; only Render uses it.
const GUID IID_SimObject = {0x6c1e3a52, 0x9b4d, 0x4f0e, {0xa2, 0xc7, 0x5d, 0x8e, 0x1f, 0x3b, 0x9a, 0x60}};

// The order matters twice: KindName indexes its table by this value, and IsModelKind tests the
// contiguous range from Effect to Point.
enum class Kind : uint8_t {
  Timeline, Sequence, Effect, Timing, Behaviors, Behavior, SetEffect, FilterEffect, PropertyEffect, Points, Point,
  Shape, Unknown,
};

// Indexes a table kept in enum order, so Kind::Shape, value 11, gives "Shape"; a new kind must be
// added at the same position in both.
const char* KindName(Kind kind) {
  static const char* const names[] = {"Timeline",     "Sequence",       "Effect", "Timing", "Behaviors",
                                      "Behavior",     "SetEffect",      "FilterEffect",     "PropertyEffect",
                                      "Points",       "Point",          "Shape",  "Unknown"};
  return names[static_cast<int>(kind)];
}

// Covers Effect, Timing, Behaviors, Behavior, SetEffect, FilterEffect, PropertyEffect, Points and
// Point. It leaves out Timeline, Sequence, Shape and Unknown, which ClearModel treats separately.
bool IsModelKind(Kind kind) { return kind >= Kind::Effect && kind <= Kind::Point; }

// MethodOrGet accepts either DISPATCH_METHOD or DISPATCH_PROPERTYGET; Put members are checked on
// their own path in Invoke.
enum class Access : uint8_t { Get, Put, Method, MethodOrGet };

// One row of a type's member table. The row's index plus one is the DISPID handed out. `name` is
// matched case-insensitively and `label` is the spelling written to the trace.
struct Member {
  const wchar_t* name;
  const char* label;
  Access access;
  uint8_t argc;  // puts take their one value
};

// Folds only ASCII A to Z, so "addeffect" matches "AddEffect" but other characters must agree
// exactly. It returns true only when both strings end at the same point.
bool SameName(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    wchar_t x = *a, y = *b;
    if (x >= L'A' && x <= L'Z') x += L'a' - L'A';
    if (y >= L'A' && y <= L'Z') y += L'a' - L'A';
    if (x != y) return false;
    if (!x) return true;
  }
}

// Converts in two passes: first it asks for the size, then it converts. The explicit length keeps
// embedded nulls and adds no terminator. A null text, a non-positive length or a failed conversion
// gives an empty string.
std::string Utf8(const wchar_t* text, int length) {
  if (!text || length <= 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size : 0, '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

// Mirrors Utf8 in the other direction, with the same two-pass sizing; an empty or unconvertible
// input gives an empty string.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(size > 0 ? size : 0, L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// Formats a currency value stored in ten-thousandths. For example, 12345 gives "1.2345", 15000
// gives "1.5000" trimmed to "1.5", and 10000 has no fraction and gives "1".
std::string CurrencyText(int64_t tenThousandths) {
  const bool negative = tenThousandths < 0;
  // Negates in unsigned arithmetic, so the most negative int64 still has a representable
  // magnitude.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(tenThousandths) : static_cast<uint64_t>(tenThousandths);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  if (fraction) {
    char digits[8];
    // The fraction is below 10000, so ".%04u" needs at most five characters plus the terminator.
    std::snprintf(digits, sizeof digits, ".%04u", fraction);
    text += digits;
    while (text.back() == '0') text.pop_back();
  }
  return text;
}

// std::to_chars writes the shortest text that reads back to the same double, for example 2.5 gives
// "2.5".
std::string RealText(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// Always writes eight uppercase hex digits, so DISP_E_EXCEPTION reads "80020009".
std::string HexCode(HRESULT code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08lX", static_cast<unsigned long>(code));
  return buffer;
}

class State;

// Base of every host object. It answers IDispatch from a per-type static member table: Invoke
// checks the call against the table and then hands it to Do. `external_` counts outside
// references, `owned_` says State will delete it, and prev_ and next_ link it into State's list.
class Object : public IDispatch {
 public:
  Object(State* state, Kind kind);
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argError) override;

  Kind kind() const { return kind_; }
  uint32_t serial() const { return serial_; }
  ULONG external() const { return external_; }
  virtual std::string Label() const;
  // The caller's pointers into the model are about to dangle: forget them.
  virtual void Detach() { detached_ = true; }

  // Hands out a new outside reference as VT_DISPATCH.
  void ReturnTo(VARIANT* result) {
    if (!result) return;
    AddRef();
    result->vt = VT_DISPATCH;
    result->pdispVal = this;
  }

 protected:
  State& state() { return *state_; }
  // Returns the type's static table and sets `count`; DISPID n maps to entry n - 1.
  virtual const Member* Members(size_t& count) const = 0;
  // Runs member `index` of a checked call. args[0] is the first positional argument.
  virtual HRESULT Do(size_t index, const VARIANTARG* const* args, VARIANT* result, UINT* argError) = 0;

 private:
  friend class State;
  State* state_;
  Kind kind_;
  bool owned_ = true;  // the host holds it
  // Once set, Invoke answers RPC_E_DISCONNECTED for every otherwise valid call, so Do never runs
  // against cleared pointers.
  bool detached_ = false;
  // Starts at zero; an owned object is never freed by Release, even when this drops back to zero.
  ULONG external_ = 0;
  // Set by State::Link, starting at 1, so a pendingSerial_ of 0 means no lookup is pending.
  uint32_t serial_;
  Object* prev_ = nullptr;
  Object* next_ = nullptr;
};

// A value put on a member, kept as it came and rendered only when the model is read.
// Small on purpose: a 10,000-shape request stores some 600,000 of them.
class Stored {
 public:
  Stored() = default;
  Stored(const Stored&) = delete;
  Stored& operator=(const Stored&) = delete;
  ~Stored() { Reset(); }

  // Replaces any earlier value. I4, CY, BOOL and R8 are kept raw and a BSTR is copied, so the
  // caller may free its own. Every other type is rendered to text at once.
  void Capture(const VARIANT& value) {
    Reset();
    set_ = true;
    vt_ = value.vt;
    switch (value.vt) {
      case VT_EMPTY: break;
      case VT_I4: number_ = value.lVal; break;
      case VT_CY: number_ = value.cyVal.int64; break;
      // The raw VARIANT_BOOL is kept, so a put of true later reads "bool:-1".
      case VT_BOOL: number_ = value.boolVal; break;
      case VT_R8: real_ = value.dblVal; break;
      case VT_BSTR: text_ = SysAllocStringLen(value.bstrVal, value.bstrVal ? SysStringLen(value.bstrVal) : 0); break;
      default:
        // By-reference values are followed now; their targets will not outlive the call.
        vt_ = VT_ILLEGAL;
        // The VT_ILLEGAL tag marks `rendered_` as the live union member, which Reset then deletes.
        rendered_ = new std::string(Render(value));
        break;
    }
  }
  // Uses the same prefixes as Render, so a stored value reads like a traced argument. Never-put
  // gives "", which differs from the "empty" of a VT_EMPTY put.
  std::string Text() const {
    if (!set_) return {};
    switch (vt_) {
      case VT_EMPTY: return "empty";
      case VT_I4: return "i4:" + std::to_string(number_);
      case VT_CY: return "cy:" + CurrencyText(number_);
      case VT_BOOL: return "bool:" + std::to_string(number_);
      case VT_R8: return "r8:" + RealText(real_);
      case VT_BSTR: return "str:" + Utf8(text_, text_ ? static_cast<int>(SysStringLen(text_)) : 0);
      default: return *rendered_;
    }
  }

 private:
  // Frees whatever the tag says is owned: the BSTR copy or the rendered string. It leaves set_
  // alone; Capture sets it again right after.
  void Reset() {
    if (vt_ == VT_BSTR) SysFreeString(text_);
    if (vt_ == VT_ILLEGAL) delete rendered_;
    vt_ = VT_EMPTY;
  }

  // Separates a member never put from one put with VT_EMPTY.
  bool set_ = false;
  VARTYPE vt_ = VT_EMPTY;
  // vt_ selects the live member: number_ for I4, CY and BOOL, real_ for R8, text_ for BSTR and
  // rendered_ for VT_ILLEGAL.
  union {
    int64_t number_ = 0;
    double real_;
    BSTR text_;
    std::string* rendered_;
  };
};

struct Timing;
struct Effect;
struct Behavior;
struct PropertyEffect;

// One armed failure. With `atCall` it fires when the call counter equals `n`. Otherwise `seen`
// counts calls naming `member`, and it fires on the `occurrence`-th.
struct ArmedFault {
  bool atCall;
  size_t n;
  std::wstring member;
  int occurrence;
  int seen = 0;
  Fault fault;
};

// Shared by all objects of one Host. It holds the object list, reference totals, the trace, the
// fault list and the pending lookup.
class State {
 public:
  State();
  ~State();
  void ClearModel();
  std::string LeakReport() const;

  // Passes this State as the first constructor argument and links the object, so State deletes it
  // in ClearModel or its destructor unless it is still referenced.
  template <class T, class... A>
  T* Make(A&&... args) {
    T* object = new T(this, std::forward<A>(args)...);
    Link(object);
    return object;
  }

  // Pushes at the head, so the list runs newest first; the serial is incremented first, so the
  // first object gets 1.
  void Link(Object* object) {
    object->serial_ = ++serials_;
    object->next_ = head_;
    if (head_) head_->prev_ = object;
    head_ = object;
  }
  // Removal takes constant time; when the object is first, the head moves to its successor.
  void Unlink(Object* object) {
    if (object->prev_) object->prev_->next_ = object->next_; else head_ = object->next_;
    if (object->next_) object->next_->prev_ = object->prev_;
    object->prev_ = object->next_ = nullptr;
  }

  // --- the call bookkeeping ---
  std::optional<Fault> StartCall(const wchar_t* name) {
    // A lookup followed by its Invoke counts once; only an Invoke with no lookup adds a second
    // count.
    ++calls_;
    if (faults_.empty()) return std::nullopt;
    size_t firing = faults_.size();
    // Every fault is tested, so member counters advance on every matching call even when an
    // earlier fault fires. Only the first firing fault is returned and removed. For example,
    // FailMember("Duration", f, 2) fires on the second Duration call.
    for (size_t i = 0; i < faults_.size(); ++i) {
      ArmedFault& f = faults_[i];
      // The counter is already incremented, so n = 1 means the very first call. `++seen ==
      // occurrence` fires only once per armed fault.
      const bool fire = f.atCall ? f.n == calls_ : (name && SameName(name, f.member.c_str()) && ++f.seen == f.occurrence);
      if (fire && firing == faults_.size()) firing = i;
    }
    if (firing == faults_.size()) return std::nullopt;
    Fault fault = std::move(faults_[firing].fault);
    faults_.erase(faults_.begin() + firing);
    return fault;
  }

  // `label` is the host's spelling; without one, the name as asked (or the id).
  Call* NewRecord(const Object& object, const char* label, const wchar_t* asked, DISPID id) {
    // With tracing off it returns null, and callers then skip all recording.
    if (!tracing_) return nullptr;
    // The pointer into trace_ is only good until the next emplace_back; the pending lookup
    // therefore keeps an index instead.
    Call& call = trace_.emplace_back();
    call.object = KindName(object.kind());
    if (label) call.member = label;
    else if (asked) call.member = Utf8(asked, lstrlenW(asked));
    else call.member = "#" + std::to_string(id);
    return &call;
  }

  // Keeps the label so LeakReport can name each object released past zero.
  void NoteOverRelease(const Object& object) {
    overReleased_ = true;
    overReleasedNames_.push_back(object.Label());
  }

  Object* head_ = nullptr;
  uint32_t serials_ = 0;
  // The sum of external_ over attached objects, returned by Host::ExternalRefs.
  long long external_ = 0;
  bool overReleased_ = false;
  std::vector<std::string> overReleasedNames_;

  bool tracing_ = true;
  std::vector<Call> trace_;
  size_t calls_ = 0;
  std::vector<ArmedFault> faults_;

  // The lookup that an Invoke may belong to.
  uint32_t pendingSerial_ = 0;
  DISPID pendingId_ = DISPID_UNKNOWN;
  // An index into trace_, or SIZE_MAX when the lookup was not traced.
  size_t pendingRecord_ = SIZE_MAX;
  std::optional<Fault> pendingFault_;

  Object* timeline_ = nullptr;
  std::vector<Effect*>* sequence_ = nullptr;  // the timeline's main sequence
};

// serial_ stays 0 until State::Link assigns one.
Object::Object(State* state, Kind kind) : state_(state), kind_(kind), serial_(0) {}

std::string Object::Label() const { return std::string(KindName(kind_)) + "#" + std::to_string(serial_); }

// IID_SimObject returns the Object itself without AddRef, so callers must not Release it. IUnknown
// always succeeds, but IDispatch is refused for Kind::Unknown, so a Plain object is IUnknown only.
// Anything else sets null and gives E_NOINTERFACE.
HRESULT Object::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(riid, IID_SimObject)) {
    *out = this;
    return S_OK;
  }
  if (IsEqualIID(riid, IID_IUnknown) || (kind_ != Kind::Unknown && IsEqualIID(riid, IID_IDispatch))) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

// While attached, the State-wide total moves with the object's own count.
ULONG Object::AddRef() {
  if (state_) ++state_->external_;
  return ++external_;
}

// Frees itself only at zero when State no longer owns it. An owned object stays alive at zero and
// waits for ClearModel or ~State.
ULONG Object::Release() {
  if (external_ == 0) {
    // Released below zero: note it instead of freeing a live object.
    if (state_) state_->NoteOverRelease(*this);
    return 0;
  }
  --external_;
  if (state_) --state_->external_;
  const ULONG left = external_;
  if (left == 0 && !owned_) {
    if (state_) state_->Unlink(this);
    delete this;
  }
  return left;
}

// With no type info, clients must resolve members through GetIDsOfNames.
HRESULT Object::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT Object::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

// Resolves only the first name. The lookup counts as a call, may use up a fault and writes a trace
// record. On success it leaves a pending lookup that the next Invoke with this serial and DISPID
// joins.
HRESULT Object::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids || count == 0 || !names[0]) return E_INVALIDARG;
  // Every id is set to DISPID_UNKNOWN before any check that can fail, so failed lookups never
  // leave stale ids.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (!state_) return RPC_E_DISCONNECTED;
  State& s = *state_;

  size_t memberCount = 0;
  const Member* members = Members(memberCount);
  const Member* found = nullptr;
  for (size_t i = 0; i < memberCount && !found; ++i)
    if (SameName(names[0], members[i].name)) found = &members[i];

  std::optional<Fault> fault = s.StartCall(names[0]);
  Call* record = s.NewRecord(*this, found ? found->label : nullptr, names[0], DISPID_UNKNOWN);
  // The previous pending lookup is dropped first, so a failed lookup leaves none behind.
  s.pendingSerial_ = 0;
  s.pendingFault_.reset();

  HRESULT hr = S_OK;
  // An UnknownName fault hides a real member at lookup time. A fault taken here on this path or on
  // the named-argument path is used up and never reaches Invoke.
  if (!found || (fault && fault->kind == FaultKind::UnknownName)) {
    hr = DISP_E_UNKNOWNNAME;
  } else if (count > 1) {
    hr = DISP_E_UNKNOWNNAME;  // no member takes named arguments
    // Still reports the member's DISPID but fails, because no member accepts named arguments.
    ids[0] = static_cast<DISPID>(found - members) + 1;
  } else {
    // For example, "Duration" is entry 2 of Timing's table, so its DISPID is 3.
    ids[0] = static_cast<DISPID>(found - members) + 1;
    s.pendingSerial_ = serial_;
    s.pendingId_ = ids[0];
    s.pendingRecord_ = record ? s.trace_.size() - 1 : SIZE_MAX;
    s.pendingFault_ = std::move(fault);
  }
  if (record) {
    record->lookupLcid = lcid;
    record->result = hr;
  }
  return hr;
}

namespace {

void FillIn(EXCEPINFO& excep, const Fault& fault) {
  excep.scode = fault.code;
  excep.wCode = fault.wCode;
  if (!fault.description.empty()) excep.bstrDescription = SysAllocString(fault.description.c_str());
}

// The exception that the last deferred fault of this thread left to be filled in.
thread_local std::optional<Fault> deferredFault;

// Called through pfnDeferredFillIn. It fills the EXCEPINFO, then clears the pointer and the stored
// fault, so a second call returns E_UNEXPECTED.
HRESULT STDAPICALLTYPE FillInDeferred(EXCEPINFO* excep) {
  if (!excep || !deferredFault) return E_UNEXPECTED;
  FillIn(*excep, *deferredFault);
  excep->pfnDeferredFillIn = nullptr;
  deferredFault.reset();
  return S_OK;
}

}  // namespace

// Joins the pending lookup or starts its own call. It then records the call and validates it in a
// fixed order: interface, member, arguments, call kind, disconnection. A fault applies only when
// all checks pass, and only then does Do run.
HRESULT Object::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* excep, UINT* argError) {
  if (!state_) return RPC_E_DISCONNECTED;
  State& s = *state_;
  size_t memberCount = 0;
  const Member* members = Members(memberCount);
  // DISPIDs run from 1 to the table size, so DISPID_VALUE (0) and negative ids find no member.
  const Member* member = id >= 1 && static_cast<size_t>(id) <= memberCount ? &members[id - 1] : nullptr;

  // Part of the lookup just made, or a call of its own.
  const bool lookedUp = s.pendingSerial_ == serial_ && s.pendingId_ == id;
  std::optional<Fault> fault;
  Call* record = nullptr;
  if (lookedUp) {
    fault = std::move(s.pendingFault_);
    if (s.pendingRecord_ < s.trace_.size()) record = &s.trace_[s.pendingRecord_];
  } else {
    fault = s.StartCall(member ? member->name : nullptr);
    record = s.NewRecord(*this, member ? member->label : nullptr, nullptr, id);
  }
  // Any Invoke ends the pending lookup, so a later Invoke with the same id counts as a new call.
  s.pendingSerial_ = 0;
  s.pendingFault_.reset();

  // rgvarg may be null only when there are no arguments.
  const bool hasArgs = params && (params->cArgs == 0 || params->rgvarg);
  // A property put must carry exactly one named argument, DISPID_PROPERTYPUT, as Automation
  // callers send it.
  const bool namedPut = params && params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
                        params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
  if (record) {
    record->flags = flags;
    record->invoked = true;
    record->lookedUp = lookedUp;
    record->invokeLcid = lcid;
    record->namedPut = namedPut;
    if (hasArgs)
      for (UINT i = params->cArgs; i-- > 0;) record->args.push_back(Render(params->rgvarg[i]));
  }

  // Checked as a real host checks them: interface, member, call kind, arguments.
  HRESULT hr = S_OK;
  const WORD puts = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
  if (!IsEqualIID(riid, IID_NULL)) hr = DISP_E_UNKNOWNINTERFACE;
  else if (!member) hr = DISP_E_MEMBERNOTFOUND;
  else if (!params || !hasArgs) hr = E_INVALIDARG;
  else if (member->access == Access::Put) {
    if (!(flags & DISPATCH_PROPERTYPUT)) hr = DISP_E_MEMBERNOTFOUND;
    else if (!namedPut) hr = DISP_E_PARAMNOTFOUND;
    else if (params->cArgs != 1) hr = DISP_E_BADPARAMCOUNT;
  } else {
    // For example, a MethodOrGet member accepts either flag, but any put flag set alongside still
    // fails.
    const WORD wanted = member->access == Access::Get      ? DISPATCH_PROPERTYGET
                        : member->access == Access::Method ? DISPATCH_METHOD
                                                           : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    if (!(flags & wanted) || (flags & puts)) hr = DISP_E_MEMBERNOTFOUND;
    else if (params->cNamedArgs) hr = DISP_E_NONAMEDARGS;
    else if (params->cArgs != member->argc) hr = DISP_E_BADPARAMCOUNT;
  }
  // Checked after the call's shape, so a malformed call on a detached object still reports its own
  // error.
  if (hr == S_OK && detached_) hr = RPC_E_DISCONNECTED;

  // The fault was already removed from the list, so on a call that fails its checks it is spent
  // without effect.
  if (hr == S_OK && fault) {
    switch (fault->kind) {
      case FaultKind::UnknownName: hr = DISP_E_MEMBERNOTFOUND; break;
      case FaultKind::PlainHResult: hr = fault->code; break;
      case FaultKind::Exception:
        hr = DISP_E_EXCEPTION;
        if (excep) {
          *excep = EXCEPINFO{};
          // A deferred exception leaves EXCEPINFO blank apart from the callback; the fault waits
          // in the thread-local slot.
          if (fault->deferred) {
            deferredFault = *fault;
            excep->pfnDeferredFillIn = FillInDeferred;
          } else {
            FillIn(*excep, *fault);
          }
        }
        break;
    }
  }

  if (hr == S_OK) {
    // Puts args into source order for Do; the largest argc in the member tables is 4, well under
    // the cap of 8.
    const VARIANTARG* args[8] = {};
    const UINT argc = params->cArgs < 8 ? params->cArgs : 8;
    for (UINT i = 0; i < argc; ++i) args[i] = &params->rgvarg[params->cArgs - 1 - i];
    // Members that set nothing, such as puts, leave an initialized empty result.
    if (result) VariantInit(result);
    hr = Do(static_cast<size_t>(id - 1), args, result, argError);
  }
  if (record) record->result = hr;
  return hr;
}

// ---------------------------------------------------------------- the objects

// I4 view of an argument, following references and converting as a host would.
HRESULT IntArg(const VARIANTARG& arg, LONG& out) {
  if (arg.vt == VT_I4) {
    out = arg.lVal;
    return S_OK;
  }
  VARIANT converted;
  VariantInit(&converted);
  const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANTARG*>(&arg), 0, VT_I4);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  out = converted.lVal;
  return S_OK;
}

// A named host shape whose only member, Name, returns a newly allocated BSTR on each get.
struct Shape : Object {
  Shape(State* s, std::string name) : Object(s, Kind::Shape), name(std::move(name)) {}
  std::string name;
  std::string Label() const override { return "Shape '" + name + "'"; }
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Name", "Name", Access::Get, 0}};
    count = 1;
    return members;
  }
  HRESULT Do(size_t, const VARIANTARG* const*, VARIANT* result, UINT*) override {
    if (result) {
      const std::wstring wide = Wide(name);
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(wide.c_str());
    }
    return S_OK;
  }
};

// Has no members and refuses IDispatch in QueryInterface, so PlainUnknown can hand out an object
// that is IUnknown only.
struct Plain : Object {
  explicit Plain(State* s) : Object(s, Kind::Unknown) {}
  const Member* Members(size_t& count) const override {
    count = 0;
    return nullptr;
  }
  HRESULT Do(size_t, const VARIANTARG* const*, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

// Each of the five members is a put whose table index is also its slot in `values`.
struct Timing : Object {
  explicit Timing(State* s) : Object(s, Kind::Timing) {}
  Stored values[5];  // Accelerate, Decelerate, Duration, TriggerDelayTime, RepeatCount
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Accelerate", "Accelerate", Access::Put, 1},
                                     {L"Decelerate", "Decelerate", Access::Put, 1},
                                     {L"Duration", "Duration", Access::Put, 1},
                                     {L"TriggerDelayTime", "TriggerDelayTime", Access::Put, 1},
                                     {L"RepeatCount", "RepeatCount", Access::Put, 1}};
    count = 5;
    return members;
  }
  HRESULT Do(size_t index, const VARIANTARG* const* args, VARIANT*, UINT*) override {
    values[index].Capture(*args[0]);
    return S_OK;
  }
  // Members never put read back as empty strings.
  TimingModel Model() const {
    return {values[0].Text(), values[1].Text(), values[2].Text(), values[3].Text(), values[4].Text()};
  }
};

struct Point : Object {
  explicit Point(State* s) : Object(s, Kind::Point) {}
  Stored values[3];  // Time, Value, Formula
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Time", "Time", Access::Put, 1},
                                     {L"Value", "Value", Access::Put, 1},
                                     {L"Formula", "Formula", Access::Put, 1}};
    count = 3;
    return members;
  }
  HRESULT Do(size_t index, const VARIANTARG* const* args, VARIANT*, UINT*) override {
    values[index].Capture(*args[0]);
    return S_OK;
  }
};

struct PropertyEffect;

// A collection whose Add makes a new Point and appends it to the owner's list. `owner` is cleared
// by Detach, and Invoke stops detached objects before Do.
struct Points : Object {
  Points(State* s, PropertyEffect* owner) : Object(s, Kind::Points), owner(owner) {}
  PropertyEffect* owner;
  void Detach() override {
    Object::Detach();
    owner = nullptr;
  }
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Add", "Add", Access::MethodOrGet, 0}};
    count = 1;
    return members;
  }
  HRESULT Do(size_t, const VARIANTARG* const*, VARIANT* result, UINT*) override;
};

struct PropertyEffect : Object {
  explicit PropertyEffect(State* s) : Object(s, Kind::PropertyEffect) {}
  Stored property;
  Points* points = nullptr;
  std::vector<Point*> list;
  // ClearModel may delete the objects these fields point to, so they are cleared here.
  void Detach() override {
    Object::Detach();
    points = nullptr;
    list.clear();
  }
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Property", "Property", Access::Put, 1},
                                     {L"Points", "Points", Access::Get, 0}};
    count = 2;
    return members;
  }
  // Points is created on the first get and the same object comes back on each later get, with a
  // new reference each time.
  HRESULT Do(size_t index, const VARIANTARG* const* args, VARIANT* result, UINT*) override {
    if (index == 0) {
      property.Capture(*args[0]);
    } else {
      if (!points) points = state().Make<Points>(this);
      points->ReturnTo(result);
    }
    return S_OK;
  }
};

// Each Add makes a new Point, and the list keeps Add order, which is the order of `points` in the
// model.
HRESULT Points::Do(size_t, const VARIANTARG* const*, VARIANT* result, UINT*) {
  Point* point = state().Make<Point>();
  owner->list.push_back(point);
  point->ReturnTo(result);
  return S_OK;
}

struct SetEffect : Object {
  explicit SetEffect(State* s) : Object(s, Kind::SetEffect) {}
  Stored values[2];  // Property, To
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Property", "Property", Access::Put, 1}, {L"To", "To", Access::Put, 1}};
    count = 2;
    return members;
  }
  HRESULT Do(size_t index, const VARIANTARG* const* args, VARIANT*, UINT*) override {
    values[index].Capture(*args[0]);
    return S_OK;
  }
};

struct FilterEffect : Object {
  explicit FilterEffect(State* s) : Object(s, Kind::FilterEffect) {}
  Stored values[3];  // Type, Subtype, Reveal
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Type", "Type", Access::Put, 1},
                                     {L"Subtype", "Subtype", Access::Put, 1},
                                     {L"Reveal", "Reveal", Access::Put, 1}};
    count = 3;
    return members;
  }
  HRESULT Do(size_t index, const VARIANTARG* const* args, VARIANT*, UINT*) override {
    values[index].Capture(*args[0]);
    return S_OK;
  }
};

// Its sub-objects are created on first request only, and Model reports only those that exist.
struct Behavior : Object {
  explicit Behavior(State* s) : Object(s, Kind::Behavior) {}
  Stored type;
  Timing* timing = nullptr;
  SetEffect* set = nullptr;
  FilterEffect* filter = nullptr;
  PropertyEffect* property = nullptr;
  void Detach() override {
    Object::Detach();
    timing = nullptr;
    set = nullptr;
    filter = nullptr;
    property = nullptr;
  }
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Type", "Type", Access::Put, 1},
                                     {L"Timing", "Timing", Access::Get, 0},
                                     {L"SetEffect", "SetEffect", Access::Get, 0},
                                     {L"FilterEffect", "FilterEffect", Access::Get, 0},
                                     {L"PropertyEffect", "PropertyEffect", Access::Get, 0}};
    count = 5;
    return members;
  }
  // Creates the sub-object once, then hands out one new reference per get.
  template <class T>
  void Hand(T*& slot, VARIANT* result) {
    if (!slot) slot = state().Make<T>();
    slot->ReturnTo(result);
  }
  HRESULT Do(size_t index, const VARIANTARG* const* args, VARIANT* result, UINT*) override {
    switch (index) {
      case 0: type.Capture(*args[0]); break;
      case 1: Hand(timing, result); break;
      case 2: Hand(set, result); break;
      case 3: Hand(filter, result); break;
      default: Hand(property, result); break;
    }
    return S_OK;
  }
  // Sub-objects that were never requested leave their model fields default-constructed.
  BehaviourModel Model() const {
    BehaviourModel m;
    m.type = type.Text();
    if (timing) m.timing = timing->Model();
    if (set) {
      m.setProperty = set->values[0].Text();
      m.setTo = set->values[1].Text();
    }
    if (filter) {
      m.filterType = filter->values[0].Text();
      m.filterSubtype = filter->values[1].Text();
      m.filterReveal = filter->values[2].Text();
    }
    if (property) {
      m.property = property->property.Text();
      for (const Point* p : property->list) m.points.push_back({p->values[0].Text(), p->values[1].Text(), p->values[2].Text()});
    }
    return m;
  }
};

struct Effect;

// Item(n) is 1-based, Add(type) appends a new behaviour, and Count gives the owner's list size.
struct Behaviors : Object {
  Behaviors(State* s, Effect* owner) : Object(s, Kind::Behaviors), owner(owner) {}
  Effect* owner;
  void Detach() override {
    Object::Detach();
    owner = nullptr;
  }
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Item", "Item", Access::Method, 1},
                                     {L"Add", "Add", Access::Method, 1},
                                     {L"Count", "Count", Access::Get, 0}};
    count = 3;
    return members;
  }
  HRESULT Do(size_t index, const VARIANTARG* const* args, VARIANT* result, UINT* argError) override;
};

// shape, effectId, level and trigger hold the rendered AddEffect arguments. `list` holds the
// behaviours in order, starting with the one AddEffect makes.
struct Effect : Object {
  explicit Effect(State* s) : Object(s, Kind::Effect) {}
  std::string shape, effectId, level, trigger;
  Stored exit;
  Timing* timing = nullptr;
  Behaviors* behaviors = nullptr;
  std::vector<Behavior*> list;
  void Detach() override {
    Object::Detach();
    timing = nullptr;
    behaviors = nullptr;
    list.clear();
  }
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"Exit", "Exit", Access::Put, 1},
                                     {L"Timing", "Timing", Access::Get, 0},
                                     {L"Behaviors", "Behaviors", Access::Get, 0}};
    count = 3;
    return members;
  }
  HRESULT Do(size_t index, const VARIANTARG* const* args, VARIANT* result, UINT*) override {
    switch (index) {
      case 0: exit.Capture(*args[0]); break;
      case 1:
        if (!timing) timing = state().Make<Timing>();
        timing->ReturnTo(result);
        break;
      default:
        if (!behaviors) behaviors = state().Make<Behaviors>(this);
        behaviors->ReturnTo(result);
        break;
    }
    return S_OK;
  }
  EffectModel Model() const {
    // Without a Timing object the effect reports a default TimingModel.
    EffectModel m{shape, effectId, level, trigger, exit.Text(), timing ? timing->Model() : TimingModel{}, {}};
    for (const Behavior* b : list) m.behaviours.push_back(b->Model());
    return m;
  }
};

// Count is index 2. Item and Add both need an argument that converts to I4, yet Add stores the
// original value, so Add("3") passes and records "str:3".
HRESULT Behaviors::Do(size_t index, const VARIANTARG* const* args, VARIANT* result, UINT* argError) {
  if (index == 2) {
    if (result) {
      result->vt = VT_I4;
      result->lVal = static_cast<LONG>(owner->list.size());
    }
    return S_OK;
  }
  LONG number = 0;
  if (FAILED(IntArg(*args[0], number))) {
    if (argError) *argError = 0;
    return DISP_E_TYPEMISMATCH;
  }
  Behavior* behaviour;
  if (index == 0) {
    // Valid items run from 1 to the list size: with two behaviours, Item(0) and Item(3) both give
    // DISP_E_BADINDEX.
    if (number < 1 || static_cast<size_t>(number) > owner->list.size()) return DISP_E_BADINDEX;
    behaviour = owner->list[number - 1];
  } else {
    behaviour = state().Make<Behavior>();
    behaviour->type.Capture(*args[0]);
    owner->list.push_back(behaviour);
  }
  behaviour->ReturnTo(result);
  return S_OK;
}

// The shape given to AddEffect: a host shape, by value or through references.
bool IsShape(const VARIANT& value) {
  const VARIANT* v = &value;
  // Follows at most four levels of VARIANT references before testing the inner value.
  for (int depth = 0; v && v->vt == (VT_VARIANT | VT_BYREF) && depth < 4; ++depth) v = v->pvarVal;
  if (!v) return false;
  IDispatch* object = v->vt == VT_DISPATCH ? v->pdispVal : v->vt == (VT_DISPATCH | VT_BYREF) && v->ppdispVal ? *v->ppdispVal : nullptr;
  Object* ours = nullptr;
  // QueryInterface for IID_SimObject adds no reference, so nothing is released here.
  return object && SUCCEEDED(object->QueryInterface(IID_SimObject, reinterpret_cast<void**>(&ours))) && ours &&
         ours->kind() == Kind::Shape;
}

// AddEffect(shape, effectId, level, trigger) appends to `effects`, which is the list Host::Effects
// reads.
struct Sequence : Object {
  explicit Sequence(State* s) : Object(s, Kind::Sequence) {}
  std::vector<Effect*> effects;
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"AddEffect", "AddEffect", Access::Method, 4}};
    count = 1;
    return members;
  }
  HRESULT Do(size_t, const VARIANTARG* const* args, VARIANT* result, UINT* argError) override {
    if (!IsShape(*args[0])) {
      if (argError) *argError = 3;  // rgvarg order: the first argument is last
      return DISP_E_TYPEMISMATCH;
    }
    // The last three arguments only need to convert to I4; the effect stores them rendered as
    // given. argError maps args[i] back to rgvarg index 3 - i.
    for (UINT i = 1; i < 4; ++i) {
      LONG number;
      if (FAILED(IntArg(*args[i], number))) {
        if (argError) *argError = 3 - i;
        return DISP_E_TYPEMISMATCH;
      }
    }
    Effect* effect = state().Make<Effect>();
    effect->shape = Render(*args[0]);
    effect->effectId = Render(*args[1]);
    effect->level = Render(*args[2]);
    effect->trigger = Render(*args[3]);
    effect->timing = state().Make<Timing>();
    // A new custom effect comes with one behaviour.
    effect->list.push_back(state().Make<Behavior>());
    effects.push_back(effect);
    effect->ReturnTo(result);
    return S_OK;
  }
};

// MainSequence returns the one Sequence created with the State, with a new reference each time.
struct Timeline : Object {
  explicit Timeline(State* s) : Object(s, Kind::Timeline) {}
  Sequence* sequence = nullptr;
  const Member* Members(size_t& count) const override {
    static const Member members[] = {{L"MainSequence", "MainSequence", Access::Get, 0}};
    count = 1;
    return members;
  }
  HRESULT Do(size_t, const VARIANTARG* const*, VARIANT* result, UINT*) override {
    sequence->ReturnTo(result);
    return S_OK;
  }
};

// Timeline and Sequence get serials 1 and 2; they are not model kinds, so ClearModel keeps them.
State::State() {
  Timeline* timeline = Make<Timeline>();
  timeline->sequence = Make<Sequence>();
  timeline_ = timeline;
}

// Deletes every unreferenced object. Referenced ones are detached and given a null state_, so
// later calls answer RPC_E_DISCONNECTED and Release frees them without touching this State.
State::~State() {
  for (Object* object = head_; object;) {
    Object* next = object->next_;
    if (object->external_ == 0) {
      delete object;
    } else {
      // Still referenced from outside: it frees itself at its last Release.
      object->Detach();
      object->owned_ = false;
      object->state_ = nullptr;
      object->prev_ = object->next_ = nullptr;
    }
    object = next;
  }
  head_ = nullptr;
}

// Empties the effect list first. Unreferenced owned model objects, shapes and Plains are deleted.
// Referenced model objects are detached and disowned, so their last Release unlinks and frees
// them. Referenced shapes and Plains stay owned, and Timeline and Sequence are untouched.
void State::ClearModel() {
  static_cast<Timeline*>(timeline_)->sequence->effects.clear();
  for (Object* object = head_; object;) {
    Object* next = object->next_;
    const Kind kind = object->kind_;
    if (IsModelKind(kind) || kind == Kind::Shape || kind == Kind::Unknown) {
      if (object->external_ == 0) {
        if (object->owned_) {
          Unlink(object);
          delete object;
        }
      } else if (IsModelKind(kind)) {
        // Someone still holds it: it stays, disconnected, until its last Release.
        object->Detach();
        object->owned_ = false;
      }
    }
    object = next;
  }
  // A lookup made before the clear can no longer join a later Invoke.
  pendingSerial_ = 0;
}

// Lists each attached object still referenced, such as "Shape 'Shape1': 1 ref(s)", then each
// over-released label.
std::string State::LeakReport() const {
  std::string report;
  for (const Object* object = head_; object; object = object->next_)
    if (object->external_) report += object->Label() + ": " + std::to_string(object->external_) + " ref(s)\n";
  for (const std::string& name : overReleasedNames_) report += name + ": released below zero\n";
  return report;
}

}  // namespace detail

using detail::Object;

// ---------------------------------------------------------------- rendering

namespace {

// Shared by trace arguments and Stored values. VARIANT references are followed to four levels, so
// a reference to I4 7 gives "var&:i4:7". Unhandled types show their number, so VT_NULL gives
// "vt1".
std::string RenderAt(const VARIANT& v, int depth) {
  switch (v.vt) {
    case VT_EMPTY: return "empty";
    case VT_I4: return "i4:" + std::to_string(v.lVal);
    case VT_CY: return "cy:" + detail::CurrencyText(v.cyVal.int64);
    case VT_R8: return "r8:" + detail::RealText(v.dblVal);
    case VT_BSTR: return "str:" + detail::Utf8(v.bstrVal, v.bstrVal ? static_cast<int>(SysStringLen(v.bstrVal)) : 0);
    case VT_BOOL: return "bool:" + std::to_string(v.boolVal);
    case VT_I4 | VT_BYREF: return v.plVal ? "i4&:" + std::to_string(*v.plVal) : "i4&:null";
    case VT_VARIANT | VT_BYREF:
      if (!v.pvarVal) return "var&:null";
      return depth < 4 ? "var&:" + RenderAt(*v.pvarVal, depth + 1) : "var&:...";
    case VT_DISPATCH: {
      if (!v.pdispVal) return "obj:null";
      Object* ours = nullptr;
      // Only host shapes render by name; any other object renders as "obj:?".
      if (SUCCEEDED(v.pdispVal->QueryInterface(detail::IID_SimObject, reinterpret_cast<void**>(&ours))) && ours &&
          ours->kind() == detail::Kind::Shape)
        return "obj:" + static_cast<detail::Shape*>(ours)->name;
      return "obj:?";
    }
    default: return "vt" + std::to_string(v.vt);
  }
}

}  // namespace

std::string Render(const VARIANT& value) { return RenderAt(value, 0); }

// ---------------------------------------------------------------- Variant, Call

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    VariantClear(&value_);
    value_ = other.value_;
    VariantInit(&other.value_);
  }
  return *this;
}

Variant Variant::I4(LONG value) {
  Variant v;
  v.value_.vt = VT_I4;
  v.value_.lVal = value;
  return v;
}

// The length-counted copy keeps embedded nulls; a failed allocation throws before the type is set.
Variant Variant::Text(const std::wstring& text) {
  Variant v;
  v.value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!v.value_.bstrVal) throw std::bad_alloc();
  v.value_.vt = VT_BSTR;
  return v;
}

Variant Variant::Null() {
  Variant v;
  v.value_.vt = VT_NULL;
  return v;
}

// AddRef gives the Variant a reference of its own, separate from the caller's.
Variant Variant::Dispatch(IDispatch* object) {
  Variant v;
  v.value_.vt = VT_DISPATCH;
  v.value_.pdispVal = object;
  if (object) object->AddRef();
  return v;
}

// VariantCopy copies deeply: strings are duplicated and interfaces get their own reference.
Variant Variant::Copy() const {
  Variant v;
  if (FAILED(VariantCopy(&v.value_, const_cast<VARIANT*>(&value_)))) throw std::runtime_error("VariantCopy failed");
  return v;
}

// Produces lines such as "Timing.Duration put(r8:2.5)", or "Effect.Foo lookup -> 80020006" for an
// unknown name.
std::string Call::ToString() const {
  std::string text = object + "." + member;
  if (!invoked) {
    text += " lookup";
  } else {
    switch (flags) {
      case DISPATCH_METHOD | DISPATCH_PROPERTYGET: text += " get("; break;
      case DISPATCH_METHOD: text += " method("; break;
      case DISPATCH_PROPERTYGET: text += " propget("; break;
      case DISPATCH_PROPERTYPUT: text += " put("; break;
      case DISPATCH_PROPERTYPUTREF: text += " putref("; break;
      default: text += " flags" + std::to_string(flags) + "("; break;
    }
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + args[i];
    text += ")";
    // Marks an Invoke that started its own call instead of joining a lookup.
    if (!lookedUp) text += " no-lookup";
    if (invokeLcid) text += " lcid=" + std::to_string(invokeLcid);
  }
  if (result != S_OK) text += " -> " + detail::HexCode(result);
  return text;
}

// ---------------------------------------------------------------- Host

Host::Host() : state_(std::make_unique<detail::State>()) {}
Host::~Host() = default;

// Each call hands out one new reference to the timeline.
Variant Host::Timeline() { return Variant::Dispatch(state_->timeline_); }

// Makes a new Shape on every call; the returned Variant holds its one reference.
Variant Host::Shape(const std::string& name) {
  return Variant::Dispatch(state_->Make<detail::Shape>(name));
}

// Builds a vector of `count` new shapes named "Shape1" upward, starting at `lowerBound`, each
// holding its own reference. VT_VARIANT elements are VT_DISPATCH variants; the other two types
// store the same IDispatch pointer directly.
Variant Host::ShapeArray(int count, LONG lowerBound, VARTYPE elementType) {
  if (count < 0 || (elementType != VT_VARIANT && elementType != VT_DISPATCH && elementType != VT_UNKNOWN))
    throw std::invalid_argument("ShapeArray: count >= 0, elements VT_VARIANT, VT_DISPATCH or VT_UNKNOWN");
  SAFEARRAY* array = SafeArrayCreateVector(elementType, lowerBound, static_cast<ULONG>(count));
  if (!array) throw std::bad_alloc();
  VARIANT holder;
  holder.vt = VT_ARRAY | elementType;
  holder.parray = array;
  Variant result(holder);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) throw std::runtime_error("SafeArrayAccessData failed");
  for (int i = 0; i < count; ++i) {
    detail::Shape* shape = state_->Make<detail::Shape>("Shape" + std::to_string(i + 1));
    shape->AddRef();  // the array's reference
    if (elementType == VT_VARIANT) {
      VARIANT& element = static_cast<VARIANT*>(data)[i];
      element.vt = VT_DISPATCH;
      element.pdispVal = shape;
    } else {
      static_cast<IDispatch**>(data)[i] = shape;
    }
  }
  SafeArrayUnaccessData(array);
  return result;
}

// The one reference taken here goes into the returned Variant.
Variant Host::PlainUnknown() {
  detail::Plain* object = state_->Make<detail::Plain>();
  object->AddRef();
  VARIANT v;
  v.vt = VT_UNKNOWN;
  v.punkVal = static_cast<IUnknown*>(static_cast<IDispatch*>(object));
  return Variant(v);
}

// Builds one model per effect in the order AddEffect created them.
std::vector<EffectModel> Host::Effects() const {
  std::vector<EffectModel> effects;
  const auto* sequence = static_cast<detail::Timeline*>(state_->timeline_)->sequence;
  effects.reserve(sequence->effects.size());
  for (const detail::Effect* effect : sequence->effects) effects.push_back(effect->Model());
  return effects;
}

size_t Host::EffectCount() const { return static_cast<detail::Timeline*>(state_->timeline_)->sequence->effects.size(); }

const std::vector<Call>& Host::Trace() const { return state_->trace_; }

std::vector<std::string> Host::TraceLines() const {
  std::vector<std::string> lines;
  lines.reserve(state_->trace_.size());
  for (const Call& call : state_->trace_) lines.push_back(call.ToString());
  return lines;
}

// The pending record index would point past the emptied trace, so it is dropped too.
void Host::ClearTrace() {
  state_->trace_.clear();
  state_->trace_.shrink_to_fit();
  state_->pendingRecord_ = SIZE_MAX;
}

// Switching off also drops the pending record, so a joined Invoke writes to no record.
void Host::SetTracing(bool on) {
  state_->tracing_ = on;
  if (!on) state_->pendingRecord_ = SIZE_MAX;
}

void Host::ClearModel() { state_->ClearModel(); }

size_t Host::CallCount() const { return state_->calls_; }

// `n` is compared with the total call count, which includes calls made before arming.
void Host::FailAtCall(size_t n, Fault fault) { state_->faults_.push_back({true, n, {}, 0, 0, std::move(fault)}); }

// The member name is matched case-insensitively, and its occurrence is counted from the moment the
// fault is armed.
void Host::FailMember(std::string member, Fault fault, int occurrence) {
  state_->faults_.push_back({false, 0, detail::Wide(member), occurrence, 0, std::move(fault)});
}

void Host::ClearFaults() { state_->faults_.clear(); }

long long Host::ExternalRefs() const { return state_->external_; }

std::string Host::LeakReport() const { return state_->LeakReport(); }

bool Host::OverReleased() const { return state_->overReleased_; }

}  // namespace simhost
