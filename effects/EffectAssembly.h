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
std::string FormulaText(const Formula& formula, const TAnimParams& params);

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
void PutVisibility(const TAutomationRef& behaviour, int to);
void PutFilter(const TAutomationRef& behaviour, int type, int reveal);
void PutPropertyAnimation(const TAutomationRef& behaviour, int property, const PointArgs& at0, const PointArgs& at1);

// The entry routine of every single-shape effect: adds the custom effect for
// the shape (with the previous effect or on click) and has `build` fill it.
template <class Build>
void AddSingleShapeEffect(const TAutomationRef& timeline, const TAutomationRef& shape, const TAnimParams& params,
                          Build&& build) {
  const TAnimParams record = params;
  TAutomationRef shapeCopy(shape);
  TAutomationRef timelineCopy(timeline);
  TAutomationRef sequence;
  TAutomationRef effect;
  Fetch(sequence, timelineCopy, "MainSequence");
  CallMethod(effect, sequence, "AddEffect",
             {Arg::VariantRef(&shapeCopy.Value()), Arg::Int(ppt::msoAnimEffectCustom), Arg::Int(ppt::msoAnimateLevelNone),
              Arg::Int(record.WithPrevious ? ppt::msoAnimTriggerWithPrevious : ppt::msoAnimTriggerOnPageClick)});
  build(effect, shapeCopy, record);
}

// Defines the named entry routine and builder of one direction of a family
// over the unit's own `Build(Direction, effect, params)`.
#define MOVAS_DIRECTION(Family, Dir)                                                                       \
  void Build##Family##Dir(const TAutomationRef& effect, const TAutomationRef&, const TAnimParams& params) {   \
    Build(Direction::Dir, effect, params);                                                                 \
  }                                                                                                        \
  void Add##Family##Dir(const TAutomationRef& timeline, const TAutomationRef& shape, const TAnimParams& params) { \
    AddSingleShapeEffect(timeline, shape, params, Build##Family##Dir);                                     \
  }
#define MOVAS_FOUR_DIRECTIONS(Family) \
  MOVAS_DIRECTION(Family, Left)       \
  MOVAS_DIRECTION(Family, Right)      \
  MOVAS_DIRECTION(Family, Up)         \
  MOVAS_DIRECTION(Family, Down)
