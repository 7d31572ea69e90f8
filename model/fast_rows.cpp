// The fast rows and their error analysis.
//
// What the exact rules compute (every operation rounded to a 64-bit
// significand, "RN64", relative error at most 2^-64 each):
//   tau = RN64(k u + Phase)               (k u itself is exact: <= 56 bits)
//   a   = RN64(tau * 2pi64)               (2pi64 = 2 pi (1 + d), |d| <= 2^-64)
//   s   = FSIN(a)
//   c   = RN64(0.45_64 * Amplitude)       (0.45_64 = 0.45 (1 + d))
//   t   = RN64(s c)
//   strip: V = RN64(RN64(0.5 - t) H);  sum: S = RN53(RN64(S + t_k)) for k = 1..5,
//          V = RN64(0.5 Hs - RN64(P S))
//   row = V rounded half to even.
//
// 1. The sine. |a - 2 pi (k u + Phase)| <= 3.01 2^-64 |2 pi tau|. FSIN reduces
//    a by n quarter turns of p66 instead of pi (|p66 - pi| < 4.05e-21, |n| <=
//    4 |tau| + 1) and rounds the result to within one ulp (<= 2^-63; the
//    software sine rounds correctly, within half of that). So, with
//    T = |tau| + 1 and the sine 1-Lipschitz,
//      |s - sin(2 pi (k u + Phase))| <= 2^-63 + 2^-66 T + 2^-59.7 T
//                                    <= 2^-59 T.
// 2. Here, in double: k u = k u_hi + k u_lo exactly (u split so that both
//    products are exact, k <= 5), s1 = k u_hi + Phase with its rounding error
//    e1 found exactly (TwoSum), i = the integer nearest s1, f = s1 - i (exact),
//    f' = f + (e1 + k u_lo) (two roundings of numbers below 2^-20 and 0.51:
//    error < 2^-53.9), g = f' - h/2 with h = the integer nearest 2 f' (exact,
//    |g| <= 1/4). sin(2 pi f') is then (-1)^h sin(2 pi g), taken from its
//    Taylor polynomial to degree 19 in g (|2 pi g| <= pi/2): the first term
//    left out is below 2^-51.7; the coefficients (each within 2^-53 relative)
//    and the Horner steps (at most 24 roundings, on sums of absolute terms
//    below sinh(pi/2) < 2.31) add below 2^-46.5; the reduction error above
//    adds 2 pi 2^-53.9 < 2^-51.2.
//    So |s^ - sin(2 pi (k u + Phase))| <= 2^-46, and
//      |s^ - s| <= Es = 2^-44 + 2^-59 T.
// 3. The term. c^ = RN53(0.45 Amplitude) is within 2^-51.9 relative of c;
//    t^ = RN53(s^ c^). With M = |c^| (1 + 2^-51) >= 0.45 |Amplitude|:
//      |t^ - t| <= M Es + M (2^-51.9 + 2^-53 + 2^-64) (1 + 2^-44)
//               <= Et = M (Es + 2^-50).
// 4. A strip row: V^ = RN53(RN53(0.5 - t^) H). The two roundings on either
//    side add at most 2^-52 |v^| H and 2^-52 |V^| (<= 2^-52 H |v^| (1 +
//    2^-52)) to H Et:
//      |V^ - V| <= B = H (Et + 2^-49 |v^|).
// 5. A sum row: S^_k = RN53(S^_(k-1) + t^_k). Each step adds its term's Et and
//    the roundings of both sums (RN53 and RN53(RN64) of numbers within
//    |S^_k| + E_(k-1) + Et of 0, each below 2^-52 of that):
//      E_k = E_(k-1) + Et_k + 2^-51 (|S^_k| + E_(k-1) + Et_k),
//    and V^ = RN53(0.5 Hs - RN53(P S^_5)) adds |P| E_5 and 2^-51 (|P S^| +
//    |V^|) for the three roundings of the products and the difference.
// 6. The decision. r = the integer nearest V^ and d = |V^ - r| (both exact).
//    When d + B < 0.5 - 2^-40 no half lies within B of V^, so V rounds to r;
//    the 2^-40 covers the roundings in B and d themselves (all < 2^-52, since
//    B < 0.5). Otherwise the row is left to the exact rules.
// The bounds hold for |tau| < 2^20, |V^| < 2^30 and finite inputs, which the
// code checks; each operation must be one rounding to double: doubles kept in
// x87 registers, or products fused into multiply-adds, would break steps 2 and
// 3 (the model is built with -ffp-contract=off, and this is switched off where
// FLT_EVAL_METHOD != 0).
#include "model/fast_rows.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace ondavel::fast {

