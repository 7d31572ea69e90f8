// libFuzzer target: arbitrary values and operations through the software
// extended arithmetic, its sine and the fast double rows, each checked
// against the x87. Operations and conversions must agree bit for bit; the
// sine within one ulp of FSIN (which is not correctly rounded everywhere);
// rows exactly, unless a sine in them differs in its last bit.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/fast_rows.h"
#include "model/harmonics.h"
#include "model/row_rules.h"
#include "model/soft_extended.h"
#include "tests/support/x87_oracle.h"

namespace {

using namespace ondavel;
using test_support::Describe;
using test_support::PartsOf;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "ondavel-fuzz-arithmetic: %s\n", what.c_str());
  std::abort();
}

// Any extended value the x87 takes as an operand: the 80 bits as given, with
// the integer bit made to agree with the exponent (the x87 rejects the
// others as invalid encodings).
long double ExtendedFrom(FuzzedDataProvider& in) {
  // Zeroed in full because a long double may take more than the ten bytes filled below, and the
  // rest is copied too.
  unsigned char bytes[sizeof(long double)] = {};
  for (int i = 0; i < 10; ++i) bytes[i] = in.ConsumeIntegral<unsigned char>();
  // The exponent is the low 15 bits of the last two bytes; the mask 0x7F drops the sign, so
  // negative zeros and denormals count as well.
  const bool zero_exponent = (bytes[8] | ((bytes[9] & 0x7F) << 8)) == 0;
  if (zero_exponent) {
    // Bit 63, the explicit integer bit, is clear for zeros and denormals and set for normal
    // numbers, infinities and NaNs.
    bytes[7] &= 0x7F;
  } else {
    bytes[7] |= 0x80;
  }
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

double DoubleFrom(FuzzedDataProvider& in) {
  const auto bits = in.ConsumeIntegral<std::uint64_t>();
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// A double like the program's: mostly moderate, sometimes anything.
double ModelDouble(FuzzedDataProvider& in) {
  // One choice in four takes any bits, one an int16 in eighths (-4096 to 4095.875), and two an
  // int32 in 65536ths (-32768 to just under 32768). Both divisors are powers of two, so these
  // quotients are exact.
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return DoubleFrom(in);
    case 1: return static_cast<double>(in.ConsumeIntegral<std::int16_t>()) / 8.0;
    default: return static_cast<double>(in.ConsumeIntegral<std::int32_t>()) / 65536.0;
  }
}

void SameParts(const test_support::Parts& soft, const test_support::Parts& x87,
               const std::string& what) {
  // Two NaNs agree whatever their sign and payload; a NaN on one side only goes on to the
  // comparison.
  if (soft.nan && x87.nan) return;
  if (!(soft == x87)) Fail(what + ": software " + Describe(soft) + ", x87 " + Describe(x87));
}

void SameDouble(double soft, double x87, const std::string& what) {
  if (std::isnan(soft) && std::isnan(x87)) return;
  // Comparing bytes tells -0.0 from +0.0, which == would take as equal.
  if (std::memcmp(&soft, &x87, sizeof soft) != 0)
    Fail(what + ": software " + std::to_string(soft) + ", x87 " + std::to_string(x87));
}

// Runs each operation in both arithmetics on the same two operands. Zeros, infinities and NaNs are
// let through, so division by zero and unordered comparisons are checked as well. Only a is
// narrowed to double here.
void CheckOperations(long double a, long double b) {
  const SoftExtended sa = test_support::SoftOf(a), sb = test_support::SoftOf(b);
  const std::string operands = Describe(PartsOf(a)) + " and " + Describe(PartsOf(b));
  SameParts(PartsOf(sa + sb), PartsOf(a + b), "sum of " + operands);
  SameParts(PartsOf(sa - sb), PartsOf(a - b), "difference of " + operands);
  SameParts(PartsOf(sa * sb), PartsOf(a * b), "product of " + operands);
  SameParts(PartsOf(sa / sb), PartsOf(a / b), "quotient of " + operands);
  SameDouble(ToDouble(sa), static_cast<double>(a), "double of " + Describe(PartsOf(a)));
  if ((sa < sb) != (a < b) || (sa == sb) != (a == b)) Fail("comparison of " + operands);
}

// The sine within one ulp of FSIN's.
void CheckSine(long double x) {
  const long double fsin = ExtendedSine(x);
  const long double soft = test_support::ToLongDouble(Sine(test_support::SoftOf(x)));
  if (std::isnan(fsin) && std::isnan(soft)) return;
  // Equal values pass only with equal signs, so a zero of the wrong sign is not accepted here.
  if (soft == fsin && std::signbit(soft) == std::signbit(fsin)) return;
  // An extended significand has 64 bits, so the last bit of a value with exponent e is worth 2^(e
  // - 63): for 0.75, e is -1 and the ulp 2^-64.
  const long double ulp = std::ldexp(1.0L, std::ilogb(fsin) - 63);
  // Written as a negated <= so that a NaN from the software sine alone, for which the comparison
  // is false, fails too.
  if (!(std::fabs(soft - fsin) <= ulp))
    Fail("sine of " + Describe(PartsOf(x)) + ": software " + Describe(PartsOf(soft)) + ", x87 " +
         Describe(PartsOf(fsin)));
}

// Whether the software sine and FSIN differ for some harmonic's argument at u.
bool SinesDiffer(const THarmonics& h, int first, int last, double u) {
  // Forms each argument as the rows do, k * u + phase in turns and then times 2 pi, once in each
  // arithmetic, and compares the sines exactly, not within an ulp. Callers ask only after two rows
  // have differed, so the usual case doesn't pay for it.
  for (int k = first; k <= last; ++k) {
    const SoftExtended turns = SoftExtended(k) * SoftExtended(u) + SoftExtended(h[k].Phase);
    const X87Extended x87_turns = X87Extended(k) * X87Extended(u) + X87Extended(h[k].Phase);
    if (!(PartsOf(Sine(turns * SoftExtended::TwoPi())) ==
          PartsOf(Sine(x87_turns * X87Extended::TwoPi()))))
      return true;
  }
  return false;
}

// The x87 rows are the reference. The software rows may differ from them only where a sine does,
// since a last-bit difference can tip the rounding to another row. The fast rows get no such
// allowance: they may decline by returning false, but a row they do give must be the x87's.
void CheckRows(const THarmonics& h, int k, double u, std::int32_t height, std::int32_t scale) {
  const std::string where = "k " + std::to_string(k) + " u " + std::to_string(u) + " H " +
                            std::to_string(height) + " P " + std::to_string(scale);
  const std::int32_t strip = rules::StripRow<X87Extended>(h[k], k, u, height);
  if (rules::StripRow<SoftExtended>(h[k], k, u, height) != strip && !SinesDiffer(h, k, k, u))
    Fail("software strip row, " + where);
  std::int32_t row;
  // row is read only after the call has returned true.
  if (fast::StripRow(h[k], k, u, height, &row) && row != strip) Fail("fast strip row, " + where);
  const std::int32_t sum = rules::SumRow<X87Extended>(h, u, height, scale);
  // The sum draws on all five harmonics, so a differing sine in any one of them excuses it.
  if (rules::SumRow<SoftExtended>(h, u, height, scale) != sum && !SinesDiffer(h, 1, 5, u))
    Fail("software sum row, " + where);
  if (fast::SumRow(h, u, height, scale, &row) && row != sum) Fail("fast sum row, " + where);
}

// A batch of columns, as the views ask for them.
void CheckColumns(const THarmonics& h, int k, std::int32_t width, std::int32_t height,
                  std::int32_t first, int count) {
  // count must not exceed kBatch, the length of both arrays; the caller limits it.
  std::int32_t rows[fast::kBatch];
  bool decided[fast::kBatch];
  fast::StripRows(h[k], k, width, height, first, count, rows, decided);
  for (int i = 0; i < count; ++i) {
    // Column x of a view lies at u = 2x / width: column 50 of 200 is at 0.5. The quotient is
    // rounded as the x87 does it, to give the reference the exact u of that column.
    const double u = X87Extended::RoundedQuotient(2 * std::int64_t{first + i}, width);
    // Columns left undecided are skipped; only a wrong decision is a failure.
    if (decided[i] && rows[i] != rules::StripRow<X87Extended>(h[k], k, u, height))
      Fail("fast strip column " + std::to_string(first + i) + " of " + std::to_string(width));
  }
  // The same arrays are used again, so the strip's results have to be checked before this call.
  fast::SumRows(h, width, height, 78, first, count, rows, decided);
  for (int i = 0; i < count; ++i) {
    const double u = X87Extended::RoundedQuotient(2 * std::int64_t{first + i}, width);
    if (decided[i] && rows[i] != rules::SumRow<X87Extended>(h, u, height, 78))
      Fail("fast sum column " + std::to_string(first + i) + " of " + std::to_string(width));
  }
}

}  // namespace

