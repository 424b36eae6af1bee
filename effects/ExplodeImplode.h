// The half-second scaling of effects 51-54, whose only free value besides the
// way is the filter: MaterializeFadeAway fades where this unit dissolves.
#pragma once

#include "EffectAssembly.h"

EffectPlan ScalingPlan(Way way, int filterType);