#if FLT_EVAL_METHOD == 0

namespace {

constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52: x + kRound - kRound rounds x
constexpr double kMaxTurns = 1048576.0;        // 2^20
constexpr double kMaxRow = 1073741824.0;       // 2^30

// Nearest integer, ties to even, for |x| < 2^51 (in the default rounding mode).
inline double Nearest(double x) { return (x + kRound) - kRound; }

// sin(2 pi g) for |g| <= 1/4: the Taylor polynomial to degree 19, with the
// coefficients (2 pi)^n / n! rounded to double.
inline double SinTurns(double g) {
  const double z = g * g;
  double p = 0x1.8a404211f9547p-7;   // n = 19
  p = p * z - 0x1.aaec32af93359p-4;  // 17
  p = p * z + 0x1.6fadb9f155744p-1;  // 15
  p = p * z - 0x1.e8f434d018d63p+1;  // 13
  p = p * z + 0x1.e3074fde8871fp+3;  // 11
  p = p * z - 0x1.50783487ee782p+5;  // 9
  p = p * z + 0x1.32d2cce62bd86p+6;  // 7
  p = p * z - 0x1.466bc6775aae2p+6;  // 5
  p = p * z + 0x1.4abbce625be53p+5;  // 3
  return g * (0x1.921fb54442d18p+2 - p * z);
}

// What the terms of one harmonic share across columns; valid is false
// outside the bounds (then nothing is decided).
struct Harmonic {
  bool valid;
  double k;
  double phase;
  double scale;  // c^ = 0.45 Amplitude
  double m;      // |c^| (1 + 2^-51)
};

inline Harmonic Prepare(const THarmonic& harmonic, int k) {
  const double scale = 0.45 * harmonic.Amplitude;
  return Harmonic{std::fabs(harmonic.Phase) < kMaxTurns && k >= 1 && k <= 5 &&
                      std::fabs(harmonic.Amplitude) < 1e300,
                  static_cast<double>(k), harmonic.Phase, scale, std::fabs(scale) * (1.0 + 0x1p-51)};
}

// The term t^ at u and its bound Et (step 3), for |u| < 2^20 and a valid
// harmonic. Without branches: both polynomials are evaluated and one taken.
inline void Term(const Harmonic& h, double u, double* value, double* error) {
  // k u exactly, as k u_hi + k u_lo with u_hi of 50 bits.
  const double split = 9.0 * u;  // (2^3 + 1) u
  const double u_hi = split - (split - u);
  const double u_lo = u - u_hi;
  const double p_hi = h.k * u_hi, p_lo = h.k * u_lo;
  // TwoSum: s1 + e1 = p_hi + phase exactly.
  const double s1 = p_hi + h.phase;
  const double bb = s1 - p_hi;
  const double e1 = (p_hi - (s1 - bb)) + (h.phase - bb);
  const double f = s1 - Nearest(s1);
  const double turn = f + (e1 + p_lo);
  // turn = g + half / 2 with |g| <= 1/4: sin(2 pi turn) = (-1)^half sin(2 pi g).
  const double half = Nearest(2.0 * turn);  // -1, 0 or 1
  const double g = turn - 0.5 * half;
  const double sine = SinTurns(g) * (1.0 - 2.0 * (half * half));
  *value = sine * h.scale;
  *error = h.m * (0x1p-44 + 0x1p-59 * (std::fabs(s1) + 2.0) + 0x1p-50);
}

// The five harmonics of the sum, prepared; false if any is outside the bounds.
inline bool PrepareAll(const THarmonics& harmonics, Harmonic (&h)[kHarmonicCount]) {
  bool valid = true;
  for (int k = 1; k <= kHarmonicCount; ++k) {
    h[k - 1] = Prepare(harmonics[k], k);
    valid = valid && h[k - 1].valid;
  }
  return valid;
}

// A strip row's value V^ at a term t^ with bound Et, and its bound B (step 4).
inline double StripValue(double value, double error, double height, double* bound) {
  const double v = 0.5 - value;
  *bound = height * (error + 0x1p-49 * std::fabs(v));
  return v * height;
}

// The sum S^_5 at u and the recurrence E_k for its bound (step 5), then the
// sum row's value V^ and its bound; half is 0.5 Hs, p the scale P.
inline double SumValue(const Harmonic (&h)[kHarmonicCount], double u, double half, double p,
                       double* bound) {
  double sum = 0.0, error = 0.0;
  auto add = [&](const Harmonic& harmonic) {
    double value, term_error;
    Term(harmonic, u, &value, &term_error);
    sum += value;
    error += term_error + 0x1p-51 * (std::fabs(sum) + error + term_error);
  };
  static_assert(kHarmonicCount == 5);
  add(h[0]);
  add(h[1]);
  add(h[2]);
  add(h[3]);
  add(h[4]);
  const double product = p * sum;
  const double v = half - product;
  *bound = std::fabs(p) * error + 0x1p-51 * (std::fabs(product) + std::fabs(v));
  return v;
}

// u = 2x / W as the rules round it (twice: extended, then double), or
// *exact false where the double quotient cannot be shown to be that. q =
// RN53(2x / W) and its residual e = 2x - q W exactly (Dekker's product; the
// residual of a correctly rounded quotient is a double), so 2x / W = q + d
// with d = e / W, here within 2^-52 relative. q is the rules' u unless
// rounding 2x / W to 64 bits first lands on a midpoint next to q, which needs
// |d| within 2^-64 |q| of half an ulp of q. So q stands when q + (d +- eps)
// still rounds to q for eps = 2^-62 |q|, which covers that and the error of d
// (a tie at the edge rounding back to q is covered too: eps is four times
// what is needed).
inline double Position(double twice_x, double w, double inverse_w, bool* exact) {
  const double q = twice_x / w;
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double cq = kSplit * q, qh = cq - (cq - q), ql = q - qh;
  const double cb = kSplit * w, bh = cb - (cb - w), bl = w - bh;
  const double p = q * w;
  const double p_error = ((qh * bh - p) + qh * bl + ql * bh) + ql * bl;
  const double d = ((twice_x - p) - p_error) * inverse_w;
  const double eps = std::fabs(q) * 0x1p-62;
  *exact = (q + (d + eps) == q) & (q + (d - eps) == q);
  return q;
}

// The nearest integer to v, when no half lies within `bound` of v.
inline bool Decide(double v, double bound, std::int32_t* row) {
  if (!(std::fabs(v) < kMaxRow && bound < 0.25)) return false;
  const double r = Nearest(v);
  if (std::fabs(v - r) + bound < 0.5 - 0x1p-40) {
    *row = static_cast<std::int32_t>(r);
    return true;
  }
  return false;
}

}  // namespace

