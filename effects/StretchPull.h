// What the stretch pulls in and out share: a one-second effect whose six
// property behaviours come in an order set by the axis, not by the way.
#pragma once

#include "EffectAssembly.h"

// One direction's texts; the stretched ones end the first half and start the second.
struct StretchRow {
  bool horizontal;
  Formula sizeStart, stretchedSize, sizeEnd;
  Formula placeStart, stretchedPlace, placeEnd;
};

inline EffectPlan StretchPullPlan(Way way, const StretchRow& r) {
  using namespace ppt;
  constexpr TimingSpec kFirstHalf{0, 0, 0.5, 0}, kSecondHalf{0, 0, 0.5, 0.5}, kWhole{0, 0, 1, 0};
  const bool in = way == Way::In;
  const int size = r.horizontal ? msoAnimPropertyWidth : msoAnimPropertyHeight;
  const int place = r.horizontal ? msoAnimPropertyX : msoAnimPropertyY;
  const Behaviour stretch = Animate(kFirstHalf, size, r.sizeStart, r.stretchedSize);
  const Behaviour travel = Animate(kFirstHalf, place, r.placeStart, r.stretchedPlace);
  const Behaviour settle = Animate(kSecondHalf, size, r.stretchedSize, r.sizeEnd);
  const Behaviour arrive = Animate(kSecondHalf, place, r.stretchedPlace, r.placeEnd);
  const Behaviour visibility = in ? Show(Obtain::First, {0, 0, 0.001, 0}) : Hide(Obtain::First, {0, 0, 0.001, 0.999});
  if (r.horizontal)
    return {in ? 0 : -1,
            {1, 0, 1, 0},
            0,
            {visibility, stretch, travel, settle, Hold(kWhole, msoAnimPropertyHeight, {"#ppt_h"}), arrive,
             Hold(kWhole, msoAnimPropertyY, {"#ppt_y"})}};
  return {in ? 0 : -1,
          {1, 0, 1, 0},
          0,
          {visibility, stretch, travel, Hold(kWhole, msoAnimPropertyWidth, {"#ppt_w"}), settle,
           Hold(kWhole, msoAnimPropertyX, {"#ppt_x"}), arrive}};
}
