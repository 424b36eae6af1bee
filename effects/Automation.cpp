/*
 * Wraps late-bound calls into the host's automation objects. Invoke takes the IDispatch out of a
 * TAutomationRef's VARIANT, looks up the member's UTF-16 name on every call, packs the Arg list
 * into an ArgumentBlock and invokes. Each failure is thrown as an EVariantError or EOleError
 * carrying the host's description or the system's text for the code. TAutomationRef owns its
 * VARIANT through VariantCopy and VariantClear, and the Arg factories record the wire type that
 * ArgumentBlock turns into a VARIANTARG.
 */
#include "Automation.h"

#include <cstdio>
#include <cstring>

namespace {

// VariantCopy failures carry no host text; name them as the walk does.
[[noreturn]] void ThrowVariantFailure(HRESULT hr) {
  if (hr == DISP_E_BADVARTYPE) throw EVariantError("Invalid variant type");
  throw EVariantError(OleErrorMessage(hr));
}

void CopyInto(VARIANT& target, const VARIANT& source) {
  VARIANT copy;
  VariantInit(&copy);
  // The copy goes into a temporary first, so a failed VariantCopy throws with target untouched;
  // target is cleared only after success.
  const HRESULT hr = VariantCopy(&copy, const_cast<VARIANT*>(&source));
  if (FAILED(hr)) ThrowVariantFailure(hr);
  VariantClear(&target);
  // A plain struct assignment hands ownership of the copy to target, so the temporary is not
  // cleared.
  target = copy;
}

// Every ANSI code page keeps the ASCII range as it is, so plain ASCII text
// widens without asking the system. Returns false for any other text.
bool WidenAscii(const char* text, size_t length, wchar_t* out) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) return false;
    out[i] = c;
  }
  return true;
}

// A member name in UTF-16; short names, which all of ours are, stay on the stack.
class WideName {
 public:
  explicit WideName(const char* name) {
    const size_t ascii = std::strlen(name);
    // The strict less-than leaves room for the terminator: at most 63 characters stay inline.
    if (ascii < kInline && WidenAscii(name, ascii, buffer_)) {
      buffer_[ascii] = L'\0';
      text_ = buffer_;
      return;
    }
    // The second attempt converts through the ANSI code page into the same 64-character buffer and
    // returns 0 when the result does not fit.
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, buffer_, static_cast<int>(kInline)) > 0) {
      text_ = buffer_;
      return;
    }
    const int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    // The measured length includes the terminator; if measuring fails, a one-character empty
    // string keeps text_ non-null.
    long_.assign(length > 0 ? length : 1, L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, name, -1, long_.data(), length);
    text_ = long_.data();
  }
  LPOLESTR get() { return text_; }

 private:
  static constexpr size_t kInline = 64;
  wchar_t buffer_[kInline];
  std::wstring long_;
  LPOLESTR text_ = nullptr;
};

std::string Narrow(const wchar_t* text) {
  if (!text) return {};
  const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The length counts the terminator, so 1 means empty text; the resize below drops that
  // terminator.
  if (length <= 1) return {};
  std::string narrow(length, '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(length - 1);
  return narrow;
}

IDispatch* DispatchOf(const VARIANT& value) {
  if (value.vt == VT_DISPATCH) return value.pdispVal;
  if (value.vt == (VT_DISPATCH | VT_BYREF)) return value.ppdispVal ? *value.ppdispVal : nullptr;
  // Only one level of by-reference VARIANT is followed; a reference to another reference gives
  // null.
  if (value.vt == (VT_VARIANT | VT_BYREF) && value.pvarVal && !(value.pvarVal->vt & VT_BYREF))
    return DispatchOf(*value.pvarVal);
  return nullptr;
}

struct BStr {
  BSTR value = nullptr;
  BStr() = default;
  BStr(const BStr&) = delete;
  BStr& operator=(const BStr&) = delete;
  ~BStr() { SysFreeString(value); }
};

struct ExcepInfo {
  EXCEPINFO info{};
  ExcepInfo() = default;
  ExcepInfo(const ExcepInfo&) = delete;
  ExcepInfo& operator=(const ExcepInfo&) = delete;
  ~ExcepInfo() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
};

}  // namespace

