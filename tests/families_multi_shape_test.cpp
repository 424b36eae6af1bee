// Effects 55-58 on the simulated host: the entry routine's own walk of the
// array, each shape's slot of the shared cycle, the wire types of the counted
// values, 58 as 57 with its repeat count put afresh, and failures part-way.
#include <gtest/gtest.h>

#include <algorithm>

#include "HostTest.h"

using namespace movastest;
using simhost::FaultKind;
using simhost::Variant;

namespace {

using Lines = std::vector<std::string>;

// Decimal text of a number, used to build the expected descriptions and behaviours.
std::string N(long long n) { return std::to_string(n); }

// Shape k of `count`, from the tables with N = count.
std::string ExpectedEffect(EffectId id, int count, int k) {
  // Shape names count from 1, so k = 0 gives "Shape1"; the field after "0 0" is 1 for the first
  // shape and 2 for every later one.
  const std::string start = "obj:Shape" + N(k + 1) + " 0 0 " + (k == 0 ? "1" : "2") + " exit 0 0/0/";
  // Effects 55 and 56 pass the count and the slot as i4 by reference: shape k = 1 of 3 gives
  // "i4&:3/i4&:1 repeat 99999".
  if (id <= 56) return start + "i4&:" + N(count) + "/i4&:" + N(k) + " repeat 99999";
  // Effects 57 and 58 pass both values as r8 scaled by 5: shape k = 2 of 3 gives "r8:15/r8:10";
  // only 57 keeps a repeat count of 1.
  return start + "r8:" + N(count * 5) + "/r8:" + N(k * 5) + (id == 57 ? " repeat 1" : " repeat 99999");
}

// Every shape of one array gets the same behaviours, and only the last one depends on the count:
// with 3 shapes, 55 and 56 end in "2/1".
Lines ExpectedBehaviours(EffectId id, int count) {
  if (id == 55)
    return {"8 0/0/cy:0.001/0 set 8 1", "5 0/0/1/0 prop 3 0=0 f=\"#ppt_w*sin(pi*$)\" 1=1",
            "5 0/0/1/0 prop 4 0=0 f=\"#ppt_h\" 1=1 f=\"#ppt_h\"", "8 0/0/" + N(count - 1) + "/1 set 8 0"};
  if (id == 56)
    return {"8 0/0/cy:0.001/0 set 8 1", "5 0/0/1/0 prop 4 0=0 f=\"#ppt_h*sin(pi*$)\" 1=1",
            "5 0/0/1/0 prop 3 0=0 f=\"#ppt_w\" 1=1 f=\"#ppt_w\"", "8 0/0/" + N(count - 1) + "/1 set 8 0"};
  // For 57 and 58 the last behaviour's r8 is (count - 1) * 5, so 3 shapes give r8:10.
  return {"8 0/0/cy:0.001/0 set 8 1", "7 0/0/cy:2.5/0 filter 8 0 -1", "7 0/0/cy:2.499/cy:2.5 filter 8 0 0",
          "8 0/0/r8:" + N((count - 1) * 5) + "/cy:4.999 set 8 0"};
}

// Per element: MainSequence, AddEffect and the builder's calls (58: then Timing and RepeatCount).
size_t CallsPerShape(EffectId id) { return id <= 56 ? 2 + 71 : id == 57 ? 2 + 56 : 2 + 58; }

class MultiShape : public HostTest {};

// Lower bounds of 1, 0, -5 and 7 and a VT_DISPATCH element type must all give the same effects,
// listed in element order.
TEST_F(MultiShape, EachShapeTakesItsTurnInTheCycle) {
  const struct {
    int count;
    LONG lower;
    VARTYPE elements;
  } arrays[] = {{1, 1, VT_VARIANT}, {3, 1, VT_VARIANT}, {3, 0, VT_DISPATCH}, {3, -5, VT_VARIANT}, {2, 7, VT_VARIANT}};
  for (EffectId id : {55, 56, 57, 58}) {
    for (const auto& a : arrays) {
      host.ClearModel();
      host.ClearTrace();
      Quick(id, host.ShapeArray(a.count, a.lower, a.elements));
      EXPECT_TRUE(BoxTexts().empty()) << id;
      const auto effects = host.Effects();
      ASSERT_EQ(effects.size(), static_cast<size_t>(a.count)) << id;
      for (int k = 0; k < a.count; ++k) {
        EXPECT_EQ(Describe(effects[k]), ExpectedEffect(id, a.count, k)) << id << " " << a.lower;
        EXPECT_EQ(Behaviours(effects[k]), ExpectedBehaviours(id, a.count)) << id << " " << a.lower << " " << k;
      }
      // Every shape adds the same number of host calls: 3 shapes for effect 55 give 3 * 73 = 219
      // trace entries.
      EXPECT_EQ(host.Trace().size(), a.count * CallsPerShape(id)) << id;
    }
  }
}

TEST_F(MultiShape, LoopedFadeIsTheSingleFadeWithItsRepeatCountPutAfresh) {
  Quick(57, host.ShapeArray(2));
  const Lines once = host.TraceLines();
  host.ClearModel();
  host.ClearTrace();
  Quick(58, host.ShapeArray(2));
  const Lines looped = host.TraceLines();
  // 58 adds two calls per shape, Timing get and RepeatCount put, so two shapes add four.
  ASSERT_EQ(looped.size(), once.size() + 4);
  // firstEnd is the end of the first shape's calls in 58's trace, and its last two calls are the
  // fresh repeat count.
  const auto firstEnd = looped.begin() + static_cast<long>(CallsPerShape(58));
  const Lines afresh{"Effect.Timing get()", "Timing.RepeatCount put(i4:99999)"};
  EXPECT_EQ(Lines(firstEnd - 2, firstEnd), afresh);
  EXPECT_EQ(Lines(looped.end() - 2, looped.end()), afresh);
  // With both pairs of fresh calls taken out, what remains must match 57's trace call for call.
  Lines withoutAfresh(looped.begin(), firstEnd - 2);
  withoutAfresh.insert(withoutAfresh.end(), firstEnd, looped.end() - 2);
  EXPECT_EQ(withoutAfresh, once);
  // The builder's own 1 comes after the four timing settings.
  EXPECT_EQ(once[8], "Timing.RepeatCount put(i4:1)");
}

TEST_F(MultiShape, TheWalkReadsTheBoundsFirstAndFetchesEachElementBeforeItsEffect) {
  for (EffectId id : {55, 56, 57, 58}) {
    host.ClearTrace();
    // An empty array is a valid input: no box appears and the host is never called.
    Quick(id, host.ShapeArray(0));
    EXPECT_TRUE(BoxTexts().empty()) << id;
    EXPECT_TRUE(host.TraceLines().empty()) << id;

    // A two-dimensional array and a lone shape are both rejected before any call reaches the host,
    // so the trace stays empty.
    Quick(id, TwoDimensionalArray());
    EXPECT_EQ(BoxTexts(), Lines{"Error: Variant array index out of bounds"}) << id;
    Quick(id, host.Shape("Shape1"));
    EXPECT_EQ(BoxTexts(), Lines{"Error: Variant is not an array"}) << id;
    EXPECT_TRUE(host.TraceLines().empty()) << id;
    EXPECT_EQ(host.EffectCount(), 0u) << id;
  }
}

TEST_F(MultiShape, AFailingCallKeepsWhatEachEffectWasGiven) {
  for (EffectId id : {55, 56, 57, 58}) {
    host.ClearModel();
    host.ClearFaults();
    // The second shape fails at its third behaviour's TriggerDelayTime.
    host.FailMember("TriggerDelayTime", {FaultKind::Exception, L"The host refused it.", E_FAIL}, 5 + 4);
    Quick(id, host.ShapeArray(3));
    EXPECT_EQ(BoxTexts(), Lines{"Error: The host refused it"}) << id;
    const auto effects = host.Effects();
    ASSERT_EQ(effects.size(), 2u) << id;
    const Lines expected = ExpectedBehaviours(id, 3);
    EXPECT_EQ(Describe(effects[0]), ExpectedEffect(id, 3, 0)) << id;
    EXPECT_EQ(Behaviours(effects[0]), expected) << id;
    // 58's second effect never got past the builder, so it keeps the builder's 1.
    std::string second = ExpectedEffect(id, 3, 1);
    // For 58, the repeat count in the second description changes from 99999 to 1.
    if (id == 58) second.replace(second.find("99999"), 5, 1, '1');
    EXPECT_EQ(Describe(effects[1]), second) << id;
    size_t slash = 0;
    // Stops just after the third '/', so for 55 third is "5 0/0/1/", the part of the third
    // behaviour set before the failing call.
    for (int i = 0; i < 3; ++i) slash = expected[2].find('/', slash) + 1;
    const std::string third = expected[2].substr(0, slash);
    EXPECT_EQ(Behaviours(effects[1]), (Lines{expected[0], expected[1], third})) << id;
  }
}

TEST_F(MultiShape, AnElementThatIsNoShapeEndsTheWalkThere) {
  // The system's text for the status, or its code when it has none.
  const std::string mismatch = [] {
    char text[512] = "";
    // The expected text is the system's own message for DISP_E_TYPEMISMATCH.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   static_cast<DWORD>(DISP_E_TYPEMISMATCH), 0, text, sizeof text, nullptr);
    std::string trimmed = text;
    // Trailing whitespace and periods are cut, as the box does with descriptions ("out of
    // range.\r\n" becomes "out of range").
    while (!trimmed.empty() && (static_cast<unsigned char>(trimmed.back()) <= ' ' || trimmed.back() == '.'))
      trimmed.pop_back();
    // When the system has no text, the code is shown in the same "OLE error" form as in the first
    // test.
    return trimmed.empty() ? std::string("OLE error 80020005") : trimmed;
  }();
  for (EffectId id : {55, 57}) {
    host.ClearModel();
    Variant shapes = host.ShapeArray(3);
    LONG second = 2;
    Variant number = Variant::I4(5);
    // Puts the number 5 at index 2 in place of a shape, so only the shape before it gets an
    // effect.
    ASSERT_EQ(SafeArrayPutElement(shapes.get().parray, &second, number.ptr()), S_OK);
    Quick(id, shapes);
    EXPECT_EQ(BoxTexts(), Lines{"Error: " + mismatch}) << id;
    ASSERT_EQ(host.EffectCount(), 1u) << id;
    EXPECT_EQ(Behaviours(host.Effects()[0]), ExpectedBehaviours(id, 3)) << id;
    // The walk stops at the host's AddEffect, which receives the number as its first argument.
    EXPECT_EQ(host.Trace().back().ToString().rfind("Sequence.AddEffect method(i4:5, ", 0), 0u)
        << host.Trace().back().ToString();
  }
}

}  // namespace
