// The half second that the pulls and the glides share: the shape shown at once
// or hidden in the last thousandth, width, height, x and y animated together,
// and a fade over the whole when asked. Only their direction tables differ.
#pragma once

#include "EffectAssembly.h"

// Each property's points at time 0 and time 1.
struct SizeAndPlace {
  Points width, height, x, y;
};

inline EffectPlan SizeAndPlacePlan(Way way, const SizeAndPlace& motion, bool faded) {
  using namespace ppt;
  constexpr TimingSpec kHalf{0, 0, 0.5, 0};
  const bool in = way == Way::In;
  EffectPlan plan{in ? 0 : -1,
                  {1, 0, 0.5, 0},
                  0,
                  {
                      in ? Show(Obtain::First, {0, 0, 0.001, 0}) : Hide(Obtain::First, {0, 0, 0.001, 0.499}),
                      Animate(kHalf, msoAnimPropertyWidth, motion.width),
                      Animate(kHalf, msoAnimPropertyHeight, motion.height),
                      Animate(kHalf, msoAnimPropertyX, motion.x),
                      Animate(kHalf, msoAnimPropertyY, motion.y),
                  }};
  if (faded) plan.behaviours.push_back(in ? FadeIn(Obtain::Added, kHalf) : FadeOut(Obtain::Added, kHalf));
  return plan;
}
