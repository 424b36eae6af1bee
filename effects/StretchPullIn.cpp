// Effects 43-46: in from beyond the slide edge, growing to InitialSize times
// its width or height until its leading edge is home, then pulled in after it.
#include "Effects.h"
#include "StretchPull.h"

namespace {

constexpr Formula kWide{"#ppt_w*", Term::InitialSize}, kTall{"#ppt_h*", Term::InitialSize};

constexpr StretchRow kRows[4] = {
    {true, {"0"}, kWide, {"#ppt_w"}, {"1+#ppt_w/2"}, {"#ppt_x+#ppt_w*", Term::HalfGrowth}, {"#ppt_x"}},
    {true, {"0"}, kWide, {"#ppt_w"}, {"-#ppt_w/2"}, {"#ppt_x-#ppt_w*", Term::HalfGrowth}, {"#ppt_x"}},
    {false, {"0"}, kTall, {"#ppt_h"}, {"1+#ppt_h/2"}, {"#ppt_y+#ppt_h*", Term::HalfGrowth}, {"#ppt_y"}},
    {false, {"0"}, kTall, {"#ppt_h"}, {"-#ppt_h/2"}, {"#ppt_y-#ppt_h*", Term::HalfGrowth}, {"#ppt_y"}},
};

void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params) {
  BuildEffect(effect, StretchPullPlan(Way::In, kRows[static_cast<int>(d)]), params);
}

}  // namespace

MOVAS_FOUR_DIRECTIONS(StretchPullIn)
