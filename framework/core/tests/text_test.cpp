#include "framework/core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw {
namespace {

TEST(Cp1250, SerbianLettersRoundTrip) {
  const std::string letters = "ČĆŠĐŽčćšđž";
  const std::string bytes = toCp1250(letters);
  EXPECT_EQ(bytes, "\xC8\xC6\x8A\xD0\x8E\xE8\xE6\x9A\xF0\x9E");
  EXPECT_EQ(fromCp1250(bytes), letters);
  EXPECT_EQ(toCp1250("Abc 123"), "Abc 123");
}

TEST(Cp1250, EveryByteDecodesAndEveryDefinedByteEncodesBack) {
  for (int b = 0; b < 256; ++b) {
    // Built with an explicit length so that byte 0 also gives a one-byte string instead of ending
    // a C string.
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = fromCp1250(byte);
    ASSERT_EQ(charCount(utf8), 1u) << b;
    // These five bytes decode to U+FFFD, which itself has no byte in the code page, so the way
    // back has to throw.
    const bool undefined = b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
    if (undefined) {
      EXPECT_EQ(utf8, "\uFFFD") << b;
      EXPECT_THROW(toCp1250(utf8), Cp1250Error) << b;
    } else {
      EXPECT_NE(utf8, "\uFFFD") << b;
      EXPECT_EQ(toCp1250(utf8), byte) << b;
    }
  }
  // A few bytes whose neighbours in other code pages differ.
  EXPECT_EQ(fromCp1250("\x80\x84\x93\x96\xA0\xA3\xB9\xDF\xFF"), "€„“–\u00A0Łąß˙");
  EXPECT_EQ(fromCp1250("\x8C\x8D\x8F\xBC\xBE\xD5\xDB\xF9"), "ŚŤŹĽľŐŰů");
}

// A field written in place is the conversion of the padded text, or refused with `out` as it
// was: ASCII runs shorter and longer than a word, every character of the code page, characters
// outside it and malformed UTF-8, at the cut and either side of it, past 256 bytes.
TEST(Cp1250, FieldInPlaceIsTheConversionOfThePaddedText) {
  std::string everyCharacter;
  for (int b = 1; b < 256; ++b) everyCharacter += fromCp1250(std::string(1, static_cast<char>(b)));
  const std::vector<std::string> pieces = {
      "", "A", "Račun", "1234567", "12345678", "123456789", "Elektroprivreda Srbije d.o.o.", "ČĆŠĐŽčćšđž€„",
      "\u0416", "😀", "\xC3", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\r\n\t", std::string(1, '\0'),
      std::string(300, 'x'), everyCharacter};
  std::vector<std::string> texts;
  for (const std::string& a : pieces)
    for (const std::string& b : pieces) texts.push_back(a + b);
  for (const std::string& text : texts)
    for (const std::size_t width : {0, 1, 5, 7, 8, 9, 16, 35, 257, 400})
      for (const PadSide side : {PadSide::Right, PadSide::Left}) {
        const std::string padded = side == PadSide::Right ? padRight(text, width) : padLeft(text, width);
        std::string out = "pre";
        const bool ok = appendCp1250(out, text, width, side);
        SCOPED_TRACE(printable(text) + " at " + std::to_string(width));
        try {
          const std::string expected = toCp1250(padded);
          EXPECT_TRUE(ok);
          EXPECT_EQ(out, "pre" + expected);
        } catch (const Cp1250Error&) {
          EXPECT_FALSE(ok);
          EXPECT_EQ(out, "pre");
        }
      }
}

TEST(Cp1250, CharacterOutsideTheCodePageIsRefusedWithItsPosition) {
  try {
    // č and ć take two bytes each, so Ж starts at byte offset 4 but is the third character.
    toCp1250("čćЖa");
    FAIL() << "Ж was accepted";
  } catch (const Cp1250Error& e) {
    EXPECT_EQ(e.character, "Ж");
    EXPECT_EQ(e.position, 3u);  // characters, not bytes
    EXPECT_FALSE(e.invalidUtf8);
    EXPECT_EQ(e.message(), "Znak „Ж“ (na mestu 3) ne postoji u kodnoj strani 1250.");
  }
  EXPECT_EQ(firstNonCp1250("abcЖд"), "Ж");
  EXPECT_EQ(firstNonCp1250("€ 😀"), "😀");
  EXPECT_FALSE(firstNonCp1250("Đorđe Čolić").has_value());
  EXPECT_TRUE(isCp1250("Đorđe Čolić"));
  EXPECT_FALSE(isCp1250("Љиљана"));
}

TEST(Cp1250, MalformedUtf8IsRefused) {
  struct Case {
    const char* text;
    // Counted from 1 in characters up to the first bad byte: č is one character, so the surrogate
    // after it is at 2.
    std::size_t position;
  };
  const Case cases[] = {
      {"ab\xC3", 3},          // cut short
      {"\xC0\xAF", 1},        // overlong '/'
      {"č\xED\xA0\x80", 2},   // surrogate
      {"a\xF4\x90\x80\x80", 2},  // past U+10FFFF
      {"a\x80", 2},           // stray continuation byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      toCp1250(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const Cp1250Error& e) {
      EXPECT_TRUE(e.invalidUtf8);
      EXPECT_EQ(e.position, c.position);
      EXPECT_EQ(e.message(), "Neispravan UTF-8 tekst na mestu " + std::to_string(c.position) + ".");
    }
    EXPECT_FALSE(isCp1250(c.text));
  }
}

