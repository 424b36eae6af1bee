// Effects 35-38: shown as a sliver 0.05 of its width or height, Distance off
// its place, and grown, moved in and faded in over half a second.
#include "Effects.h"
#include "SizeAndPlace.h"

namespace {

constexpr Formula kW{"#ppt_w"}, kH{"#ppt_h"}, kX{"#ppt_x"}, kY{"#ppt_y"};

// The 0.05 is literal text, never the locale's number.
constexpr SizeAndPlace kRows[4] = {
    {{{"#ppt_w*0.05"}, kW}, {kH, kH}, {{"#ppt_x+", Term::Distance}, kX}, {kY, kY}},
    {{{"#ppt_w*0.05"}, kW}, {kH, kH}, {{"#ppt_x-", Term::Distance}, kX}, {kY, kY}},
    {{kW, kW}, {{"#ppt_h*0.05"}, kH}, {kX, kX}, {{"#ppt_y+", Term::Distance}, kY}},
    {{kW, kW}, {{"#ppt_h*0.05"}, kH}, {kX, kX}, {{"#ppt_y-", Term::Distance}, kY}},
};

// A glide always fades.
void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params) {
  BuildEffect(effect, SizeAndPlacePlan(Way::In, kRows[static_cast<int>(d)], true), params);
}

}  // namespace

MOVAS_FOUR_DIRECTIONS(GlideIn)
