// The entry routines that the dispatch table calls, and their builders.
#pragma once

#include "Automation.h"
#include "SharedUnit.h"

// Single-shape entry routine and builder signatures.
#define MOVAS_SINGLE(name)                                                                    \
  void Add##name(const TAutomationRef& timeline, const TAutomationRef& shape, const TAnimParams& params); \
  void Build##name(const TAutomationRef& effect, const TAutomationRef& shape, const TAnimParams& params)
// Declares an Add and Build pair that take the extra `faded`, matching the pair that
// MOVAS_PULL_DIRECTION defines.
#define MOVAS_PULL(name)                                                                                  \
  void Add##name(const TAutomationRef& timeline, const TAutomationRef& shape, const TAnimParams& params,  \
                 bool faded);                                                                             \
  void Build##name(const TAutomationRef& effect, const TAutomationRef& shape, const TAnimParams& params, \
                   bool faded)

// FadeInSwipe, 1-4
MOVAS_SINGLE(FadeInSwipeLeft);
// Each line declares both AddX and BuildX. The shown units define them with MOVAS_FOUR_DIRECTIONS,
// so the family name and direction spelling must match that macro's pasting.
MOVAS_SINGLE(FadeInSwipeRight);
MOVAS_SINGLE(FadeInSwipeUp);
MOVAS_SINGLE(FadeInSwipeDown);

// FadeOutSwipe, 5-8
MOVAS_SINGLE(FadeOutSwipeLeft);
MOVAS_SINGLE(FadeOutSwipeRight);
MOVAS_SINGLE(FadeOutSwipeUp);
MOVAS_SINGLE(FadeOutSwipeDown);

// FadeInArrive, 9-12
MOVAS_SINGLE(FadeInArriveLeft);
MOVAS_SINGLE(FadeInArriveRight);
MOVAS_SINGLE(FadeInArriveUp);
MOVAS_SINGLE(FadeInArriveDown);

// FadeOutDepart, 13-16
MOVAS_SINGLE(FadeOutDepartLeft);
MOVAS_SINGLE(FadeOutDepartRight);
MOVAS_SINGLE(FadeOutDepartUp);
MOVAS_SINGLE(FadeOutDepartDown);

// LoopMovas, 17-18
MOVAS_SINGLE(LoopFadeInOut);
// Defined by MOVAS_ENTRY over a constant plan that never reads the record.
MOVAS_SINGLE(LoopReverseFadeInOut);

// PullIn, 19-22 and 27-30
MOVAS_PULL(PullInLeft);
// These Add routines take four arguments and forward `faded` to their builder unread.
MOVAS_PULL(PullInRight);
MOVAS_PULL(PullInUp);
MOVAS_PULL(PullInDown);

// PullOut, 23-26 and 31-34
MOVAS_PULL(PullOutLeft);
MOVAS_PULL(PullOutRight);
MOVAS_PULL(PullOutUp);
MOVAS_PULL(PullOutDown);

// GlideIn, 35-38
MOVAS_SINGLE(GlideInLeft);
MOVAS_SINGLE(GlideInRight);
MOVAS_SINGLE(GlideInUp);
MOVAS_SINGLE(GlideInDown);

// GlideOut, 39-42
MOVAS_SINGLE(GlideOutLeft);
MOVAS_SINGLE(GlideOutRight);
MOVAS_SINGLE(GlideOutUp);
MOVAS_SINGLE(GlideOutDown);

// StretchPullIn, 43-46
MOVAS_SINGLE(StretchPullInLeft);
MOVAS_SINGLE(StretchPullInRight);
MOVAS_SINGLE(StretchPullInUp);
MOVAS_SINGLE(StretchPullInDown);

// StretchPullOut, 47-50
MOVAS_SINGLE(StretchPullOutLeft);
MOVAS_SINGLE(StretchPullOutRight);
MOVAS_SINGLE(StretchPullOutUp);
MOVAS_SINGLE(StretchPullOutDown);

// ExplodeImplode, 51-52
MOVAS_SINGLE(Amalgamate);
// Amalgamate is the In way of ScalingPlan and Explode the Out way, both using the dissolve filter.
MOVAS_SINGLE(Explode);

// MaterializeFadeAway, 53-54
MOVAS_SINGLE(Materialize);
MOVAS_SINGLE(FadeAway);

#undef MOVAS_SINGLE
#undef MOVAS_PULL

// Multi-shape entry routines, 55-58: they walk the whole array themselves.
void AddSwivelHorizontalMultiple(const TAutomationRef& timeline, const TAutomationRef& shapes, const TAnimParams& params);
void AddSwivelVerticalMultiple(const TAutomationRef& timeline, const TAutomationRef& shapes, const TAnimParams& params);
// These two shown routines ignore `params`, and the loop variant puts RepeatCount 99999 over the
// 1.
void AddFadeInOutMultiple(const TAutomationRef& timeline, const TAutomationRef& shapes, const TAnimParams& params);
void AddLoopFadeInOutMultiple(const TAutomationRef& timeline, const TAutomationRef& shapes, const TAnimParams& params);
// These two match MultiShapeBuild's signature, so they can be passed straight to
// AddMultiShapeEffects.
void BuildSwivelHorizontal(const TAutomationRef& effect, int32_t shapeCount, int32_t shapeIndex);
void BuildSwivelVertical(const TAutomationRef& effect, int32_t shapeCount, int32_t shapeIndex);
// The float parameters do not match MultiShapeBuild, so the shown callers wrap this function and
// convert the int32 count and position.
void BuildFadeInOutMultiple(const TAutomationRef& effect, float shapeCount, float shapeIndex);
