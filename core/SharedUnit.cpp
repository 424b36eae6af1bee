/*
 * Holds the effect catalogue and maps each effect number to the parameters it keeps in the
 * settings store. A table of twelve four-effect families gives each family's value-name prefix,
 * fields and defaults, and the value names are composed once, on first use, from prefix, direction
 * and field name. EffectParams turns that table, or the bare names for 51-54, into a ParamSet. The
 * default, load and save routines walk that set and reach each TAnimParams field through FieldOf.
 */
#include "SharedUnit.h"

#include "VBARegistry.h"

#include <cmath>
#include <limits>

// Indexed by effect number in the same order as the dispatch table; entry 0 keeps index and number
// equal.
const char* const EffectCaptions[kEffectCount + 1] = {
    "",
    "Fade In Swipe Left",
    "Fade In Swipe Right",
    "Fade In Swipe Up (Rise Up)",
    "Fade In Swipe Down",
    "Fade Out Swipe Left",
    "Fade Out Swipe Right",
    "Fade Out Swipe Up",
    "Fade Out Swipe Down (Sink Down)",
    "Fade In Arrive Left",
    "Fade In Arrive Right",
    "Fade In Arrive Up (Ascend)",
    "Fade In Arrive Down (Descend)",
    "Fade Out Depart Left",
    "Fade Out Depart Right",
    "Fade Out Depart Up",
    "Fade Out Depart Down",
    "Loop Fade In Out",
    "Loop Reverse Fade In Out",
    "Pull In Left",
    "Pull In Right",
    "Pull In Up",
    "Pull In Down",
    "Pull Out Left",
    "Pull Out Right",
    "Pull Out Up",
    "Pull Out Down",
    "Faded Pull In Left",
    "Faded Pull In Right",
    "Faded Pull In Up",
    "Faded Pull In Down",
    "Faded Pull Out Left",
    "Faded Pull Out Right",
    "Faded Pull Out Up",
    "Faded Pull Out Down",
    "Glide In Left",
    "Glide In Right (Glide)",
    "Glide In Up",
    "Glide In Down",
    "Glide Out Left  (Glide)",
    "Glide Out Right",
    "Glide Out Up",
    "Glide Out Down",
    "Stretch Pull In Left",
    "Stretch Pull In Right",
    "Stretch Pull In Up",
    "Stretch Pull In Down",
    "Stretch Pull Out Left",
    "Stretch Pull Out Right",
    "Stretch Pull Out Up",
    "Stretch Pull Out Down",
    "Amalgamate",
    "Explode",
    "Materialize",
    "Fade Away",
    "Swivel Horizontal Multiple Shapes",
    "Swivel Vertical Multiple Shapes",
    "Fade In Out Multiple Shapes",
    "Loop Fade In Out Multiple Shapes",
};

namespace {

// One family of four consecutive effects sharing a value-name prefix and parameters.
struct Family {
  // The number of the family's Left effect; Right, Up and Down follow at first+1 to first+3, in
  // kDirections order.
  EffectId first;
  const char* prefix;  // direction and field name follow it
  // How many entries of fields and defaults are used: 1 or 2.
  int count;
  ParamField fields[2];
  float defaults[2];
};

constexpr const char* kDirections[4] = {"Left", "Right", "Up", "Down"};

// Covers 1-16 and 19-50. Effects 17 and 18 belong to no family, so they get no parameters. For
// example, id 6 falls in the family starting at 5, with direction index 1, "Right".
constexpr Family kFamilies[] = {
    {1, "FadeInSwipe", 2, {ParamField::Distance, ParamField::Bounce}, {1.0f, 0.03f}},
    {5, "FadeOutSwipe", 2, {ParamField::Distance, ParamField::Bounce}, {1.0f, 0.02f}},
    {9, "FadeInArrive", 1, {ParamField::Distance}, {0.1f}},
    {13, "FadeOutDepart", 1, {ParamField::Distance}, {0.1f}},
    {19, "PullIn", 1, {ParamField::InitialSize}, {4.0f}},
    {23, "PullOut", 1, {ParamField::InitialSize}, {4.0f}},
    {27, "FadedPullIn", 1, {ParamField::InitialSize}, {4.0f}},
    {31, "FadedPullOut", 1, {ParamField::InitialSize}, {4.0f}},
    {35, "GlideIn", 1, {ParamField::Distance}, {0.2f}},
    {39, "GlideOut", 1, {ParamField::Distance}, {0.2f}},
    {43, "StretchPullIn", 1, {ParamField::InitialSize}, {4.0f}},
    {47, "StretchPullOut", 1, {ParamField::InitialSize}, {4.0f}},
};

// Effects 51-54 keep their lone size under the bare effect name.
constexpr const char* kBareNames[4] = {"Amalgamate", "Explode", "Materialize", "FadeAway"};

const char* FieldName(ParamField field) {
  switch (field) {
    case ParamField::Distance: return "Distance";
    case ParamField::Bounce: return "Bounce";
    case ParamField::InitialSize: return "InitialSize";
  }
  // Reached only for a value outside the three enumerators; the composed name then has no field
  // part.
  return "";
}

// The 56 composed value names, built once from the family table.
struct NameTable {
  // Sized 59 rows by 2 slots by 48 chars and zero-filled. Rows 0, 17, 18 and 51-58 therefore stay
  // empty, and every name keeps its terminating zero because writing stops at 47 characters.
  char names[kEffectCount + 1][2][48] = {};
  NameTable() {
    for (const Family& f : kFamilies)
      for (int d = 0; d < 4; ++d)
        for (int p = 0; p < f.count; ++p) {
          // For example, family 1 with d=2 and p=1 fills names[3][1] with "FadeInSwipeUpBounce",
          // and family 43 with d=1 fills names[44][0] with "StretchPullInRightInitialSize", 29
          // characters.
          char* out = names[f.first + d][p];
          char* end = out + sizeof names[0][0];
          for (const char* part : {f.prefix, kDirections[d], FieldName(f.fields[p])})
            for (const char* c = part; *c && out < end - 1; ++c) *out++ = *c;
        }
  }
};

const NameTable& Names() {
  // As a function-local static it is built on the first call, and that initialization runs once
  // even if threads race.
  static const NameTable table;
  return table;
}

}  // namespace

