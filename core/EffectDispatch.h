#pragma once

#include "Automation.h"
#include "SharedUnit.h"

// Calls the entry routine of effect `id` on its own copies of the arguments;
// numbers without a routine (0, above 58, negative) do nothing.
void DispatchEffect(EffectId id, const TAutomationRef& timeline, const TAutomationRef& shape,
                    const TAnimParams& params);
