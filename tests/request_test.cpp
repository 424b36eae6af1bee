// The request road of QuickApplyEffect: the walk over the shapes, bad
// arguments of every kind, and how failures of the host reach the error box.
#include <gtest/gtest.h>

#include <memory>

#include "HostTest.h"

using namespace movastest;
using simhost::Fault;
using simhost::FaultKind;
using simhost::Variant;

namespace {

using Lines = std::vector<std::string>;

// The system's own text for a status, as the error box should show it.
std::string SystemText(HRESULT code) {
  // The buffer starts empty, so a code the system has no text for leaves it empty and the caller
  // falls back to the hex form.
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(code), 0,
                 text, sizeof text, nullptr);
  std::string trimmed = text;
  // Trailing control characters, blanks and full stops are cut, so "Text.\r\n" becomes "Text".
  while (!trimmed.empty() && (static_cast<unsigned char>(trimmed.back()) <= ' ' || trimmed.back() == '.'))
    trimmed.pop_back();
  return trimmed;
}

// What the box says for a status: the system's text, or the code when it has none.
std::string StatusText(HRESULT code) {
  const std::string text = SystemText(code);
  if (!text.empty()) return text;
  char fallback[32];
  // The code is shown as eight uppercase hex digits, so 0x8004ABCD gives "OLE error 8004ABCD".
  snprintf(fallback, sizeof fallback, "OLE error %.8lX", static_cast<unsigned long>(code));
  return fallback;
}

// The returned Variant takes over the raw VARIANT, so the array is destroyed along with it.
Variant Wrap(VARIANT value) { return Variant(value); }

// This is a zero-based VT_I4 array holding 5 and 6: an array whose elements are not objects.
Variant NumberArray() {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  for (LONG i = 0; i < 2; ++i) {
    LONG value = 5 + i;
    SafeArrayPutElement(array, &i, &value);
  }
  VARIANT v;
  v.vt = VT_ARRAY | VT_I4;
  v.parray = array;
  return Wrap(v);
}

class Request : public HostTest {
 protected:
  std::vector<std::string> Triggers() {
    std::vector<std::string> lines;
    // Each effect becomes its rendered shape argument and trigger argument, so the tests can check
    // the walk order and the trigger chosen for each shape.
    for (const auto& effect : host.Effects()) lines.push_back(Brief(effect.shape) + " " + Brief(effect.trigger));
    return lines;
  }
};

TEST_F(Request, WalksFromLowerToUpperBoundFirstOnClick) {
  Quick(1, host.ShapeArray(3, 1));
  // The first shape gets trigger 1 and every later shape gets 2, in order from the lower bound up.
  EXPECT_EQ(Triggers(), (Lines{"var&:obj:Shape1 1", "var&:obj:Shape2 2", "var&:obj:Shape3 2"}));
  host.ClearModel();
  // A lower bound of -7 still walks its single element.
  Quick(5, host.ShapeArray(1, -7));
  EXPECT_EQ(Triggers(), Lines{"var&:obj:Shape1 1"});
  host.ClearModel();
  // Typed arrays of objects, and arrays passed by reference, are read alike.
  Quick(2, host.ShapeArray(2, 0, VT_DISPATCH));
  EXPECT_EQ(Triggers(), (Lines{"var&:obj:Shape1 1", "var&:obj:Shape2 2"}));
  host.ClearModel();
  Variant shapes = host.ShapeArray(2, 0);
  // byReference borrows the SAFEARRAY pointer held by `shapes` and is never cleared, so the array
  // is freed only once, by `shapes`.
  VARIANT byReference;
  byReference.vt = VT_ARRAY | VT_VARIANT | VT_BYREF;
  byReference.pparray = &shapes.get().parray;
  // Comparing the outside references before and after the call shows it released every reference
  // it took on the shapes.
  const long long before = host.ExternalRefs();
  MessageBoxCatcher catcher;
  // The raw VARIANT is passed directly, so no wrapper clears the borrowed array.
  dll.QuickApplyEffect(3, host.Timeline().get(), byReference);
  EXPECT_TRUE(catcher.Boxes().empty());
  EXPECT_EQ(host.ExternalRefs(), before);
  EXPECT_EQ(Triggers(), (Lines{"var&:obj:Shape1 1", "var&:obj:Shape2 2"}));
  EXPECT_TRUE(BoxTexts().empty());
}

