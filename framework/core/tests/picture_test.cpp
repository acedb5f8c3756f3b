#include "framework/core/picture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "framework/core/daynum.h"

namespace fw {

namespace {

// Readable values in the names of failing cases.
std::string describe(const Value& v) {
  switch (v.index()) {
    case 0: return "(empty)";
    case 1: return toText(v) + " (whole)";
    case 2: return toText(v) + " (real)";
    default: return '"' + std::get<std::string>(v) + "\" (text)";
  }
}

Value I(std::int64_t n) { return Value{n}; }
Value R(double d) { return Value{d}; }
Value S(const char* s) { return Value{std::string(s)}; }
Value Day(int y, int m, int d) { return Value{std::int64_t{dayFromDate(y, m, d)}}; }
Value Clock(int h, int m, int s, int hundredths) {
  return Value{std::int64_t{h * 360000 + m * 6000 + s * 100 + hundredths}};
}

struct FormatCase {
  const char* picture;
  Value value;
  const char* shown;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.picture << " of " << describe(c.value);
}

const FormatCase kFormatCases[] = {
    // Plain numbers: not padded, grouped by '.', ',' before the decimals, shown in full when wide.
    {"n3", I(42), "42"},
    {"n3", I(1234), "1.234"},
    {"n17.4", R(3.14159265), "3,1416"},
    {"n15.6", R(1.0 / 3), "0,333333"},
    {"n16.2B", R(1234567.891), "1.234.567,89"},
    {"n16.2B", I(42), "42,00"},
    {"n17.2", R(1e15), "1.000.000.000.000.000,00"},
    {"n20", I(std::numeric_limits<std::int64_t>::min()), "-9.223.372.036.854.775.808"},
    // Negative numbers.
    {"n-17.2", R(-1234.5), "-1.234,50"},
    {"n-14.2", R(-1234567.5), "-1.234.567,50"},
    {"n-14.2", R(-0.001), "0,00"},
    {"n5", I(-7), "-7"},
    // Rounding half away from zero on the decimal text of the value.
    {"n8.2", R(0.125), "0,13"},
    {"n8.2", R(2.675), "2,68"},
    {"n8.2", R(-2.675), "-2,68"},
    {"n8.2", R(1.005), "1,01"},
    {"n8.2", R(2.674999), "2,67"},
    {"n8.2", R(9.995), "10,00"},
    {"n5", R(2.5), "3"},
    {"n5", R(-2.5), "-3"},
    {"n5", R(999.5), "1.000"},
    {"n5", R(0.4), "0"},
    {"n8.2", R(999.995), "1.000,00"},
    {"n16.2", R(0.995), "1,00"},
    {"n-17.2", R(-0.0), "0,00"},
    {"n-17.2", R(4.9e-324), "0,00"},
    {"n-17.2", R(-4.9e-324), "0,00"},
    {"n5", R(1e22), "10.000.000.000.000.000.000.000"},
    {"n17.4", R(921643.83561643830), "921.643,8356"},
    // Blank when zero, after rounding.
    {"n2B", I(0), ""},
    {"n2B", I(5), "5"},
    {"n16.2B", R(0.0), ""},
    {"n16.2B", R(0.004), ""},
    {"n16.2B", R(-0.004), ""},
    {"n16.2B", R(0.005), "0,01"},
    {"n5b", I(0), ""},
    {"n5", I(0), "0"},
    // Zero padding to the width, no grouping.
    {"n05", I(42), "00042"},
    {"n05", I(-42), "-0042"},
    {"n04", I(9), "0009"},
    {"n02", I(7), "07"},
    {"n02", I(123), "123"},
    {"n05", I(1234567), "1234567"},
    {"N05", I(42), "00042"},
    {"N03", S("12"), "012"},
    {"n07.2", R(3.5), "0003,50"},
    {"n07.2", R(99.999), "0100,00"},
    {"n05", R(-99999.5), "-100000"},
    // Blank padding to the width, no grouping.
    {"n_4", I(42), "  42"},
    {"N_5", I(42), "   42"},
    {"N_5", I(1234), " 1234"},
    {"n_4", I(12345), "12345"},
    {"n_8.2", R(-3.5), "   -3,50"},
    {"n_8.2", R(-0.004), "    0,00"},
    // Texts that hold a number are shown as the number, other texts as they are.
    {"n8.2", S("12,5"), "12,50"},
    {"n5", S("abc"), "abc"},
    {"n5", Value{}, ""},
    // Dates: day 0 is always blank.
    {"D5", Day(2023, 3, 15), "15.03.23"},
    {"d5", Day(2023, 3, 15), "15.03.23"},
    {"D6", Day(2023, 3, 15), "15.03.2023"},
    {"d6", Day(2023, 3, 15), "15.03.2023"},
    {"D17", Day(2023, 3, 15), "15.03.2023"},
    {"d17", Day(1801, 1, 1), "01.01.1801"},
    {"d5b", Day(2023, 3, 15), "15.03.23"},
    {"D5B", Day(2000, 1, 1), "01.01.00"},
    {"D5B", I(0), ""},
    {"D5", I(0), ""},
    {"D6", I(0), ""},
    {"D6", R(1.0), "01.01.1801"},
    {"D6", I(-3), "-3"},
    {"D6", Value{}, ""},
    // Times in hundredths of a second since midnight.
    {"T7", Clock(13, 5, 42, 37), "13:05"},
    {"t7", Clock(13, 5, 42, 37), "13:05"},
    {"t4", Clock(13, 5, 42, 37), "13:05:42"},
    {"T4", Clock(23, 59, 59, 99), "23:59:59"},
    {"T7", I(0), "00:00"},
    {"t4", Clock(8, 0, 5, 0), "08:00:05"},
    {"T7", I(-(90 * 60 * 100)), "-01:30"},
    {"t4", I(std::numeric_limits<std::int64_t>::min()), "-25620477880152:09:18"},  // no overflow on the way
    // A real that is no number shows as the mark, never as "nan" or "inf".
    {"n-17.2", R(std::numeric_limits<double>::quiet_NaN()), "####"},
    {"n16.2B", R(std::numeric_limits<double>::infinity()), "####"},
    {"n_4", R(-std::numeric_limits<double>::infinity()), "####"},
    // Texts are cut to the picture's characters.
    {"s5", S("Čačak grad"), "Čačak"},
    {"s3", S("ab"), "ab"},
    {"s255", S("Šećerana „Đurđevak“ d.o.o."), "Šećerana „Đurđevak“ d.o.o."},  // the firm's name takes 255
    {"S4", I(12345), "1234"},
    {"s10", Value{}, ""},
    // Patterns.
    {"pStrana <<#p", I(7), "Strana   7"},
    {"pStrana <<#p", I(123), "Strana 123"},
    {"pStrana <<#p", I(0), "Strana   0"},
    {"pStrana <<#p", I(12345), "Strana 12345"},
    {"pStrana <<#p", R(6.5), "Strana   7"},
    {"pStrana <<#p", I(-5), "Strana  -5"},
    {"pPage <<<#p", I(7), "Page    7"},
    {"p<<<p", I(0), "   "},
    {"p##-##p", I(7), "00-07"},
    {"p##-##p", I(12345), "123-45"},
    {"p#p", I(-5), "-5"},
    {"pčćšp", I(7), "čćš"},
};

class FormatTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, Shows) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(format(c.value, c.picture), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Pictures, FormatTable, testing::ValuesIn(kFormatCases));

struct ParseCase {
  const char* picture;
  const char* typed;
  std::optional<Value> read;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.picture << " reading \"" << c.typed << '"'; }

constexpr std::optional<Value> kNothing = std::nullopt;

// Today is pinned to 1 June 2024 while these run (see ParseTable), so "15.3" is in 2024.
const ParseCase kParseCases[] = {
    // Decimal mark and grouping.
    {"n12.2", "1234567,89", R(1234567.89)},
    {"n12.2", "1.234.567,89", R(1234567.89)},
    {"n12.2", "1234567.89", R(1234567.89)},
    {"n12.2", "  42  ", R(42.0)},
    {"n12.2", ",5", R(0.5)},
    {"n12.2", "5,", R(5.0)},
    {"n12.3", "1.234", R(1.234)},  // a single '.' without ',' is the decimal point
    {"n10", "1.234.567", I(1234567)},
    {"n5", "1.000", I(1000)},  // without decimals a '.' can only group, as the picture shows it
    {"n5", "1.234", I(1234)},
    {"n5", "12.5", kNothing},
    {"n10", "1.234.567,00", I(1234567)},
    {"n12.2", "1.23.4", kNothing},
    {"n12.2", "1234.567,8", kNothing},
    {"n12.2", "1,2,3", kNothing},
    {"n12.2", "1,2.3", kNothing},
    // Signs: accepted whatever the picture.
    {"n12.2", "-12,5", R(-12.5)},
    {"n5", "-42", I(-42)},
    {"n5", "+42", I(42)},
    {"n3", "-999", I(-999)},
    {"n12.2", "-0,00", R(0.0)},
    {"n5", "-", kNothing},
    // Empty text is zero, whole or real as the picture.
    {"n8", "", I(0)},
    {"n8.2", "   ", R(0.0)},
    // Letters and stray characters.
    {"n8", "12a", kNothing},
    {"n8", "abc", kNothing},
    {"n8", "1 234", kNothing},
    {"n8", "1e5", kNothing},
    // Integer digits the width holds (grouping separators take places too).
    {"n3", "999", I(999)},
    {"n3", "0999", I(999)},
    {"n3", "1000", kNothing},
    {"n5", "9999", I(9999)},
    {"n5", "12345", kNothing},
    {"n16.2B", "9.999.999.999,99", R(9999999999.99)},
    {"n16.2B", "12345678901", kNothing},
    {"n05", "12345", I(12345)},
    {"n05", "123456", kNothing},
    {"N_5", "12345", I(12345)},
    {"n20", "99999999999999999999", kNothing},  // beyond a whole number's range
    // Decimals beyond the picture's would be lost.
    {"n8.2", "12,50", R(12.5)},
    {"n8.2", "12,345", kNothing},
    {"n5", "12,0", I(12)},
    {"n5", "12,5", kNothing},
    // Dates.
    {"D5", "15.3.23", Day(2023, 3, 15)},
    {"D6", "15.03.2023", Day(2023, 3, 15)},
    {"D17", "15/3/2023", Day(2023, 3, 15)},
    {"d5", "15-3-23", Day(2023, 3, 15)},
    {"d6", " 15.3.23 ", Day(2023, 3, 15)},
    {"D5", "15.3.", Day(2024, 3, 15)},
    {"D5", "15.3", Day(2024, 3, 15)},
    {"D5", "1.1.00", Day(2000, 1, 1)},
    {"D5", "1.1.79", Day(1979, 1, 1)},  // the century nearest to the working year (2024 here)
    {"D5", "1.1.80", Day(1980, 1, 1)},
    {"D5", "1.1.73", Day(2073, 1, 1)},
    {"D5", "31.12.99", Day(1999, 12, 31)},
    {"D5", "29.2.24", Day(2024, 2, 29)},
    {"D5B", "", I(0)},
    {"D6", "", I(0)},
    {"D5", "31.2.23", kNothing},
    {"D5", "29.2.23", kNothing},
    {"D5", "15.13.23", kNothing},
    {"D5", "0.1.23", kNothing},
    {"D6", "31.12.1800", kNothing},
    {"D5", "15.3/23", kNothing},
    {"D5", "15..23", kNothing},
    {"D5", "15.3.123", kNothing},
    {"D5", "15", kNothing},
    {"D5", "a.b.c", kNothing},
    // Times.
    {"T7", "13:05", Clock(13, 5, 0, 0)},
    {"T7", "8:30", Clock(8, 30, 0, 0)},
    {"t4", "13:05:42", Clock(13, 5, 42, 0)},
    {"T7", "23:59:59", Clock(23, 59, 59, 0)},
    {"t4", "", I(0)},
    {"T7", "24:00", kNothing},
    {"T7", "12:60", kNothing},
    {"t4", "12:00:60", kNothing},
    {"T7", "1230", kNothing},
    {"T7", "12.30", kNothing},
    // Texts: characters, not bytes.
    {"s5", "Čačak", S("Čačak")},
    {"s5", "Čačak!", kNothing},
    {"s5", "", S("")},
    // Patterns read back their own form or a plain number.
    {"pStrana <<#p", "Strana   7", I(7)},
    {"pStrana <<#p", "Strana 123", I(123)},
    {"pStrana <<#p", "7", I(7)},
    {"pStrana <<#p", "Strana  x7", kNothing},
    {"pStrana <<#p", "Str   7", kNothing},
};

class ParseTable : public testing::TestWithParam<ParseCase> {
 protected:
  void SetUp() override { setTodayOverride(dayFromDate(2024, 6, 1)); }
  void TearDown() override { setTodayOverride(0); }
};

TEST_P(ParseTable, Reads) {
  const ParseCase& c = GetParam();
  const std::optional<Value> read = parse(c.typed, c.picture);
  ASSERT_EQ(read.has_value(), c.read.has_value()) << (read ? describe(*read) : "nothing");
  if (read) {
    EXPECT_EQ(read->index(), c.read->index()) << "type of the value";
    EXPECT_EQ(*read, *c.read);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ParseTable, testing::ValuesIn(kParseCases));

// A two-digit year takes the century that puts it nearest to the working year; a date without a
// year falls in the working year, whatever today is.
struct YearCase {
  int workingYear;
  const char* typed;
  Value read;
};

void PrintTo(const YearCase& c, std::ostream* os) { *os << c.typed << " in working year " << c.workingYear; }

const YearCase kYearCases[] = {
    {2023, "1.1.79", Day(1979, 1, 1)},
    {2023, "1.1.10", Day(2010, 1, 1)},
    {2023, "1.1.39", Day(2039, 1, 1)},
    {2023, "1.1.40", Day(2040, 1, 1)},
    {2040, "1.1.79", Day(2079, 1, 1)},
    {2040, "1.1.10", Day(2010, 1, 1)},
    {2040, "1.1.39", Day(2039, 1, 1)},
    {2040, "1.1.40", Day(2040, 1, 1)},
    {2023, "1.1.72", Day(2072, 1, 1)},   // 49 years ahead
    {2023, "1.1.73", Day(1973, 1, 1)},   // 50 years either way: the earlier
    {2000, "1.1.50", Day(1950, 1, 1)},
    {2000, "1.1.49", Day(2049, 1, 1)},
    {1999, "31.12.99", Day(1999, 12, 31)},
    {2023, "15.3.", Day(2023, 3, 15)},   // no year: the working year, not today's
    {2023, "15.3.2061", Day(2061, 3, 15)},  // a four-digit year stands as typed
};

class YearTable : public testing::TestWithParam<YearCase> {
 protected:
  void SetUp() override { setTodayOverride(dayFromDate(2024, 6, 1)); }
  void TearDown() override {
    setTodayOverride(0);
    setWorkingYear(0);
  }
};

TEST_P(YearTable, TwoDigitYearsAreReadNearTheWorkingYear) {
  setWorkingYear(GetParam().workingYear);
  EXPECT_EQ(workingYear(), GetParam().workingYear);
  EXPECT_EQ(parse(GetParam().typed, "D5"), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Pictures, YearTable, testing::ValuesIn(kYearCases));

// What an entry takes, in the words of a message to the user.
TEST(PictureReading, PicturesInWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"D5", "datum u obliku dd.mm.gg, npr. 15.03.23"},
      {"D6", "datum u obliku dd.mm.gggg, npr. 15.03.2023"},
      {"D17", "datum u obliku dd.mm.gggg, npr. 15.03.2023"},
      {"n-17.2", "broj, npr. 1.234,56"},
      {"n16.2B", "broj, npr. 1.234,56"},
      {"n17.4", "broj sa najviše 4 decimale, npr. 1.234,56"},
      {"n15.6", "broj sa najviše 6 decimala, npr. 1.234,56"},
      {"n8.1", "broj, npr. 1.234,5"},
      {"n4.2", "broj, npr. 1,56"},
      {"n02", "ceo broj od najviše 2 cifre, npr. 12"},
      {"n05", "ceo broj od najviše 5 cifara, npr. 1234"},
      {"n2B", "ceo broj od najviše 2 cifre, npr. 12"},
      {"n_4", "ceo broj od najviše 4 cifre, npr. 1234"},
      {"n3", "ceo broj od najviše 3 cifre, npr. 123"},
      {"n1", "ceo broj od najviše 1 cifre, npr. 1"},
      {"n20", "ceo broj, npr. 1.234"},
      {"s40", "tekst od najviše 40 znakova"},
      {"s1", "tekst od najviše 1 znaka"},
      {"s22", "tekst od najviše 22 znaka"},
      {"T7", "vreme u obliku čč:mm, npr. 13:05"},
      {"pStrana <<#p", "ceo broj, npr. 12"},
  };
  for (const auto& [picture, words] : cases) EXPECT_EQ(pictureInWords(picture), words) << picture;
  EXPECT_THROW(pictureInWords("x5"), std::invalid_argument);
}

TEST(PictureReading, TheWorkingYearIsTheCurrentOneUntilTheBooksSetIt) {
  setTodayOverride(dayFromDate(2031, 2, 3));
  setWorkingYear(0);
  EXPECT_EQ(workingYear(), 2031);
  EXPECT_EQ(parse("1.1.81", "D5"), Day(1981, 1, 1));
  EXPECT_EQ(parse("1.1.80", "D5"), Day(2080, 1, 1));
  setTodayOverride(0);
}

TEST(PictureReading, FieldsOfPictures) {
  const Picture n = parsePicture("n-17.2B");
  EXPECT_EQ(n.kind, Picture::Kind::Number);
  EXPECT_EQ(n.width, 17);
  EXPECT_EQ(n.decimals, 2);
  EXPECT_TRUE(n.leadingMinus);
  EXPECT_TRUE(n.grouping);
  EXPECT_TRUE(n.blankWhenZero);
  EXPECT_FALSE(n.zeroPad);
  EXPECT_EQ(n.source, "n-17.2B");

  const Picture z = parsePicture("n05");
  EXPECT_TRUE(z.zeroPad);
  EXPECT_FALSE(z.grouping);
  EXPECT_EQ(z.width, 5);
  const Picture b = parsePicture("N_5");
  EXPECT_TRUE(b.blankPad);
  EXPECT_FALSE(b.grouping);
  EXPECT_EQ(parsePicture("n10").width, 10);
  EXPECT_FALSE(parsePicture("n10").zeroPad);

  EXPECT_EQ(parsePicture("D5").width, 8);
  EXPECT_FALSE(parsePicture("D5").fourDigitYear);
  EXPECT_TRUE(parsePicture("d17").fourDigitYear);
  EXPECT_EQ(parsePicture("D6").width, 10);
  EXPECT_TRUE(parsePicture("d5b").blankWhenZero);
  EXPECT_TRUE(parsePicture("t4").withSeconds);
  EXPECT_FALSE(parsePicture("T7").withSeconds);
  EXPECT_EQ(parsePicture("s40").width, 40);
  const Picture p = parsePicture("pStrana <<#p");
  EXPECT_EQ(p.kind, Picture::Kind::Pattern);
  EXPECT_EQ(p.pattern, "Strana <<#");
}

TEST(PictureReading, InvalidPicturesAreRefused) {
  for (const char* bad : {"", "x5", "n", "n-", "n_", "n0", "n00", "n5.", "n5.x", "n2.2", "n3.2", "n5x", "n5BB",
                          "n100", "n-_", "D", "D7", "D5C", "D55", "T", "T5", "T7B", "s", "s0", "s05", "sx", "p",
                          "pabc"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(isValidPicture(bad));
    EXPECT_EQ(parsePicture(bad).kind, Picture::Kind::Invalid);
    EXPECT_THROW(format(Value{std::int64_t{1}}, bad), std::invalid_argument);
    EXPECT_THROW(parse("1", bad), std::invalid_argument);
  }
  EXPECT_TRUE(isValidPicture("n4.2"));  // "0,00" is the narrowest a two-decimal number takes
  EXPECT_TRUE(isValidPicture("pp"));
}

// What a picture shows, typed back, gives the same value.
TEST(PictureReading, ShownValuesReadBack) {
  for (double d : {0.0, 0.01, -0.01, 12.5, -1234567.89, 9999999999.99, 2.68}) {
    const std::string shown = format(Value{d}, "n16.2");
    const auto read = parse(shown, "n16.2");
    ASSERT_TRUE(read.has_value()) << shown;
    EXPECT_EQ(std::get<double>(*read), d) << shown;
  }
  for (std::int64_t n : {0LL, 7LL, -42LL, 1234LL}) {
    for (const char* picture : {"n05", "n_5", "n5"}) {
      const std::string shown = format(Value{n}, picture);
      EXPECT_EQ(parse(shown, picture), Value{n}) << picture << " " << shown;
    }
  }
  setWorkingYear(2023);
  for (DayNumber day = 1; day < dayFromDate(2100, 1, 1); day += 97) {
    EXPECT_EQ(parse(format(Value{std::int64_t{day}}, "D6"), "D6"), Value{std::int64_t{day}});
    const int year = yearOf(day);
    if (year >= 1973 && year <= 2072) {  // the hundred years around the working year
      EXPECT_EQ(parse(format(Value{std::int64_t{day}}, "D5"), "D5"), Value{std::int64_t{day}});
    }
  }
  setWorkingYear(0);
  for (std::int64_t t : {0LL, 100LL, 4714200LL, 8639900LL})
    EXPECT_EQ(parse(format(Value{t}, "t4"), "t4"), Value{t});
}


// A number rounded half away from zero on its shortest text, grouped by thousands: the number
// pictures' rule, written out the long way.
std::string roundedOnItsText(double d, int decimals) {
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::fixed);
  std::string text(buf, end);
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point), fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const bool up = fraction.size() > static_cast<std::size_t>(decimals) && fraction[static_cast<std::size_t>(decimals)] >= '5';
  fraction.resize(static_cast<std::size_t>(decimals), '0');
  std::string digits = whole + fraction;
  for (std::size_t k = digits.size(); up; --k) {
    if (k == 0) {
      digits.insert(0, "1");
      break;
    }
    if (digits[k - 1] != '9') {
      ++digits[k - 1];
      break;
    }
    digits[k - 1] = '0';
  }
  whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  fraction = digits.substr(whole.size());
  while (whole.size() > 1 && whole[0] == '0') whole.erase(0, 1);
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  return (std::signbit(d) && !zero ? "-" : "") + grouped + (decimals > 0 ? "," + fraction : "");
}

