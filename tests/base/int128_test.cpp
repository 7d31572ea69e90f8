// The portable integers wider than 64 bits: the software arithmetic's
// unsigned helpers and the canvas's signed integer. Worked cases that hold on
// every target, and, where the compiler has a built-in 128-bit integer,
// random operands of every size against it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "base/int128.h"

namespace ondavel {
namespace {

// Checks two layers of arithmetic: free functions that pass 128 bits as an unsigned hi/lo pair,
// and a signed class used through its operators. Hand-worked cases come first and sit where a
// carry, a borrow, a sign or the boundary between halves matters. The two random tests compute
// each result twice, in the portable code and in the compiler's type, and end at the first
// mismatch. Their generators have constant seeds, so a failure repeats on the next run.
constexpr std::int64_t kTwo40 = std::int64_t{1} << 40;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

bool Same(wide::U128 a, wide::U128 b) { return a.hi == b.hi && a.lo == b.lo; }

TEST(Wide, ProductsDivisionAndCarriesAtTheTopOfTheRange) {
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  EXPECT_TRUE(Same(wide::MulWide(kAllOnes, kAllOnes), {kAllOnes - 1, 1}));
  EXPECT_TRUE(Same(wide::MulWide(std::uint64_t{1} << 32, std::uint64_t{1} << 32), {1, 0}));
  // 2^64 / 3, and a divisor with its top bit set (no normalising shift).
  std::uint64_t remainder = 0;
  // The high half, 1, is below the divisor, so the quotient fits in 64 bits: 2^64 = 3 *
  // 0x5555555555555555 + 1.
  EXPECT_EQ(wide::DivideWide(1, 0, 3, &remainder), 0x5555555555555555u);
  EXPECT_EQ(remainder, 1u);
  // With m = 2^64 - 1 the dividend is (m - 1) * 2^64 + m = m * m + (m - 1), which gives the
  // largest quotient and remainder that 64 bits allow.
  EXPECT_EQ(wide::DivideWide(kAllOnes - 1, kAllOnes, kAllOnes, &remainder), kAllOnes);
  EXPECT_EQ(remainder, kAllOnes - 1);
  std::uint64_t carry = 0;
  EXPECT_TRUE(Same(wide::Add({kAllOnes, kAllOnes}, {0, 1}, &carry), {0, 0}));
  EXPECT_EQ(carry, 1u);
  // carry still holds 1 from the call above, so this also checks that Add writes a 0 when nothing
  // leaves the top.
  EXPECT_TRUE(Same(wide::Add({0, kAllOnes}, {0, 1}, &carry), {1, 0}));
  EXPECT_EQ(carry, 0u);
  EXPECT_TRUE(Same(wide::Sub({1, 0}, {0, 1}), {0, kAllOnes}));
}

TEST(Wide, ShiftsKeepALostBitAsTheStickyBit) {
  // 0b1011 >> 2 is 0b10, and the lost 0b11 sets bit 0. The next case loses only zeros and stays
  // 0b10.
  EXPECT_TRUE(Same(wide::ShiftRightSticky({0, 0b1011}, 2), {0, 0b11}));
  EXPECT_TRUE(Same(wide::ShiftRightSticky({0, 0b1000}, 2), {0, 0b10}));
  EXPECT_TRUE(Same(wide::ShiftRightSticky({1, 1}, 64), {0, 1}));
  EXPECT_TRUE(Same(wide::ShiftRightSticky({2, 0}, 65), {0, 1}));
  // Past the full width nothing but the sticky bit can remain: 1 for a nonzero value, 0 for zero.
  EXPECT_TRUE(Same(wide::ShiftRightSticky({0, 1}, 200), {0, 1}));
  EXPECT_TRUE(Same(wide::ShiftRightSticky({0, 0}, 200), {0, 0}));
  EXPECT_TRUE(Same(wide::ShiftLeft({0, 3}, 63), {1, std::uint64_t{1} << 63}));
  // A built-in shift by the whole width of its type is undefined, so the helper has to give the
  // zero itself.
  EXPECT_TRUE(Same(wide::ShiftLeft({0, 3}, 128), {0, 0}));
  EXPECT_EQ(wide::CountLeadingZeros({0, 1}), 127);
  EXPECT_EQ(wide::CountLeadingZeros({1, 0}), 63);
  EXPECT_TRUE(wide::Less({0, kAllOnes}, {1, 0}));
  EXPECT_FALSE(wide::Less({1, 0}, {1, 0}));
}

TEST(Int128, ProductsWiderThan64BitsDivideBackExactly) {
  // (2^40 + 3)(2^40 + 5) = 2^80 + 2^43 + 15.
  const TInt128 p = TInt128{kTwo40 + 3} * (kTwo40 + 5);
  EXPECT_EQ(p, TInt128{kTwo40} * kTwo40 + (std::int64_t{1} << 43) + 15);
  EXPECT_EQ(p / (kTwo40 + 5), TInt128{kTwo40 + 3});
  EXPECT_EQ(p % (kTwo40 + 5), TInt128{0});
  EXPECT_EQ((p + 7) / (kTwo40 + 3), TInt128{kTwo40 + 5});
  // 7 is below the divisor, so adding it to the exact product moves only the remainder.
  EXPECT_EQ((p + 7) % (kTwo40 + 3), TInt128{7});
  // Both limits of 64 bits squared: 2^126 and (2^63 - 1)^2.
  EXPECT_EQ(TInt128{INT64_MIN} * INT64_MIN / INT64_MIN, TInt128{INT64_MIN});
  EXPECT_EQ(TInt128{INT64_MAX} * INT64_MAX / INT64_MAX, TInt128{INT64_MAX});
  // (2^63 - 1)^2 = 2^63 * (2^63 - 2) + 1, and the remainder stays positive although the divisor is
  // negative.
  EXPECT_EQ(TInt128{INT64_MAX} * INT64_MAX % INT64_MIN, TInt128{1});
}

TEST(Int128, DivisionTruncatesTowardZeroAndTheRemainderFollowsTheDividend) {
  // Rows satisfy a = b * quotient + remainder, as in -7 = 2 * -3 - 1. The INT64_MIN row is the
  // exception: its quotient has no 64-bit form, so the loop checks it separately and doesn't read
  // its last two fields.
  struct TCase {
    std::int64_t a, b, quotient, remainder;
  };
  const TCase cases[] = {{7, 2, 3, 1},    {-7, 2, -3, -1}, {7, -2, -3, 1},
                         {-7, -2, 3, -1}, {0, -5, 0, 0},   {1, 3, 0, 1},
                         {-1, 3, 0, -1},  {INT64_MIN, -1, 0, 0}};
  for (const TCase& c : cases) {
    const TInt128 a{c.a};
    if (c.a == INT64_MIN) {
      // 2^63 does not fit in 64 bits, but does in 128.
      EXPECT_EQ(a / c.b, TInt128{INT64_MAX} + 1);
      continue;
    }
    EXPECT_EQ(a / c.b, TInt128{c.quotient}) << c.a << " / " << c.b;
    EXPECT_EQ(a % c.b, TInt128{c.remainder}) << c.a << " % " << c.b;
  }
}

TEST(Int128, OrderAcrossTheSignAndTheHalves) {
  const TInt128 two64 = TInt128{std::int64_t{1} << 32} * (std::int64_t{1} << 32);
  // Strictly ascending, so comparing the indices gives the expected answer for every pair, equal
  // ones included.
  const TInt128 ordered[] = {-(two64 * kTwo40), -two64, TInt128{INT64_MIN}, TInt128{-1},
                             TInt128{0},         TInt128{1}, TInt128{INT64_MAX}, two64,
                             two64 * kTwo40};
  for (std::size_t i = 0; i < std::size(ordered); ++i)
    for (std::size_t j = 0; j < std::size(ordered); ++j) {
      EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " < " << j;
      EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " == " << j;
    }
  EXPECT_EQ(static_cast<std::int64_t>(two64 * 3 / 3 - two64 + INT64_MIN), INT64_MIN);
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 Builtin;
__extension__ typedef unsigned __int128 UnsignedBuiltin;

TEST(Wide, AgreesWithTheBuiltInTypeOnRandomOperands) {
  std::mt19937_64 random(64);
  // The random shift spreads operands over all bit lengths; unshifted ones would nearly all be
  // close to 64 bits long.
  auto operand = [&]() -> std::uint64_t { return random() >> (random() % 64); };
  for (int i = 0; i < 200'000; ++i) {
    const std::uint64_t a = operand(), b = operand();
    const UnsignedBuiltin p = UnsignedBuiltin{a} * b;
    const wide::U128 ours = wide::MulWide(a, b);
    ASSERT_EQ(ours.hi, static_cast<std::uint64_t>(p >> 64)) << a << " * " << b;
    ASSERT_EQ(ours.lo, static_cast<std::uint64_t>(p)) << a << " * " << b;
    // The product divided by a divisor above its high half.
    const std::uint64_t d = ours.hi + 1 + (operand() >> 1);
    // A sum past 2^64 comes back at or below the high half, where the quotient would no longer fit
    // in 64 bits. For example, a high half of 2^64 - 2 plus 1 plus 1 gives 0.
    if (d <= ours.hi) continue;  // wrapped
    std::uint64_t remainder = 0;
    const std::uint64_t q = wide::DivideWide(ours.hi, ours.lo, d, &remainder);
    ASSERT_EQ(q, static_cast<std::uint64_t>(p / d)) << a << " * " << b << " / " << d;
    ASSERT_EQ(remainder, static_cast<std::uint64_t>(p % d)) << a << " * " << b << " % " << d;
  }
}

TEST(Int128, AgreesWithTheBuiltInTypeOnRandomOperands) {
  std::mt19937_64 random(128);
  // Operands of every bit length up to 64, either sign: products up to 128
  // bits, and quotients of every size.
  auto operand = [&]() -> std::int64_t {
    // bits = 0 shifts by 63 and leaves 0 or 1; bits = 63 keeps the whole word, whose cast may
    // already be negative.
    const int bits = static_cast<int>(random() % 64);
    const std::int64_t v = static_cast<std::int64_t>(random() >> (63 - bits));
    return random() % 2 ? -v : v;
  };
  // Rebuilds the built-in value from its signed high half and two 32-bit pieces of the low half.
  // The low half is split because one of 2^63 or more would turn negative in int64_t. For -1 this
  // gives -2^64 + (2^32 - 1) + (2^32 - 1) * 2^32 = -1.
  auto same = [](TInt128 ours, Builtin theirs) {
    return ours == TInt128{static_cast<std::int64_t>(theirs >> 64)} * (std::int64_t{1} << 32) *
                           (std::int64_t{1} << 32) +
                       TInt128{static_cast<std::int64_t>(theirs & 0xFFFFFFFF)} +
                       TInt128{static_cast<std::int64_t>((theirs >> 32) & 0xFFFFFFFF)} *
                           (std::int64_t{1} << 32);
  };
  for (int i = 0; i < 200'000; ++i) {
    const std::int64_t a = operand(), b = operand(), c = operand();
    // The product is at most 2^126 in size and c at most 2^63, so the sum cannot overflow a signed
    // 128-bit type.
    const TInt128 wide = TInt128{a} * b + c;
    const Builtin builtin = Builtin{a} * b + c;
    ASSERT_TRUE(same(wide, builtin)) << a << " * " << b << " + " << c;
    if (c == 0) continue;
    ASSERT_TRUE(same(wide / c, builtin / c)) << a << " * " << b << " + " << c << " / " << c;
    ASSERT_TRUE(same(wide % c, builtin % c)) << a << " * " << b << " + " << c << " % " << c;
    ASSERT_EQ(wide < TInt128{c}, builtin < c);
  }
}
#endif

}  // namespace
}  // namespace ondavel
