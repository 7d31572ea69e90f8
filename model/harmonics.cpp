/*
 * Binds the row rules to the build's Extended arithmetic and fills runs of pixel rows for strips
 * and sums. Both row functions share one batching loop, which tries double precision first and
 * recomputes under the extended rules whatever that leaves open. Nothing is kept between calls.
 */
#include "model/harmonics.h"

#include "model/fast_rows.h"
#include "model/row_rules.h"

namespace ondavel {

void ResetToDefaults(THarmonics& harmonics) {
  // Orders start at 1; index 0 would be clamped onto harmonic 1.
  for (int k = 1; k <= kHarmonicCount; ++k) harmonics[k] = THarmonic{1.0, 0.0};
}

double ColumnPosition(std::int64_t x, std::int64_t width) {
  return rules::ColumnPosition<Extended>(x, width);
}

std::int32_t ZeroLine(std::int32_t height) { return height / 2; }

std::int32_t RoundRow(const Extended& row, std::int32_t height) {
  return rules::RoundRow(row, height);
}

namespace {

// Runs of up to fast::kBatch columns through the double-precision path
// (in_double(first, n, rows, decided)); a row it leaves open is computed by
// the extended rules at its column's position (by_rules(u)).
template <class InDouble, class ByRules>
void RowsInBatches(std::int32_t width, std::int32_t first, std::int32_t count,
                   std::int32_t* rows, InDouble in_double, ByRules by_rules) {
  bool decided[fast::kBatch];
  while (count > 0) {
    // A run of 600 columns goes as 256, 256 and 88; a count of zero or less writes nothing.
    const int n = count < fast::kBatch ? static_cast<int>(count) : fast::kBatch;
    in_double(first, n, rows, decided);
    for (int i = 0; i < n; ++i) {
      // An undecided entry of rows holds no usable value, so it must be overwritten here, at the
      // same u the fast path tried.
      if (!decided[i]) rows[i] = by_rules(ColumnPosition(first + i, width));
    }
    first += n;
    count -= n;
    rows += n;
  }
}

}  // namespace

void StripRows(const THarmonic& harmonic, int k, std::int32_t width, std::int32_t height,
               std::int32_t first, std::int32_t count, std::int32_t* rows) {
  RowsInBatches(
      width, first, count, rows,
      [&](std::int32_t from, int n, std::int32_t* out, bool* decided) {
        fast::StripRows(harmonic, k, width, height, from, n, out, decided);
      },
      [&](double u) { return rules::StripRow<Extended>(harmonic, k, u, height); });
}

void SumRows(const THarmonics& harmonics, std::int32_t width, std::int32_t height,
             std::int32_t scale, std::int32_t first, std::int32_t count, std::int32_t* rows) {
  RowsInBatches(
      width, first, count, rows,
      [&](std::int32_t from, int n, std::int32_t* out, bool* decided) {
        fast::SumRows(harmonics, width, height, scale, from, n, out, decided);
      },
      [&](double u) { return rules::SumRow<Extended>(harmonics, u, height, scale); });
}

double AddRatio(double value, std::int64_t delta, std::int64_t size) {
  return rules::AddRatio<Extended>(value, delta, size);
}

std::int32_t SampleColumn(std::int32_t width, int j) {
  // The product is formed in 64 bits so a large width cannot overflow. Width 210 and j = 7 give
  // 1470 / 20 = 73; j = 20 gives the width itself, one past the last column.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(width) * j / 20);
}

}  // namespace ondavel