bool Available() { return true; }

// Round half to even of 0.5 H: the row of a harmonic of amplitude 0.
inline std::int32_t FlatRow(std::int32_t height) {
  const std::int32_t half = height / 2;
  return (height % 2 == 0 || half % 2 == 0) ? half : half + 1;
}

bool StripRow(const THarmonic& harmonic, int k, double u, std::int32_t height, std::int32_t* row) {
  const Harmonic h = Prepare(harmonic, k);
  if (!(height >= 1 && h.valid && std::fabs(u) < kMaxTurns)) return false;
  if (harmonic.Amplitude == 0.0) {
    // t = +-0 exactly: the row is 0.5 H, an exact half for odd H.
    *row = FlatRow(height);
    return true;
  }
  double value, error, bound;
  Term(h, u, &value, &error);
  const double v = StripValue(value, error, height, &bound);
  return Decide(v, bound, row);
}

bool SumRow(const THarmonics& harmonics, double u, std::int32_t height, std::int32_t scale,
            std::int32_t* row) {
  Harmonic h[kHarmonicCount];
  if (!(PrepareAll(harmonics, h) && height >= 1 && std::fabs(u) < kMaxTurns)) return false;
  double bound;
  const double v = SumValue(h, u, 0.5 * height, scale, &bound);
  return Decide(v, bound, row);
}

