// Effects 23-26, and 31-34 faded: stretched to InitialSize times its width or
// height in the named direction, the opposite edge staying put, then hidden.
#include "Effects.h"
#include "SizeAndPlace.h"

namespace {

constexpr Formula kW{"#ppt_w"}, kH{"#ppt_h"}, kX{"#ppt_x"}, kY{"#ppt_y"};
constexpr Formula kWide{"#ppt_w*", Term::InitialSize}, kTall{"#ppt_h*", Term::InitialSize};

constexpr SizeAndPlace kRows[4] = {
    {{kW, kWide}, {kH, kH}, {kX, {"#ppt_x-#ppt_w*", Term::HalfGrowth}}, {kY, kY}},
    {{kW, kWide}, {kH, kH}, {kX, {"#ppt_x+#ppt_w*", Term::HalfGrowth}}, {kY, kY}},
    {{kW, kW}, {kH, kTall}, {kX, kX}, {kY, {"#ppt_y-#ppt_h*", Term::HalfGrowth}}},
    {{kW, kW}, {kH, kTall}, {kX, kX}, {kY, {"#ppt_y+#ppt_h*", Term::HalfGrowth}}},
};

// A faded pull is its plain twin with a fade out added last.
void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params, bool faded) {
  BuildEffect(effect, SizeAndPlacePlan(Way::Out, kRows[static_cast<int>(d)], faded), params);
}

}  // namespace

MOVAS_FOUR_PULL_DIRECTIONS(PullOut)
