// The shared machinery every effect family is built from: the entry routine
// that adds a custom effect, the building blocks of a behaviour, and the plan
// (a table of behaviour rows) that one routine turns into host calls.
#pragma once

#include <cstdint>
#include <vector>

#include "Automation.h"
#include "PowerPointConsts.h"
#include "SharedUnit.h"

enum class Direction { Left, Right, Up, Down };

// An entrance family or its exit twin.
enum class Way { In, Out };

// A constant time in seconds: whole seconds travel as 32-bit integers,
// fractions as currency.
struct Seconds {
  int64_t tenThousandths;
  constexpr Seconds(double seconds)  // NOLINT: tables write plain numbers
      : tenThousandths(static_cast<int64_t>(seconds * 10000 + (seconds < 0 ? -0.5 : 0.5))) {}
  Arg ToArg() const;
};

// Accelerate / Decelerate / Duration / TriggerDelayTime.
struct TimingSpec {
  Seconds accelerate, decelerate, duration, delay;
};

// The values of one timing object as they go on the wire.
struct TimingArgs {
  Arg accelerate, decelerate, duration, delay;
};
TimingArgs ToArgs(const TimingSpec& timing);

// The parameter term written behind a formula literal.
enum class Term { None, Distance, Bounce, InitialSize, HalfGrowth };

struct Formula {
  const char* literal;
  Term term = Term::None;
};
// The literal followed by its term's number text, as the text argument it travels as.
Arg FormulaArg(const Formula& formula, const TAnimParams& params);

// How a behaviour is obtained: the effect's own first behaviour (Item 1, then
// Type), or a new one from the collection's Add.
enum class Obtain { First, Added };

struct Behaviour {
  Obtain obtain;
  int kind;  // ppt::msoAnimType*
  TimingSpec timing;
  int setting = 0;  // set: To; filter: Type; property: Property
  int reveal = 0;   // filter only
  Formula from{""}, to{""};  // property only: the points at time 0 and 1
};

constexpr Behaviour Show(Obtain obtain, TimingSpec timing) { return {obtain, ppt::msoAnimTypeSet, timing, 1}; }
constexpr Behaviour Hide(Obtain obtain, TimingSpec timing) { return {obtain, ppt::msoAnimTypeSet, timing, 0}; }
constexpr Behaviour Filter(Obtain obtain, TimingSpec timing, int type, bool reveal) {
  return {obtain, ppt::msoAnimTypeFilter, timing, type, reveal ? ppt::msoTrue : ppt::msoFalse};
}
constexpr Behaviour FadeIn(Obtain obtain, TimingSpec timing) {
  return Filter(obtain, timing, ppt::msoAnimFilterEffectTypeFade, true);
}
constexpr Behaviour FadeOut(Obtain obtain, TimingSpec timing) {
  return Filter(obtain, timing, ppt::msoAnimFilterEffectTypeFade, false);
}
constexpr Behaviour Animate(TimingSpec timing, int property, Formula from, Formula to) {
  return {Obtain::Added, ppt::msoAnimTypeProperty, timing, property, 0, from, to};
}
// The same text at both points.
constexpr Behaviour Hold(TimingSpec timing, int property, Formula both) {
  return Animate(timing, property, both, both);
}

// The texts of a property animation's two points, for direction tables.
struct Points {
  Formula at0, at1;
};
constexpr Behaviour Animate(TimingSpec timing, int property, Points points) {
  return Animate(timing, property, points.at0, points.at1);
}

struct EffectPlan {
  int exit;
  TimingSpec timing;
  int repeatCount = 0;  // put after the timing when not 0
  std::vector<Behaviour> behaviours;
};

// Fills a new custom effect as its plan says.
void BuildEffect(const TAutomationRef& effect, const EffectPlan& plan, const TAnimParams& params);

// The building blocks, for builders whose values are not constants.
struct PointArgs {
  Arg value;
  const char* formula = nullptr;  // also put as the point's Formula when given
};
void PutExit(const TAutomationRef& effect, int exit);
// Fetches owner.Timing and puts the four settings, then RepeatCount when not 0.
void PutTiming(const TAutomationRef& owner, const TimingArgs& timing, int repeatCount = 0);
void ObtainBehaviour(TAutomationRef& behaviour, const TAutomationRef& effect, Obtain obtain, int kind);
// Obtains the next behaviour and puts its timing; its content follows.
void StartBehaviour(TAutomationRef& behaviour, const TAutomationRef& effect, Obtain obtain, int kind,
                    const TimingArgs& timing);
