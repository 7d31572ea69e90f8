// Rows in double precision, with a proven bound on their distance from the
// drawing rules' extended values: a row is decided here whenever no half
// between two integers lies within that bound of the computed value, which is
// nearly always; the rest are left to the exact rules (row_rules.h).
#pragma once

#include <cstdint>

#include "model/harmonic_set.h"

namespace ondavel::fast {

// Whether this build evaluates doubles as doubles (not in wider registers, as
// i386's x87 code does), which the bounds need. Without it nothing is decided
// here.
bool Available();

// The strip row of harmonic k (1..5) at any u in an area of height H >= 1,
// into *row; false when the bound leaves it open. These two single-point
// forms serve the checks of rows at any u (the tests, the sweep, the
// arithmetic fuzzer); the program's views take the batch forms below,
// through StripRows and SumRows (harmonics.h).
bool StripRow(const THarmonic& harmonic, int k, double u, std::int32_t height, std::int32_t* row);

// The sum view's row at u (height Hs >= 1, scale P); false when left open.
bool SumRow(const THarmonics& harmonics, double u, std::int32_t height, std::int32_t scale,
            std::int32_t* row);

// The rows of columns first .. first + count - 1 (count <= kBatch) of an area
// `width` wide, at the positions ColumnPosition gives them: rows[i] is
// decided where decided[i] is true. Branch-free over the columns, so that the
// compiler can keep several in flight or vectorise.
inline constexpr int kBatch = 256;
void StripRows(const THarmonic& harmonic, int k, std::int32_t width, std::int32_t height,
               std::int32_t first, int count, std::int32_t* rows, bool* decided);
void SumRows(const THarmonics& harmonics, std::int32_t width, std::int32_t height,
             std::int32_t scale, std::int32_t first, int count, std::int32_t* rows,
             bool* decided);

}  // namespace ondavel::fast
