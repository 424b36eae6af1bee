// Effects 9-12: shown at once and faded in while moving Distance into place.
#include "EffectAssembly.h"
#include "Effects.h"

namespace {

// The x and y points at time 0; both end at the shape's own place.
struct ArriveRow {
  Formula startX, startY;
};

constexpr ArriveRow kRows[4] = {
    {{"#ppt_x+", Term::Distance}, {"#ppt_y"}},
    {{"#ppt_x-", Term::Distance}, {"#ppt_y"}},
    {{"#ppt_x"}, {"#ppt_y+", Term::Distance}},
    {{"#ppt_x"}, {"#ppt_y-", Term::Distance}},
};

EffectPlan Plan(const ArriveRow& r) {
  using namespace ppt;
  return {0,
          {0, 0, 1, 0},
          0,
          {
              Show(Obtain::First, {0, 0, 0.001, 0}),
              FadeIn(Obtain::Added, {0, 0, 1, 0}),
              Animate({0, 0, 1, 0}, msoAnimPropertyX, r.startX, {"#ppt_x"}),
              Animate({0, 0, 1, 0}, msoAnimPropertyY, r.startY, {"#ppt_y"}),
          }};
}

void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params) {
  BuildEffect(effect, Plan(kRows[static_cast<int>(d)]), params);
}

}  // namespace

MOVAS_FOUR_DIRECTIONS(FadeInArrive)
