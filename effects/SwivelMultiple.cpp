// Effects 55 and 56: the shapes of the array take turns, one second each in a
// cycle of N seconds repeated 99999 times, swinging their width or height
// along half a sine wave.
#include "EffectAssembly.h"
#include "Effects.h"

namespace {

struct SwivelRow {
  int swivelling;
  const char* swivel;
  int other;
  const char* fixed;
};

using namespace ppt;
constexpr SwivelRow kHorizontal{msoAnimPropertyWidth, "#ppt_w*sin(pi*$)", msoAnimPropertyHeight, "#ppt_h"};
constexpr SwivelRow kVertical{msoAnimPropertyHeight, "#ppt_h*sin(pi*$)", msoAnimPropertyWidth, "#ppt_w"};

void BuildSwivel(const SwivelRow& r, const TAutomationRef& effect, int32_t shapeCount, int32_t shapeIndex) {
  const TAutomationRef own(effect);
  PutExit(own, 0);
  // The cycle's Duration and Delay go as references to the builder's own copies.
  PutTiming(own, {Arg::Int(0), Arg::Int(0), Arg::IntRef(&shapeCount), Arg::IntRef(&shapeIndex)}, 99999);
  const TimingArgs oneSecond = ToArgs({0, 0, 1, 0});
  TAutomationRef behaviour;
  PutBehaviour(behaviour, own, Show(Obtain::First, {0, 0, 0.001, 0}));
  // Whole-number values; the host plays the time-0 formula across them.
  StartBehaviour(behaviour, own, Obtain::Added, msoAnimTypeProperty, oneSecond);
  PutPropertyAnimation(behaviour, r.swivelling, {Arg::Int(0), r.swivel}, {Arg::Int(1)});
  StartBehaviour(behaviour, own, Obtain::Added, msoAnimTypeProperty, oneSecond);
  PutPropertyAnimation(behaviour, r.other, {Arg::Int(0), r.fixed}, {Arg::Int(1), r.fixed});
  StartBehaviour(behaviour, own, Obtain::Added, msoAnimTypeSet,
                 {Arg::Int(0), Arg::Int(0), Arg::Int(shapeCount - 1), Arg::Int(1)});
  PutVisibility(behaviour, 0);
}

}  // namespace

void BuildSwivelHorizontal(const TAutomationRef& effect, int32_t shapeCount, int32_t shapeIndex) {
  BuildSwivel(kHorizontal, effect, shapeCount, shapeIndex);
}

void BuildSwivelVertical(const TAutomationRef& effect, int32_t shapeCount, int32_t shapeIndex) {
  BuildSwivel(kVertical, effect, shapeCount, shapeIndex);
}

void AddSwivelHorizontalMultiple(const TAutomationRef& timeline, const TAutomationRef& shapes, const TAnimParams&) {
  AddMultiShapeEffects(timeline, shapes, BuildSwivelHorizontal);
}

void AddSwivelVerticalMultiple(const TAutomationRef& timeline, const TAutomationRef& shapes, const TAnimParams&) {
  AddMultiShapeEffects(timeline, shapes, BuildSwivelVertical);
}
