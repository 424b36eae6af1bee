// Effects 9-54 on the simulated host: each family's behaviour table filled from
// its direction table, the number texts of stored values, the host calls per
// builder, the orders the families are exact about, and failures part-way.
#include <gtest/gtest.h>

#include <algorithm>

#include "HostTest.h"

using namespace movastest;
using simhost::Fault;
using simhost::FaultKind;

namespace {

using Lines = std::vector<std::string>;
using Vars = std::vector<std::pair<std::string, std::string>>;

// Builds one table of 46 cases, for effects 9 to 54, and every test walks it. Each case holds the
// behaviour lines its builder must leave, with {P} and {G} still open, and the host calls it
// should make. The tests apply each effect through Quick on shapes of the simulated host. They
// fill the open texts from Defaults or from stored values, then compare the host's effects,
// behaviours and call trace with the expected ones. Other tests check the loops' timing calls, the
// state left when a host call fails part-way, and the decimal point under a comma locale.
enum class Param { None, Distance, InitialSize };

// One effect: the value name of its parameter, its effect line after the
// trigger, its behaviours in list order ({P} the parameter's number text, {G}
// HalfGrowth's) and the host calls of its builder.
struct Case {
  EffectId id;
  // Selects which stored value feeds {P}. None is only for the two loops, which have no parameter
  // and whose lines need no filling.
  Param param;
  std::string valueName;
  std::string effect;
  Lines behaviours;
  // Host calls the builder makes for one shape, not counting MainSequence and AddEffect. For two
  // shapes the first test expects twice this plus four.
  size_t calls;
};

// Row d of every direction table and id first + d share the direction at index d.
const char* const kDirections[4] = {"Left", "Right", "Up", "Down"};

// The texts of the four directions of a family, in direction order.
using DirectionTable = std::vector<Vars>;

// Adds four cases, ids first to first + 3, one per direction. Example: family FadeInArrive with
// Left and Distance gives the value name FadeInArriveLeftDistance, for id 9. The row texts
// themselves bring in {P} or {G}, which stay open for the tests to fill.
void AddFamily(std::vector<Case>& cases, EffectId first, Param param, const std::string& family,
               const std::string& effect, const Lines& behaviours, const DirectionTable& rows, size_t calls) {
  // Any param other than Distance gets the InitialSize suffix; None never comes through here.
  const char* suffix = param == Param::Distance ? "Distance" : "InitialSize";
  for (int d = 0; d < 4; ++d)
    cases.push_back({first + d, param, family + kDirections[d] + suffix, effect, Fill(behaviours, rows[d]), calls});
}

// Width, height, x and y at time 0 and time 1.
Vars Motion(const char* w0, const char* w1, const char* h0, const char* h1, const char* x0, const char* x1,
            const char* y0, const char* y1) {
  // The keys match the {W0} to {Y1} placeholders of the HalfSecond lines.
  return {{"W0", w0}, {"W1", w1}, {"H0", h0}, {"H1", h1}, {"X0", x0}, {"X1", x1}, {"Y0", y0}, {"Y1", y1}};
}

// The pulls' and the glides' behaviour tables, which coincide.
Lines HalfSecond(bool in, bool faded) {
  // Entering effects open with the set at time 0, leaving ones with the set timed at cy:0.499. The
  // four property lines are shared and take their texts from a Motion row.
  Lines lines{in ? "8 0/0/cy:0.001/0 set 8 1" : "8 0/0/cy:0.001/cy:0.499 set 8 0",
              "5 0/0/cy:0.5/0 prop 3 0=\"{W0}\" 1=\"{W1}\"", "5 0/0/cy:0.5/0 prop 4 0=\"{H0}\" 1=\"{H1}\"",
              "5 0/0/cy:0.5/0 prop 1 0=\"{X0}\" 1=\"{X1}\"", "5 0/0/cy:0.5/0 prop 2 0=\"{Y0}\" 1=\"{Y1}\""};
  // A faded variant adds one filter as its last behaviour: 7 calls to obtain and time it plus 6
  // for the filter. That is the 13 between the counts 94 and 107.
  if (faded) lines.push_back(in ? "7 0/0/cy:0.5/0 filter 8 0 -1" : "7 0/0/cy:0.5/0 filter 8 0 0");
  return lines;
}

// Host calls by the building blocks: 6 for Exit and the effect timing (one
// more for RepeatCount); per behaviour 7 to obtain and time it (8 for the
// first), then 4 for a set, 6 for a filter and 12 for a property animation.
std::vector<Case> MakeCases() {
  std::vector<Case> cases;

  // Worked count for 69: 6 for Exit and timing, 8 + 4 for the first set, 7 + 6 for the filter, and
  // 7 + 12 for each of the two property animations.
  AddFamily(cases, 9, Param::Distance, "FadeInArrive", "exit 0 0/0/1/0",
            {"8 0/0/cy:0.001/0 set 8 1", "7 0/0/1/0 filter 8 0 -1", "5 0/0/1/0 prop 1 0=\"{X}\" 1=\"#ppt_x\"",
             "5 0/0/1/0 prop 2 0=\"{Y}\" 1=\"#ppt_y\""},
            {{{"X", "#ppt_x+{P}"}, {"Y", "#ppt_y"}},
             {{"X", "#ppt_x-{P}"}, {"Y", "#ppt_y"}},
             {{"X", "#ppt_x"}, {"Y", "#ppt_y+{P}"}},
             {{"X", "#ppt_x"}, {"Y", "#ppt_y-{P}"}}},
            69);
  // Same four kinds in another order, so again 69: 6, then 8 + 6 for the first filter, 7 + 12
  // twice, and 7 + 4 for the closing set. These texts carry no '#', which the first test checks.
  AddFamily(cases, 13, Param::Distance, "FadeOutDepart", "exit -1 0/0/1/0",
            {"7 0/0/1/0 filter 8 0 0", "5 0/0/1/0 prop 1 0=\"ppt_x\" 1=\"{X}\"",
             "5 0/0/1/0 prop 2 0=\"ppt_y\" 1=\"{Y}\"", "8 0/0/cy:0.001/cy:0.999 set 8 0"},
            {{{"X", "ppt_x-{P}"}, {"Y", "ppt_y"}},
             {{"X", "ppt_x+{P}"}, {"Y", "ppt_y"}},
             {{"X", "ppt_x"}, {"Y", "ppt_y-{P}"}},
             {{"X", "ppt_x"}, {"Y", "ppt_y+{P}"}}},
            69);

  // The repeat adds RepeatCount, giving 7 before the behaviours. Then 8 + 4, 7 + 6, 7 + 6 and 7 +
  // 4 make 56.
  cases.push_back({17, Param::None, "", "exit 0 0/0/5/0 repeat 9999",
                   {"8 0/0/cy:0.001/0 set 8 1", "7 0/0/cy:2.5/0 filter 8 0 -1", "7 0/0/cy:2.499/cy:2.5 filter 8 0 0",
                    "8 0/0/cy:0.001/cy:4.999 set 8 0"},
                   56});
  // In list order: the hide is the effect's own first behaviour, made second.
  cases.push_back({18, Param::None, "", "exit 1 0/0/5/0 repeat 9999",
                   {"8 0/0/cy:0.001/cy:2.499 set 8 0", "7 0/0/cy:2.5/0 filter 8 0 0", "8 0/0/cy:0.001/cy:2.5 set 8 1",
                    "7 0/0/cy:2.499/cy:2.5 filter 8 0 -1"},
                   56});

  // Left and Right scale the width by {P} and shift x by the width times {G}; Up and Down do the
  // same with height and y. The pull-out rows swap the time-0 and time-1 texts and reverse the
  // shift's sign.
  const DirectionTable pullIn = {
      Motion("#ppt_w*{P}", "#ppt_w", "#ppt_h", "#ppt_h", "#ppt_x+#ppt_w*{G}", "#ppt_x", "#ppt_y", "#ppt_y"),
      Motion("#ppt_w*{P}", "#ppt_w", "#ppt_h", "#ppt_h", "#ppt_x-#ppt_w*{G}", "#ppt_x", "#ppt_y", "#ppt_y"),
      Motion("#ppt_w", "#ppt_w", "#ppt_h*{P}", "#ppt_h", "#ppt_x", "#ppt_x", "#ppt_y+#ppt_h*{G}", "#ppt_y"),
      Motion("#ppt_w", "#ppt_w", "#ppt_h*{P}", "#ppt_h", "#ppt_x", "#ppt_x", "#ppt_y-#ppt_h*{G}", "#ppt_y"),
  };
  const DirectionTable pullOut = {
      Motion("#ppt_w", "#ppt_w*{P}", "#ppt_h", "#ppt_h", "#ppt_x", "#ppt_x-#ppt_w*{G}", "#ppt_y", "#ppt_y"),
      Motion("#ppt_w", "#ppt_w*{P}", "#ppt_h", "#ppt_h", "#ppt_x", "#ppt_x+#ppt_w*{G}", "#ppt_y", "#ppt_y"),
      Motion("#ppt_w", "#ppt_w", "#ppt_h", "#ppt_h*{P}", "#ppt_x", "#ppt_x", "#ppt_y", "#ppt_y-#ppt_h*{G}"),
      Motion("#ppt_w", "#ppt_w", "#ppt_h", "#ppt_h*{P}", "#ppt_x", "#ppt_x", "#ppt_y", "#ppt_y+#ppt_h*{G}"),
  };
  // Count 94 is 6, 8 + 4 for the set, and four property animations at 7 + 12 each; the faded
  // families add the 13-call filter for 107.
  AddFamily(cases, 19, Param::InitialSize, "PullIn", "exit 0 1/0/cy:0.5/0", HalfSecond(true, false), pullIn, 94);
  AddFamily(cases, 23, Param::InitialSize, "PullOut", "exit -1 1/0/cy:0.5/0", HalfSecond(false, false), pullOut, 94);
  AddFamily(cases, 27, Param::InitialSize, "FadedPullIn", "exit 0 1/0/cy:0.5/0", HalfSecond(true, true), pullIn, 107);
  AddFamily(cases, 31, Param::InitialSize, "FadedPullOut", "exit -1 1/0/cy:0.5/0", HalfSecond(false, true), pullOut,
            107);

  // The glides take a Distance rather than a size. The shrink to 0.05 is fixed, and {P} only
  // shifts the position.
  AddFamily(cases, 35, Param::Distance, "GlideIn", "exit 0 1/0/cy:0.5/0", HalfSecond(true, true),
            {Motion("#ppt_w*0.05", "#ppt_w", "#ppt_h", "#ppt_h", "#ppt_x+{P}", "#ppt_x", "#ppt_y", "#ppt_y"),
             Motion("#ppt_w*0.05", "#ppt_w", "#ppt_h", "#ppt_h", "#ppt_x-{P}", "#ppt_x", "#ppt_y", "#ppt_y"),
             Motion("#ppt_w", "#ppt_w", "#ppt_h*0.05", "#ppt_h", "#ppt_x", "#ppt_x", "#ppt_y+{P}", "#ppt_y"),
             Motion("#ppt_w", "#ppt_w", "#ppt_h*0.05", "#ppt_h", "#ppt_x", "#ppt_x", "#ppt_y-{P}", "#ppt_y")},
            107);
  // GlideOut writes its texts without '#' like FadeOutDepart, and the first test checks this for
  // ids 39 to 42.
  AddFamily(cases, 39, Param::Distance, "GlideOut", "exit -1 1/0/cy:0.5/0", HalfSecond(false, true),
            {Motion("ppt_w", "ppt_w*0.05", "ppt_h", "ppt_h", "ppt_x", "ppt_x-{P}", "ppt_y", "ppt_y"),
             Motion("ppt_w", "ppt_w*0.05", "ppt_h", "ppt_h", "ppt_x", "ppt_x+{P}", "ppt_y", "ppt_y"),
             Motion("ppt_w", "ppt_w", "ppt_h", "ppt_h*0.05", "ppt_x", "ppt_x", "ppt_y", "ppt_y-{P}"),
             Motion("ppt_w", "ppt_w", "ppt_h", "ppt_h*0.05", "ppt_x", "ppt_x", "ppt_y", "ppt_y+{P}")},
            107);

  // Stretch pulls: the behaviour order follows the axis. {S0} {SS} {S1} are
  // the size at start, stretched and at end, {P0} {PS} {P1} the position's.
  const Lines horizontal{"5 0/0/cy:0.5/0 prop 3 0=\"{S0}\" 1=\"{SS}\"",
                         "5 0/0/cy:0.5/0 prop 1 0=\"{P0}\" 1=\"{PS}\"",
                         "5 0/0/cy:0.5/cy:0.5 prop 3 0=\"{SS}\" 1=\"{S1}\"",
                         "5 0/0/1/0 prop 4 0=\"#ppt_h\" 1=\"#ppt_h\"",
                         "5 0/0/cy:0.5/cy:0.5 prop 1 0=\"{PS}\" 1=\"{P1}\"",
                         "5 0/0/1/0 prop 2 0=\"#ppt_y\" 1=\"#ppt_y\""};
  // The vertical list mirrors the horizontal one. It holds width and x still instead of height and
  // y, and the hold lines sit at other positions, which the tests compare line by line.
  const Lines vertical{"5 0/0/cy:0.5/0 prop 4 0=\"{S0}\" 1=\"{SS}\"",
                       "5 0/0/cy:0.5/0 prop 2 0=\"{P0}\" 1=\"{PS}\"",
                       "5 0/0/1/0 prop 3 0=\"#ppt_w\" 1=\"#ppt_w\"",
                       "5 0/0/cy:0.5/cy:0.5 prop 4 0=\"{SS}\" 1=\"{S1}\"",
                       "5 0/0/1/0 prop 1 0=\"#ppt_x\" 1=\"#ppt_x\"",
                       "5 0/0/cy:0.5/cy:0.5 prop 2 0=\"{PS}\" 1=\"{P1}\""};
  // Each row gives S0, SS, S1, P0, PS and P1 in the order the Fill below pairs them. Rows 0 to 3
  // are the pull-ins and rows 4 to 7 the pull-outs, each in Left, Right, Up, Down order.
  const struct {
    const char* texts[6];
  } stretch[8] = {
      {{"0", "#ppt_w*{P}", "#ppt_w", "1+#ppt_w/2", "#ppt_x+#ppt_w*{G}", "#ppt_x"}},
      {{"0", "#ppt_w*{P}", "#ppt_w", "-#ppt_w/2", "#ppt_x-#ppt_w*{G}", "#ppt_x"}},
      {{"0", "#ppt_h*{P}", "#ppt_h", "1+#ppt_h/2", "#ppt_y+#ppt_h*{G}", "#ppt_y"}},
      {{"0", "#ppt_h*{P}", "#ppt_h", "-#ppt_h/2", "#ppt_y-#ppt_h*{G}", "#ppt_y"}},
      {{"#ppt_w", "#ppt_w*{P}", "0", "#ppt_x", "#ppt_x-#ppt_w*{G}", "-#ppt_w/2"}},
      {{"#ppt_w", "#ppt_w*{P}", "0", "#ppt_x", "#ppt_x+#ppt_w*{G}", "1+#ppt_w/2"}},
      {{"#ppt_h", "#ppt_h*{P}", "0", "#ppt_y", "#ppt_y-#ppt_h*{G}", "-#ppt_h/2"}},
      {{"#ppt_h", "#ppt_h*{P}", "0", "#ppt_y", "#ppt_y+#ppt_h*{G}", "1+#ppt_h/2"}},
  };
  // Worked example: i = 5 is a pull-out, direction Right, on the horizontal lines, with id 48 and
  // value name StretchPullOutRightInitialSize.
  for (int i = 0; i < 8; ++i) {
    const bool in = i < 4;
    // The first behaviour is the set; the six axis lines are appended after it.
    Lines lines{in ? "8 0/0/cy:0.001/0 set 8 1" : "8 0/0/cy:0.001/cy:0.999 set 8 0"};
    const Lines& axis = i % 4 < 2 ? horizontal : vertical;
    lines.insert(lines.end(), axis.begin(), axis.end());
    const char* const* t = stretch[i].texts;
    // Count 132: 6, then 8 + 4 for the set, then six property animations at 7 + 12 each.
    cases.push_back({43 + i, Param::InitialSize,
                     std::string(in ? "StretchPullIn" : "StretchPullOut") + kDirections[i % 4] + "InitialSize",
                     in ? "exit 0 1/0/1/0" : "exit -1 1/0/1/0",
                     Fill(lines, {{"S0", t[0]}, {"SS", t[1]}, {"S1", t[2]}, {"P0", t[3]}, {"PS", t[4]}, {"P1", t[5]}}),
                     132});
  }

  // Amalgamate and Materialize dissolve (7) and fade (8) in; Explode and Fade Away out.
  const Lines implode{"8 0/0/cy:0.001/0 set 8 1", "7 0/0/cy:0.5/0 filter {F} 0 -1",
                      "5 0/0/cy:0.5/0 prop 3 0=\"#ppt_w*{P}\" 1=\"#ppt_w\"",
                      "5 0/0/cy:0.5/0 prop 4 0=\"#ppt_h*{P}\" 1=\"#ppt_h\""};
  const Lines explode{"8 0/0/cy:0.001/cy:0.499 set 8 0", "7 0/0/cy:0.5/0 filter {F} 0 0",
                      "5 0/0/cy:0.5/0 prop 3 0=\"#ppt_w\" 1=\"#ppt_w*{P}\"",
                      "5 0/0/cy:0.5/0 prop 4 0=\"#ppt_h\" 1=\"#ppt_h*{P}\""};
  // Four single cases without direction: the value name has no suffix. Their count of 69 is 6, 8 +
  // 4, 7 + 6 and two property animations at 7 + 12.
  cases.push_back({51, Param::InitialSize, "Amalgamate", "exit 0 0/0/cy:0.5/0", Fill(implode, {{"F", "7"}}), 69});
  cases.push_back({52, Param::InitialSize, "Explode", "exit -1 0/0/cy:0.5/0", Fill(explode, {{"F", "7"}}), 69});
  cases.push_back({53, Param::InitialSize, "Materialize", "exit 0 0/0/cy:0.5/0", Fill(implode, {{"F", "8"}}), 69});
  cases.push_back({54, Param::InitialSize, "FadeAway", "exit -1 0/0/cy:0.5/0", Fill(explode, {{"F", "8"}}), 69});
  return cases;
}

// Built on first use and kept. A function-local static is initialised once, even when first
// reached from several threads.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = MakeCases();
  return cases;
}