// Turns the call's arguments into the reversed VARIANTARG array IDispatch wants,
// owning the strings it makes for them. Nothing here touches the heap but the
// strings themselves: a call is made for every put.
class ArgumentBlock {
 public:
  ArgumentBlock(const Arg* args, size_t count) : count_(static_cast<UINT>(count)) {
    if (count > kMaxArgs) throw EOleError(OleErrorMessage(DISP_E_BADPARAMCOUNT));
    for (size_t i = 0; i < count; ++i) {
      const Arg& arg = args[i];
      // IDispatch takes arguments last-first: with three args, args[0] lands in slots_[2].
      VARIANTARG& v = slots_[count - 1 - i];
      VariantInit(&v);
      switch (arg.type_) {
        case VT_I4: v.vt = VT_I4; v.lVal = static_cast<LONG>(arg.number_); break;
        case VT_CY: v.vt = VT_CY; v.cyVal.int64 = arg.number_; break;
        case VT_R8: v.vt = VT_R8; v.dblVal = arg.real_; break;
        case VT_BSTR:
          // strings_ is indexed by argument position. Each BSTR is freed when the block is
          // destroyed, after Invoke returns.
          strings_[i].value = ToBStr(arg.text());
          v.vt = VT_BSTR;
          v.bstrVal = strings_[i].value;
          break;
        case VT_I4 | VT_BYREF: v.vt = VT_I4 | VT_BYREF; v.plVal = static_cast<LONG*>(arg.pointer_); break;
        case VT_VARIANT | VT_BYREF: v.vt = VT_VARIANT | VT_BYREF; v.pvarVal = static_cast<VARIANT*>(arg.pointer_); break;
        // The Variant factory's VT_EMPTY tag lands here; the VARIANT is copied bitwise without
        // taking ownership, and no slot is ever cleared.
        default: v = arg.variant_; break;
      }
    }
  }
  VARIANTARG* data() { return count_ ? slots_ : nullptr; }
  UINT size() const { return count_; }

 private:
  // ANSI text straight into the BSTR's own buffer.
  static BSTR ToBStr(std::string_view text) {
    // The length-sized BSTR gets its terminator from SysAllocStringLen, so the ASCII path fills it
    // in place; non-ASCII text is measured and converted afresh.
    BSTR ascii = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
    if (!ascii) throw EOleError(OleErrorMessage(E_OUTOFMEMORY));
    if (WidenAscii(text.data(), text.size(), ascii)) return ascii;
    SysFreeString(ascii);
    const int size = static_cast<int>(text.size());
    // Empty text yields a zero-length BSTR rather than a null one.
    const int length = size ? MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0) : 0;
    BSTR value = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!value) throw EOleError(OleErrorMessage(E_OUTOFMEMORY));
    if (length) MultiByteToWideChar(CP_ACP, 0, text.data(), size, value, length);
    return value;
  }

  UINT count_;
  VARIANTARG slots_[kMaxArgs];
  BStr strings_[kMaxArgs];
};

TAutomationRef::TAutomationRef(const VARIANT& source) {
  VariantInit(&value_);
  CopyInto(value_, source);
}

TAutomationRef& TAutomationRef::operator=(const TAutomationRef& other) {
  // CopyInto copies before it clears, so the old value is released only once the new one exists.
  if (this != &other) CopyInto(value_, other.value_);
  return *this;
}

TAutomationRef& TAutomationRef::operator=(TAutomationRef&& other) noexcept {
  if (this != &other) {
    VariantClear(&value_);
    value_ = other.value_;
    // The source is reset to VT_EMPTY, so its destructor releases nothing the moved-to holder now
    // owns.
    VariantInit(&other.value_);
  }
  return *this;
}