// Reads the input as a run of small commands. The harmonics in h outlive each command: case 4 sets
// one, and cases 5 and 6 test rows with whatever has been set so far. Choosing the command uses up
// input, so the loop ends; values asked for after the data runs out come back as the lowest of
// their range.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  THarmonics h;
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
      case 0: CheckOperations(ExtendedFrom(in), ExtendedFrom(in)); break;
      case 1: {  // operands like the rules': doubles and integers
        const long double a = in.ConsumeBool() ? static_cast<long double>(DoubleFrom(in))
                                               : static_cast<long double>(in.ConsumeIntegral<std::int64_t>());
        CheckOperations(a, static_cast<long double>(ModelDouble(in)));
        break;
      }
      case 2: CheckSine(ExtendedFrom(in)); break;
      case 3: {  // arguments as the rules form them: turns times 2 pi
        const long double turns = static_cast<long double>(ModelDouble(in));
        // The product is formed once, so both sines get the same argument and only the sine itself
        // is under test.
        CheckSine(turns * 6.283185307179586477L);
        break;
      }
      case 4: {
        const int k = in.ConsumeIntegralInRange<int>(1, 5);
        h[k] = THarmonic{ModelDouble(in), ModelDouble(in)};
        break;
      }
      case 5: {
        const int k = in.ConsumeIntegralInRange<int>(1, 5);
        const std::int32_t width = in.ConsumeIntegralInRange<std::int32_t>(1, 1 << 20);
        const std::int32_t x = in.ConsumeIntegralInRange<std::int32_t>(0, width);
        // Either an arbitrary u or that of a real column; x may equal width, so the latter runs
        // from 0 to 2 inclusive.
        const double u = in.ConsumeBool() ? ModelDouble(in) : X87Extended::RoundedQuotient(2 * std::int64_t{x}, width);
        CheckRows(h, k, u, in.ConsumeIntegralInRange<std::int32_t>(1, 1 << 16),
                  in.ConsumeIntegralInRange<std::int32_t>(-1000, 1000));
        break;
      }
      case 6: {
        const int k = in.ConsumeIntegralInRange<int>(1, 5);
        const std::int32_t width = in.ConsumeIntegralInRange<std::int32_t>(1, 1 << 20);
        const std::int32_t first = in.ConsumeIntegralInRange<std::int32_t>(0, width - 1);
        // first is at most width - 1, so at least one column remains and the range is valid. With
        // width 10 and first 7, count is at most 3, which keeps the batch inside the view.
        const int count = in.ConsumeIntegralInRange<int>(1, std::min(fast::kBatch, width - first));
        CheckColumns(h, k, width, in.ConsumeIntegralInRange<std::int32_t>(1, 4096), first, count);
        break;
      }
      default: {
        const auto a = in.ConsumeIntegral<std::int64_t>();
        auto b = in.ConsumeIntegral<std::int64_t>();
        // Keeps a zero divisor from reaching either quotient.
        if (b == 0) b = 1;
        SameDouble(SoftExtended::RoundedQuotient(a, b), X87Extended::RoundedQuotient(a, b),
                   std::to_string(a) + " / " + std::to_string(b));
        break;
      }
    }
  }
  return 0;
}
