/*
 * Table-driven tests for reading a list format string into columns and groups and printing it
 * back. formatCases() pairs strings with the columns and groups expected from them; the first test
 * parses each string, compares the listed parts and demands the same text from toString(). Further
 * tests edit a parsed ListFormat and print it, check how header alignment is inherited, and feed
 * in broken strings to check the error's text, column and position. The print test also picks a
 * case from the shared table by index, so the order of the cases matters.
 */
#include "framework/ui/listformat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fw::ui::Align;
using fw::ui::ListFormat;
using fw::ui::ListFormatError;
using fw::ui::parseListFormat;

// The values one parsed column must have. Cases fill it by position, so a new field has to be
// added in the same place in each initializer.
struct ColumnCheck {
  int number;  // from 1
  int width;
  Align align;
  // The number in parentheses after the alignment letter, 0 when none is written: "80L(2)" gives
  // 2, "39C" gives 0.
  int indent;
  // Tells a missing header from an empty one: "12L@s1@" has none, while "30C|MZ(2)~~@s2@" has a
  // header whose text is "".
  bool hasHeader;
  std::string header;
  // The alignment in effect, not just the one written: "80L(2)|M~OPIS~@s40@" names none for the
  // header, so Left and indent 2 come from the column.
  Align headerAlign;
  int headerIndent;
  // The text between the two '@' signs, without the signs.
  std::string picture;
  // True when M stands among the modifiers after '|', as icon is for I; "19L|MI~Konf.~@s1@" sets
  // both.
  bool resizable;
  bool icon;
  // Index into the groups, counted from 0, or -1 for a column outside any group. Column numbers,
  // by contrast, count from 1.
  int group;
};

struct GroupCheck {
  int index;
  std::string header;
  // First and last column are numbers from 1 and both belong to the group: in the DATUM case with
  // one group, 2 and 4 cover three columns.
  int firstColumn;
  int lastColumn;
  // Comes from the modifiers after the closing bracket, as in "]|M~...~", and does not depend on
  // those of the columns inside.
  bool resizable;
};

// One format string with its expected result. The two counts cover the whole string, while the
// check lists may name just the columns and groups worth looking at.
struct FormatCase {
  std::string text;
  std::size_t columns;
  std::size_t groups;
  std::vector<ColumnCheck> columnChecks;
  std::vector<GroupCheck> groupChecks;
};

