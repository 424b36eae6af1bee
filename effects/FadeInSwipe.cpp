// Effects 1-4: shown at once, faded in, swiped in from Distance with a Bounce overshoot.
#include "EffectAssembly.h"
#include "Effects.h"

namespace {

// One direction's texts: `moving` is animated through start, overshoot and rest, while `fixed` is
// held at fixedText.
struct SwipeRow {
  int moving, fixed;
  const char* fixedText;
  const char* start;      // + Distance
  const char* overshoot;  // + Bounce
  const char* rest;
  // Rows give 0.001 for left and right and 1 for up and down.
  Seconds showDuration;
};

using namespace ppt;
// Rows follow Direction's order (Left, Right, Up, Down). Left starts at x plus Distance and
// overshoots to x minus Bounce.
constexpr SwipeRow kRows[4] = {
    {msoAnimPropertyX, msoAnimPropertyY, "#ppt_y", "#ppt_x+", "#ppt_x-", "#ppt_x", 0.001},
    {msoAnimPropertyX, msoAnimPropertyY, "#ppt_y", "#ppt_x-", "#ppt_x+", "#ppt_x", 0.001},
    {msoAnimPropertyY, msoAnimPropertyX, "#ppt_x", "#ppt_y+", "#ppt_y-", "#ppt_y", 1},
    {msoAnimPropertyY, msoAnimPropertyX, "#ppt_x", "#ppt_y-", "#ppt_y+", "#ppt_y", 1},
};

// The move runs 0.9 s decelerating. The return runs 0.1 s accelerating after a 0.9 s delay, so
// both end at 1 s.
EffectPlan Plan(const SwipeRow& r) {
  return {0,
          {0, 0, 1, 0},
          0,
          {
              Show(Obtain::First, {0, 0, r.showDuration, 0}),
              FadeIn(Obtain::Added, {0, 0, 1, 0}),
              Hold({0, 0, 1, 0}, r.fixed, {r.fixedText}),
              Animate({0, 1, 0.9, 0}, r.moving, {r.start, Term::Distance}, {r.overshoot, Term::Bounce}),
              Animate({1, 0, 0.1, 0.9}, r.moving, {r.overshoot, Term::Bounce}, {r.rest}),
          }};
}

void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params) {
  // Built once on the first call and reused for every later one.
  static const EffectPlan plans[4] = {Plan(kRows[0]), Plan(kRows[1]), Plan(kRows[2]), Plan(kRows[3])};
  BuildEffect(effect, plans[static_cast<int>(d)], params);
}

}  // namespace

MOVAS_FOUR_DIRECTIONS(FadeInSwipe)