// The shapes of an ordinary array, handed over in the other forms that callers use.
struct ArrayForm {
  const char* what;
  // Keeping the held value on the heap gives it a fixed address, so the pointer inside `handed`
  // stays valid when the form is moved into the vector or the vector grows.
  std::unique_ptr<Variant> held;  // what the handed VARIANT refers to, at a fixed place
  Variant handed;
};

// Six forms are built: two untyped arrays handed as they are, one untyped array by reference to
// its SAFEARRAY pointer, and three by reference to the VARIANT that holds the array.
std::vector<ArrayForm> ArrayForms(simhost::Host& host, int count, LONG lower) {
  std::vector<ArrayForm> forms;
  const auto add = [&forms](const char* what, Variant held, bool byVariant) {
    ArrayForm form{what, std::make_unique<Variant>(std::move(held)), Variant()};
    if (byVariant) {
      form.handed = ReferenceTo(*form.held);
    } else {
      VARIANT reference;
      // The reference keeps the held value's type and adds VT_BYREF. Clearing a VT_BYREF value
      // frees nothing it points at, so `held` stays the array's only owner.
      reference.vt = form.held->vt() | VT_BYREF;
      reference.pparray = &form.held->get().parray;
      form.handed = Variant(reference);
    }
    forms.push_back(std::move(form));
  };
  // These two forms need no held value, because `handed` owns its array directly.
  forms.push_back({"untyped", nullptr, UntypedArray(host.ShapeArray(count, lower))});
  forms.push_back({"untyped objects", nullptr, UntypedArray(host.ShapeArray(count, lower, VT_DISPATCH))});
  add("untyped, by reference", UntypedArray(host.ShapeArray(count, lower)), false);
  add("by reference to its VARIANT", host.ShapeArray(count, lower), true);
  add("objects, by reference to their VARIANT", host.ShapeArray(count, lower, VT_DISPATCH), true);
  add("untyped, by reference to its VARIANT", UntypedArray(host.ShapeArray(count, lower)), true);
  return forms;
}

// Every form builds what the ordinary array builds, call for call, for the
// walk (1-54) and for the effects that take the whole array (55-58).
TEST_F(Request, EveryFormOfTheArrayBuildsAsTheOrdinaryOne) {
  // Each effect is flattened into its description followed by one line per behaviour, so two runs
  // can be compared as plain lists.
  const auto model = [this] {
    Lines lines;
    for (const auto& effect : host.Effects()) {
      lines.push_back(Describe(effect));
      for (const std::string& behaviour : Behaviours(effect)) lines.push_back(behaviour);
    }
    return lines;
  };
  for (EffectId id : {1, 17, 30, 55, 56, 57, 58}) {
    host.ClearModel();
    host.ClearTrace();
    // The ordinary array of three shapes from lower bound -1 gives the baseline trace and model
    // for this effect number.
    Quick(id, host.ShapeArray(3, -1));
    const Lines ordinaryTrace = host.TraceLines();
    const Lines ordinaryModel = model();
    // Requiring three effects keeps the baseline from being empty, which would let every form
    // match trivially.
    ASSERT_EQ(host.EffectCount(), 3u) << id;
    // The forms are made fresh for each number, and their new shapes are again named Shape1 to
    // Shape3, so the rendered trace lines can match the baseline.
    for (ArrayForm& form : ArrayForms(host, 3, -1)) {
      host.ClearModel();
      // Clearing the trace and model before each run means each comparison covers only that run's
      // calls.
      host.ClearTrace();
      Quick(id, form.handed);
      EXPECT_TRUE(BoxTexts().empty()) << id << " " << form.what;
      EXPECT_EQ(host.TraceLines(), ordinaryTrace) << id << " " << form.what;
      EXPECT_EQ(model(), ordinaryModel) << id << " " << form.what;
    }
  }
}