Arg Arg::Int(int32_t value) {
  Arg a;
  a.type_ = VT_I4;
  a.number_ = value;
  return a;
}
Arg Arg::Currency(int64_t tenThousandths) {
  Arg a;
  a.type_ = VT_CY;
  a.number_ = tenThousandths;
  return a;
}
Arg Arg::Real(double value) {
  Arg a;
  a.type_ = VT_R8;
  a.real_ = value;
  return a;
}
Arg Arg::Text(std::string_view text) {
  Arg a;
  a.type_ = VT_BSTR;
  // Empty text and text over 64 characters go to long_; a zero inlineLength_ makes text() pick
  // long_. For example, "abc" stays inline with length 3.
  if (!text.empty() && text.size() <= kInlineText) {
    std::memcpy(a.inline_, text.data(), text.size());
    a.inlineLength_ = text.size();
  } else {
    a.long_.assign(text);
  }
  return a;
}
Arg Arg::IntRef(int32_t* value) {
  Arg a;
  a.type_ = VT_I4 | VT_BYREF;
  a.pointer_ = value;
  return a;
}
Arg Arg::VariantRef(VARIANT* value) {
  Arg a;
  a.type_ = VT_VARIANT | VT_BYREF;
  a.pointer_ = value;
  return a;
}
Arg Arg::Variant(const VARIANT& value) {
  Arg a;
  a.type_ = VT_EMPTY;
  a.variant_ = value;
  return a;
}

std::string TrimMessage(std::string text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) text.pop_back();
  return text;
}

std::string OleErrorCode(unsigned long code) {
  char text[32];
  // For example, 0x80020005 becomes "OLE error 80020005".
  std::snprintf(text, sizeof text, "OLE error %.8lX", code);
  return text;
}

std::string OleErrorMessage(HRESULT code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  // FormatMessage allocates this buffer itself, so it is released with LocalFree on both paths.
  std::string text = length && buffer ? TrimMessage(std::string(buffer, length)) : std::string();
  if (buffer) LocalFree(buffer);
  return text.empty() ? OleErrorCode(static_cast<unsigned long>(code)) : text;
}

void Invoke(const TAutomationRef& target, const char* name, CallKind kind, const Arg* args, size_t count,
            TAutomationRef* result) {
  IDispatch* dispatch = DispatchOf(target.Value());
  if (!dispatch) throw EVariantError("Variant does not reference an automation object");
  // Clearing a holder that is also the target would release the object first.
  TAutomationRef keepTarget;
  // keepTarget holds an extra reference while the shared holder is cleared and refilled.
  if (result == &target) keepTarget = target;
  if (result) result->Clear();

  WideName wideName(name);
  LPOLESTR names[1] = {wideName.get()};
  DISPID id = DISPID_UNKNOWN;
  // The name is looked up again on every call; no DISPID is kept between calls.
  HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, GetThreadLocale(), &id);
  if (hr == DISP_E_UNKNOWNNAME) throw EOleError(std::string("Method '") + name + "' not supported by automation object");
  if (FAILED(hr)) throw EOleError(OleErrorMessage(hr));

  ArgumentBlock block(args, count);
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{block.data(), nullptr, block.size(), 0};
  if (kind == CallKind::Put) {
    // A property put needs its single value named DISPID_PROPERTYPUT.
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  ExcepInfo excep;
  UINT argError = 0;
  // The CallKind value is passed directly as the dispatch flags, and a null result tells the
  // object that no return value is wanted.
  hr = dispatch->Invoke(id, IID_NULL, 0, static_cast<WORD>(kind), &params, result ? result->Receive() : nullptr,
                        &excep.info, &argError);
  if (hr == S_OK) return;
  if (hr == DISP_E_EXCEPTION) {
    // Some objects fill the exception fields only when asked, so the deferred fill-in runs before
    // any field is read.
    if (excep.info.pfnDeferredFillIn) excep.info.pfnDeferredFillIn(&excep.info);
    const std::string description = TrimMessage(Narrow(excep.info.bstrDescription));
    if (!description.empty()) throw EOleError(description);
    // The exception's own code. A status reads as any status does; a wCode is
    // the host's own number, which the system's table would misread (2 is no
    // "file not found" here), so it is shown as it is.
    if (excep.info.scode) throw EOleError(OleErrorMessage(excep.info.scode));
    if (excep.info.wCode) throw EOleError(OleErrorCode(excep.info.wCode));
    throw EOleError(OleErrorMessage(hr));
  }
  throw EOleError(OleErrorMessage(hr));
}