// The table is built at the first call and shared by reference. EditedFieldsShowInTheString uses
// entry 1 and relies on its four columns and its group over columns 2 to 4, so add new cases after
// it.
const std::vector<FormatCase>& formatCases() {
  static const std::vector<FormatCase> cases = {
      {"39C|M~VRSTA~@n02@80L(2)|M~OPIS~@s40@",
       2,
       0,
       {{1, 39, Align::Center, 0, true, "VRSTA", Align::Center, 0, "n02", true, false, -1},
        {2, 80, Align::Left, 2, true, "OPIS", Align::Left, 2, "s40", true, false, -1}},
       {}},
      {"53C|M~DATUM~@D5@[75R(2)|M~GODISNJA~C(0)@n17.4@80R(2)|M~MESECNA~C(0)@n15.6@64R(2)|M~DNEVNA~C(0)@n15.6@]|M~K "
       "A M A T N A  S T O P A (%)~",
       4,
       1,
       {{1, 53, Align::Center, 0, true, "DATUM", Align::Center, 0, "D5", true, false, -1},
        {2, 75, Align::Right, 2, true, "GODISNJA", Align::Center, 0, "n17.4", true, false, 0},
        {4, 64, Align::Right, 2, true, "DNEVNA", Align::Center, 0, "n15.6", true, false, 0}},
       {{0, "K A M A T N A  S T O P A (%)", 2, 4, true}}},
      {"31C|M~BROJ~@n05@43C(1)|M~SINTETIKA~C(0)@N03@43C|M~ANALITIKA~@N05@131L(2)|M~NAZIV KOMITENTA~C(0)@s30@39C|M~"
       "DATUM~@D5@43C|M~VALUTA~@D5@125L(2)|M~OPIS~C(0)@s30@61R(2)|M~GLAVNICA~C(0)@n-17.2@62R(2)|M~KAMATA~C(0)@n-17.2@"
       "15C|M~VK~@n02@19L|MI~Konf.~@s1@4L|MI~Proknj.~@s1@",
       12,
       0,
       {{2, 43, Align::Center, 1, true, "SINTETIKA", Align::Center, 0, "N03", true, false, -1},
        {4, 131, Align::Left, 2, true, "NAZIV KOMITENTA", Align::Center, 0, "s30", true, false, -1},
        {8, 61, Align::Right, 2, true, "GLAVNICA", Align::Center, 0, "n-17.2", true, false, -1},
        {10, 15, Align::Center, 0, true, "VK", Align::Center, 0, "n02", true, false, -1},
        {11, 19, Align::Left, 0, true, "Konf.", Align::Left, 0, "s1", true, true, -1},
        {12, 4, Align::Left, 0, true, "Proknj.", Align::Left, 0, "s1", true, true, -1}},
       {}},
      {"39C|M~DATUM~@d5@42C|M~VALUTA~@d5b@35L(2)|M~NALOG~@s6@11L(2)|M@s1@49L(2)|M~VEZA~C(0)@s9@20C|M~SY~@n02@74L(2)|"
       "M~OPIS~C(0)@s15@74R(2)|M~DUGUJE~C(0)@n-17.2B@68R(2)|M~POTRAZUJE~C(0)@n-17.2B@",
       9,
       0,
       {{2, 42, Align::Center, 0, true, "VALUTA", Align::Center, 0, "d5b", true, false, -1},
        {4, 11, Align::Left, 2, false, "", Align::Left, 2, "s1", true, false, -1},
        {5, 49, Align::Left, 2, true, "VEZA", Align::Center, 0, "s9", true, false, -1},
        {9, 68, Align::Right, 2, true, "POTRAZUJE", Align::Center, 0, "n-17.2B", true, false, -1}},
       {}},
      {"46C|M~OD DANA~@D5@51C|M~DO DANA~@D5@[64R(2)|M~DNEVNA~C(44)@n15.6@64R(2)|M~MESECNA~C(0)@n15.6@72R(2)|M~GODISNJA~"
       "C(0)@n17.4@]|M~K A M A T N A  S T O P A  (%)~76R(2)|M~OSNOVICA~C(0)@n-17.2@76R(2)|M~KAMATA~C(0)@n-17.2@",
       7,
       1,
       {{2, 51, Align::Center, 0, true, "DO DANA", Align::Center, 0, "D5", true, false, -1},
        {3, 64, Align::Right, 2, true, "DNEVNA", Align::Center, 44, "n15.6", true, false, 0},
        {5, 72, Align::Right, 2, true, "GODISNJA", Align::Center, 0, "n17.4", true, false, 0},
        {6, 76, Align::Right, 2, true, "OSNOVICA", Align::Center, 0, "n-17.2", true, false, -1}},
       {{0, "K A M A T N A  S T O P A  (%)", 3, 5, true}}},
      {"51C|M~DATUM~@D5@80C|M~VALUTA~@D5B@76R(2)|M~DUGUJE~C(0)@n-17.2B@76R(2)|M~POTRAZUJE~C(0)@n-17.2B@",
       4,
       0,
       {{2, 80, Align::Center, 0, true, "VALUTA", Align::Center, 0, "D5B", true, false, -1},
        {3, 76, Align::Right, 2, true, "DUGUJE", Align::Center, 0, "n-17.2B", true, false, -1}},
       {}},
      {"29L(2)|M~Sifra~@n05@125L(2)|M~NAZIV~@s30@108L(2)|M~SEDISTE~@s30@",
       3,
       0,
       {{1, 29, Align::Left, 2, true, "Sifra", Align::Left, 2, "n05", true, false, -1},
        {3, 108, Align::Left, 2, true, "SEDISTE", Align::Left, 2, "s30", true, false, -1}},
       {}},
      {"80L(2)|M~RACUN~@s20@",
       1,
       0,
       {{1, 80, Align::Left, 2, true, "RACUN", Align::Left, 2, "s20", true, false, -1}},
       {}},
      // Serbian letters in headers, a decimal column, modifiers kept in order, a modifier with a
      // parameter, an empty header and a column outside any header.
      {"60L(2)|M~Šifra čćđž~@s10@70D(3)|_FY*T~Iznos ŠĐ~R(1)@n-15.2@30C|MZ(2)~~@s2@12L@s1@",
       4,
       0,
       {{1, 60, Align::Left, 2, true, "Šifra čćđž", Align::Left, 2, "s10", true, false, -1},
        {2, 70, Align::Decimal, 3, true, "Iznos ŠĐ", Align::Right, 1, "n-15.2", false, false, -1},
        {3, 30, Align::Center, 0, true, "", Align::Center, 0, "s2", true, false, -1},
        {4, 12, Align::Left, 0, false, "", Align::Left, 0, "s1", false, false, -1}},
       {}},
      // A group without modifiers, with an aligned header, at the start; a second group at the end.
      {"[20L~A~@s1@20L~B~@s1@]~Prva grupa~L(4)30R~C~@n5@[40R~D~@n5@]|M", 4, 2,
       {{1, 20, Align::Left, 0, true, "A", Align::Left, 0, "s1", false, false, 0},
        {3, 30, Align::Right, 0, true, "C", Align::Right, 0, "n5", false, false, -1},
        {4, 40, Align::Right, 0, true, "D", Align::Right, 0, "n5", false, false, 1}},
       {{0, "Prva grupa", 1, 2, false}, {1, "", 4, 4, true}}},
  };
  return cases;
}

