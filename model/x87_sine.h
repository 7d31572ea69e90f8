// The x87 FSIN instruction, applied to a 64-bit-significand argument, and the
// rounding of a row to an integer by FISTP: the definition of the drawing
// rules' sine wherever the x87 exists (x87_extended.h builds the rules'
// arithmetic on it; soft_extended.h computes the same elsewhere).
//
// Rows whose exact value is a half are decided by the last bit of this sine, so
// it must be FSIN itself and not the C library's sinl (which is correctly
// rounded and differs from FSIN in the last bit for some arguments).
#pragma once

// ONDAVEL_HAS_X87 comes from the build (CMakeLists.txt).
#if ONDAVEL_HAS_X87

#include <cmath>
#include <cstdint>
#include <limits>

namespace ondavel {

// The extended-precision 2*pi of the drawing rules, and the constant used to
// reduce arguments too large for FSIN.
inline constexpr long double kTwoPi = 6.283185307179586477L;

// Exact remainder of x by kTwoPi, as FPREM1 computes it. FPREM1 reduces the
// exponent by at most 63 per step and sets C2 (bit 2 of the status word's high
// byte) while it is unfinished, hence the loop.
inline long double RemainderTwoPi(long double x) {
  __asm__("1: fprem1\n\t"
          "fnstsw %%ax\n\t"
          "testb $4, %%ah\n\t"
          "jnz 1b"
          : "+t"(x)
          : "u"(kTwoPi)
          : "ax", "cc");
  return x;
}

// FSIN of x. FSIN leaves arguments with |x| >= 2^63 untouched (it sets C2
// instead), so those are reduced first; a NaN or an infinity gives a NaN.
inline long double ExtendedSine(long double x) {
  if (!std::isfinite(x)) return std::numeric_limits<long double>::quiet_NaN();
  if (std::fabs(x) >= 0x1p63L) x = RemainderTwoPi(x);
  __asm__("fsin" : "+t"(x));
  return x;
}

// Nearest 32-bit integer to x, an exact half going to the even neighbour; x
// must lie in [-2^31, 2^31 - 1]. FISTP rounds by the x87's rounding mode,
// which the program leaves at its default, to nearest, ties to even. One
// instruction, where the C library's nearbyintl saves and restores the whole
// floating-point environment and a C++ cast switches the mode to truncation
// and back.
inline std::int32_t RoundToInt32(long double x) {
  std::int32_t rounded;
  __asm__("fistpl %0" : "=m"(rounded) : "t"(x) : "st");
  return rounded;
}

}  // namespace ondavel

#endif
