// Effects 13-16: faded out while moving Distance away, then hidden. No "#" in
// these texts, as the exit swipes write them.
#include "EffectAssembly.h"
#include "Effects.h"

namespace {

// The x and y points at time 1; both start at the shape's own place.
struct DepartRow {
  Formula endX, endY;
};

constexpr DepartRow kRows[4] = {
    {{"ppt_x-", Term::Distance}, {"ppt_y"}},
    {{"ppt_x+", Term::Distance}, {"ppt_y"}},
    {{"ppt_x"}, {"ppt_y-", Term::Distance}},
    {{"ppt_x"}, {"ppt_y+", Term::Distance}},
};

EffectPlan Plan(const DepartRow& r) {
  using namespace ppt;
  return {-1,
          {0, 0, 1, 0},
          0,
          {
              FadeOut(Obtain::First, {0, 0, 1, 0}),
              Animate({0, 0, 1, 0}, msoAnimPropertyX, {"ppt_x"}, r.endX),
              Animate({0, 0, 1, 0}, msoAnimPropertyY, {"ppt_y"}, r.endY),
              Hide(Obtain::Added, {0, 0, 0.001, 0.999}),
          }};
}

void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params) {
  BuildEffect(effect, Plan(kRows[static_cast<int>(d)]), params);
}

}  // namespace

MOVAS_FOUR_DIRECTIONS(FadeOutDepart)
