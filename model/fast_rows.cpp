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
//    error < 2^-53.9), g = f' - q/4 with q = the integer nearest 4 f' (exact,
//    |g| <= 1/8). sin(2 pi f') is then +-sin(2 pi g) or +-cos(2 pi g), taken
//    from their Taylor polynomials to degree 13 and 14 in g (|2 pi g| <=
//    pi/4): the first terms left out are below 2^-45.5 and 2^-50; the
//    coefficients (each within 2^-53 relative) and the Horner steps (at most
//    24 roundings, on sums of absolute terms below cosh(pi/4) < 1.33) add
//    below 2^-47.6; the reduction error above adds 2 pi 2^-53.9 < 2^-51.2.
//    So |s^ - sin(2 pi (k u + Phase))| <= 2^-44.8, and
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

namespace ondavel::fast {

#if FLT_EVAL_METHOD == 0

namespace {

constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52: x + kRound - kRound rounds x
constexpr double kMaxTurns = 1048576.0;        // 2^20
constexpr double kMaxRow = 1073741824.0;       // 2^30

// Nearest integer, ties to even, for |x| < 2^51 (in the default rounding mode).
inline double Nearest(double x) { return (x + kRound) - kRound; }

// sin(2 pi g) and cos(2 pi g) for |g| <= 1/8: Taylor polynomials to degree 13
// and 14; the coefficients are (2 pi)^n / n! rounded to double.
inline double SinTurns(double g) {
  const double z = g * g;
  double p = -0x1.e8f434d018d63p+1;                   // n = 13
  p = p * z + 0x1.e3074fde8871fp+3;                   // 11
  p = p * z - 0x1.50783487ee782p+5;                   // 9
  p = p * z + 0x1.32d2cce62bd86p+6;                   // 7
  p = p * z - 0x1.466bc6775aae2p+6;                   // 5
  p = p * z + 0x1.4abbce625be53p+5;                   // 3 (with sign -, see below)
  p = p * z;
  // sin(2 pi g) = 2 pi g - (2pi)^3 g^3 / 3! + ... : p holds
  // z ((2pi)^3/3! - z ((2pi)^5/5! - ...)) with the signs above.
  return g * (0x1.921fb54442d18p+2 - p);
}

inline double CosTurns(double g) {
  const double z = g * g;
  double p = 0x1.b6e24f44b128fp+0;                    // n = 14
  p = p * z - 0x1.f9d38a3763cc3p+2;                   // 12
  p = p * z + 0x1.a6d1f2a204a8cp+4;                   // 10
  p = p * z - 0x1.e1f506891babbp+5;                   // 8
  p = p * z + 0x1.55d3c7e3cbffap+6;                   // 6
  p = p * z - 0x1.03c1f081b5ac4p+6;                   // 4
  p = p * z + 0x1.3bd3cc9be45dep+4;                   // 2
  return 1.0 - p * z;
}

// One harmonic's contribution t^ and its bound Et; false outside the bounds.
struct Term {
  double value;
  double error;
};

inline bool TermAt(const THarmonic& harmonic, int k, double u, Term* term) {
  const double phase = harmonic.Phase;
  const double amplitude = harmonic.Amplitude;
  if (!(std::fabs(u) < kMaxTurns && std::fabs(phase) < kMaxTurns && k >= 1 && k <= 5 &&
        std::fabs(amplitude) < 1e300))
    return false;
  // k u exactly, as k u_hi + k u_lo with u_hi of 50 bits.
  const double split = 9.0 * u;  // (2^3 + 1) u
  const double u_hi = split - (split - u);
  const double u_lo = u - u_hi;
  const double kd = k;
  const double p_hi = kd * u_hi, p_lo = kd * u_lo;
  // TwoSum: s1 + e1 = p_hi + phase exactly.
  const double s1 = p_hi + phase;
  const double bb = s1 - p_hi;
  const double e1 = (p_hi - (s1 - bb)) + (phase - bb);
  const double f = s1 - Nearest(s1);
  const double turn = f + (e1 + p_lo);
  const double quarter = Nearest(4.0 * turn);
  const double g = turn - 0.25 * quarter;
  double sine;
  switch (static_cast<int>(quarter) & 3) {
    case 0: sine = SinTurns(g); break;
    case 1: sine = CosTurns(g); break;
    case 2: sine = -SinTurns(g); break;
    default: sine = -CosTurns(g); break;
  }
  const double scale = 0.45 * amplitude;
  const double m = std::fabs(scale) * (1.0 + 0x1p-51);
  const double sine_error = 0x1p-44 + 0x1p-59 * (std::fabs(s1) + 2.0);
  term->value = sine * scale;
  term->error = m * (sine_error + 0x1p-50);
  return true;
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

bool StripRow(const THarmonic& harmonic, int k, double u, std::int32_t height, std::int32_t* row) {
  if (height < 1) return false;
  Term t;
  if (!TermAt(harmonic, k, u, &t)) return false;
  if (harmonic.Amplitude == 0.0) {
    // t = +-0 exactly: the row is 0.5 H, an exact half for odd H.
    const std::int32_t half = height / 2;
    *row = (height % 2 == 0 || half % 2 == 0) ? half : half + 1;
    return true;
  }
  const double h = height;
  const double v = 0.5 - t.value;
  return Decide(v * h, h * (t.error + 0x1p-49 * std::fabs(v)), row);
}

bool SumRow(const THarmonics& harmonics, double u, std::int32_t height, std::int32_t scale,
            std::int32_t* row) {
  if (height < 1) return false;
  double sum = 0.0;
  double error = 0.0;
  for (int k = 1; k <= kHarmonicCount; ++k) {
    Term t;
    if (!TermAt(harmonics[k], k, u, &t)) return false;
    sum += t.value;
    error += t.error + 0x1p-51 * (std::fabs(sum) + error + t.error);
  }
  const double p = scale;
  const double product = p * sum;
  const double v = 0.5 * height - product;
  return Decide(v, std::fabs(p) * error + 0x1p-51 * (std::fabs(product) + std::fabs(v)), row);
}

#else

bool Available() { return false; }
bool StripRow(const THarmonic&, int, double, std::int32_t, std::int32_t*) { return false; }
bool SumRow(const THarmonics&, double, std::int32_t, std::int32_t, std::int32_t*) { return false; }

#endif

}  // namespace ondavel::fast
