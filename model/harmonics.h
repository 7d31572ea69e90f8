// The harmonic model: five sine components of orders 1 to 5, and the rules
// that turn a pixel column into a position along the waveform and a value into
// a pixel row. Nothing here knows about windows or drawing.
//
// Arithmetic: intermediates are extended (a 64-bit significand, extended.h);
// only the position u and the running sum S are rounded to double, u once when
// it is formed and S after each addition. The model's fields are doubles.
#pragma once

#include <cstdint>

#include "model/extended.h"
#include "model/harmonic_set.h"

namespace ondavel {

// Every harmonic to Amplitude 1.0, Phase 0.0.
void ResetToDefaults(THarmonics& harmonics);

// Position u = (2x) / W of column x in an area of width W >= 1: the quotient in
// extended precision, rounded to double. Every view spans two periods of the
// fundamental (u from 0 to 2), so a wave is seen to repeat, and harmonic k
// shows 2k whole periods: the same picture in an area of any width.
double ColumnPosition(std::int64_t x, std::int64_t width);

// Zero line (axis) of an area of height H: H div 2.
std::int32_t ZeroLine(std::int32_t height);

// Rounds a row half to even and saturates it to 32 bits; a NaN gives the zero
// line of an area of the given height.
std::int32_t RoundRow(const Extended& row, std::int32_t height);

// The rows that a view draws come from here alone, a run of columns at a
// time (a sample is a run of one). Each row is decided in double precision
// where that is provably the same row (fast_rows.h), by the extended rules
// (row_rules.h) otherwise.

// The rows of columns first .. first + count - 1 of a strip `width` wide and
// `height` high showing harmonic k (1..5), into rows[0 .. count - 1]: at
// u = ColumnPosition(x, width), round((0.5 - t_k(u)) * H), where t_k(u) =
// sin(2*pi*(k*u + Phase)) * (0.45 * Amplitude) in extended precision.
void StripRows(const THarmonic& harmonic, int k, std::int32_t width, std::int32_t height,
               std::int32_t first, std::int32_t count, std::int32_t* rows);

// The rows of columns first .. first + count - 1 of a sum view `width` wide
// and Hs high, on the scale P (the height of the first strip's panel): at
// u = ColumnPosition(x, width), round(0.5 * Hs - P * S(u)), where S(u) adds
// the five t_k(u) in order 1..5 to a double.
void SumRows(const THarmonics& harmonics, std::int32_t width, std::int32_t height,
             std::int32_t scale, std::int32_t first, std::int32_t count, std::int32_t* rows);

// value + delta / size, the quotient and sum in extended precision, rounded to
// double when stored: how a drag moves a phase or an amplitude. size >= 1.
double AddRatio(double value, std::int64_t delta, std::int64_t size);

// Column of sample j (0..20) in an area of width W: (W * j) div 20.
std::int32_t SampleColumn(std::int32_t width, int j);

}  // namespace ondavel
