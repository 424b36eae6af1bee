// Enumeration values of the host's animation object model, sent as plain numbers.
#pragma once

namespace ppt {
// Each group belongs to its own host enumeration, so equal numbers in different groups, such as
// these zeros, do not clash.
inline constexpr int msoAnimEffectCustom = 0;
inline constexpr int msoAnimateLevelNone = 0;
inline constexpr int msoAnimTriggerOnPageClick = 1;
inline constexpr int msoAnimTriggerWithPrevious = 2;

inline constexpr int msoAnimTypeProperty = 5;
inline constexpr int msoAnimTypeFilter = 7;
inline constexpr int msoAnimTypeSet = 8;

inline constexpr int msoAnimPropertyX = 1;
inline constexpr int msoAnimPropertyY = 2;
inline constexpr int msoAnimPropertyWidth = 3;
inline constexpr int msoAnimPropertyHeight = 4;
inline constexpr int msoAnimVisibility = 8;

inline constexpr int msoAnimFilterEffectTypeDissolve = 7;
inline constexpr int msoAnimFilterEffectTypeFade = 8;

// Host booleans follow the automation convention, where true is -1 with all bits set, so 1 is not
// the same value.
inline constexpr int msoTrue = -1;
inline constexpr int msoFalse = 0;
}  // namespace ppt
