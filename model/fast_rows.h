// Rows in double precision, with a proven bound on their distance from the
// drawing rules' extended values: a row is decided here whenever no half
// between two integers lies within that bound of the computed value, which is
// nearly always; the rest are left to the exact rules (row_rules.h).
#pragma once

#include <cstdint>

#include "model/harmonic.h"

namespace ondavel::fast {

// Whether this build evaluates doubles as doubles (not in wider registers, as
// i386's x87 code does), which the bounds need. Without it nothing is decided
// here.
bool Available();

// The strip row of harmonic k (1..5) at u in an area of height H >= 1, into
// *row; false when the bound leaves it open.
bool StripRow(const THarmonic& harmonic, int k, double u, std::int32_t height, std::int32_t* row);

// The sum view's row at u (height Hs >= 1, scale P); false when left open.
bool SumRow(const THarmonics& harmonics, double u, std::int32_t height, std::int32_t scale,
            std::int32_t* row);

}  // namespace ondavel::fast
