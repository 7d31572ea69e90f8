// The one place that chooses the drawing rules' extended arithmetic, the
// format that ExtendedArithmetic (extended_arithmetic.h) describes.
//
// Where the x87 exists it is the definition (x87_extended.h). Elsewhere, or
// when built with ONDAVEL_PORTABLE_MATH, the same arithmetic is computed in
// software (soft_extended.h). Everything else in the program uses `Extended`
// and cannot tell which one it has. The build says which targets have an x87
// (CMakeLists.txt sets ONDAVEL_HAS_X87, and ONDAVEL_PORTABLE_MATH wherever
// there is none); this header only follows it.
#pragma once

#include "model/extended_arithmetic.h"

#if !defined(ONDAVEL_HAS_X87) || !defined(ONDAVEL_PORTABLE_MATH)
#error "ONDAVEL_HAS_X87 and ONDAVEL_PORTABLE_MATH come from the build: link ondavel_model"
#endif

#if ONDAVEL_PORTABLE_MATH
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