// Amounts of the picture's decimals are shown from their scaled units, any other number from its
// text: both the same as the long way, on cents, their halves and the doubles beside them.
TEST(PictureFormatting, AmountsShowAsRoundedOnTheirShortestText) {
  std::vector<double> amounts;
  for (double scale : {1.0, 1e3, 1e6, 1e9, 1e12, 1e13, 1e14}) {
    for (int k = -1500; k <= 1500; k += 7) {
      const double cents = std::nearbyint(k * scale + (k % 3) * 0.37 * scale);
      for (double d : {cents / 100, (cents + 0.5) / 100, (cents + 0.05) / 100, cents / 1000}) {
        amounts.push_back(d);
        amounts.push_back(std::nextafter(d, 1e300));
        amounts.push_back(std::nextafter(d, -1e300));
      }
    }
  }
  for (double d : {0.0, -0.0, 0.005, 0.015, 2.675, 0.125, 1e15 / 100, 1e-9, 4.9e-324, 1125899906842.62})
    amounts.push_back(d);
  for (int decimals : {0, 1, 2, 3, 4}) {
    const std::string picture = decimals > 0 ? "n-30." + std::to_string(decimals) : "n-30";
    for (double d : amounts) EXPECT_EQ(format(Value{d}, picture), roundedOnItsText(d, decimals)) << picture << " " << d;
  }
}

}  // namespace
}  // namespace fw
