// Effects 1-8 on the simulated host: behaviours, timings, formulas and triggers.
#include <gtest/gtest.h>

#include "HostTest.h"

using namespace movastest;

namespace {

using Lines = std::vector<std::string>;

// The behaviours of each effect, {D} and {B} standing for the number texts of
// Distance and Bounce.
const Lines kSwipes[8] = {
    {
        "8 0/0/cy:0.001/0 set 8 1",
        "7 0/0/1/0 filter 8 0 -1",
        "5 0/0/1/0 prop 2 0=\"#ppt_y\" 1=\"#ppt_y\"",
        "5 0/1/cy:0.9/0 prop 1 0=\"#ppt_x+{D}\" 1=\"#ppt_x-{B}\"",
        "5 1/0/cy:0.1/cy:0.9 prop 1 0=\"#ppt_x-{B}\" 1=\"#ppt_x\"",
    },
    {
        "8 0/0/cy:0.001/0 set 8 1",
        "7 0/0/1/0 filter 8 0 -1",
        "5 0/0/1/0 prop 2 0=\"#ppt_y\" 1=\"#ppt_y\"",
        "5 0/1/cy:0.9/0 prop 1 0=\"#ppt_x-{D}\" 1=\"#ppt_x+{B}\"",
        "5 1/0/cy:0.1/cy:0.9 prop 1 0=\"#ppt_x+{B}\" 1=\"#ppt_x\"",
    },
    {
        "8 0/0/1/0 set 8 1",
        "7 0/0/1/0 filter 8 0 -1",
        "5 0/0/1/0 prop 1 0=\"#ppt_x\" 1=\"#ppt_x\"",
        "5 0/1/cy:0.9/0 prop 2 0=\"#ppt_y+{D}\" 1=\"#ppt_y-{B}\"",
        "5 1/0/cy:0.1/cy:0.9 prop 2 0=\"#ppt_y-{B}\" 1=\"#ppt_y\"",
    },
    {
        "8 0/0/1/0 set 8 1",
        "7 0/0/1/0 filter 8 0 -1",
        "5 0/0/1/0 prop 1 0=\"#ppt_x\" 1=\"#ppt_x\"",
        "5 0/1/cy:0.9/0 prop 2 0=\"#ppt_y-{D}\" 1=\"#ppt_y+{B}\"",
        "5 1/0/cy:0.1/cy:0.9 prop 2 0=\"#ppt_y+{B}\" 1=\"#ppt_y\"",
    },
    {
        "7 0/0/1/0 filter 8 0 0",
        "5 0/0/1/0 prop 2 0=\"ppt_y\" 1=\"ppt_y\"",
        "5 0/1/cy:0.1/0 prop 1 0=\"ppt_x\" 1=\"ppt_x+{B}\"",
        "5 1/0/cy:0.9/cy:0.1 prop 1 0=\"ppt_x+{B}\" 1=\"ppt_x-{D}\"",
        "8 0/0/cy:0.001/cy:0.999 set 8 0",
    },
    {
        "7 0/0/1/0 filter 8 0 0",
        "5 0/0/1/0 prop 2 0=\"ppt_y\" 1=\"ppt_y\"",
        "5 0/1/cy:0.1/0 prop 1 0=\"ppt_x\" 1=\"ppt_x-{B}\"",
        "5 1/0/cy:0.9/cy:0.1 prop 1 0=\"ppt_x-{B}\" 1=\"ppt_x+{D}\"",
        "8 0/0/cy:0.001/cy:0.999 set 8 0",
    },
    {
        "7 0/0/1/0 filter 8 0 0",
        "5 0/0/1/0 prop 1 0=\"ppt_x\" 1=\"ppt_x\"",
        "5 0/1/cy:0.1/0 prop 2 0=\"ppt_y\" 1=\"ppt_y+{B}\"",
        "5 1/0/cy:0.9/cy:0.1 prop 2 0=\"ppt_y+{B}\" 1=\"ppt_y-{D}\"",
        "8 0/0/cy:0.001/cy:0.999 set 8 0",
    },
    {
        "7 0/0/1/0 filter 8 0 0",
        "5 0/0/1/0 prop 1 0=\"ppt_x\" 1=\"ppt_x\"",
        "5 0/1/cy:0.1/0 prop 2 0=\"ppt_y\" 1=\"ppt_y-{B}\"",
        "5 1/0/cy:0.9/cy:0.1 prop 2 0=\"ppt_y-{B}\" 1=\"ppt_y+{D}\"",
        "8 0/0/cy:0.001/cy:0.999 set 8 0",
    },
};

// Registry value names of Distance and Bounce for effects 1-8, in id order. Row id-1 holds the
// distance name first and the bounce name second.
const char* const kValueNames[8][2] = {
    {"FadeInSwipeLeftDistance", "FadeInSwipeLeftBounce"},   {"FadeInSwipeRightDistance", "FadeInSwipeRightBounce"},
    {"FadeInSwipeUpDistance", "FadeInSwipeUpBounce"},       {"FadeInSwipeDownDistance", "FadeInSwipeDownBounce"},
    {"FadeOutSwipeLeftDistance", "FadeOutSwipeLeftBounce"}, {"FadeOutSwipeRightDistance", "FadeOutSwipeRightBounce"},
    {"FadeOutSwipeUpDistance", "FadeOutSwipeUpBounce"},     {"FadeOutSwipeDownDistance", "FadeOutSwipeDownBounce"},
};

class Swipes : public HostTest {};

// Each of two shapes gets its own effect with the same behaviours. The number after the two zeros
// is 1 for the first shape and 2 for the second.
TEST_F(Swipes, DefaultsBuildTheTables) {
  for (int id = 1; id <= 8; ++id) {
    host.ClearModel();
    Quick(id, host.ShapeArray(2));
    const auto effects = host.Effects();
    ASSERT_EQ(effects.size(), 2u) << id;
    // Effects 1-4 are built with Exit 0 and effects 5-8 with Exit -1, which is also the Exit put
    // in the traces below.
    const std::string exit = id <= 4 ? "0" : "-1";
    EXPECT_EQ(Describe(effects[0]), "var&:obj:Shape1 0 0 1 exit " + exit + " 0/0/1/0") << id;
    EXPECT_EQ(Describe(effects[1]), "var&:obj:Shape2 0 0 2 exit " + exit + " 0/0/1/0") << id;
    // With nothing stored, Distance prints as 1. Bounce prints as the text of a single-precision
    // 0.03 (effects 1-4) or 0.02 (effects 5-8) widened to double; for example, 0.03f becomes
    // 0.0299999993294477.
    const Lines expected = Fill(kSwipes[id - 1], {{"D", "1"}, {"B", id <= 4 ? "0.0299999993294477" : "0.0199999995529652"}});
    EXPECT_EQ(Behaviours(effects[0]), expected) << id;
    EXPECT_EQ(Behaviours(effects[1]), expected) << id;
    EXPECT_TRUE(BoxTexts().empty()) << id;
  }
}

// Stored values reach the formulas with no range check, whether zero, negative, tiny or large.
// Each value passes through single precision on the way, so 0.0001 comes out as
// 9.99999974737875E-5 while 0.5, 0.25 and 7.5 survive exactly.
TEST_F(Swipes, StoredValuesGoIntoTheFormulasUnchecked) {
  const struct {
    double distance, bounce;
    const char* distanceText;
    const char* bounceText;
  } cases[] = {
      {0, 0, "0", "0"},
      {-0.5, -0.25, "-0.5", "-0.25"},
      {0.0001, 0.0001, "9.99999974737875E-5", "9.99999974737875E-5"},
      {7.5, 7.5, "7.5", "7.5"},
  };
  // For each case, both values of every id are overwritten right before that id's request, so each
  // request reads the pair just stored.
  for (const auto& c : cases) {
    for (int id = 1; id <= 8; ++id) {
      StoreReal(kValueNames[id - 1][0], c.distance);
      StoreReal(kValueNames[id - 1][1], c.bounce);
      host.ClearModel();
      Quick(id, host.ShapeArray(1));
      ASSERT_EQ(host.EffectCount(), 1u);
      EXPECT_EQ(Behaviours(host.Effects()[0]), Fill(kSwipes[id - 1], {{"D", c.distanceText}, {"B", c.bounceText}}))
          << id << " " << c.distance;
    }
  }
}

// Every point value is written as a string. Fade-in formulas start with '#' and fade-out formulas
// contain none, matching kSwipes, where effects 1-4 read #ppt_ and effects 5-8 read ppt_.
TEST_F(Swipes, HashOnEveryFadeInTextAndOnNoFadeOutText) {
  for (int id = 1; id <= 8; ++id) {
    host.ClearModel();
    Quick(id, host.ShapeArray(1));
    const auto effects = host.Effects();
    ASSERT_EQ(effects.size(), 1u);
    for (const auto& behaviour : effects[0].behaviours)
      for (const auto& point : behaviour.points) {
        // rfind(prefix, 0) == 0 works as a starts-with test, because rfind searching from position
        // 0 can only match there.
        ASSERT_EQ(point.value.rfind("str:", 0), 0u);
        const std::string text = point.value.substr(4);
        if (id <= 4)
          EXPECT_EQ(text.rfind('#', 0), 0u) << id << " " << text;
        else
          EXPECT_EQ(text.find('#'), std::string::npos) << id << " " << text;
      }
  }
}

// The whole conversation of one effect of each unit, with flags and wire types.
Lines Timing(const std::string& owner, const char* a, const char* d, const char* duration, const char* delay) {
  // The owner is Effect or Behavior, as the trace names the object. Each value is a wire-typed
  // text such as i4:0 or cy:0.9, put in this fixed order after the single Timing get.
  return {owner + ".Timing get()", std::string("Timing.Accelerate put(") + a + ")",
          std::string("Timing.Decelerate put(") + d + ")", std::string("Timing.Duration put(") + duration + ")",
          std::string("Timing.TriggerDelayTime put(") + delay + ")"};
}
// The first behaviour is not added: it is fetched as item 1 and retyped, while each later
// behaviour goes through Behaviors.Add.
Lines First(const char* kind) {
  return {"Effect.Behaviors get()", "Behaviors.Item method(i4:1)", std::string("Behavior.Type put(") + kind + ")"};
}
Lines Added(const char* kind) { return {"Effect.Behaviors get()", std::string("Behaviors.Add method(") + kind + ")"}; }
// SetEffect is fetched again before each of its two puts, so the trace shows two gets.
Lines Set(const char* to) {
  return {"Behavior.SetEffect get()", "SetEffect.Property put(i4:8)", "Behavior.SetEffect get()",
          std::string("SetEffect.To put(") + to + ")"};
}
// FilterEffect is fetched once per put, three gets in all. Type 8 and Subtype 0 are fixed, and
// only Reveal varies: -1 for fade-ins, 0 for fade-outs.
Lines Filter(const char* reveal) {
  return {"Behavior.FilterEffect get()", "FilterEffect.Type put(i4:8)",   "Behavior.FilterEffect get()",
          "FilterEffect.Subtype put(i4:0)", "Behavior.FilterEffect get()", std::string("FilterEffect.Reveal put(") + reveal + ")"};
}
// After one Property put, each of the two points costs five calls: PropertyEffect, Points, Add,
// Time and Value. The from value sits at time 0 and the to value at time 1, so a property
// behaviour traces 12 lines.
Lines Property(const char* property, const std::string& from, const std::string& to) {
  Lines lines{"Behavior.PropertyEffect get()", std::string("PropertyEffect.Property put(") + property + ")"};
  int time = 0;
  for (const std::string& value : {from, to}) {
    for (const std::string& line :
         {std::string("Behavior.PropertyEffect get()"), std::string("PropertyEffect.Points get()"),
          std::string("Points.Add get()"), "Point.Time put(i4:" + std::to_string(time++) + ")",
          "Point.Value put(str:" + value + ")"})
      lines.push_back(line);
  }
  return lines;
}
// Concatenates the parts in the order given, so the expected trace reads in call order.
Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Compares the whole ordered trace of effect 1 with default values, then effect 7 with a stored
// Distance, one shape each.
TEST_F(Swipes, WholeCallTraceOfEachUnit) {
  const std::string bounce = "0.0299999993294477";
  const Lines fadeInLeft = Join({
      {"Timeline.MainSequence get()", "Sequence.AddEffect method(var&:obj:Shape1, i4:0, i4:0, i4:1)",
       "Effect.Exit put(i4:0)"},
      Timing("Effect", "i4:0", "i4:0", "i4:1", "i4:0"),
      First("i4:8"), Timing("Behavior", "i4:0", "i4:0", "cy:0.001", "i4:0"), Set("i4:1"),
      Added("i4:7"), Timing("Behavior", "i4:0", "i4:0", "i4:1", "i4:0"), Filter("i4:-1"),
      Added("i4:5"), Timing("Behavior", "i4:0", "i4:0", "i4:1", "i4:0"), Property("i4:2", "#ppt_y", "#ppt_y"),
      Added("i4:5"), Timing("Behavior", "i4:0", "i4:1", "cy:0.9", "i4:0"),
      Property("i4:1", "#ppt_x+1", "#ppt_x-" + bounce),
      Added("i4:5"), Timing("Behavior", "i4:1", "i4:0", "cy:0.1", "cy:0.9"),
      Property("i4:1", "#ppt_x-" + bounce, "#ppt_x"),
  });
  Quick(1, host.ShapeArray(1));
  EXPECT_EQ(host.TraceLines(), fadeInLeft);
  // Every call must be flagged lookedUp, and namedPut must be set exactly when the flags are
  // DISPATCH_PROPERTYPUT.
  for (const simhost::Call& call : host.Trace()) {
    EXPECT_TRUE(call.lookedUp) << call.ToString();
    EXPECT_EQ(call.namedPut, call.flags == DISPATCH_PROPERTYPUT) << call.ToString();
  }

  // Only the second request's calls are compared with fadeOutUp.
  host.ClearTrace();
  // Only Distance is stored, so Bounce keeps its default 0.02 text and the last point reads
  // ppt_y-0.5.
  StoreReal("FadeOutSwipeUpDistance", 0.5);
  const Lines fadeOutUp = Join({
      {"Timeline.MainSequence get()", "Sequence.AddEffect method(var&:obj:Shape1, i4:0, i4:0, i4:1)",
       "Effect.Exit put(i4:-1)"},
      Timing("Effect", "i4:0", "i4:0", "i4:1", "i4:0"),
      First("i4:7"), Timing("Behavior", "i4:0", "i4:0", "i4:1", "i4:0"), Filter("i4:0"),
      Added("i4:5"), Timing("Behavior", "i4:0", "i4:0", "i4:1", "i4:0"), Property("i4:1", "ppt_x", "ppt_x"),
      Added("i4:5"), Timing("Behavior", "i4:0", "i4:1", "cy:0.1", "i4:0"),
      Property("i4:2", "ppt_y", "ppt_y+0.0199999995529652"),
      Added("i4:5"), Timing("Behavior", "i4:1", "i4:0", "cy:0.9", "cy:0.1"),
      Property("i4:2", "ppt_y+0.0199999995529652", "ppt_y-0.5"),
      Added("i4:8"), Timing("Behavior", "i4:0", "i4:0", "cy:0.001", "cy:0.999"), Set("i4:0"),
  });
  // Fade-outs begin by retyping the first behaviour as the filter. Their Set behaviour comes last,
  // lasting cy:0.001 after a delay of cy:0.999.
  Quick(7, host.ShapeArray(1));
  EXPECT_EQ(host.TraceLines(), fadeOutUp);
}

}  // namespace