ParamSet EffectParams(EffectId id) {
  ParamSet set;
  // Negative numbers and numbers above 54 return count 0. So do 0, 17 and 18, because no family in
  // the loop below matches them.
  if (static_cast<uint32_t>(id) > 54u) return set;
  if (id >= 51) {
    set.count = 1;
    // For example, id 52 gives one InitialSize slot named "Explode" with default 4.
    set.slots[0] = {ParamField::InitialSize, kBareNames[id - 51], 4.0f};
    return set;
  }
  for (const Family& f : kFamilies) {
    // For example, id 21 matches the family at 19, so its direction is index 2, "Up", and its name
    // is names[21][0], "PullInUpInitialSize".
    if (id < f.first || id >= f.first + 4) continue;
    set.count = f.count;
    for (int p = 0; p < f.count; ++p) set.slots[p] = {f.fields[p], Names().names[id][p], f.defaults[p]};
  }
  return set;
}

float& FieldOf(TAnimParams& params, ParamField field) {
  switch (field) {
    case ParamField::Distance: return params.Distance;
    case ParamField::Bounce: return params.Bounce;
    case ParamField::InitialSize: break;
  }
  // Reached for InitialSize and also for any value outside the enum, so the function always
  // returns some field.
  return params.InitialSize;
}

void SetDefaultParams(EffectId id, TAnimParams& params) {
  const ParamSet set = EffectParams(id);
  // Only the fields in the effect's set are written; other fields keep what the caller put there.
  for (int i = 0; i < set.count; ++i) FieldOf(params, set.slots[i].field) = set.slots[i].defaultValue;
}

void LoadParams(EffectId id, TAnimParams& params) {
  // The defaults go in first because ReadParam passes the current value as its fallback, so a
  // missing stored value leaves the default.
  SetDefaultParams(id, params);
  const ParamSet set = EffectParams(id);
  for (int i = 0; i < set.count; ++i) ReadParam(set.slots[i].valueName, FieldOf(params, set.slots[i].field));
}

void SaveParams(EffectId id, const TAnimParams& params) {
  // FieldOf takes a non-const TAnimParams, so the fields are read through a local copy.
  TAnimParams copy = params;
  const ParamSet set = EffectParams(id);
  for (int i = 0; i < set.count; ++i) WriteParam(set.slots[i].valueName, FieldOf(copy, set.slots[i].field));
}

namespace {
constexpr const char* kAppName = "Pellvaris Movella";
constexpr const char* kSection = "Animation Parameters";
}  // namespace

void ReadParam(const char* valueName, float& value) {
  // The current value is the fallback, so a missing or unreadable entry returns it unchanged.
  const double stored = ReadVBASettingReal(kAppName, kSection, valueName, value);
  // A value no 32-bit real can hold was not written by us: keep the default.
  if (std::isfinite(stored) && std::fabs(stored) <= std::numeric_limits<float>::max())
    value = static_cast<float>(stored);
}

void WriteParam(const char* valueName, float value) {
  // The float is widened to double and stored as an 8-byte real.
  WriteVBASettingReal(kAppName, kSection, valueName, value);
}
