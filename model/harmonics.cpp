#include "model/harmonics.h"

#include "model/fast_rows.h"
#include "model/row_rules.h"

namespace ondavel {

void ResetToDefaults(THarmonics& harmonics) {
  for (int k = 1; k <= kHarmonicCount; ++k) harmonics[k] = THarmonic{1.0, 0.0};
}

double ColumnPosition(std::int64_t x, std::int64_t width) {
  return rules::ColumnPosition<Extended>(x, width);
}

Extended Contribution(const THarmonic& harmonic, int k, double u) {
  return rules::Contribution<Extended>(harmonic, k, u);
}

double SumAt(const THarmonics& harmonics, double u) {
  return rules::SumAt<Extended>(harmonics, u);
}

std::int32_t ZeroLine(std::int32_t height) { return height / 2; }

std::int32_t RoundRow(const Extended& row, std::int32_t height) {
  return rules::RoundRow(row, height);
}

std::int32_t StripRow(const THarmonic& harmonic, int k, double u, std::int32_t height) {
  std::int32_t row;
  if (fast::StripRow(harmonic, k, u, height, &row)) return row;
  return rules::StripRow<Extended>(harmonic, k, u, height);
}

std::int32_t SumRow(const THarmonics& harmonics, double u, std::int32_t height,
                    std::int32_t scale) {
  std::int32_t row;
  if (fast::SumRow(harmonics, u, height, scale, &row)) return row;
  return rules::SumRow<Extended>(harmonics, u, height, scale);
}

void StripRows(const THarmonic& harmonic, int k, std::int32_t width, std::int32_t height,
               std::int32_t first, std::int32_t count, std::int32_t* rows) {
  bool decided[fast::kBatch];
  while (count > 0) {
    const int n = count < fast::kBatch ? static_cast<int>(count) : fast::kBatch;
    fast::StripRows(harmonic, k, width, height, first, n, rows, decided);
    for (int i = 0; i < n; ++i) {
      if (!decided[i])
        rows[i] = rules::StripRow<Extended>(harmonic, k, ColumnPosition(first + i, width), height);
    }
    first += n;
    count -= n;
    rows += n;
  }
}

void SumRows(const THarmonics& harmonics, std::int32_t width, std::int32_t height,
             std::int32_t scale, std::int32_t first, std::int32_t count, std::int32_t* rows) {
  bool decided[fast::kBatch];
  while (count > 0) {
    const int n = count < fast::kBatch ? static_cast<int>(count) : fast::kBatch;
    fast::SumRows(harmonics, width, height, scale, first, n, rows, decided);
    for (int i = 0; i < n; ++i) {
      if (!decided[i])
        rows[i] = rules::SumRow<Extended>(harmonics, ColumnPosition(first + i, width), height, scale);
    }
    first += n;
    count -= n;
    rows += n;
  }
}

double AddRatio(double value, std::int64_t delta, std::int64_t size) {
  return rules::AddRatio<Extended>(value, delta, size);
}

std::int32_t SampleColumn(std::int32_t width, int j) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(width) * j / 20);
}

}  // namespace ondavel
