// The effect parameters dialog.
#pragma once

#include "SharedUnit.h"

// Shows the dialog for `id`; on OK writes the chosen effect and its record
// over both arguments and returns true, otherwise leaves them and returns false.
bool EditEffectParams(EffectId& id, TAnimParams& params);
