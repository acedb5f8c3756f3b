// The e-bank import lines: field by field at their positions, whole lines byte by byte, and the
// orders that are left out.
#include "payorders/ebank_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"

namespace pavren {
namespace {

using dormat::VirmaniRecord;
using Kind = NormalisedAccount::Kind;

// Differs from the value date that order() sets (20 February 2025), so a line that took the wrong
// one of the two dates would not match the "050325" expected in the HALCOM lines.
const fw::DayNumber kExportDay = fw::dayFromDate(2025, 3, 5);

// A sound order; each case changes what it is about.
VirmaniRecord order(const std::function<void(VirmaniRecord&)>& change = {}) {
  VirmaniRecord v;
  v.BROJ = 3;
  v.RB = 7;
  v.S1 = "Račun za struju";
  v.P1 = "Elektroprivreda";
  v.P3 = "Beograd";
  v.SH = 289;
  v.VALUTA = "RSD";
  v.IZNOS = 1234.56;
  v.RACUND = "205-9876543-21";
  v.RACUNP = "160-123456-78";
  v.MO = 97;
  v.POZIVO = "2025-03-0001";
  v.DATUMV = fw::dayFromDate(2025, 2, 20);
  // The default argument is an empty std::function, and calling one throws std::bad_function_call,
  // hence the check.
  if (change) change(v);
  return v;
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// ---- The account ----

struct AccountCase {
  // The text is empty for each kind but Normalised, so a rejected account hands no half-built
  // number to its caller.
  const char* typed;
  Kind kind;
  const char* text;
};

// The result is the three bank digits, the middle part filled with zeros to 13 digits, and up to
// two characters after the second dash: 160-5-11 gives 3 + 13 + 2 = 18 characters. A short control
// part is not padded here, so 160-123456-7 gives 17. The second dash may stand at 18 at the
// latest. At 19 to 22 the account is too long, and a dash at 23 counts as none.
TEST(NormaliseAccount, DashPositionDecides) {
  // The order of the checks shows in the cases. A dash at 22 gives TooLong although character 4 is
  // a digit, and 18 plain digits give NoDash rather than NoBankDash. So NoBankDash means that a
  // second dash was found in range but the bank's dash was not.
  const std::vector<AccountCase> cases = {
      {"160-123456-78", Kind::Normalised, "160000000012345678"},      // six-digit middle part
      {"160-1234567890123-45", Kind::Normalised, "160123456789012345"},  // 13 digits, no zeros
      {"160-5-11", Kind::Normalised, "160" "000000000000" "5" "11"},
      {"160-123456-7", Kind::Normalised, "16000000001234567"},       // one character after the dash
      {"160-123456-789", Kind::Normalised, "160000000012345678"},    // two characters after it
      {"160123456-78", Kind::NoBankDash, ""},                         // character 4 is no dash
      {"1601245588-27", Kind::NoBankDash, ""},                        // would become 160-245588-27
      {"160-12345678901234-5", Kind::TooLong, ""},                   // 14 digits, dash at 19
      {"160012345678901234567-89", Kind::TooLong, ""},               // dash at 22
      {"1600123456789012345678-9", Kind::NoDash, ""},                // dash at 23 only
      {"160000000012345678", Kind::NoDash, ""},                      // 18 digits as typed
      {"160-12345678901234", Kind::NoDash, ""},                      // a dash at 4 only
      {"", Kind::Blank, ""},
      {"   ", Kind::Blank, ""},
  };
  for (const AccountCase& c : cases) {
    // The input goes in exactly as typed, which is why an account of three blanks has to come back
    // as Blank, the same as an empty one.
    const NormalisedAccount a = normaliseAccount(c.typed);
    EXPECT_EQ(a.kind, c.kind) << c.typed;
    EXPECT_EQ(a.text, c.text) << c.typed;
  }
}

// ---- The amount ----

TEST(SplitAmount, HundredthsRoundAndCarry) {
  struct Case {
    double amount;
    SplitAmount expected;
  };
  // Hundredths that round up to 100 must move into the whole part: 7.999 gives {8, 0}, not {7,
  // 100}. An exact half goes up, as 0.125 gives 13. The double nearest to 2.675 lies slightly
  // below it, so plain arithmetic on the binary value could give 67 where 68 is expected.
  // 99999999999.999 yields a twelve-digit whole part without complaint; refusing it is left to
  // composeLine.
  const std::vector<Case> cases = {
      {12.5, {12, 50}},        {0.07, {0, 7}},         {1234.56, {1234, 56}},
      {0.0, {0, 0}},           {0.995, {1, 0}},        {7.999, {8, 0}},
      {0.994, {0, 99}},        {19.99, {19, 99}},      {99999999999.99, {99999999999, 99}},
      {99999999999.999, {100000000000, 0}},            {0.1 + 0.2, {0, 30}},
      // Three decimals round as the printed order shows them (2,68 and 1,01), not cut below the half.
      {2.675, {2, 68}},        {1.005, {1, 1}},        {0.125, {0, 13}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitAmount(c.amount), c.expected) << c.amount;
}

// The hundredths are those the number formatting rounds to: at the halves of a cent, either side
// of the neighbouring doubles, at many decimals and near the largest amount.
TEST(SplitAmount, SameAsTheNumberFormattingsRound) {
  // The reference result: fw::roundedUnits gives the amount in whole cents, which are then
  // divided, so 123456 cents become {1234, 56}. If it returned no value, the amount would be
  // compared as zero and fail the test unless it really rounds to zero.
  auto formatting = [](double a) {
    const std::int64_t cents = fw::roundedUnits(a, 2).value_or(0);
    return SplitAmount{cents / 100, static_cast<int>(cents % 100)};
  };
  std::vector<double> amounts = {0.005, 0.015, 0.025, 0.045, 1.005, 1.015, 2.675, 8.345, 1.115,
                                 0.0049999, 0.00500001, 123456.785, 1e11 - 0.005, 1e11 - 0.015,
                                 99999999999.994, 99999999999.995, 99999999999.9949, 1e10 + 0.005,
                                 0.1 + 0.7, 4.35 * 100 / 100, 1e-300, 5e-324, 0.0, 1.0 / 3.0, 2.0 / 3.0};
  // Walks over a copy, because push_back on the vector being iterated may reallocate it and
  // invalidate the loop's iterators. Each amount gets the next double below it and the next one
  // above it.
  for (const double a : std::vector<double>(amounts)) {
    amounts.push_back(std::nextafter(a, 0.0));
    amounts.push_back(std::nextafter(a, 1e12));
  }
  for (int k = 0; k < 200000; ++k) amounts.push_back(k / 1000.0);          // every thousandth to 200
  for (int k = 0; k < 100000; ++k) amounts.push_back(k * 7919.123457 + k / 1e5);  // long fractions
  for (int k = 0; k < 30000; ++k) amounts.push_back((k % 1000) * 1234.57 + (k % 100) / 100.0);
  // Each start is an odd number of half cents, the place where rounding changes direction: 267.5
  // cents is 2.675. 300 consecutive doubles are taken on either side. Near 1e11 neighbouring
  // doubles lie about 0.000015 apart, so even there the walk stays within half a cent of its
  // start.
  for (const double cents : {0.5, 1.5, 100.5, 267.5, 100000.5, 123456789.5, 9999999999999.5}) {
    double below = cents / 100, above = below;  // the doubles nearest to half a cent, either side
    for (int step = 0; step < 300; ++step) {
      // The assignment inside the call both moves the walk on by one double and stores the value
      // reached.
      amounts.push_back(below = std::nextafter(below, 0.0));
      amounts.push_back(above = std::nextafter(above, 1e12));
    }
  }
  for (const double a : amounts) {
    // The comparison covers amounts below 1e11, those with at most eleven whole digits before
    // rounding. Their rounded value may still carry to twelve digits.
    if (a >= 1e11) continue;
    // 17 significant digits tell any two doubles apart. With the default six, a failing amount
    // would print the same as its neighbours.
    EXPECT_EQ(splitAmount(a), formatting(a)) << std::setprecision(17) << a;
  }
}

// ---- Lines field by field ----

struct Field {
  std::size_t position;  // 1-based
  // A field may span several columns of the line: {137, 13, ...} checks the whole part and the
  // hundredths together, so a shift between the two would show as well.
  std::size_t width;
  std::string expected;  // code page 1250 bytes
};

struct LineCase {
  const char* name;
  EbankFormat format;
  VirmaniRecord order;
  std::vector<Field> fields;
};

// The ASSERT macros return from this helper alone, so one broken case does not stop the cases
// after it. They come first for a reason: a refused order has empty bytes, and size() - 2 would
// then wrap around and make substr throw.
void expectFields(const LineCase& c) {
  SCOPED_TRACE(c.name);
  const ComposedLine line = composeLine(c.format, c.order, kExportDay);
  ASSERT_TRUE(line.ok) << line.why.reason;
  // The length depends on the format: 184 bytes for HALCOM and 182 for OFFICE, both counting the
  // closing CR LF.
  const bool halcom = c.format == EbankFormat::Halcom;
  ASSERT_EQ(line.bytes.size(), halcom ? kHalcomLineBytes : kOfficeLineBytes);
  EXPECT_EQ(line.bytes.substr(line.bytes.size() - 2), "\r\n");
  EXPECT_TRUE(line.why.reason.empty());
  for (const Field& f : c.fields) {
    // Positions count from 1 and substr from 0, hence the minus one: position 19 is byte 18.
    EXPECT_EQ(line.bytes.substr(f.position - 1, f.width), f.expected)
        << "at position " << f.position << ", width " << f.width;
  }
}

// The 2 at position 132 is a fixed character, not the first digit of SH: SH 0 still gives "00000
// 2". From 133 on come the second and third digits of SH, so 289 gives "89", 40 gives "0" and 0
// gives blanks. The whole part of the amount is filled with zeros to 11 digits.
TEST(HalcomLine, Fields) {
  const EbankFormat H = EbankFormat::Halcom;
  // An account without a second dash is accepted in this format and bypasses the normalised form.
  // It is cut to 18 characters first and then loses its leading blanks: two blanks and 19 digits
  // leave 16 digits, followed by two blanks of padding. The cases that also check position 19 make
  // sure that the creditor's name has not moved.
  const std::vector<LineCase> cases = {
      {"fixed parts and the date", H, order(),
       {{1, 18, "160000000012345678"},
        {19, 35, "Elektroprivreda" + blanks(20)},
        {54, 10, "Beograd   "},
        {64, 1, "0"},
        {65, 25, blanks(25)},
        {90, 36, "Ra\xE8" "un za struju" + blanks(21)},
        {126, 7, "00000 2"},
        {133, 2, "89"},
        {135, 2, "  "},
        {137, 11, "00000001234"},
        {148, 2, "56"},
        {150, 2, "97"},
        {152, 23, "2025-03-0001" + blanks(11)},
        {175, 6, "050325"},
        {181, 2, "01"},
        {183, 1, "\r"},
        {184, 1, "\n"}}},
      {"18 digits without dashes are written as typed", H,
       order([](auto& v) { v.RACUNP = "160000000012345678"; }),
       {{1, 18, "160000000012345678"}, {19, 6, "Elektr"}}},
      {"an account without dash is cut to 18 and left-justified", H,
       order([](auto& v) { v.RACUNP = "  1600000000123456789"; }),
       {{1, 18, "1600000000123456  "}, {19, 6, "Elektr"}}},
      {"a dash at position 4 only", H, order([](auto& v) { v.RACUNP = "160-12345678901234"; }),
       {{1, 18, "160-12345678901234"}}},
      {"a short control number is padded", H, order([](auto& v) { v.RACUNP = "160-123456-7"; }),
       {{1, 18, "16000000001234567 "}, {19, 6, "Elektr"}}},
      {"twelve and a half", H, order([](auto& v) { v.IZNOS = 12.5; }),
       {{137, 11, "00000000012"}, {148, 2, "50"}}},
      {"seven hundredths", H, order([](auto& v) { v.IZNOS = 0.07; }),
       {{137, 13, "00000000000" "07"}}},
      {"hundredths that round to a whole carry", H, order([](auto& v) { v.IZNOS = 0.995; }),
       {{137, 13, "00000000001" "00"}}},
      {"three decimals round as the printed order shows them", H, order([](auto& v) { v.IZNOS = 2.675; }),
       {{137, 13, "00000000002" "68"}}},
      {"the largest amount", H, order([](auto& v) { v.IZNOS = 99999999999.99; }),
       {{137, 13, "99999999999" "99"}}},
      {"SH 0 has no characters 2 and 3", H, order([](auto& v) { v.SH = 0; }),
       {{126, 11, "00000 2" "    "}}},
      {"SH of two digits", H, order([](auto& v) { v.SH = 40; }), {{133, 4, "0   "}}},
      {"MO 0", H, order([](auto& v) { v.MO = 0; }), {{150, 2, "0 "}, {152, 4, "2025"}}},
      {"MO of three digits keeps its first two", H, order([](auto& v) { v.MO = 123; }),
       {{150, 2, "12"}}},
      {"leading blanks are removed", H,
       order([](auto& v) {
         // The blanks taken from the front come back as padding at the end, so the columns after
         // the field stay in place: "Telekom" has 7 characters and is followed by 28 blanks to
         // fill 35.
         v.P1 = "   Telekom";
         v.P3 = "  Kraljevo";
         v.S1 = " Internet";
         v.POZIVO = "  97-11";
       }),
       {{19, 35, "Telekom" + blanks(28)},
        {54, 10, "Kraljevo  "},
        {90, 36, "Internet" + blanks(28)},
        {152, 23, "97-11" + blanks(18)}}},
      {"long texts are cut", H,
       order([](auto& v) {
         // Position 64 must still hold its fixed "0" after the cut place, and 175 the start of the
         // date after the cut reference. An overlong text must not push its neighbours along.
         v.P3 = "Sremska Mitrovica";
         v.POZIVO = "1234567890123456789012345";
       }),
       {{54, 10, "Sremska Mi"}, {64, 1, "0"}, {152, 23, "12345678901234567890123"}, {175, 2, "05"}}},
      {"the place is cut to 10 before its blanks are removed", H,
       order([](auto& v) { v.P3 = "  Novi Sad Zapad"; }), {{54, 10, "Novi Sad  "}}},
      {"characters past the written ones may be outside the code page", H,
       order([](auto& v) { v.P3 = "Beograd 11 \u0402"; }), {{54, 10, "Beograd 11"}}},
      {"the export date, not the value date", H,
       order([](auto& v) { v.DATUMV = fw::dayFromDate(2024, 12, 31); }),
       {{175, 8, "050325" "01"}}},
  };
  for (const LineCase& c : cases) expectFields(c);
}

// Where this format departs from HALCOM: the place has 20 characters instead of 10, SH is written
// in full and left-justified, the whole part of the amount is filled with blanks instead of zeros,
// and the line ends in "31" with no export date.
TEST(OfficeLine, Fields) {
  const EbankFormat O = EbankFormat::Office;
  const std::vector<LineCase> cases = {
      {"fixed parts", O, order(),
       {{1, 18, "160000000012345678"},
        {19, 35, "Elektroprivreda" + blanks(20)},
        {54, 20, "Beograd" + blanks(13)},
        {74, 23, blanks(23)},
        {97, 3, "289"},
        {100, 35, "Ra\xE8" "un za struju" + blanks(20)},
        {135, 11, "       1234"},
        {146, 2, "56"},
        {148, 2, "97"},
        {150, 20, "2025-03-0001" + blanks(8)},
        {170, 9, blanks(9)},
        {179, 2, "31"},
        {181, 2, "\r\n"}}},
      {"a 13-digit middle part fills the account", O,
       order([](auto& v) { v.RACUNP = "160-1234567890123-45"; }),
       {{1, 18, "160123456789012345"}, {19, 6, "Elektr"}}},
      {"twelve and a half", O, order([](auto& v) { v.IZNOS = 12.5; }),
       {{135, 11, "         12"}, {146, 2, "50"}}},
      {"seven hundredths", O, order([](auto& v) { v.IZNOS = 0.07; }),
       {{135, 13, "          0" "07"}}},
      {"three decimals round as the printed order shows them", O, order([](auto& v) { v.IZNOS = 1.005; }),
       {{135, 13, "          1" "01"}}},
      {"the largest amount", O, order([](auto& v) { v.IZNOS = 99999999999.99; }),
       {{135, 13, "99999999999" "99"}}},
      {"SH 0", O, order([](auto& v) { v.SH = 0; }), {{97, 3, "0  "}, {100, 3, "Ra\xE8"}}},
      {"MO 0", O, order([](auto& v) { v.MO = 0; }), {{148, 2, "0 "}, {150, 4, "2025"}}},
      {"leading blanks are kept", O,
       order([](auto& v) {
         // Kept blanks count towards the width: three blanks and "Telekom" make 10 characters, so
         // 25 blanks follow to fill 35. The same four values in the HALCOM test lose theirs, so
         // the two formats cannot share one trimming step.
         v.P1 = "   Telekom";
         v.P3 = "  Kraljevo";
         v.S1 = " Internet";
         v.POZIVO = "  97-11";
       }),
       {{19, 35, "   Telekom" + blanks(25)},
        {54, 20, "  Kraljevo" + blanks(10)},
        {100, 35, " Internet" + blanks(26)},
        {150, 20, "  97-11" + blanks(13)}}},
      {"long texts are cut", O,
       order([](auto& v) {
         // The 27 characters of the place are cut after the 20th, which happens to be a blank. The
         // reference keeps 20 characters here against 23 in HALCOM.
         v.P3 = "Sremska Mitrovica i okolina";
         v.POZIVO = "1234567890123456789012345";
       }),
       {{54, 20, "Sremska Mitrovica i "}, {74, 1, " "}, {150, 20, "12345678901234567890"},
        {170, 9, blanks(9)}}},
  };
  for (const LineCase& c : cases) expectFields(c);
}

// ---- Whole lines ----

// Letters of both cases that the code page holds at other codes than Latin-1 or UTF-8 would.
VirmaniRecord serbianOrder() {
  return order([](auto& v) {
    // Padding has to count characters after conversion, not UTF-8 bytes. This name has 14
    // characters but takes 19 bytes in UTF-8; in code page 1250 it is 14 bytes, which leaves 21
    // blanks in a field of 35.
    v.P1 = "Đorđević Ćirić";         // 14 characters
    v.P3 = "Čačak";                  // 5
    v.S1 = "Šljaka, žito i šećer";  // 20
  });
}

TEST(WholeLine, HalcomBytes) {
  // The literals are split after the hex escapes because an escape swallows every hex digit that
  // follows: "\xC8" and "a" written together would be read as one number, C8A, too large for a
  // char. Adjacent literals are joined before any + is applied.
  const std::string expected = std::string("160000000012345678") +
                               "\xD0" "or" "\xF0" "evi" "\xE6" " " "\xC6" "iri" "\xE6" +
                               blanks(21) + "\xC8" "a" "\xE8" "ak" + blanks(5) + "0" + blanks(25) +
                               "\x8A" "ljaka, " "\x9E" "ito i " "\x9A" "e" "\xE6" "er" +
                               blanks(16) + "00000 2" "89" "  " "00000001234" "56" "97" +
                               "2025-03-0001" + blanks(11) + "050325" "01" "\r\n";
  ASSERT_EQ(expected.size(), 184u);  // guards the expectation itself
  const ComposedLine line = composeLine(EbankFormat::Halcom, serbianOrder(), kExportDay);
  ASSERT_TRUE(line.ok) << line.why.reason;
  EXPECT_EQ(line.bytes, expected);
  ASSERT_EQ(line.bytes.size(), 184u);
  EXPECT_EQ(static_cast<unsigned char>(line.bytes[182]), 0x0D);  // position 183
  EXPECT_EQ(static_cast<unsigned char>(line.bytes[183]), 0x0A);
  EXPECT_EQ(line.bytes.find('\r'), 182u);  // no second carriage return
}

TEST(WholeLine, OfficeBytes) {
  // The name and purpose bytes are those of the HALCOM line. What differs is the padding: the
  // place gets 15 blanks to fill 20, followed by a separate block of 23 blanks, and the purpose
  // gets 15 to fill 35 instead of 16 to fill 36.
  const std::string expected = std::string("160000000012345678") +
                               "\xD0" "or" "\xF0" "evi" "\xE6" " " "\xC6" "iri" "\xE6" +
                               blanks(21) + "\xC8" "a" "\xE8" "ak" + blanks(15) + blanks(23) +
                               "289" + "\x8A" "ljaka, " "\x9E" "ito i " "\x9A" "e" "\xE6" "er" +
                               blanks(15) + "       1234" "56" "97" + "2025-03-0001" + blanks(8) +
                               blanks(9) + "31" "\r\n";
  ASSERT_EQ(expected.size(), 182u);
  const ComposedLine line = composeLine(EbankFormat::Office, serbianOrder(), kExportDay);
  ASSERT_TRUE(line.ok) << line.why.reason;
  EXPECT_EQ(line.bytes, expected);
  ASSERT_EQ(line.bytes.size(), 182u);
  EXPECT_EQ(static_cast<unsigned char>(line.bytes[180]), 0x0D);
  EXPECT_EQ(static_cast<unsigned char>(line.bytes[181]), 0x0A);
}

// ---- Orders left out ----

struct LeftOutCase {
  const char* name;
  EbankFormat format;
  VirmaniRecord order;
  // Compared word for word, so changing a message in the code means changing it here too.
  std::string reason;
};

// Positions in the reasons count characters from 1 in the text as typed, before blanks are
// removed: two blanks put the first Cyrillic letter at 3. A letter outside the code page matters
// just within the written part, so one at 12 in the place stops OFFICE but not HALCOM. A control
// character stops the order even beyond that part, as the one at 18 in a HALCOM place shows.
TEST(LeftOutOrders, Reasons) {
  const EbankFormat H = EbankFormat::Halcom, O = EbankFormat::Office;
  // Expected for OFFICE alone: the same accounts are written as typed by HALCOM, as the field
  // tests show.
  const std::string noDash = "Račun primaoca nema crticu između broja računa i kontrolnog broja.";
  const std::string tooLong = "Broj računa primaoca je duži od 13 cifara.";
  // Expected in both formats. Character 4 is dropped as the bank's dash, so 1601245588-27 would
  // lose its digit 1 and name a different account.
  const std::string noBankDash =
      "Račun primaoca nema crticu posle trocifrene oznake banke (upisuje se kao 160-245588-27), pa bi u datoteku "
      "otišao drugi račun.";
  const std::string blank = "Nalog nema račun primaoca.";
  const std::string negative = "Iznos ne sme biti negativan.";
  // The limit applies to the rounded amount: 99999999999.999 is below 100000000000 but carries to
  // it and is refused. Infinity falls under this reason too, while an amount that is not a number
  // has one of its own.
  const std::string tooLarge = "Iznos je prevelik za nalog (najviše 99.999.999.999,99).";
  const std::vector<LeftOutCase> cases = {
      {"18 digits without dashes", O, order([](auto& v) { v.RACUNP = "160000000012345678"; }),
       noDash},
      {"a dash at position 4 only", O, order([](auto& v) { v.RACUNP = "160-12345678901234"; }),
       noDash},
      // Character 4 is taken for the bank's dash: any other character there would make another account.
      {"character 4 is no dash", H, order([](auto& v) { v.RACUNP = "1601245588-27"; }), noBankDash},
      {"character 4 is no dash", O, order([](auto& v) { v.RACUNP = "160123456-78"; }), noBankDash},
      {"no account", H, order([](auto& v) { v.RACUNP = ""; }), blank},
      {"an account of blanks", O, order([](auto& v) { v.RACUNP = "    "; }), blank},
      {"14-digit middle part", H, order([](auto& v) { v.RACUNP = "160-12345678901234-5"; }),
       tooLong},
      {"14-digit middle part", O, order([](auto& v) { v.RACUNP = "160-12345678901234-5"; }),
       tooLong},
      {"negative amount", H, order([](auto& v) { v.IZNOS = -0.01; }), negative},
      {"negative amount", O, order([](auto& v) { v.IZNOS = -1500; }), negative},
      {"amount with 12 digits", H, order([](auto& v) { v.IZNOS = 100000000000.0; }), tooLarge},
      {"amount with 12 digits", O, order([](auto& v) { v.IZNOS = 123456789012.5; }), tooLarge},
      {"amount that carries to 12 digits", H, order([](auto& v) { v.IZNOS = 99999999999.999; }),
       tooLarge},
      {"infinite amount", O,
       order([](auto& v) { v.IZNOS = std::numeric_limits<double>::infinity(); }), tooLarge},
      {"amount that is no number", H,
       order([](auto& v) { v.IZNOS = std::numeric_limits<double>::quiet_NaN(); }),
       "Iznos nije ispravan broj."},
      {"Cyrillic letter in the creditor's name", H, order([](auto& v) { v.P1 = "  Пошта"; }),
       "Naziv primaoca: Znak \u201E\u041F\u201C (na mestu 3) ne postoji u kodnoj strani 1250."},
      {"Cyrillic letter in the creditor's name", O, order([](auto& v) { v.P1 = "Pošta Ђ"; }),
       "Naziv primaoca: Znak \u201E\u0402\u201C (na mestu 7) ne postoji u kodnoj strani 1250."},
      {"Cyrillic letter in the place, written only by OFFICE", O,
       order([](auto& v) { v.P3 = "Beograd 11 \u0402"; }),
       "Mesto primaoca: Znak \u201E\u0402\u201C (na mestu 12) ne postoji u kodnoj strani 1250."},
      {"Cyrillic letter in the purpose", H, order([](auto& v) { v.S1 = "Struja Ж"; }),
       "Svrha plaćanja: Znak \u201E\u0416\u201C (na mestu 8) ne postoji u kodnoj strani 1250."},
      {"Cyrillic letter in the reference", O, order([](auto& v) { v.POZIVO = "97-Ж1"; }),
       "Poziv na broj odobrenja: Znak \u201E\u0416\u201C (na mestu 4) ne postoji u kodnoj "
       "strani 1250."},
      {"Cyrillic letter in the account", H, order([](auto& v) { v.RACUNP = "160-12Ж456-78"; }),
       "Račun primaoca: Znak \u201E\u0416\u201C (na mestu 7) ne postoji u kodnoj strani 1250."},
      // A control character would break the line: a CR LF in the purpose makes a second order.
      {"CR LF in the purpose", H, order([](auto& v) { v.S1 = "Zakup\r\n160-0000000000099-99"; }),
       "Svrha plaćanja: kontrolni znak CR (kod 13) na mestu 6."},
      {"LF in the creditor's name", O, order([](auto& v) { v.P1 = "Mlekara\nŠabac"; }),
       "Naziv primaoca: kontrolni znak LF (kod 10) na mestu 8."},
      {"TAB in the place", H, order([](auto& v) { v.P3 = "Šabac\t"; }), "Mesto primaoca: kontrolni znak TAB (kod 9) na mestu 6."},
      {"a control character beyond the written part of the place", H,
       order([](auto& v) { v.P3 = "Sremska Mitrovica\x1B"; }), "Mesto primaoca: kontrolni znak (kod 27) na mestu 18."},
      {"NUL in the reference", O, order([](auto& v) { v.POZIVO = std::string("97 12") + '\0' + "34"; }),
       "Poziv na broj odobrenja: kontrolni znak NUL (kod 0) na mestu 6."},
      {"DEL in the account", H, order([](auto& v) { v.RACUNP = "160-12345\x7F-78"; }),
       "Račun primaoca: kontrolni znak DEL (kod 127) na mestu 10."},
      {"a control character in the account without a dash", H, order([](auto& v) { v.RACUNP = "1600000000123456\r"; }),
       "Račun primaoca: kontrolni znak CR (kod 13) na mestu 17."},
  };
  for (const LeftOutCase& c : cases) {
    // Several cases share a name across the two formats, so the format is added to tell them apart
    // in a failure message.
    SCOPED_TRACE(std::string(c.name) + (c.format == H ? " (HALCOM)" : " (OFFICE)"));
    const ComposedLine line = composeLine(c.format, c.order, kExportDay);
    EXPECT_FALSE(line.ok);
    // A refused order must leave nothing behind that could end up in the import file as part of a
    // line.
    EXPECT_TRUE(line.bytes.empty());
    EXPECT_EQ(line.why.reason, c.reason);
    EXPECT_EQ(line.why.rb, c.order.RB);
    // The creditor and the account are reported as the order holds them, with leading blanks and
    // the offending characters, so that the user can find the order by what was typed.
    EXPECT_EQ(line.why.creditor, c.order.P1.str());
    EXPECT_EQ(line.why.account, c.order.RACUNP.str());
  }
}

// Every ASCII code at every place of a word and past it, in the creditor's name: only the
// control characters (below 32, and 127) leave the order out, and the line is the same otherwise.
TEST(LeftOutOrders, EveryControlCharacterAtEveryPlaceAndNoOther) {
  // Starts at 1; NUL has a case of its own among the reasons above. With 127 codes at 20 places
  // this composes 2540 lines.
  for (int code = 1; code < 128; ++code)
    for (std::size_t place = 0; place < 20; ++place) {
      // Set anew for each pass, so exactly one character differs from the plain name. Its 22
      // characters fit the field of 35, so no change can be hidden by the cut.
      std::string name = "Elektroprivreda Srbije";
      name[place] = static_cast<char>(code);
      const ComposedLine line = composeLine(EbankFormat::Halcom, order([&](auto& v) { v.P1 = name; }), kExportDay);
      const bool control = code < 0x20 || code == 0x7F;
      EXPECT_EQ(line.ok, !control) << code << " at " << place;
      if (line.ok) {
        // A blank in first place is a leading blank, which HALCOM removes: the other 21 characters
        // move one to the left and a padding blank fills the 22nd. A blank at any later place
        // stays where it is.
        const std::string written = name[0] == ' ' ? name.substr(1) + " " : name;  // leading blanks go
        EXPECT_EQ(line.bytes.substr(18, 22), written) << code << " at " << place;
      }
    }
}

// Uses OFFICE because HALCOM accepts an account without dashes, which would leave the amount as
// the single fault. One reason is given per order, and the order of the checks decides which.
TEST(LeftOutOrders, AccountFaultIsToldBeforeAmountFault) {
  const ComposedLine line = composeLine(
      EbankFormat::Office, order([](auto& v) {
        v.RACUNP = "160000000012345678";
        v.IZNOS = -5;
      }),
      kExportDay);
  EXPECT_FALSE(line.ok);
  EXPECT_EQ(line.why.reason, "Račun primaoca nema crticu između broja računa i kontrolnog broja.");
}

// The date is written with a two-digit year, so 1999 would look like 2099 and 2100 like 2000. The
// export day is shared by the lines of an export and does not belong to one order, so a bad one
// throws instead of returning a line marked as left out.
TEST(ExportDate, OutsideTwoDigitYearsIsRefused) {
  for (const fw::DayNumber day : {fw::DayNumber{0}, fw::dayFromDate(1999, 12, 31),
                                  fw::dayFromDate(2100, 1, 1)}) {
    EXPECT_THROW(composeLine(EbankFormat::Halcom, order(), day), std::invalid_argument) << day;
  }
  // The first and last accepted days, 1 January 2000 and 31 December 2099, pin both ends of the
  // range. The date is read at byte 174, which is position 175.
  const ComposedLine first = composeLine(EbankFormat::Halcom, order(), fw::dayFromDate(2000, 1, 1));
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.bytes.substr(174, 6), "010100");
  const ComposedLine last =
      composeLine(EbankFormat::Halcom, order(), fw::dayFromDate(2099, 12, 31));
  ASSERT_TRUE(last.ok);
  EXPECT_EQ(last.bytes.substr(174, 6), "311299");
}

}  // namespace
}  // namespace pavren