// The batch loops are also built for AVX2 where GCC can pick a version by
// processor at run time: the same operations, four columns at a time, with
// the same results (-ffp-contract=off keeps multiplies and adds apart).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define ONDAVEL_BATCH_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ONDAVEL_BATCH_CLONES
#endif

// Step 6 for a batch: the row where decided, 0 elsewhere, as doubles.
inline double DecidedRow(double v, double bound, bool ok, double* decided) {
  const double r = Nearest(v);
  ok = ok & (std::fabs(v) < kMaxRow) & (bound < 0.25) & (std::fabs(v - r) + bound < 0.5 - 0x1p-40);
  *decided = ok ? 1.0 : 0.0;
  return ok ? r : 0.0;
}

// The columns of a batch as doubles, and the results, so that the loops over
// them hold doubles only.
struct Batch {
  double x[kBatch];
  double row[kBatch];
  double decided[kBatch];
  void Start(std::int32_t first, int count) {
    for (int i = 0; i < count; ++i) x[i] = static_cast<double>(first + i);
  }
  void Finish(int count, std::int32_t* rows, bool* decided_out) const {
    for (int i = 0; i < count; ++i) {
      rows[i] = static_cast<std::int32_t>(row[i]);
      decided_out[i] = decided[i] != 0.0;
    }
  }
};

ONDAVEL_BATCH_CLONES
void StripRows(const THarmonic& harmonic, int k, std::int32_t width, std::int32_t height,
               std::int32_t first, int count, std::int32_t* rows, bool* decided) {
  const Harmonic h = Prepare(harmonic, k);
  if (!(h.valid && height >= 1 && width >= 1 && width < kMaxTurns)) {
    for (int i = 0; i < count; ++i) decided[i] = false;
    return;
  }
  if (harmonic.Amplitude == 0.0) {  // the row does not depend on the position
    for (int i = 0; i < count; ++i) {
      rows[i] = FlatRow(height);
      decided[i] = true;
    }
    return;
  }
  const double w = width, hd = height, inverse_w = 1.0 / w;
  Batch b;
  b.Start(first, count);
  for (int i = 0; i < count; ++i) {
    bool exact;
    const double u = Position(2.0 * b.x[i], w, inverse_w, &exact);
    double value, error, bound;
    Term(h, u, &value, &error);
    const double v = StripValue(value, error, hd, &bound);
    b.row[i] = DecidedRow(v, bound, exact, &b.decided[i]);
  }
  b.Finish(count, rows, decided);
}

ONDAVEL_BATCH_CLONES
void SumRows(const THarmonics& harmonics, std::int32_t width, std::int32_t height,
             std::int32_t scale, std::int32_t first, int count, std::int32_t* rows,
             bool* decided) {
  Harmonic h[kHarmonicCount];
  if (!(PrepareAll(harmonics, h) && height >= 1 && width >= 1 && width < kMaxTurns)) {
    for (int i = 0; i < count; ++i) decided[i] = false;
    return;
  }
  const double w = width, inverse_w = 1.0 / w, half = 0.5 * height, p = scale;
  Batch b;
  b.Start(first, count);
  for (int i = 0; i < count; ++i) {
    bool exact;
    const double u = Position(2.0 * b.x[i], w, inverse_w, &exact);
    double bound;
    const double v = SumValue(h, u, half, p, &bound);
    b.row[i] = DecidedRow(v, bound, exact, &b.decided[i]);
  }
  b.Finish(count, rows, decided);
}

#else

bool Available() { return false; }
bool StripRow(const THarmonic&, int, double, std::int32_t, std::int32_t*) { return false; }
bool SumRow(const THarmonics&, double, std::int32_t, std::int32_t, std::int32_t*) { return false; }
void StripRows(const THarmonic&, int, std::int32_t, std::int32_t, std::int32_t, int count,
               std::int32_t*, bool* decided) {
  for (int i = 0; i < count; ++i) decided[i] = false;
}
void SumRows(const THarmonics&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, int count,
             std::int32_t*, bool* decided) {
  for (int i = 0; i < count; ++i) decided[i] = false;
}

#endif

}  // namespace ondavel::fast
