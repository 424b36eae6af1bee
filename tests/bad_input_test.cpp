// Every kind of VARIANT a VBA caller can hand either request export, against
// effect numbers in and out of range: each gets a defined result and message.
#include <gtest/gtest.h>

#include <functional>

#include "HostTest.h"

using namespace movastest;
using simhost::Variant;

namespace {

const std::string kNotArray = "Error: Variant is not an array";
const std::string kBounds = "Error: Variant array index out of bounds";
const std::string kNoObject = "Error: Variant does not reference an automation object";
// The host refuses an AddEffect argument that is no shape; the system has no text for it.
const std::string kMismatch = "Error: OLE error 80020005";
const std::string kNone;

Variant Scalar(VARTYPE type) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  switch (type) {
    case VT_I2: v.iVal = 3; break;
    case VT_I4: v.lVal = 3; break;
    case VT_R8: v.dblVal = 2.5; break;
    case VT_BOOL: v.boolVal = VARIANT_TRUE; break;
    case VT_ERROR: v.scode = DISP_E_PARAMNOTFOUND; break;  // a missing optional argument
    case VT_DATE: v.date = 46000; break;
    case VT_CY: v.cyVal.int64 = 12345; break;
    case VT_BSTR: v.bstrVal = SysAllocString(L"Shape1"); break;
    case VT_DECIMAL: v.decVal.Lo64 = 7; v.vt = VT_DECIMAL; break;
    default: break;
  }
  return Variant(v);
}

Variant ArrayOf(VARTYPE element, int count) {
  SAFEARRAY* array = SafeArrayCreateVector(element, 0, static_cast<ULONG>(count));
  for (LONG i = 0; i < count; ++i) {
    if (element == VT_I4) {
      LONG value = i;
      SafeArrayPutElement(array, &i, &value);
    } else if (element == VT_BSTR) {
      BSTR text = SysAllocString(L"Shape");
      SafeArrayPutElement(array, &i, text);
      SysFreeString(text);
    }
  }
  VARIANT v;
  v.vt = VT_ARRAY | element;
  v.parray = array;
  return Variant(v);
}

Variant Undimensioned() {
  VARIANT v;
  v.vt = VT_ARRAY | VT_VARIANT;
  v.parray = nullptr;
  return Variant(v);
}

// What a request does with each shapes argument, for the three kinds of
// effect number: walked one by one (1, 17), walked by the effect (56), and
// numbers that select nothing (0, 59, -1).
struct ShapesCase {
  const char* what;
  std::function<Variant(simhost::Host&)> make;
  std::string walked, multi, outside;
  int effectsWalked = 0, effectsMulti = 0;
};

std::vector<ShapesCase> ShapesCases() {
  std::vector<ShapesCase> cases;
  for (VARTYPE type : {VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R8, VT_BOOL, VT_ERROR, VT_DATE, VT_CY, VT_BSTR, VT_DECIMAL})
    cases.push_back({"scalar", [type](simhost::Host&) { return Scalar(type); }, kNotArray, kNotArray, kNotArray});
  cases.push_back({"null object", [](simhost::Host&) { return Variant::Dispatch(nullptr); }, kNotArray, kNotArray,
                   kNotArray});
  cases.push_back({"one shape", [](simhost::Host& h) { return h.Shape("Shape1"); }, kNotArray, kNotArray, kNotArray});
  cases.push_back({"plain unknown", [](simhost::Host& h) { return h.PlainUnknown(); }, kNotArray, kNotArray, kNotArray});
  cases.push_back({"undimensioned array", [](simhost::Host&) { return Undimensioned(); }, kBounds, kBounds, kBounds});
  cases.push_back({"empty array", [](simhost::Host& h) { return h.ShapeArray(0); }, kBounds, kNone, kBounds});
  cases.push_back({"shapes", [](simhost::Host& h) { return h.ShapeArray(2); }, kNone, kNone, kNone, 2, 2});
  cases.push_back({"objects", [](simhost::Host& h) { return h.ShapeArray(2, 1, VT_DISPATCH); }, kNone, kNone, kNone,
                   2, 2});
  cases.push_back({"untyped shapes", [](simhost::Host& h) { return UntypedArray(h.ShapeArray(2)); }, kNone, kNone,
                   kNone, 2, 2});
  cases.push_back({"untyped objects", [](simhost::Host& h) { return UntypedArray(h.ShapeArray(2, 1, VT_DISPATCH)); },
                   kNone, kNone, kNone, 2, 2});
  cases.push_back({"untyped empty array", [](simhost::Host& h) { return UntypedArray(h.ShapeArray(0)); }, kBounds,
                   kNone, kBounds});
  cases.push_back({"two dimensions", [](simhost::Host&) { return TwoDimensionalArray(); }, kBounds, kBounds, kBounds});
  cases.push_back({"numbers", [](simhost::Host&) { return ArrayOf(VT_I4, 2); }, kMismatch, kMismatch, kNone});
  cases.push_back({"texts", [](simhost::Host&) { return ArrayOf(VT_BSTR, 2); }, kMismatch, kMismatch, kNone});
  return cases;
}