// One constant row, content included.
void PutBehaviour(TAutomationRef& behaviour, const TAutomationRef& effect, const Behaviour& row,
                  const TAnimParams& params = {});
void PutVisibility(const TAutomationRef& behaviour, int to);
void PutFilter(const TAutomationRef& behaviour, int type, int reveal);
void PutPropertyAnimation(const TAutomationRef& behaviour, int property, const PointArgs& at0, const PointArgs& at1);

// The entry routine of every single-shape effect: adds the custom effect for
// the shape (with the previous effect or on click) and has `build` fill it.
// `extra` (the pulls' Faded) goes on to the builder unread.
template <class Build, class... Extra>
void AddSingleShapeEffect(const TAutomationRef& timeline, const TAutomationRef& shape, const TAnimParams& params,
                          Build&& build, Extra... extra) {
  const TAnimParams record = params;
  TAutomationRef shapeCopy(shape);
  TAutomationRef timelineCopy(timeline);
  TAutomationRef sequence;
  TAutomationRef effect;
  Fetch(sequence, timelineCopy, "MainSequence");
  CallMethod(effect, sequence, "AddEffect",
             {Arg::VariantRef(&shapeCopy.Value()), Arg::Int(ppt::msoAnimEffectCustom), Arg::Int(ppt::msoAnimateLevelNone),
              Arg::Int(record.WithPrevious ? ppt::msoAnimTriggerWithPrevious : ppt::msoAnimTriggerOnPageClick)});
  build(effect, shapeCopy, record, extra...);
}

// The entry routine of the multi-shape effects: walks the array itself and adds
// one custom effect per element, the first on click and every later one with
// the previous, each filled by `build` with the count and the element's position.
using MultiShapeBuild = void (*)(const TAutomationRef& effect, int32_t shapeCount, int32_t shapeIndex);
void AddMultiShapeEffects(const TAutomationRef& timeline, const TAutomationRef& shapes, MultiShapeBuild build);

// Defines the named entry routine over the builder of the same name.
#define MOVAS_ENTRY(Name)                                                                                     \
  void Add##Name(const TAutomationRef& timeline, const TAutomationRef& shape, const TAnimParams& params) {   \
    AddSingleShapeEffect(timeline, shape, params, Build##Name);                                              \
  }

// Defines the named entry routine and builder of one direction of a family
// over the unit's own `Build(Direction, effect, params)`.
#define MOVAS_DIRECTION(Family, Dir)                                                                       \
  void Build##Family##Dir(const TAutomationRef& effect, const TAutomationRef&, const TAnimParams& params) {   \
    Build(Direction::Dir, effect, params);                                                                 \
  }                                                                                                        \
  MOVAS_ENTRY(Family##Dir)

// The same for the pulls, whose routines also pass Faded on.
#define MOVAS_PULL_DIRECTION(Family, Dir)                                                                   \
  void Build##Family##Dir(const TAutomationRef& effect, const TAutomationRef&, const TAnimParams& params,    \
                          bool faded) {                                                                     \
    Build(Direction::Dir, effect, params, faded);                                                           \
  }                                                                                                         \
  void Add##Family##Dir(const TAutomationRef& timeline, const TAutomationRef& shape, const TAnimParams& params, \
                        bool faded) {                                                                       \
    AddSingleShapeEffect(timeline, shape, params, Build##Family##Dir, faded);                               \
  }

#define MOVAS_EACH_DIRECTION(DIRECTION, Family) \
  DIRECTION(Family, Left)                       \
  DIRECTION(Family, Right)                      \
  DIRECTION(Family, Up)                         \
  DIRECTION(Family, Down)
#define MOVAS_FOUR_DIRECTIONS(Family) MOVAS_EACH_DIRECTION(MOVAS_DIRECTION, Family)
#define MOVAS_FOUR_PULL_DIRECTIONS(Family) MOVAS_EACH_DIRECTION(MOVAS_PULL_DIRECTION, Family)
