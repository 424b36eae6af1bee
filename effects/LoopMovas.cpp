// Effects 17 and 18: a five-second fade in and out, repeated 9999 times. They
// read nothing of the record.
#include "EffectAssembly.h"
#include "Effects.h"

namespace {

const EffectPlan kLoopFadeInOut{0,
                                {0, 0, 5, 0},
                                9999,
                                {
                                    Show(Obtain::First, {0, 0, 0.001, 0}),
                                    FadeIn(Obtain::Added, {0, 0, 2.5, 0}),
                                    FadeOut(Obtain::Added, {0, 0, 2.499, 2.5}),
                                    Hide(Obtain::Added, {0, 0, 0.001, 4.999}),
                                }};

// Exit 1, and the fade-out is added before the effect's own first behaviour is
// fetched to become the hide.
const EffectPlan kLoopReverseFadeInOut{1,
                                       {0, 0, 5, 0},
                                       9999,
                                       {
                                           FadeOut(Obtain::Added, {0, 0, 2.5, 0}),
                                           Hide(Obtain::First, {0, 0, 0.001, 2.499}),
                                           Show(Obtain::Added, {0, 0, 0.001, 2.5}),
                                           FadeIn(Obtain::Added, {0, 0, 2.499, 2.5}),
                                       }};

}  // namespace

void BuildLoopFadeInOut(const TAutomationRef& effect, const TAutomationRef&, const TAnimParams&) {
  BuildEffect(effect, kLoopFadeInOut, {});
}

void BuildLoopReverseFadeInOut(const TAutomationRef& effect, const TAutomationRef&, const TAnimParams&) {
  BuildEffect(effect, kLoopReverseFadeInOut, {});
}

MOVAS_ENTRY(LoopFadeInOut)
MOVAS_ENTRY(LoopReverseFadeInOut)