enum class Export { Apply, Quick };

class BadInput : public HostTest {
 protected:
  // One request; dialogs are answered with OK, boxes recorded.
  int32_t Request(Export which, EffectId id, const Variant& timeline, const VARIANT& shapes) {
    const long long before = host.ExternalRefs();
    int32_t result = 1;
    {
      BoxAnswerer answerer;
      ModalWatcher watcher([&answerer](HWND window) {
        if (!answerer.Answer(window) && WindowText(window) == "Animation Parameters")
          PostMessageA(window, WM_COMMAND, IDOK, 0);
      });
      if (which == Export::Apply)
        result = dll.ApplyEffect(id, timeline.get(), shapes);
      else
        dll.QuickApplyEffect(id, timeline.get(), shapes);
      EXPECT_EQ(watcher.TimedOut(), 0);
      boxes = answerer.Boxes();
    }
    EXPECT_EQ(host.ExternalRefs(), before) << host.LeakReport();
    return result;
  }

  void Check(Export which, EffectId id, const Variant& timeline, const VARIANT& shapes, const std::string& message,
             size_t effects, const std::string& what) {
    host.ClearModel();
    const int32_t result = Request(which, id, timeline, shapes);
    const std::string label = std::string(which == Export::Apply ? "ApplyEffect" : "QuickApplyEffect") + "(" +
                              std::to_string(id) + ", " + what + ")";
    if (message.empty()) {
      EXPECT_TRUE(BoxTexts().empty()) << label;
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{message}) << label;
    }
    if (which == Export::Apply) {
      EXPECT_EQ(result, message.empty() ? -1 : 0) << label;
    }
    EXPECT_EQ(host.EffectCount(), effects) << label;
  }
};

TEST_F(BadInput, EveryShapesArgument) {
  const Variant timeline = host.Timeline();
  for (Export which : {Export::Quick, Export::Apply}) {
    for (const ShapesCase& c : ShapesCases()) {
      Variant shapes = c.make(host);
      for (EffectId id : {1, 17}) Check(which, id, timeline, shapes.get(), c.walked, c.effectsWalked, c.what);
      Check(which, 56, timeline, shapes.get(), c.multi, c.effectsMulti, c.what);
      for (EffectId id : {0, 59, -1}) Check(which, id, timeline, shapes.get(), c.outside, 0, c.what);

      // The same argument by reference to its VARIANT, followed as a timeline is.
      Variant reference = ReferenceTo(shapes);
      const std::string referred = std::string(c.what) + " by reference to its VARIANT";
      Check(which, 3, timeline, reference.get(), c.walked, c.effectsWalked, referred);
      Check(which, 57, timeline, reference.get(), c.multi, c.effectsMulti, referred);
      Check(which, -5, timeline, reference.get(), c.outside, 0, referred);

      // The same argument by reference, where VBA would pass one.
      if (!(shapes.vt() & VT_ARRAY)) continue;
      VARIANT byReference;
      byReference.vt = shapes.vt() | VT_BYREF;
      byReference.pparray = &shapes.get().parray;
      const std::string what = std::string(c.what) + " by reference";
      Check(which, 2, timeline, byReference, c.walked, c.effectsWalked, what);
      Check(which, 55, timeline, byReference, c.multi, c.effectsMulti, what);
      Check(which, 100, timeline, byReference, c.outside, 0, what);
    }
  }
}

// One shape in a descriptor built by hand that misstates its element: `type`
// names the elements (VT_VARIANT or VT_DISPATCH), the descriptor records it or
// not and states `size` and the copy `features`. The element is counted only
// where those features count it, and it is the only one, so the platform's
// own release finds it where it lies.
struct Misstated {
  Variant shape;
  Variant array;
};