TEST(ListFormatParse, EveryFormatReadsAndPrintsBack) {
  for (const FormatCase& fc : formatCases()) {
    SCOPED_TRACE(fc.text);
    ListFormat f;
    // The variable is declared outside the macro because the checks below still need the parsed
    // result.
    ASSERT_NO_THROW(f = parseListFormat(fc.text));
    // The counts are asserted before single columns and groups are looked up, so a short result
    // stops the test here instead of failing on a lookup.
    ASSERT_EQ(f.columns.size(), fc.columns);
    ASSERT_EQ(f.groups.size(), fc.groups);
    for (const ColumnCheck& c : fc.columnChecks) {
      SCOPED_TRACE("kolona " + std::to_string(c.number));
      const auto& col = f.column(c.number);
      EXPECT_EQ(col.width, c.width);
      EXPECT_EQ(col.align, c.align);
      EXPECT_EQ(col.indent, c.indent);
      EXPECT_EQ(col.hasHeader, c.hasHeader);
      EXPECT_EQ(col.header, c.header);
      EXPECT_EQ(col.headerAlign, c.headerAlign);
      EXPECT_EQ(col.headerIndent, c.headerIndent);
      EXPECT_EQ(col.picture, c.picture);
      EXPECT_EQ(col.resizable, c.resizable);
      EXPECT_EQ(col.icon, c.icon);
      EXPECT_EQ(col.group, c.group);
    }
    for (const GroupCheck& g : fc.groupChecks) {
      SCOPED_TRACE("grupa " + std::to_string(g.index));
      // Group indexes count from 0 and go straight into the vector, unlike the column lookup
      // above, which takes numbers from 1.
      const auto& grp = f.groups.at(static_cast<std::size_t>(g.index));
      EXPECT_EQ(grp.header, g.header);
      EXPECT_EQ(grp.firstColumn, g.firstColumn);
      EXPECT_EQ(grp.lastColumn, g.lastColumn);
      EXPECT_EQ(grp.resizable, g.resizable);
      // The link is stored on both sides, as a range in the group and as an index in the column;
      // this loop checks that the two agree for every column in the range.
      for (int n = grp.firstColumn; n <= grp.lastColumn; ++n) EXPECT_EQ(f.column(n).group, g.index);
    }
    // The text must match exactly, so the parser has to keep details that do not change the
    // layout, such as a written "(0)" or the order of the modifiers in "|_FY*T".
    EXPECT_EQ(f.toString(), fc.text);
    // What prints back reads back the same.
    EXPECT_EQ(parseListFormat(f.toString()).toString(), fc.text);
  }
}

