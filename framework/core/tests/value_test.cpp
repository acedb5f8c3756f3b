/*
 * Fixes the rules by which a Value, whether empty, whole, real or text, becomes text or a number.
 * Reals are written so that they can be read back exactly, and texts are read leniently by toReal
 * and toInt, which give zero where numberInText reports that there is no number.
 */
#include "framework/core/value.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace fw {
namespace {

TEST(ValueText, RealsInShortestPlainForm) {
  EXPECT_EQ(toText(Value{12.5}), "12.5");
  EXPECT_EQ(toText(Value{7.0}), "7");
  EXPECT_EQ(toText(Value{0.1}), "0.1");
  EXPECT_EQ(toText(Value{-0.0}), "0");
  EXPECT_EQ(toText(Value{1e20}), "100000000000000000000");  // never an exponent
  EXPECT_EQ(toText(Value{0.0001}), "0.0001");
  EXPECT_EQ(toText(Value{std::int64_t{-42}}), "-42");
  EXPECT_EQ(toText(Value{std::string("tekst")}), "tekst");
  EXPECT_EQ(toText(Value{}), "");
}

TEST(ValueText, RealTextReadsBackAsTheSameReal) {
  // The list includes the smallest and largest magnitudes a double can hold, where plain notation
  // without an exponent needs hundreds of digits.
  for (double d : {0.1 + 0.2, 1.0 / 3, 2.675, 1e-7, 123456789.123456789, -5e-324, 1.7976931348623157e308}) {
    const std::string t = toText(Value{d});
    double back = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), back);
    ASSERT_EQ(ec, std::errc()) << t;
    // from_chars stops quietly at the first character it can't use, so the end pointer proves that
    // the whole text was read.
    EXPECT_EQ(p, t.data() + t.size()) << t;
    EXPECT_EQ(back, d) << t;
  }
}

TEST(ValueNumbers, TextsAreReadAsTheNumberTheyHold) {
  EXPECT_EQ(toReal(Value{std::string(" 12,5 ")}), 12.5);
  EXPECT_EQ(toReal(Value{std::string("-12.5")}), -12.5);
  EXPECT_EQ(toInt(Value{std::string("+42")}), 42);
  EXPECT_EQ(toInt(Value{std::string("12.9")}), 12);
  EXPECT_EQ(toInt(Value{std::string("9223372036854775807")}), std::numeric_limits<std::int64_t>::max());
  // Grouped digits and exponents are refused too. A zero from toReal or toInt can't be told from a
  // real zero, so a caller that must know asks numberInText.
  for (const char* notANumber : {"", "abc", "12a", "1.234,5", "1e5", "-", ".", "1 2"}) {
    EXPECT_EQ(toReal(Value{std::string(notANumber)}), 0.0) << notANumber;
    EXPECT_EQ(toInt(Value{std::string(notANumber)}), 0) << notANumber;
    EXPECT_FALSE(numberInText(notANumber).has_value()) << notANumber;
  }
  EXPECT_EQ(toReal(Value{}), 0.0);
  EXPECT_EQ(toInt(Value{}), 0);
}

TEST(ValueNumbers, NumberInTextKeepsWholeNumbersWhole) {
  // Values of different types are never equal, so these lines check the type as well: 12 stays
  // whole, while 12.0 is real.
  EXPECT_EQ(numberInText("12"), Value{std::int64_t{12}});
  EXPECT_EQ(numberInText("-0"), Value{std::int64_t{0}});
  EXPECT_EQ(numberInText("12.0"), Value{12.0});
  EXPECT_EQ(numberInText(",5"), Value{0.5});
  EXPECT_EQ(numberInText("5."), Value{5.0});
  EXPECT_EQ(numberInText("-0,0"), Value{0.0});
  // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was dropped.
  EXPECT_FALSE(std::signbit(std::get<double>(*numberInText("-0,0"))));
  // Too long for int64, still a number.
  EXPECT_EQ(numberInText("99999999999999999999"), Value{1e20});
}

TEST(ValueNumbers, RealsToWholeNumbersTruncateAndClamp) {
  EXPECT_EQ(toInt(Value{2.9}), 2);
  EXPECT_EQ(toInt(Value{-2.9}), -2);
  // Converting a double outside the int64 range is undefined in C++, so the result has to be
  // clamped to the nearest limit.
  EXPECT_EQ(toInt(Value{1e30}), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(toInt(Value{-1e30}), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(toInt(Value{std::nan("")}), 0);
  EXPECT_EQ(toReal(Value{std::int64_t{-3}}), -3.0);
}

}  // namespace
}  // namespace fw
