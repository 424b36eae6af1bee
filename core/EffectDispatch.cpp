/*
 * Maps an effect number to the routine that adds that effect, through a constant table indexed by
 * the number. DispatchEffect copies its arguments, rejects numbers outside 0-58 and calls the
 * table entry when one is present; slot 0 holds none. The pull effects share four routines that
 * take a fade flag, and a template wrapper fixes that flag so they fit the table's three-argument
 * shape.
 */
#include "EffectDispatch.h"

#include "Effects.h"

namespace {

using EntryRoutine = void (*)(const TAutomationRef& timeline, const TAutomationRef& shape, const TAnimParams& params);

// The pull slots carry their Faded value in the routine itself.
template <void (*Pull)(const TAutomationRef&, const TAutomationRef&, const TAnimParams&, bool), bool Faded>
void PullSlot(const TAutomationRef& timeline, const TAutomationRef& shape, const TAnimParams& params) {
  // Each instantiation bakes in one flag value, so slots 19-26 reach the pull routines with false
  // and slots 27-34 reach the same routines with true.
  Pull(timeline, shape, params, Faded);
}

// The row order must match the effect numbers and EffectCaptions: entry n is effect n, so entry 1
// is Fade In Swipe Left and entry 58 is Loop Fade In Out Multiple Shapes.
constexpr EntryRoutine kDispatchTable[kEffectCount + 1] = {
    nullptr,
    AddFadeInSwipeLeft, AddFadeInSwipeRight, AddFadeInSwipeUp, AddFadeInSwipeDown,
    AddFadeOutSwipeLeft, AddFadeOutSwipeRight, AddFadeOutSwipeUp, AddFadeOutSwipeDown,
    AddFadeInArriveLeft, AddFadeInArriveRight, AddFadeInArriveUp, AddFadeInArriveDown,
    AddFadeOutDepartLeft, AddFadeOutDepartRight, AddFadeOutDepartUp, AddFadeOutDepartDown,
    AddLoopFadeInOut, AddLoopReverseFadeInOut,
    PullSlot<AddPullInLeft, false>, PullSlot<AddPullInRight, false>,
    PullSlot<AddPullInUp, false>, PullSlot<AddPullInDown, false>,
    PullSlot<AddPullOutLeft, false>, PullSlot<AddPullOutRight, false>,
    PullSlot<AddPullOutUp, false>, PullSlot<AddPullOutDown, false>,
    PullSlot<AddPullInLeft, true>, PullSlot<AddPullInRight, true>,
    PullSlot<AddPullInUp, true>, PullSlot<AddPullInDown, true>,
    PullSlot<AddPullOutLeft, true>, PullSlot<AddPullOutRight, true>,
    PullSlot<AddPullOutUp, true>, PullSlot<AddPullOutDown, true>,
    AddGlideInLeft, AddGlideInRight, AddGlideInUp, AddGlideInDown,
    AddGlideOutLeft, AddGlideOutRight, AddGlideOutUp, AddGlideOutDown,
    AddStretchPullInLeft, AddStretchPullInRight, AddStretchPullInUp, AddStretchPullInDown,
    AddStretchPullOutLeft, AddStretchPullOutRight, AddStretchPullOutUp, AddStretchPullOutDown,
    AddAmalgamate, AddExplode, AddMaterialize, AddFadeAway,
    // The whole array, walked by the routine itself.
    AddSwivelHorizontalMultiple, AddSwivelVerticalMultiple, AddFadeInOutMultiple, AddLoopFadeInOutMultiple,
};

}  // namespace

void DispatchEffect(EffectId id, const TAutomationRef& timeline, const TAutomationRef& shape,
                    const TAnimParams& params) {
  // The routine gets these copies, each a VariantCopy of the caller's VARIANT, rather than the
  // caller's references.
  const TAnimParams record = params;
  const TAutomationRef timelineCopy(timeline);
  const TAutomationRef shapeCopy(shape);
  // A negative id casts to a huge unsigned number, so -1 becomes 4294967295; this one comparison
  // rejects it together with anything above 58.
  if (static_cast<uint32_t>(id) > uint32_t(kEffectCount)) return;
  if (const EntryRoutine routine = kDispatchTable[id]) routine(timelineCopy, shapeCopy, record);
}
