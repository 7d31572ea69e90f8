// The canvas's portable 128-bit integer: worked cases that hold on every
// target, and, where the compiler has a built-in 128-bit integer, random
// operands of every size against it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "platform/int128.h"

namespace ondavel {
namespace {

// Drives TInt128 through its arithmetic, comparisons and conversion back to 64 bits, starting from
// 64-bit values whose products need the upper half. Fixed cases come first. The random test runs
// the same expressions in both types and turns the built-in result into a TInt128 to compare them,
// so its verdict on division also rests on TInt128's own multiplication, addition and equality.
constexpr std::int64_t kTwo40 = std::int64_t{1} << 40;

TEST(Int128, ProductsWiderThan64BitsDivideBackExactly) {
  // (2^40 + 3)(2^40 + 5) = 2^80 + 2^43 + 15.
  const TInt128 p = TInt128{kTwo40 + 3} * (kTwo40 + 5);
  EXPECT_EQ(p, TInt128{kTwo40} * kTwo40 + (std::int64_t{1} << 43) + 15);
  EXPECT_EQ(p / (kTwo40 + 5), TInt128{kTwo40 + 3});
  EXPECT_EQ(p % (kTwo40 + 5), TInt128{0});
  // p + 7 is (2^40 + 3)(2^40 + 5) + 7, so dividing by one factor gives the other and leaves 7.
  EXPECT_EQ((p + 7) / (kTwo40 + 3), TInt128{kTwo40 + 5});
  EXPECT_EQ((p + 7) % (kTwo40 + 3), TInt128{7});
  // Both limits of 64 bits squared: 2^126 and (2^63 - 1)^2.
  EXPECT_EQ(TInt128{INT64_MIN} * INT64_MIN / INT64_MIN, TInt128{INT64_MIN});
  EXPECT_EQ(TInt128{INT64_MAX} * INT64_MAX / INT64_MAX, TInt128{INT64_MAX});
  EXPECT_EQ(TInt128{INT64_MAX} * INT64_MAX % INT64_MIN, TInt128{1});
}

TEST(Int128, DivisionTruncatesTowardZeroAndTheRemainderFollowsTheDividend) {
  struct TCase {
    // Held in 64 bits, so the row for INT64_MIN / -1 cannot state its quotient, 2^63; the loop
    // handles that row apart.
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
  // 2^64 is out of reach of a 64-bit shift, so it is made as 2^32 * 2^32.
  const TInt128 two64 = TInt128{std::int64_t{1} << 32} * (std::int64_t{1} << 32);
  const TInt128 ordered[] = {-(two64 * kTwo40), -two64, TInt128{INT64_MIN}, TInt128{-1},
                             TInt128{0},         TInt128{1}, TInt128{INT64_MAX}, two64,
                             two64 * kTwo40};
  for (std::size_t i = 0; i < std::size(ordered); ++i)
    for (std::size_t j = 0; j < std::size(ordered); ++j) {
      EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " < " << j;
      EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " == " << j;
    }
  // The steps pass through 3 * 2^64 and return to 0 before INT64_MIN is added, so the value fits
  // again when it is narrowed.
  EXPECT_EQ(static_cast<std::int64_t>(two64 * 3 / 3 - two64 + INT64_MIN), INT64_MIN);
}

#if defined(__SIZEOF_INT128__)
// __extension__ keeps pedantic builds from warning about a type outside ISO C++.
__extension__ typedef __int128 Builtin;

TEST(Int128, AgreesWithTheBuiltInTypeOnRandomOperands) {
  std::mt19937_64 random(128);
  // Operands of every bit length up to 64, either sign: products up to 128
  // bits, and quotients of every size.
  auto operand = [&]() -> std::int64_t {
    const int bits = static_cast<int>(random() % 64);
    const std::int64_t v = static_cast<std::int64_t>(random() >> (63 - bits));
    return random() % 2 ? -v : v;
  };
  auto same = [](TInt128 ours, Builtin theirs) {
    // The shift keeps the sign in the high half, while the masked 32-bit pieces are never
    // negative. Multiplying by 2^32 twice stands for 2^64, which no int64_t holds.
    return ours == TInt128{static_cast<std::int64_t>(theirs >> 64)} * (std::int64_t{1} << 32) *
                           (std::int64_t{1} << 32) +
                       TInt128{static_cast<std::int64_t>(theirs & 0xFFFFFFFF)} +
                       TInt128{static_cast<std::int64_t>((theirs >> 32) & 0xFFFFFFFF)} *
                           (std::int64_t{1} << 32);
  };
  for (int i = 0; i < 200'000; ++i) {
    const std::int64_t a = operand(), b = operand(), c = operand();
    const TInt128 wide = TInt128{a} * b + c;
    const Builtin builtin = Builtin{a} * b + c;
    ASSERT_TRUE(same(wide, builtin)) << a << " * " << b << " + " << c;
    // Short operands make zero a real outcome, and the built-in division by zero is undefined.
    if (c == 0) continue;
    ASSERT_TRUE(same(wide / c, builtin / c)) << a << " * " << b << " + " << c << " / " << c;
    ASSERT_TRUE(same(wide % c, builtin % c)) << a << " * " << b << " + " << c << " % " << c;
    ASSERT_EQ(wide < TInt128{c}, builtin < c);
  }
}
#endif

}  // namespace
}  // namespace ondavel
