#include "AnimProperties.h"

bool EditEffectParams(EffectId&, TAnimParams&) { return false; }
