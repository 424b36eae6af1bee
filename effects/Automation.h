// Owned VARIANT references and the one late-bound call into the host.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include <windows.h>
#include <oleauto.h>

// Every failure on a request's road is one of these; only the exports catch them.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// A VARIANT that is not what the call needs (no object, no array, bad index).
class EVariantError : public Exception {
 public:
  using Exception::Exception;
};

// A failed name lookup or invocation on a host object.
class EOleError : public Exception {
 public:
  using Exception::Exception;
};

// Owns one VARIANT: copying is VariantCopy, destruction VariantClear.
class TAutomationRef {
 public:
  TAutomationRef() { VariantInit(&value_); }
  explicit TAutomationRef(const VARIANT& source);
  TAutomationRef(const TAutomationRef& other) : TAutomationRef(other.value_) {}
  TAutomationRef(TAutomationRef&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
  TAutomationRef& operator=(const TAutomationRef& other);
  TAutomationRef& operator=(TAutomationRef&& other) noexcept;
  ~TAutomationRef() { VariantClear(&value_); }

  void Clear() { VariantClear(&value_); }
  // Clears the holder and hands out its VARIANT for a callee to fill.
  VARIANT* Receive() {
    Clear();
    return &value_;
  }
  const VARIANT& Value() const { return value_; }
  VARIANT& Value() { return value_; }

 private:
  VARIANT value_;
};

// One argument with the wire type it travels as.
class Arg {
 public:
  static Arg Int(int32_t value);
  // A fractional constant as currency, in ten-thousandths.
  static Arg Currency(int64_t tenThousandths);
  static Arg Real(double value);
  // The text is copied; formula-sized texts stay inside the Arg.
  static constexpr size_t kInlineText = 64;
  static Arg Text(std::string_view text);
  static Arg IntRef(int32_t* value);
  static Arg VariantRef(VARIANT* value);
  // The VARIANT itself, not owned, passed on as it is.
  static Arg Variant(const VARIANT& value);

  VARTYPE Type() const { return type_; }

 private:
  friend class ArgumentBlock;
  VARTYPE type_ = VT_EMPTY;
  int64_t number_ = 0;
  double real_ = 0.0;
  void* pointer_ = nullptr;
  std::string_view text() const { return inlineLength_ ? std::string_view(inline_, inlineLength_) : long_; }
  char inline_[kInlineText];
  size_t inlineLength_ = 0;
  std::string long_;
  VARIANT variant_{};
};

enum class CallKind : WORD {
  Get = DISPATCH_METHOD | DISPATCH_PROPERTYGET,  // fetch without arguments
  Method = DISPATCH_METHOD,
  Put = DISPATCH_PROPERTYPUT,
};

// The most positional arguments any host member takes.
inline constexpr size_t kMaxArgs = 4;

// Looks `name` up afresh and invokes it on the object that `target` holds.
// `result`, when given, is cleared before the call and receives its value.
void Invoke(const TAutomationRef& target, const char* name, CallKind kind, const Arg* args, size_t count,
            TAutomationRef* result);

// into := target.name (method or property get, no arguments)
inline void Fetch(TAutomationRef& into, const TAutomationRef& target, const char* name) {
  Invoke(target, name, CallKind::Get, nullptr, 0, &into);
}
// into := target.name(args...)
inline void CallMethod(TAutomationRef& into, const TAutomationRef& target, const char* name,
                       std::initializer_list<Arg> args) {
  Invoke(target, name, CallKind::Method, args.begin(), args.size(), &into);
}
// target.name := value
inline void Put(const TAutomationRef& target, const char* name, const Arg& value) {
  Invoke(target, name, CallKind::Put, &value, 1, nullptr);
}

// The system's text for an HRESULT, trimmed; "OLE error XXXXXXXX" when it has none.
std::string OleErrorMessage(HRESULT code);
// "OLE error XXXXXXXX": a code named by its number alone.
std::string OleErrorCode(unsigned long code);
// Drops trailing full stops and control characters or blanks.
std::string TrimMessage(std::string text);
