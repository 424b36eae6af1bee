// Effects 19-22, and 27-30 faded: shown InitialSize times as wide or as tall
// and drawn in to its own size, the edge on the named side staying put.
#include "Effects.h"
#include "SizeAndPlace.h"

namespace {

constexpr Formula kW{"#ppt_w"}, kH{"#ppt_h"}, kX{"#ppt_x"}, kY{"#ppt_y"};
constexpr Formula kWide{"#ppt_w*", Term::InitialSize}, kTall{"#ppt_h*", Term::InitialSize};

constexpr SizeAndPlace kRows[4] = {
    {{kWide, kW}, {kH, kH}, {{"#ppt_x+#ppt_w*", Term::HalfGrowth}, kX}, {kY, kY}},
    {{kWide, kW}, {kH, kH}, {{"#ppt_x-#ppt_w*", Term::HalfGrowth}, kX}, {kY, kY}},
    {{kW, kW}, {kTall, kH}, {kX, kX}, {{"#ppt_y+#ppt_h*", Term::HalfGrowth}, kY}},
    {{kW, kW}, {kTall, kH}, {kX, kX}, {{"#ppt_y-#ppt_h*", Term::HalfGrowth}, kY}},
};

// A faded pull is its plain twin with a fade in added last.
void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params, bool faded) {
  BuildEffect(effect, SizeAndPlacePlan(Way::In, kRows[static_cast<int>(d)], faded), params);
}

}  // namespace

MOVAS_FOUR_PULL_DIRECTIONS(PullIn)
