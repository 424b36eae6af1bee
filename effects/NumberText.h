// The number text that writes a parameter term into a host formula.
#pragma once

#include <string>

// General format, at most 15 significant digits, no trailing zeros, no
// thousands separators, and always "." as the decimal point: the host's formula
// language knows no other, whatever the user's locale says.
std::string FormulaNumberText(long double value);
// The same text written to `out`, which holds kNumberTextSize characters;
// returns its length. No allocation: it runs for every formula.
inline constexpr size_t kNumberTextSize = 32;
size_t WriteFormulaNumberText(long double value, char* out);

// (InitialSize - 1) / 2, in extended precision from the 32-bit value.
long double HalfGrowth(float initialSize);
