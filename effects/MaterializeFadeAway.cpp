// Effects 53 and 54: Amalgamate and Explode with a fade for the dissolve.
#include "Effects.h"
#include "ExplodeImplode.h"

void BuildMaterialize(const TAutomationRef& effect, const TAutomationRef&, const TAnimParams& params) {
  BuildEffect(effect, ScalingPlan(Way::In, ppt::msoAnimFilterEffectTypeFade), params);
}

void BuildFadeAway(const TAutomationRef& effect, const TAutomationRef&, const TAnimParams& params) {
  BuildEffect(effect, ScalingPlan(Way::Out, ppt::msoAnimFilterEffectTypeFade), params);
}

MOVAS_ENTRY(Materialize)
MOVAS_ENTRY(FadeAway)