// The default's number texts (the catalogue's defaults held as 32-bit reals).
Vars Defaults(const Case& c) {
  // The loops have no parameter, so their lines need nothing filled.
  if (c.param == Param::None) return {};
  // G is (P - 1) / 2, as the stored-value table shows: 4 gives 1.5 and 0 gives -0.5.
  if (c.param == Param::InitialSize) return {{"P", "4"}, {"G", "1.5"}};
  // Distance cases from 35 on are the glides, with 0.2; the ones below, 9 to 16, use 0.1. Both are
  // written as the text of the 32-bit real.
  if (c.id >= 35) return {{"P", "0.200000002980232"}};
  return {{"P", "0.100000001490116"}};
}

size_t Count(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

class SingleShape : public HostTest {};

TEST_F(SingleShape, EveryEffectBuildsItsTablesWithTheDefaults) {
  // 46 = 4 + 4 arrivals and departures, 2 loops, 16 pulls, 8 glides, 8 stretch pulls and 4 size
  // effects.
  ASSERT_EQ(Cases().size(), 46u);
  for (const Case& c : Cases()) {
    // Clearing model and trace per case leaves each effect's checks with only its own effects and
    // calls.
    host.ClearModel();
    host.ClearTrace();
    Quick(c.id, host.ShapeArray(2));
    // A successful build shows no message box.
    EXPECT_TRUE(BoxTexts().empty()) << c.id;
    const auto effects = host.Effects();
    ASSERT_EQ(effects.size(), 2u) << c.id;
    // The prefix checks each effect's shape name and its place, 1 then 2.
    EXPECT_EQ(Describe(effects[0]), "var&:obj:Shape1 0 0 1 " + c.effect) << c.id;
    EXPECT_EQ(Describe(effects[1]), "var&:obj:Shape2 0 0 2 " + c.effect) << c.id;
    const Lines expected = Fill(c.behaviours, Defaults(c));
    EXPECT_EQ(Behaviours(effects[0]), expected) << c.id;
    EXPECT_EQ(Behaviours(effects[1]), expected) << c.id;
    // Per shape: MainSequence, AddEffect and the builder's calls; one Item(1) per builder.
    const Lines trace = host.TraceLines();
    // Example for FadeInArrive: 2 * (2 + 69) = 142 trace lines for two shapes.
    EXPECT_EQ(trace.size(), 2 * (2 + c.calls)) << c.id;
    // Item(1) appears once per builder, so twice for two shapes.
    EXPECT_EQ(Count(trace, "Behaviors.Item method(i4:1)"), 2u) << c.id;
    // The exits written without "#" keep it out of every text.
    if ((c.id >= 13 && c.id <= 16) || (c.id >= 39 && c.id <= 42)) {
      // Only the first shape is scanned, since both effects were already matched to the same
      // lines.
      for (const auto& b : effects[0].behaviours)
        for (const auto& p : b.points) EXPECT_EQ(p.value.find('#'), std::string::npos) << c.id << " " << p.value;
    }
  }
}

TEST_F(SingleShape, StoredValuesAreWrittenAsTheirNumberTextUnchecked) {
  const struct {
    double stored;
    const char* text;
  } distances[] = {
      {0, "0"}, {1, "1"}, {-0.2, "-0.200000002980232"}, {0.0001, "9.99999974737875E-5"}, {1e30, "1.00000001504747E30"},
  };
  const struct {
    double stored;
    const char* text;
    // (stored - 1) / 2 in 32-bit reals. For example, 1.1 gives 0.050000011920929 and -2 gives
    // -1.5.
    const char* halfGrowth;
  } sizes[] = {
      {4, "4", "1.5"},
      {1, "1", "0"},
      {2.5, "2.5", "0.75"},
      {10, "10", "4.5"},
      {1.1, "1.10000002384186", "0.050000011920929"},
      {0.5, "0.5", "-0.25"},
      {3.33, "3.32999992370605", "1.16499996185303"},
      {0, "0", "-0.5"},
      {-2, "-2", "-1.5"},
      {1e30, "1.00000001504747E30", "5.00000007523733E29"},
  };
  for (const Case& c : Cases()) {
    std::vector<std::pair<double, Vars>> values;
    // A loop case adds no values, so the inner loop skips it.
    if (c.param == Param::Distance)
      for (const auto& d : distances) values.push_back({d.stored, {{"P", d.text}}});
    if (c.param == Param::InitialSize)
      for (const auto& s : sizes) values.push_back({s.stored, {{"P", s.text}, {"G", s.halfGrowth}}});
    for (const auto& [stored, texts] : values) {
      // The value is stored before the build so that the builder reads it in place of the default.
      StoreReal(c.valueName.c_str(), stored);
      host.ClearModel();
      Quick(c.id, host.ShapeArray(1));
      // One shape gives one effect.
      ASSERT_EQ(host.EffectCount(), 1u) << c.id << " " << stored;
      EXPECT_EQ(Behaviours(host.Effects()[0]), Fill(c.behaviours, texts)) << c.id << " " << stored;
    }
  }
}

// The effect timing: its four settings in order, then RepeatCount where the family repeats.
TEST_F(SingleShape, LoopsRepeatAfterTheFourTimingsAndTheReverseLoopAddsBeforeItFetchesItsOwn) {
  for (EffectId id : {17, 18}) {
    host.ClearTrace();
    Quick(id, host.ShapeArray(1));
    const Lines trace = host.TraceLines();
    ASSERT_GE(trace.size(), 9u);
    EXPECT_EQ(Lines(trace.begin() + 2, trace.begin() + 9),
              (Lines{id == 17 ? "Effect.Exit put(i4:0)" : "Effect.Exit put(i4:1)", "Effect.Timing get()",
                     "Timing.Accelerate put(i4:0)", "Timing.Decelerate put(i4:0)", "Timing.Duration put(i4:5)",
                     "Timing.TriggerDelayTime put(i4:0)", "Timing.RepeatCount put(i4:9999)"}))
        << id;
    // For 17, Item(1) comes before the first Add. For 18 the order is reversed. Either way the
    // fetched behaviour is next given Type 8.
    const auto item = std::find(trace.begin(), trace.end(), "Behaviors.Item method(i4:1)");
    const auto add = std::find(trace.begin(), trace.end(), "Behaviors.Add method(i4:7)");
    ASSERT_NE(item, trace.end());
    EXPECT_EQ(item < add, id == 17) << id;
    EXPECT_EQ(*(item + 1), "Behavior.Type put(i4:8)") << id;
  }
  // 18 adds its fade-out first; the hide comes from Item(1) second.
  const Lines trace = host.TraceLines();
  // After the loop the trace is 18's: right after RepeatCount it fetches the behaviours and adds
  // the filter, before Item(1).
  EXPECT_EQ(Lines(trace.begin() + 9, trace.begin() + 11), (Lines{"Effect.Behaviors get()", "Behaviors.Add method(i4:7)"}));
}

TEST_F(SingleShape, AFailingCallKeepsWhatEachEffectWasGiven) {
  for (const Case& c : Cases()) {
    host.ClearModel();
    host.ClearFaults();
    // The second shape fails at its third behaviour's TriggerDelayTime.
    const int perEffect = 1 + static_cast<int>(c.behaviours.size());
    host.FailMember("TriggerDelayTime", {FaultKind::Exception, L"The host refused it.", E_FAIL}, perEffect + 4);
    Quick(c.id, host.ShapeArray(3));
    // The box shows the host's message after "Error: ", without its closing full stop.
    EXPECT_EQ(BoxTexts(), Lines{"Error: The host refused it"}) << c.id;
    const auto effects = host.Effects();
    // The third shape never gets an effect, because the build stops at the fault.
    ASSERT_EQ(effects.size(), 2u) << c.id;
    const Lines expected = Fill(c.behaviours, Defaults(c));
    EXPECT_EQ(Behaviours(effects[0]), expected) << c.id;
    EXPECT_EQ(Describe(effects[1]), "var&:obj:Shape2 0 0 2 " + c.effect) << c.id;
    // Two behaviours complete, the third obtained with three of its four timings and no content.
    std::string third = expected[2];
    size_t slash = 0;
    // Cuts after the third '/'. For "5 0/0/1/0 prop ..." this leaves "5 0/0/1/", the three timings
    // set before the failing one.
    for (int i = 0; i < 3; ++i) slash = third.find('/', slash) + 1;
    const Lines partial{expected[0], expected[1], third.substr(0, slash)};
    EXPECT_EQ(Behaviours(effects[1]), partial) << c.id;
    // The failing call is the last one in the trace, so nothing is called after it.
    EXPECT_EQ(host.Trace().back().member, "TriggerDelayTime") << c.id;
  }
}

// The number text's decimal point is the host's under any locale, in the
// Distance term as in the literal 0.05.
TEST(GlideLocale, CommaLocaleKeepsThePoint) {
  const ThreadLocale german(kGermanLocale);
  ASSERT_EQ(ThreadDecimalSeparator(), ",");
  CleanSettings clean;
  MovasDll dll;  // loaded under the comma locale
  simhost::Host host;
  for (const Case& c : Cases()) {
    // Only the glides, 35 to 42, mix the Distance text with the literal 0.05.
    if (c.id < 35 || c.id > 42) continue;
    host.ClearModel();
    MessageBoxCatcher catcher;
    dll.QuickApplyEffect(c.id, host.Timeline().get(), host.ShapeArray(1).get());
    EXPECT_TRUE(catcher.Boxes().empty()) << c.id;
    const auto effects = host.Effects();
    ASSERT_EQ(effects.size(), 1u) << c.id;
    // The default 0.2 is written with a point even though the thread's separator is a comma.
    EXPECT_EQ(Behaviours(effects[0]), Fill(c.behaviours, {{"P", "0.200000002980232"}})) << c.id;
  }
  // No host object is still held by the DLL once every glide is built; otherwise the leak report
  // is printed.
  EXPECT_EQ(host.ExternalRefs(), 0) << host.LeakReport();
}

}  // namespace
