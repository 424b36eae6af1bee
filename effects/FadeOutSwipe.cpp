// Effects 5-8: faded out while winding up by Bounce and leaving by Distance, then hidden.
#include "EffectAssembly.h"
#include "Effects.h"

namespace {

// Texts carry no "#". The wind-up gets Bounce and the end gets Distance.
struct SwipeRow {
  int moving, fixed;
  const char* fixedText;
  const char* rest;
  const char* windUp;  // + Bounce
  const char* end;     // + Distance
};

using namespace ppt;
// Left winds up to x plus Bounce and ends at x minus Distance, which mirrors the entrance rows.
constexpr SwipeRow kRows[4] = {
    {msoAnimPropertyX, msoAnimPropertyY, "ppt_y", "ppt_x", "ppt_x+", "ppt_x-"},
    {msoAnimPropertyX, msoAnimPropertyY, "ppt_y", "ppt_x", "ppt_x-", "ppt_x+"},
    {msoAnimPropertyY, msoAnimPropertyX, "ppt_x", "ppt_y", "ppt_y+", "ppt_y-"},
    {msoAnimPropertyY, msoAnimPropertyX, "ppt_x", "ppt_y", "ppt_y-", "ppt_y+"},
};

// The 0.1 s wind-up decelerates, and the 0.9 s departure accelerates from 0.1 s. The hide fills
// the last thousandth.
EffectPlan Plan(const SwipeRow& r) {
  return {-1,
          {0, 0, 1, 0},
          0,
          {
              FadeOut(Obtain::First, {0, 0, 1, 0}),
              Hold({0, 0, 1, 0}, r.fixed, {r.fixedText}),
              Animate({0, 1, 0.1, 0}, r.moving, {r.rest}, {r.windUp, Term::Bounce}),
              Animate({1, 0, 0.9, 0.1}, r.moving, {r.windUp, Term::Bounce}, {r.end, Term::Distance}),
              Hide(Obtain::Added, {0, 0, 0.001, 0.999}),
          }};
}

void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params) {
  // Built once on the first call. Indexed by Direction's order like kRows.
  static const EffectPlan plans[4] = {Plan(kRows[0]), Plan(kRows[1]), Plan(kRows[2]), Plan(kRows[3])};
  BuildEffect(effect, plans[static_cast<int>(d)], params);
}

}  // namespace

MOVAS_FOUR_DIRECTIONS(FadeOutSwipe)
