// Effects 47-50: stretched away from its trailing edge, then shrunk to nothing
// while it leaves beyond the slide edge ahead of it, and hidden.
#include "Effects.h"
#include "StretchPull.h"

namespace {

constexpr Formula kWide{"#ppt_w*", Term::InitialSize}, kTall{"#ppt_h*", Term::InitialSize};

constexpr StretchRow kRows[4] = {
    {true, {"#ppt_w"}, kWide, {"0"}, {"#ppt_x"}, {"#ppt_x-#ppt_w*", Term::HalfGrowth}, {"-#ppt_w/2"}},
    {true, {"#ppt_w"}, kWide, {"0"}, {"#ppt_x"}, {"#ppt_x+#ppt_w*", Term::HalfGrowth}, {"1+#ppt_w/2"}},
    {false, {"#ppt_h"}, kTall, {"0"}, {"#ppt_y"}, {"#ppt_y-#ppt_h*", Term::HalfGrowth}, {"-#ppt_h/2"}},
    {false, {"#ppt_h"}, kTall, {"0"}, {"#ppt_y"}, {"#ppt_y+#ppt_h*", Term::HalfGrowth}, {"1+#ppt_h/2"}},
};

void Build(Direction d, const TAutomationRef& effect, const TAnimParams& params) {
  BuildEffect(effect, StretchPullPlan(Way::Out, kRows[static_cast<int>(d)]), params);
}

}  // namespace

MOVAS_FOUR_DIRECTIONS(StretchPullOut)