TEST_F(Request, NumbersOutsideTheCatalogueFetchEveryElementAndBuildNothing) {
  // Numbers outside the catalogue build nothing, yet the argument checks still apply: an empty
  // array and a lone shape still put up their errors.
  for (EffectId id : {0, 59, 100, -1}) {
    Quick(id, host.ShapeArray(3));
    EXPECT_EQ(host.EffectCount(), 0u) << id;
    EXPECT_TRUE(host.TraceLines().empty()) << id;
    EXPECT_TRUE(BoxTexts().empty()) << id;
    Quick(id, host.ShapeArray(0));
    EXPECT_EQ(BoxTexts(), Lines{"Error: Variant array index out of bounds"}) << id;
    Quick(id, host.Shape("Shape1"));
    EXPECT_EQ(BoxTexts(), Lines{"Error: Variant is not an array"}) << id;
  }
}

TEST_F(Request, BadShapeArguments) {
  // The mismatch text is built from the system's own message, so it follows whatever language the
  // system uses.
  const std::string mismatch = "Error: " + StatusText(DISP_E_TYPEMISMATCH);
  struct Case {
    const char* what;
    Variant shapes;
    std::string message;
  };
  // Every value that is not an array, including a lone shape and a null object, gives "not an
  // array". Empty and two-dimensional arrays give an index error. Arrays whose elements are
  // numbers or VT_UNKNOWN objects give a type mismatch.
  Case cases[] = {
      {"empty", Variant(), "Error: Variant is not an array"},
      {"null", Variant::Null(), "Error: Variant is not an array"},
      {"number", Variant::I4(3), "Error: Variant is not an array"},
      {"text", Variant::Text(L"Shape1"), "Error: Variant is not an array"},
      {"one shape", host.Shape("Shape1"), "Error: Variant is not an array"},
      {"plain unknown", host.PlainUnknown(), "Error: Variant is not an array"},
      {"null object", Variant::Dispatch(nullptr), "Error: Variant is not an array"},
      {"empty array", host.ShapeArray(0), "Error: Variant array index out of bounds"},
      {"two dimensions", TwoDimensionalArray(), "Error: Variant array index out of bounds"},
      {"numbers", NumberArray(), mismatch},
      {"unknowns", host.ShapeArray(1, 0, VT_UNKNOWN), mismatch},
  };
  for (Case& c : cases) {
    Quick(1, c.shapes);
    EXPECT_EQ(BoxTexts(), Lines{c.message}) << c.what;
    EXPECT_EQ(host.EffectCount(), 0u) << c.what;
  }
}

TEST_F(Request, BadTimelineArguments) {
  // Each of these, including a shape array in the timeline's place, is rejected before any member
  // call is made, so no trace is recorded.
  Variant cases[] = {Variant(), Variant::Null(), Variant::I4(1), Variant::Text(L"timeline"), host.PlainUnknown(),
                     Variant::Dispatch(nullptr), host.ShapeArray(1)};
  for (Variant& timeline : cases) {
    // The type is captured first so each failure message names the case that failed.
    const VARTYPE type = timeline.vt();
    Quick(1, timeline, host.ShapeArray(2));
    EXPECT_EQ(BoxTexts(), Lines{"Error: Variant does not reference an automation object"}) << type;
    EXPECT_TRUE(host.TraceLines().empty()) << type;
    EXPECT_EQ(host.EffectCount(), 0u) << type;
  }
  // An object without the member fails at the first call.
  Quick(1, host.Shape("NotATimeline"), host.ShapeArray(1));
  EXPECT_EQ(BoxTexts(), Lines{"Error: Method 'MainSequence' not supported by automation object"});
}

