// Effects 57 and 58: the shapes of the array take turns, five seconds each in a
// cycle of N x 5 seconds, shown, faded in and out and hidden; 57 plays the
// cycle once, 58 99999 times.
#include "EffectAssembly.h"
#include "Effects.h"

void BuildFadeInOutMultiple(const TAutomationRef& effect, float shapeCount, float shapeIndex) {
  using namespace ppt;
  const TAutomationRef own(effect);
  // Computed in extended precision from the 32-bit count and position.
  const long double count = shapeCount;
  const long double index = shapeIndex;
  PutExit(own, 0);
  PutTiming(own,
            {Arg::Int(0), Arg::Int(0), Arg::Real(static_cast<double>(count * 5.0f)),
             Arg::Real(static_cast<double>(index * 5.0f))},
            1);
  TAutomationRef behaviour;
  PutBehaviour(behaviour, own, Show(Obtain::First, {0, 0, 0.001, 0}));
  PutBehaviour(behaviour, own, FadeIn(Obtain::Added, {0, 0, 2.5, 0}));
  PutBehaviour(behaviour, own, FadeOut(Obtain::Added, {0, 0, 2.499, 2.5}));
  StartBehaviour(behaviour, own, Obtain::Added, msoAnimTypeSet,
                 {Arg::Int(0), Arg::Int(0), Arg::Real(static_cast<double>((count - 1.0f) * 5.0f)),
                  Seconds(4.999).ToArg()});
  PutVisibility(behaviour, 0);
}

namespace {

void BuildInTurn(const TAutomationRef& effect, int32_t shapeCount, int32_t shapeIndex) {
  BuildFadeInOutMultiple(effect, static_cast<float>(shapeCount), static_cast<float>(shapeIndex));
}

// 57's effect, then its RepeatCount put afresh over the 1.
void BuildInTurnLooped(const TAutomationRef& effect, int32_t shapeCount, int32_t shapeIndex) {
  BuildInTurn(effect, shapeCount, shapeIndex);
  TAutomationRef timing;
  Fetch(timing, effect, "Timing");
  Put(timing, "RepeatCount", Arg::Int(99999));
}

}  // namespace

void AddFadeInOutMultiple(const TAutomationRef& timeline, const TAutomationRef& shapes, const TAnimParams&) {
  AddMultiShapeEffects(timeline, shapes, BuildInTurn);
}

void AddLoopFadeInOutMultiple(const TAutomationRef& timeline, const TAutomationRef& shapes, const TAnimParams&) {
  AddMultiShapeEffects(timeline, shapes, BuildInTurnLooped);
}
