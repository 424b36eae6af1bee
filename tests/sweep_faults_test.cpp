// Every host call of every effect's request fails in turn, with each kind of
// failure: the error box says what failed, the request stops there, what was
// built before stays, and no host reference is left behind.
#include <gtest/gtest.h>

#include <sstream>

#include "HostTest.h"
#include "ImportHook.h"

using namespace movastest;
using simhost::Fault;
using simhost::FaultKind;

namespace {

struct FaultCase {
  const char* name;
  Fault fault;
};

const FaultCase kFaults[] = {
    {"unknown name", {FaultKind::UnknownName, L"", E_FAIL}},
    {"exception", {FaultKind::Exception, L"The host refused the call.\r\n", E_FAIL}},
    {"status", {FaultKind::PlainHResult, L"", static_cast<HRESULT>(0x8004ABCD)}},
};

std::string ExpectedBox(const FaultCase& f, const std::string& member) {
  switch (f.fault.kind) {
    case FaultKind::UnknownName: return "Error: Method '" + member + "' not supported by automation object";
    case FaultKind::Exception: return "Error: The host refused the call";
    case FaultKind::PlainHResult: break;
  }
  return "Error: OLE error 8004ABCD";
}

// Tens of thousands of error boxes would take Wine most of an hour to draw, so
// the sweep takes the box's arguments at the library's call of MessageBoxA;
// the request tests show the real box.
struct BoxCall {
  HWND owner;
  std::string text, caption;
  UINT type;
};
std::vector<BoxCall> boxCalls;

int WINAPI RecordBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  boxCalls.push_back({owner, text ? text : "", caption ? caption : "", type});
  return IDOK;
}

class Sweep : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_TRUE(boxHook.Installed()); }
  MovasDll dll;
  ImportHook boxHook{dll.Module(), "user32.dll", "MessageBoxA", reinterpret_cast<void*>(RecordBox)};
  simhost::Host host;
};

TEST_P(Sweep, EveryCallFailsInTurn) {
  const int id = GetParam();
  const int shapeCount = id >= 55 ? 3 : 2;

  // The request as it runs when nothing fails.
  boxCalls.clear();
  dll.QuickApplyEffect(id, host.Timeline().get(), host.ShapeArray(shapeCount).get());
  ASSERT_TRUE(boxCalls.empty()) << boxCalls[0].text;
  const std::vector<simhost::Call> clean = host.Trace();
  const std::vector<simhost::EffectModel> cleanEffects = host.Effects();
  ASSERT_FALSE(clean.empty());
  host.SetTracing(false);

  std::vector<std::string> failures;
  for (size_t k = 1; k <= clean.size(); ++k) {
    for (const FaultCase& f : kFaults) {
      host.ClearModel();
      host.ClearFaults();
      const size_t start = host.CallCount();
      host.FailAtCall(start + k, f.fault);
      const long long refsBefore = host.ExternalRefs();
      boxCalls.clear();
      {
        simhost::Variant timeline = host.Timeline();
        simhost::Variant shapes = host.ShapeArray(shapeCount);
        dll.QuickApplyEffect(id, timeline.get(), shapes.get());
      }
      std::ostringstream where;
      where << "(" << id << ", " << k << ", " << f.name << ") ";
      auto fail = [&](const std::string& what) { failures.push_back(where.str() + what); };

      const std::string member = clean[k - 1].member;
      if (boxCalls.size() != 1 || boxCalls[0].text != ExpectedBox(f, member) || boxCalls[0].caption != "Pellvaris Movella" ||
          boxCalls[0].type != MB_ICONERROR || boxCalls[0].owner)
        fail("box: " + (boxCalls.empty() ? std::string("none") : boxCalls[0].text));
      if (host.CallCount() - start != k) fail("stopped after " + std::to_string(host.CallCount() - start) + " calls");
      if (host.ExternalRefs() != refsBefore) fail("references left: " + host.LeakReport());

      // What was built before call k stays as it was built.
      size_t added = 0;
      for (size_t i = 0; i + 1 < k; ++i) added += clean[i].member == "AddEffect";
      const std::vector<simhost::EffectModel> effects = host.Effects();
      if (effects.size() != added) {
        fail(std::to_string(effects.size()) + " effects, expected " + std::to_string(added));
        continue;
      }
      for (size_t e = 0; e < effects.size(); ++e) {
        const auto built = Behaviours(effects[e]);
        const auto whole = Behaviours(cleanEffects[e]);
        const bool last = e + 1 == effects.size();
        if (!last && (built != whole || Describe(effects[e]) != Describe(cleanEffects[e]))) {
          fail("effect " + std::to_string(e + 1) + " changed");
        } else if (last) {
          if (built.size() > whole.size()) fail("last effect has extra behaviours");
          // Every behaviour is complete, untouched, or the one being filled
          // (one builder fills its effect's own first behaviour second).
          const std::string untouched = Describe(simhost::BehaviourModel{});
          int partial = 0;
          for (size_t b = 0; b < built.size() && b < whole.size(); ++b)
            if (built[b] != whole[b] && built[b] != untouched) ++partial;
          if (partial > 1) fail(std::to_string(partial) + " behaviours in part");
        }
      }
    }
  }
  std::string report;
  for (size_t i = 0; i < failures.size() && i < 20; ++i) report += failures[i] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " failing runs, first ones:\n" << report;
}

INSTANTIATE_TEST_SUITE_P(AllEffects, Sweep, ::testing::Range(1, 59));

}  // namespace