Misstated MakeMisstated(simhost::Host& host, VARTYPE type, bool typed, ULONG size, USHORT features) {
  Misstated made{host.Shape("Shape1"), Variant()};
  SAFEARRAY* array = nullptr;
  const HRESULT hr = typed ? SafeArrayAllocDescriptorEx(type, 1, &array) : SafeArrayAllocDescriptor(1, &array);
  if (FAILED(hr)) throw std::bad_alloc();
  array->fFeatures = (array->fFeatures & (FADF_HAVEVARTYPE | FADF_HAVEIID)) | features;
  array->cbElements = size;
  array->rgsabound[0] = {1, 1};
  VARIANT holder;
  holder.vt = VT_ARRAY | type;
  holder.parray = array;
  made.array = Variant(holder);
  if (FAILED(SafeArrayAllocData(array))) throw std::bad_alloc();
  IDispatch* shape = made.shape.dispatch();
  if (features & (FADF_VARIANT | FADF_DISPATCH)) shape->AddRef();
  if (type == VT_VARIANT) {
    VARIANT* element = static_cast<VARIANT*>(array->pvData);
    element->vt = VT_DISPATCH;
    element->pdispVal = shape;
  } else {
    *static_cast<IDispatch**>(array->pvData) = shape;
  }
  return made;
}

// A descriptor whose element size or copy kind is not that of its element type
// is refused at the first element, before anything reads past the slot or
// hands out a reference it never counted.
TEST_F(BadInput, DescriptorsThatMisstateTheirElements) {
  const ULONG twoPointers = 2 * sizeof(void*);
  const struct {
    const char* what;
    VARTYPE type;
    bool typed;
    ULONG size;
    USHORT features;
  } cases[] = {
      {"objects two pointers wide", VT_DISPATCH, true, twoPointers, FADF_DISPATCH},
      {"variants copied byte for byte", VT_VARIANT, true, sizeof(VARIANT), 0},
      {"untyped variants wider than a VARIANT", VT_VARIANT, false, sizeof(VARIANT) + 8, FADF_VARIANT},
      {"untyped objects two pointers wide", VT_DISPATCH, false, twoPointers, FADF_DISPATCH},
  };
  const Variant timeline = host.Timeline();
  for (const auto& c : cases) {
    Misstated made = MakeMisstated(host, c.type, c.typed, c.size, c.features);
    VARIANT byReference;
    byReference.vt = made.array.vt() | VT_BYREF;
    byReference.pparray = &made.array.get().parray;
    const Variant toVariant = ReferenceTo(made.array);
    // By value only the untyped ones: a typed descriptor reaches the library as the platform copied it.
    std::vector<std::pair<std::string, const VARIANT*>> forms{{"by reference", &byReference},
                                                              {"by reference to its VARIANT", &toVariant.get()}};
    if (!c.typed) forms.push_back({"by value", &made.array.get()});
    for (const auto& [form, shapes] : forms)
      for (EffectId id : {1, 56, 0})
        Check(Export::Quick, id, timeline, *shapes, kBounds, 0, std::string(c.what) + " " + form);
  }
}

TEST_F(BadInput, EveryTimelineArgument) {
  const struct {
    const char* what;
    std::function<Variant(simhost::Host&)> make;
    std::string message;
  } cases[] = {
      {"empty", [](simhost::Host&) { return Scalar(VT_EMPTY); }, kNoObject},
      {"null", [](simhost::Host&) { return Scalar(VT_NULL); }, kNoObject},
      {"number", [](simhost::Host&) { return Scalar(VT_I4); }, kNoObject},
      {"text", [](simhost::Host&) { return Scalar(VT_BSTR); }, kNoObject},
      {"missing", [](simhost::Host&) { return Scalar(VT_ERROR); }, kNoObject},
      {"null object", [](simhost::Host&) { return Variant::Dispatch(nullptr); }, kNoObject},
      {"plain unknown", [](simhost::Host& h) { return h.PlainUnknown(); }, kNoObject},
      {"array", [](simhost::Host& h) { return h.ShapeArray(1); }, kNoObject},
      {"a shape", [](simhost::Host& h) { return h.Shape("Shape9"); },
       "Error: Method 'MainSequence' not supported by automation object"},
  };
  const Variant shapes = host.ShapeArray(2);
  for (Export which : {Export::Quick, Export::Apply})
    for (const auto& c : cases) {
      const Variant timeline = c.make(host);
      for (EffectId id : {1, 17, 56}) Check(which, id, timeline, shapes.get(), c.message, 0, c.what);
      for (EffectId id : {0, 59, -1}) Check(which, id, timeline, shapes.get(), kNone, 0, c.what);
    }
}

}  // namespace
