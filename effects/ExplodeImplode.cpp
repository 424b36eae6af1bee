// Effects 51 and 52: scaled between InitialSize times and its own size about
// its centre while it dissolves in or out.
#include "ExplodeImplode.h"

#include "Effects.h"

EffectPlan ScalingPlan(Way way, int filterType) {
  using namespace ppt;
  constexpr TimingSpec kHalf{0, 0, 0.5, 0};
  constexpr Formula kW{"#ppt_w"}, kH{"#ppt_h"};
  constexpr Formula kWide{"#ppt_w*", Term::InitialSize}, kTall{"#ppt_h*", Term::InitialSize};
  const bool in = way == Way::In;
  // The exit is its entrance twin with Exit -1, the hide in the last
  // thousandth, nothing revealed and the points the other way round.
  return {in ? 0 : -1,
          kHalf,
          0,
          {
              in ? Show(Obtain::First, {0, 0, 0.001, 0}) : Hide(Obtain::First, {0, 0, 0.001, 0.499}),
              Filter(Obtain::Added, kHalf, filterType, in),
              in ? Animate(kHalf, msoAnimPropertyWidth, kWide, kW) : Animate(kHalf, msoAnimPropertyWidth, kW, kWide),
              in ? Animate(kHalf, msoAnimPropertyHeight, kTall, kH) : Animate(kHalf, msoAnimPropertyHeight, kH, kTall),
          }};
}

void BuildAmalgamate(const TAutomationRef& effect, const TAutomationRef&, const TAnimParams& params) {
  BuildEffect(effect, ScalingPlan(Way::In, ppt::msoAnimFilterEffectTypeDissolve), params);
}

void BuildExplode(const TAutomationRef& effect, const TAutomationRef&, const TAnimParams& params) {
  BuildEffect(effect, ScalingPlan(Way::Out, ppt::msoAnimFilterEffectTypeDissolve), params);
}

MOVAS_ENTRY(Amalgamate)
MOVAS_ENTRY(Explode)
