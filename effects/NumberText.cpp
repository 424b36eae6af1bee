#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string FormulaNumberText(long double value) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return "INF";

  // Stage one: the exact value to 18 significant digits, d.ddd...e±x. Every
  // widened 32-bit value is a double, which has a fast exact conversion.
  char exact[64];
  const double narrow = static_cast<double>(value);
  if (static_cast<long double>(narrow) == value) {
    const auto end = std::to_chars(exact, exact + sizeof exact - 1, narrow, std::chars_format::scientific, 17).ptr;
    *end = '\0';
  } else {
    __mingw_snprintf(exact, sizeof exact, "%.17Le", value);
  }
  const char* p = exact;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[19];
  int n = 0;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits[n++] = *p;
  int exponent = std::atoi(p + 1);

  // Stage two: 15 digits, a sixteenth digit of 5 or more carrying away from zero.
  n = 15;
  if (digits[15] >= '5') {
    int i = 14;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      for (int j = 1; j < 15; ++j) digits[j] = '0';
      ++exponent;
    }
  }
  while (n > 1 && digits[n - 1] == '0') --n;

  std::string text = negative ? "-" : "";
  if (exponent >= 15 || exponent < -4) {
    text += digits[0];
    if (n > 1) {
      text += '.';
      text.append(digits + 1, n - 1);
    }
    text += 'E';
    if (exponent < 0) text += '-';
    text += std::to_string(std::abs(exponent));
  } else if (exponent < 0) {
    text += "0.";
    text.append(static_cast<size_t>(-exponent - 1), '0');
    text.append(digits, n);
  } else {
    const int whole = exponent + 1;
    if (n <= whole) {
      text.append(digits, n);
      text.append(static_cast<size_t>(whole - n), '0');
    } else {
      text.append(digits, whole);
      text += '.';
      text.append(digits + whole, n - whole);
    }
  }
  return text;
}

long double HalfGrowth(float initialSize) {
  return (static_cast<long double>(initialSize) - 1.0f) / 2.0f;
}
