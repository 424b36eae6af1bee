// The effect catalogue (captions, parameter sets, defaults, value names) and
// the parameter routines over the registry store.
#pragma once

#include <cstdint>

using EffectId = int32_t;

inline constexpr EffectId kEffectCount = 58;

struct TAnimParams {
  bool WithPrevious = false;
  float Distance = 0.0f;
  float Bounce = 0.0f;
  float InitialSize = 0.0f;
};

// Entry n (1-58) is the caption of effect n; entry 0 is empty.
extern const char* const EffectCaptions[kEffectCount + 1];

// True for 1-58; negative numbers read as huge unsigned ones.
inline bool IsEffectId(EffectId id) { return static_cast<uint32_t>(id) - 1u < uint32_t(kEffectCount); }

// The parameter fields of one effect, in the order they are stored and loaded.
enum class ParamField { Distance, Bounce, InitialSize };
struct ParamSlot {
  ParamField field;
  const char* valueName;
  float defaultValue;
};
struct ParamSet {
  int count = 0;
  ParamSlot slots[2] = {};
};
// The parameters of an effect; none for 0, 17, 18, 55-58 and numbers outside 1-58.
ParamSet EffectParams(EffectId id);
float& FieldOf(TAnimParams& params, ParamField field);

void SetDefaultParams(EffectId id, TAnimParams& params);
void LoadParams(EffectId id, TAnimParams& params);
void SaveParams(EffectId id, const TAnimParams& params);
void ReadParam(const char* valueName, float& value);
void WriteParam(const char* valueName, float value);