TEST(ListFormatParse, HeaderAlignmentFollowsColumnOnlyWhenNotGiven) {
  // Three columns with the same R(3) differ only in the header: no alignment, L without an indent,
  // and C(0).
  ListFormat f = parseListFormat("40R(3)~A~@n5@40R(3)~B~L@n5@40R(3)~C~C(0)@n5@");
  EXPECT_FALSE(f.column(1).headerAlignGiven);
  EXPECT_EQ(f.column(1).headerAlign, Align::Right);
  EXPECT_EQ(f.column(1).headerIndent, 3);
  EXPECT_TRUE(f.column(2).headerAlignGiven);
  EXPECT_EQ(f.column(2).headerAlign, Align::Left);
  EXPECT_EQ(f.column(2).headerIndent, 0);  // an alignment without an indent does not borrow the column's
  EXPECT_EQ(f.column(3).headerAlign, Align::Center);
  // The flag is true although the value is 0: it records that "(0)" was written, which the value
  // alone cannot tell from no indent at all.
  EXPECT_TRUE(f.column(3).headerIndentGiven);
  EXPECT_EQ(f.column(3).headerIndent, 0);
  EXPECT_EQ(f.groups.size(), 0u);
  // A group header without an alignment is centred.
  ListFormat g = parseListFormat("[20L~A~@s1@]~G~");
  EXPECT_EQ(g.groups.at(0).headerAlign, Align::Center);
  EXPECT_FALSE(g.groups.at(0).headerAlignGiven);
}

TEST(ListFormatPrint, EditedFieldsShowInTheString) {
  ListFormat f = parseListFormat("39C|M~VRSTA~@n02@80L(2)|MI~OPIS~@s40@");
  // The vector counts from 0, so columns[0] is what column(1) returns.
  f.columns[0].width = 55;
  f.columns[0].resizable = false;  // drops the M, keeps the rest
  f.columns[1].icon = false;
  f.columns[1].indent = 0;         // "(0)" is kept once written; the header keeps its own place
  // The second header had taken L(2) from its column. With the column now at indent 0 the printer
  // must write L(2) out, or reading the string again would give the header indent 0 too.
  EXPECT_EQ(f.toString(), "55C~VRSTA~@n02@80L(0)|M~OPIS~L(2)@s40@");

  f.columns[0].resizable = true;
  f.columns[0].icon = true;
  // Flags switched on by hand come out as "|MI", M before I, though this column was read with M
  // alone.
  EXPECT_EQ(f.toString(), "55C|MI~VRSTA~@n02@80L(0)|M~OPIS~L(2)@s40@");
  EXPECT_TRUE(parseListFormat(f.toString()).column(1).icon);

  // A layout with a column moved out of the group and another hidden keeps a readable string.
  ListFormat k = parseListFormat(formatCases()[1].text);
  // Index 3 is column 4, DNEVNA. Erasing from the vector does not touch the groups, so the group's
  // last column has to be lowered from 4 to 3 by hand on the next line.
  k.columns.erase(k.columns.begin() + 3);
  k.groups[0].lastColumn = 3;
  ListFormat back = parseListFormat(k.toString());
  EXPECT_EQ(back.columns.size(), 3u);
  EXPECT_EQ(back.groups.at(0).lastColumn, 3);
  // The columns left are DATUM, GODISNJA and MESECNA, so number 3 is now the last one of the
  // group.
  EXPECT_EQ(back.column(3).header, "MESECNA");
}

