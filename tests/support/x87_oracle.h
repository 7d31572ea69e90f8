// The x87 as the oracle for the software arithmetic: both kinds of extended
// value as (sign, exponent, significand), normalised alike, so that results
// can be compared bit for bit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/soft_extended.h"
#include "model/x87_extended.h"

namespace ondavel::test_support {

struct Parts {
  bool nan = false;
  bool infinite = false;
  bool negative = false;
  std::int32_t exponent = 0;
  std::uint64_t significand = 0;  // 0 for zero
  bool operator==(const Parts&) const = default;
};

inline std::string Describe(const Parts& p) {
  if (p.nan) return "nan";
  char text[80];
  std::snprintf(text, sizeof text, "%s%s0x%016llx*2^%d", p.negative ? "-" : "+",
                p.infinite ? "inf " : "", static_cast<unsigned long long>(p.significand),
                static_cast<int>(p.exponent) - 63);
  return text;
}

inline Parts PartsOf(const SoftExtended& x) {
  Parts p;
  p.nan = IsNaN(x);
  if (p.nan) return p;
  p.negative = x.negative();
  p.infinite = x.kind() == SoftExtended::Kind::kInfinite;
  if (!p.infinite && !x.IsZero()) {
    p.exponent = x.exponent();
    p.significand = x.significand();
  }
  return p;
}

#if ONDAVEL_HAS_X87
inline Parts PartsOf(long double v) {
  Parts p;
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &v, sizeof v);
  std::uint64_t significand;
  std::memcpy(&significand, bytes, 8);
  const unsigned top = bytes[8] | (unsigned{bytes[9]} << 8);
  const int biased = static_cast<int>(top & 0x7FFF);
  p.negative = (top & 0x8000) != 0;
  if (biased == 0x7FFF) {
    p.nan = (significand << 1) != 0;
    p.infinite = !p.nan;
    if (p.nan) p.negative = false;
    return p;
  }
  if (significand == 0) return p;
  // Subnormals (exponent field 0) are scaled like the smallest normals.
  std::int32_t exponent = (biased == 0 ? 1 : biased) - 16383;
  while ((significand >> 63) == 0) {
    significand <<= 1;
    --exponent;
  }
  p.exponent = exponent;
  p.significand = significand;
  return p;
}
inline Parts PartsOf(const X87Extended& x) { return PartsOf(x.value()); }

// The finite x87 value (-1)^negative * significand * 2^(exponent - 63), which
// must be representable (subnormals included).
inline long double X87Of(bool negative, std::int32_t exponent, std::uint64_t significand) {
  unsigned char bytes[sizeof(long double)] = {};
  if (significand != 0) {
    while ((significand >> 63) == 0) {
      significand <<= 1;
      --exponent;
    }
    int biased = exponent + 16383;
    if (biased < 1) {  // a subnormal: the exponent field 0 stands for 1
      significand = 1 - biased < 64 ? significand >> (1 - biased) : 0;
      biased = 0;
    }
    std::memcpy(bytes, &significand, 8);
    const unsigned top = static_cast<unsigned>(biased) | (negative ? 0x8000u : 0u);
    bytes[8] = static_cast<unsigned char>(top & 0xFF);
    bytes[9] = static_cast<unsigned char>(top >> 8);
  } else if (negative) {
    bytes[9] = 0x80;
  }
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// The software value of an x87 value (exactly).
inline SoftExtended SoftOf(long double v) {
  const Parts p = PartsOf(v);
  if (p.nan) return SoftExtended::NaN();
  if (p.infinite) return SoftExtended::Infinity(p.negative);
  return SoftExtended::FromParts(p.negative, p.exponent, p.significand);
}

inline long double ToLongDouble(const SoftExtended& x) {
  if (IsNaN(x)) return __builtin_nanl("");
  if (x.kind() == SoftExtended::Kind::kInfinite)
    return x.negative() ? -__builtin_infl() : __builtin_infl();
  if (x.IsZero()) return x.negative() ? -0.0L : 0.0L;
  return X87Of(x.negative(), x.exponent(), x.significand());
}
#endif

}  // namespace ondavel::test_support