TEST_F(Request, FailuresOfTheHostReachTheBoxWithTheirMessage) {
  // These cases cover how the box text is formed: trailing stops, blanks and line ends are cut
  // from a description; an exception without text falls back to its scode in hex; a plain status
  // uses the system text when one exists.
  const struct {
    const char* what;
    FaultKind kind;
    const wchar_t* description;
    HRESULT code;
    std::string message;
  } cases[] = {
      {"unknown name", FaultKind::UnknownName, L"", E_FAIL, "Method 'Reveal' not supported by automation object"},
      {"exception", FaultKind::Exception, L"The value is out of range.\r\n", E_FAIL, "The value is out of range"},
      {"exception, stops and blanks", FaultKind::Exception, L"Bad value. . \n", E_FAIL, "Bad value"},
      {"exception without text", FaultKind::Exception, L"", static_cast<HRESULT>(0x80041234), "OLE error 80041234"},
      {"status with a system text", FaultKind::PlainHResult, L"", E_INVALIDARG, SystemText(E_INVALIDARG)},
      {"status without text", FaultKind::PlainHResult, L"", static_cast<HRESULT>(0x8004ABCD), "OLE error 8004ABCD"},
  };
  ASSERT_FALSE(SystemText(E_INVALIDARG).empty());
  for (const auto& c : cases) {
    host.ClearModel();
    host.ClearFaults();
    // With the default occurrence of 1, the first Reveal call fails, which happens while the first
    // shape's effect is being built.
    host.FailMember("Reveal", Fault{c.kind, c.description, c.code});
    Quick(1, host.ShapeArray(2));
    EXPECT_EQ(BoxTexts(), Lines{"Error: " + c.message}) << c.what;
    // The first shape's effect stays with what it was given: the set and the filter up to Reveal.
    const auto effects = host.Effects();
    // Only one effect exists for the two shapes, so the walk stops at the first failure and the
    // second shape gets nothing.
    ASSERT_EQ(effects.size(), 1u) << c.what;
    ASSERT_EQ(effects[0].behaviours.size(), 2u) << c.what;
    EXPECT_EQ(Describe(effects[0].behaviours[1]), "7 0/0/1/0 filter 8 0 ") << c.what;
  }
}

TEST_F(Request, AFailureOnTheSecondShapeKeepsTheFirstAndStops) {
  // With an occurrence of 2, the first shape's AddEffect succeeds and the second one fails.
  host.FailMember("AddEffect", {FaultKind::PlainHResult, L"", static_cast<HRESULT>(0x80040001)}, 2);
  Quick(6, host.ShapeArray(3));
  EXPECT_EQ(BoxTexts(), Lines{"Error: " + StatusText(0x80040001)});
  const auto effects = host.Effects();
  ASSERT_EQ(effects.size(), 1u);
  // The first effect keeps all five of its behaviours, and the trace ends at the failing
  // AddEffect, so nothing is called after the failure.
  EXPECT_EQ(effects[0].behaviours.size(), 5u);
  EXPECT_EQ(host.Trace().back().member, "AddEffect");
}

TEST_F(Request, EveryCallLooksItsNameUpAndInvokesWithLocaleZero) {
  Quick(4, host.ShapeArray(2));
  ASSERT_FALSE(host.Trace().empty());
  for (const simhost::Call& call : host.Trace()) {
    // The check runs over every recorded call: each must have its own name lookup just before it
    // and must invoke with locale 0.
    EXPECT_TRUE(call.lookedUp) << call.ToString();
    EXPECT_EQ(call.invokeLcid, 0u) << call.ToString();
  }
}

// The formula's decimal point is the host's, whatever the locale of the
// thread that loads the library says.
TEST(Locale, CommaLocaleStillWritesPoints) {
  // The comma locale is set before the library object is made, so the library is loaded on a
  // thread whose decimal separator is a comma.
  const ThreadLocale german(kGermanLocale);
  ASSERT_EQ(ThreadDecimalSeparator(), ",");
  CleanSettings clean;
  // The stored 0.1 shows up in the formula as the single-precision text 0.100000001490116, the
  // same text FormulaNumberText gives for 0.1f.
  StoreReal("FadeInSwipeLeftDistance", 0.1);
  MovasDll dll;
  simhost::Host host;
  MessageBoxCatcher catcher;
  dll.QuickApplyEffect(1, host.Timeline().get(), host.ShapeArray(1).get());
  const auto effects = host.Effects();
  ASSERT_EQ(effects.size(), 1u);
  // Both point formulas keep a full stop as the decimal point even under the comma locale.
  EXPECT_EQ(effects[0].behaviours.at(3).points.at(0).value, "str:#ppt_x+0.100000001490116");
  EXPECT_EQ(effects[0].behaviours.at(3).points.at(1).value, "str:#ppt_x-0.0299999993294477");
  EXPECT_TRUE(catcher.Boxes().empty());
}

}  // namespace
