/*
 * Turns a long double into formula text of at most 15 significant digits. It first renders the
 * value exactly to 18 digits in scientific form and splits that into a digit string and an
 * exponent. It then rounds to 15 digits, drops trailing zeros, and lays the result out plainly or
 * with an E exponent. FormulaNumberText wraps the writer in a std::string, and HalfGrowth gives
 * half the growth beyond the shape's own size.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string FormulaNumberText(long double value) {
  char text[kNumberTextSize];
  return std::string(text, WriteFormulaNumberText(value, text));
}

size_t WriteFormulaNumberText(long double value, char* out) {
  const auto literal = [out](const char* text) {
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return length;
  };
  // Comparing to 0 also catches -0, which therefore writes "0".
  if (value == 0) return literal("0");
  if (std::isnan(value)) return literal("NAN");
  if (std::isinf(value)) return literal("INF");

  // Stage one: the exact value to 18 significant digits, d.ddd...e±x. Every
  // widened 32-bit value is a double, which has a fast exact conversion.
  char exact[64];
  const double narrow = static_cast<double>(value);
  // A value that survives the round trip to double is converted by to_chars; precision 17 after
  // the point gives 18 significant digits.
  if (static_cast<long double>(narrow) == value) {
    const auto end = std::to_chars(exact, exact + sizeof exact - 1, narrow, std::chars_format::scientific, 17).ptr;
    *end = '\0';
  } else {
    __mingw_snprintf(exact, sizeof exact, "%.17Le", value);
  }
  const char* scan = exact;
  const bool negative = *scan == '-';
  if (negative) ++scan;
  char digits[19];
  int n = 0;
  for (; *scan && *scan != 'e'; ++scan)
    if (*scan >= '0' && *scan <= '9') digits[n++] = *scan;
  int exponent = std::atoi(scan + 1);

  // Stage two: 15 digits, a sixteenth digit of 5 or more carrying away from zero.
  n = 15;
  // Only the sixteenth digit decides. For example, 9.999999999999995 turns every nine into zero
  // and becomes "1" with the exponent raised by one.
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

  char* p = out;
  const auto put = [&p](const char* from, size_t count) {
    std::memcpy(p, from, count);
    p += count;
  };
  if (negative) *p++ = '-';
  // Scientific only outside 1e-4 to under 1e15: 1.5e-5 writes "1.5E-5", while 0.0001 writes
  // "0.0001".
  if (exponent >= 15 || exponent < -4) {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = '.';
      put(digits + 1, n - 1);
    }
    *p++ = 'E';
    if (exponent < 0) *p++ = '-';
    p = std::to_chars(p, out + kNumberTextSize, std::abs(exponent)).ptr;
  } else if (exponent < 0) {
    put("0.", 2);
    for (int zeros = -exponent - 1; zeros > 0; --zeros) *p++ = '0';
    put(digits, n);
  } else {
    const int whole = exponent + 1;
    if (n <= whole) {
      put(digits, n);
      for (int zeros = whole - n; zeros > 0; --zeros) *p++ = '0';
    } else {
      put(digits, whole);
      *p++ = '.';
      put(digits + whole, n - whole);
    }
  }
  return static_cast<size_t>(p - out);
}

long double HalfGrowth(float initialSize) {
  // An initial size of 4 gives 1.5.
  return (static_cast<long double>(initialSize) - 1.0f) / 2.0f;
}