// A string that must be refused, with what the error has to say about it.
struct BadCase {
  std::string text;
  std::string inMessage;  // a part the message must hold
  // Faults of a group, of the text between columns or of a missing width carry 0; a fault inside a
  // column carries that column's number.
  int column;             // 0 = outside a column
  // Points at the offending character, or at the opening sign when a closing one is missing. In
  // "39C|M~VRSTA@n02@" the unclosed '~' is character 6; in "39C|M~VRSTA~", 12 characters long, the
  // missing picture is reported at 13, one past the end.
  std::size_t position;   // 1-based character position
};

TEST(ListFormatParse, BadFormatsGiveAUsefulMessage) {
  const std::vector<BadCase> cases = {
      {"", "prazan", 0, 1},
      {"39C|M~VRSTA~n02@", "'@'", 1, 13},             // '@' missing before the picture
      {"39C|M~VRSTA~@n02", "nije zatvorena", 1, 13},  // picture not closed
      {"39C|M~VRSTA~", "slika", 1, 13},               // no picture at all
      {"39C|M~VRSTA@n02@", "'~'", 1, 6},              // header not closed
      {"[39C|M~A~@n02@", "'['", 0, 1},                // group not closed
      {"53C~A~@D5@[75R~B~@n17.4@80R~C~@n15.6@", "nije zatvorena znakom ']'", 0, 11},
      {"39C|M~A~@n02@40L~B~@x9@", "\"x9\"", 2, 21},  // invalid picture, named column
      {"39C~A~@@", "slika \"\" nije ispravna", 1, 8},
      {"20L~Čačak~@x9@", "\"x9\"", 1, 12},            // positions count characters, not bytes
      {"39X~A~@n02@", "poravnanje", 1, 3},
      {"~A~@n02@", "širina kolone", 0, 1},
      {"39C~A~@n02@]", "']'", 0, 12},
      {"[]~G~", "nijednu kolonu", 0, 1},
      {"[39C~A~@n02@[40C~B~@n02@]]", "unutar druge grupe", 0, 13},
      {"39C(2~A~@n02@", "')'", 1, 4},
      {"39C~A~(2)@n02@", "poravnanja naslova", 1, 7},
      {"99999L~A~@s1@", "veća od 9999", 1, 1},
      {"39C~A~@n02@ 40C~B~@n02@", "' '", 0, 12},
      {"39C|M(~A~@n02@", "')'", 1, 6},
  };
  for (const BadCase& bc : cases) {
    SCOPED_TRACE(bc.text);
    try {
      // The result is dropped on purpose: the call has to throw. If it returns, the next line
      // records a failure and the loop goes on with the next string.
      parseListFormat(bc.text);
      ADD_FAILURE() << "read without error";
    } catch (const ListFormatError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(bc.inMessage), std::string::npos) << msg;
      // The message must name the position in words as well. This is a substring search, so the
      // exact number is settled by position() below.
      EXPECT_NE(msg.find("znak " + std::to_string(bc.position)), std::string::npos) << msg;
      EXPECT_EQ(e.column(), bc.column) << msg;
      EXPECT_EQ(e.position(), bc.position) << msg;
      if (bc.column > 0) {
        EXPECT_NE(msg.find("kolona " + std::to_string(bc.column)), std::string::npos) << msg;
      } else {
        // Outside a column the message must not name one. The search is for the exact form
        // "kolona", so the wordings "širina kolone" and "nijednu kolonu" in the cases above do not
        // trip it.
        EXPECT_EQ(msg.find("kolona"), std::string::npos) << msg;
      }
    }
  }
}

}  // namespace
