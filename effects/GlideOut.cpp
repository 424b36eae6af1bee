// Effects 39-42: moved Distance away, thinned to 0.05 of its width or height
// and faded out over half a second, then hidden. No "#" in these texts.
#include "Effects.h"
#include "SizeAndPlace.h"

namespace {

constexpr Formula kW{"ppt_w"}, kH{"ppt_h"}, kX{"ppt_x"}, kY{"ppt_y"};

// The 0.05 is literal text, never the locale's number.
constexpr SizeAndPlace kRows[4] = {
    {{kW, {"ppt_w*0.05"}}, {kH, kH}, {kX, {"ppt_x-", Term::Distance}}, {kY, kY}},
    {{kW, {"ppt_w*0.05"}}, {kH, kH}, {kX, {"ppt_x+", Term::Distance}}, {kY, kY}},
    {{kW, kW}, {kH, {"ppt_h*0.05"}}, {kX, kX}, {kY, {"ppt_y-", Term::Distance}}},
    {{kW, kW}, {kH, {"ppt_h*0.05"}}, {kX, kX}, {kY, {"ppt_y+", Term::Distance}}},
};

// A glide always fades.
void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params) {
  BuildEffect(effect, SizeAndPlacePlan(Way::Out, kRows[static_cast<int>(d)], true), params);
}

}  // namespace

MOVAS_FOUR_DIRECTIONS(GlideOut)
