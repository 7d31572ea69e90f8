// The one place that chooses the drawing rules' extended arithmetic: a
// 64-bit-significand format whose products, sums and quotients round to
// nearest, ties to even, with conversions to double rounding that value once
// more, round-to-integer half to even, the x87's sine, and the constants 2*pi
// and 0.45 of that format.
//
// Where the x87 exists it is the definition (x87_extended.h). Elsewhere, or
// when built with ONDAVEL_PORTABLE_MATH, the same arithmetic is computed in
// software (soft_extended.h). Everything else in the program uses `Extended`
// and the functions below and cannot tell which one it has:
//   Extended(double), Extended(std::int32_t), Extended(std::int64_t) (exact)
//   + - * / and unary -, < > ==
//   ToDouble(x), IsNaN(x), RoundToInt32(x) (for x in the int32 range), Sine(x)
//   Extended::TwoPi(), Extended::Scale() (0.45)
//   Extended::RoundedQuotient(a, b): the integers' quotient, rounded to double
#pragma once

#include "model/x87_available.h"

#if defined(ONDAVEL_PORTABLE_MATH) && ONDAVEL_PORTABLE_MATH
#define ONDAVEL_EXTENDED_IS_SOFT 1
#elif ONDAVEL_HAS_X87
#define ONDAVEL_EXTENDED_IS_SOFT 0
#else
#define ONDAVEL_EXTENDED_IS_SOFT 1
#endif

#if ONDAVEL_EXTENDED_IS_SOFT
#include "model/soft_extended.h"
namespace ondavel {
using Extended = SoftExtended;
}
#else
#include "model/x87_extended.h"
namespace ondavel {
using Extended = X87Extended;
}
#endif