TEST(Utf8, CharacterCountsCutsAndPadding) {
  EXPECT_EQ(charCount("Čačak"), 5u);
  EXPECT_EQ(charCount(""), 0u);
  EXPECT_EQ(charCount("€😀"), 2u);
  EXPECT_EQ(firstChars("Đurđevak", 3), "Đur");
  EXPECT_EQ(firstChars("Đurđevak", 4), "Đurđ");
  EXPECT_EQ(firstChars("šž", 10), "šž");
  // The start counts from 1: starting at 2 skips Č and takes the next three characters. A start
  // past the end gives an empty text.
  EXPECT_EQ(substrChars("Čačak", 2, 3), "ača");
  EXPECT_EQ(substrChars("Čačak", 4, 10), "ak");
  EXPECT_EQ(substrChars("Čačak", 9, 2), "");
  EXPECT_EQ(padRight("šž", 4), "šž  ");
  EXPECT_EQ(padRight("Čačak", 3), "Čač");
  EXPECT_EQ(padLeft("šž", 4), "  šž");
  EXPECT_EQ(padLeft("Čačak", 3), "Čač");
  EXPECT_EQ(charCount(padRight("ćevapčići", 12)), 12u);
  // A malformed byte counts as one character and is never joined to its neighbours.
  EXPECT_EQ(charCount("a\xC3z"), 3u);
  EXPECT_EQ(firstChars("a\xC3z", 2), "a\xC3");
}

TEST(Utf8, Trim) {
  EXPECT_EQ(trim("  čaj \t\n"), "čaj");
  EXPECT_EQ(trimLeft("  čaj  "), "čaj  ");
  EXPECT_EQ(trimRight("  čaj  "), "  čaj");
  EXPECT_EQ(trim("   "), "");
}

// Accented capitals are found through the code page's bytes: š is 0x9A, paired with 0x8A, which is
// Š. ж has no byte there and stays as it is.
TEST(Utf8, UpperCaseOfCodePageLetters) {
  EXPECT_EQ(upper("čćšđž abc"), "ČĆŠĐŽ ABC");
  EXPECT_EQ(upper("ľśťźłąşżŕáâăäĺçéęëěíîďńňóôőöřůúűüýţ"), "ĽŚŤŹŁĄŞŻŔÁÂĂÄĹÇÉĘËĚÍÎĎŃŇÓÔŐÖŘŮÚŰÜÝŢ");
  EXPECT_EQ(upper("ČĆ 123 ß µ ÷ жa"), "ČĆ 123 ß µ ÷ жA");  // no capital in the code page, or not a letter
}

// The limit is in characters: Čačak fills all five places although it takes seven bytes.
TEST(TextField, KeepsAtMostNCharacters) {
  Text<5> t = "Čačak grad";
  EXPECT_EQ(t.str(), "Čačak");
  t = "šž";
  EXPECT_EQ(t, "šž");
  EXPECT_EQ(Text<3>::capacity, 3);
}

}  // namespace
}  // namespace fw

TEST(SerbianOrder, LettersSortAsTheAlphabetUpperAndLowerAlike) {
  // dž is compared as two letters: džak follows Dunav because ž ranks after u, and precedes Đokić
  // because D ranks before Đ.
  const std::vector<std::string> sorted{"12", "abc", "Čačak", "ćevap", "Ćirić", "Dunav", "džak", "Đokić", "Niš",
                                        "Sava", "Šabac", "Zemun", "žito"};
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_LT(fw::compareSerbian(sorted[i], sorted[i + 1]), 0) << sorted[i] << " / " << sorted[i + 1];
    EXPECT_GT(fw::compareSerbian(sorted[i + 1], sorted[i]), 0) << sorted[i + 1] << " / " << sorted[i];
  }
  EXPECT_EQ(fw::compareSerbian("ČAČAK", "čačak"), 0);
  // When one text is the beginning of the other, the shorter comes first.
  EXPECT_LT(fw::compareSerbian("Čač", "Čačak"), 0);
}

// A text printed where a terminal reads it shows its control characters: C0, DEL and the C1 codes
// a terminal takes as commands, a lone byte that is no UTF-8; letters of the code page stay.
TEST(Printable, ControlCharactersAreShownNotSent) {
  struct Case {
    std::string text;
    bool keepLineBreaks;
    std::string shown;
  };
  const Case cases[] = {
      {"Šećerana „Đurđevak“", false, "Šećerana „Đurđevak“"},
      {"Mlekara\x1b[2J", false, "Mlekara\\x1B[2J"},
      {"a\r\nb\tc\x7f", false, "a\\x0D\\x0Ab\\x09c\\x7F"},
      {"prvi red\ndrugi", true, "prvi red\ndrugi"},
      {"CSI \xc2\x9b" "31m", false, "CSI \\x9B31m"},
      {"kosa \\ crta", false, "kosa \\\\ crta"},
      {"bajt \xff van", false, "bajt \\xFF van"},
      {std::string("nul\0kraj", 8), false, "nul\\x00kraj"},
  };
  for (const Case& c : cases) EXPECT_EQ(fw::printable(c.text, c.keepLineBreaks), c.shown) << c.text;
}
