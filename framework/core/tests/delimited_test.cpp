// The reader of delimited text: what spreadsheets, web pages and bookkeeping programs write, read
// into the same fields; every fault with its line and column; files that are no table refused.
#include "framework/core/delimited.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fw {
namespace {

namespace fs = std::filesystem;

// The columns the tests look for. The false marks one that may be absent: a header without Mesto
// and Potražuje is accepted, one without Šifra is a fault.
const std::vector<DelimitedColumn> kColumns{{"Šifra"}, {"Naziv"}, {"Mesto", false}, {"Potražuje", false}};

// What one pass over a table gave, flattened so that a test can compare it with plain vectors.
struct Read {
  std::string error;
  std::vector<std::vector<std::string>> rows;  // the columns looked for, in their order
  // The line on which each record starts, counted from 1 with the header and anything above it
  // included.
  std::vector<int> lines;
};

// Runs the reader in the order it needs: open, then findHeader, then next until it returns false.
// The value index follows kColumns, not the order in the file, which is how a table with its
// columns shuffled gives the same rows.
Read readAll(DelimitedReader in) {
  Read out;
  if (!in.open() || !in.findHeader(kColumns)) {
    out.error = in.error();
    return out;
  }
  while (in.next()) {
    std::vector<std::string> row;
    for (std::size_t c = 0; c < kColumns.size(); ++c) row.push_back(in.value(c));
    out.rows.push_back(row);
    out.lines.push_back(in.line());
  }
  // next returns false at the end of the table and at a fault alike, so the error is taken after
  // the loop as well. Rows read before the fault stay in the result.
  out.error = in.error();
  return out;
}

TEST(DelimitedReader, EveryWayATableIsWrittenReadsAlike) {
  // The second row has a separator inside a name and two empty fields. Each case has to protect
  // the semicolon or use another separator, and may leave trailing fields out altogether, as the
  // last case does.
  const std::vector<std::vector<std::string>> want{{"00101", "Mlekara „Šabac“", "Šabac", "1.234,50"},
                                                   {"00102", "Ćirić; sinovi", "", ""}};
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"semicolons, as written",
       "Šifra;Naziv;Mesto;Potražuje\n00101;Mlekara „Šabac“;Šabac;1.234,50\n00102;\"Ćirić; sinovi\";;\n"},
      {"commas with quotes, CR LF, the mark of UTF-8",
       "\xEF\xBB\xBFSifra,Naziv,Mesto,Potrazuje\r\n00101,\"Mlekara „Šabac“\",Šabac,\"1.234,50\"\r\n00102,Ćirić; sinovi,,\r\n"},
      {"tabs, names in another order and case, a caption above",
       "Komitenti na dan 31.12.2024\n\nmesto\tNAZIV\tšifra\tpotražuje\nŠabac\tMlekara „Šabac“\t00101\t1.234,50\n"
       "\tĆirić; sinovi\t00102\t\n"},
      {"code page 1250 and names with blanks",
       "\x8A" "ifra;Naziv ;Mesto;Potra\x9Euje\n00101;Mlekara \x84\x8A" "abac\x93;\x8A" "abac;1.234,50\n00102;\"\xC6iri\xE6; sinovi\";;\n"},
      {"a quoted field over two lines",
       "Šifra;Naziv;Mesto;Potražuje\n00101;\"Mlekara „Šabac“\";\"Ša\nbac\";1.234,50\n00102;Ćirić; sinovi\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = readAll(DelimitedReader::fromText(c.text));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0], want[0][0]);
    EXPECT_EQ(r.rows[0][1], want[0][1]);
    // The case with the broken field has a line end inside Mesto, so its first row cannot equal
    // the common one and is checked by itself.
    if (std::string(c.what).find("over two lines") == std::string::npos) {
      EXPECT_EQ(r.rows[0], want[0]);
      EXPECT_EQ(r.rows[1][1], want[1][1]);
    } else {
      EXPECT_EQ(r.rows[0][2], "Ša\nbac");
      EXPECT_EQ(r.lines, (std::vector<int>{2, 4}));  // the second record starts after the field's line end
    }
  }
  // A doubled quote is one quote.
  const Read q = readAll(DelimitedReader::fromText("Šifra;Naziv\n1;\"Mlekara \"\"Šabac\"\"\"\n"));
  ASSERT_EQ(q.rows.size(), 1u);
  EXPECT_EQ(q.rows[0][1], "Mlekara \"Šabac\"");
}

// Each fault is looked for as a part of the message, together with the file name given to
// fromText. An empty text in said means that the input must read without error.
TEST(DelimitedReader, FaultsNameTheirLineAndColumnAndWhatIsMissing) {
  struct Case {
    std::string text;
    const char* said;
  };
  // The two encoding cases belong together. With a header in plain ASCII the first letter above
  // 127 settles the encoding: \xC5 before a line end is no UTF-8, so the whole text is code page
  // 1250, even the later \xC4\x8C that would pass as UTF-8. Where "Čačak" was already read as
  // UTF-8, a later \x8A is a fault of its line. The zero byte is appended as a string of its own,
  // because a literal turned into std::string would end at it.
  const Case cases[] = {
      {"Naziv;Mesto\nMlekara;Šabac\n", "red 1: u redu sa nazivima kolona nema kolona Šifra (traže se Šifra, Naziv)."},
      {"00101;Mlekara\n", "nema red sa nazivima kolona: prvi red tabele treba da navede kolone Šifra, Naziv (Šifra, Naziv, "
                          "Mesto, Potražuje, bilo kojim redom)."},
      {"Šifra;Naziv;Sifra\n", "red 1: kolona Šifra je navedena dva puta."},
      {"Šifra;Naziv\n1;\"Mlekara\n2;Ćirić\n", "red 2: navodnici otvoreni u tom redu nisu zatvoreni do kraja datoteke."},
      {"Sifra;Naziv\n1;Mlekara \xC5\n2;\xC4\x8C" "a\n", ""},  // code page 1250 from its first letter on: no fault
      {"Šifra;Naziv\n1;Čačak\n2;Mlekara \x8A" "abac\n", "red 3: tekst nije ispravan UTF-8, a raniji redovi jesu."},
      {std::string("Šifra;Naziv\n1;M") + std::string(1, '\0'), "nije tekst: u njemu je znak 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Read r = readAll(DelimitedReader::fromText(c.text, "komitenti.csv"));
    if (*c.said) {
      EXPECT_NE(r.error.find(c.said), std::string::npos) << r.error;
      EXPECT_NE(r.error.find("komitenti.csv"), std::string::npos) << r.error;
    } else {
      EXPECT_EQ(r.error, "");
    }
  }
  // where counts columns from 1 while its argument counts from 0. Index 5 lies past the four known
  // columns, so the answer has a number but no name.
  DelimitedReader in = DelimitedReader::fromText("Šifra;Naziv\n00101;Mlekara\n");
  ASSERT_TRUE(in.open() && in.findHeader(kColumns) && in.next());
  EXPECT_EQ(in.where(1), "red 2, kolona 2 (Naziv)");
  EXPECT_EQ(in.where(5), "red 2, kolona 6");
}

class DelimitedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs of the tests at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("knjige-tabela-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DelimitedFileTest, AFileIsReadARecordAtATimeAndWhatIsNoTableIsRefusedAtOnce) {
  const fs::path big = dir_ / "komitenti.csv";
  {
    // The inner block closes the stream, so all bytes are in the file before the reader asks for
    // its size.
    std::ofstream out(big, std::ios::binary);
    out << "Šifra;Naziv\r\n";
    for (int i = 1; i <= 20000; ++i) out << i << ";Partner " << i << "\r\n";
  }
  // The 20000 records and the header come to 397802 bytes: well inside this limit of 1048576, and
  // far beyond the 1000 used for the same file below.
  DelimitedReader in(big.string(), 1 << 20);
  ASSERT_TRUE(in.open() && in.findHeader(kColumns)) << in.error();
  int rows = 0;
  std::string last;
  while (in.next()) {
    ++rows;
    last = in.value(1);
  }
  EXPECT_EQ(in.error(), "");
  EXPECT_EQ(rows, 20000);
  EXPECT_EQ(last, "Partner 20000");
  // At the end the count of bytes read has to meet the size exactly, with the CR LF of each line
  // counted in.
  EXPECT_EQ(in.bytesRead(), in.size());

  struct Case {
    std::string path;
    std::uint64_t limit;
    const char* said;
  };
  // With a limit of 1000 bytes the message still speaks of 1 MB on both sides, since its sizes are
  // given in whole megabytes, rounded up.
  const Case cases[] = {
      {big.string(), 1000, "je prevelika (1 MB); ovaj uvoz čita datoteke do 1 MB."},
      {"/dev/zero", 1 << 20, "„/dev/zero“ nije tekst: u njoj je znak 0"},
      {dir_.string(), 1 << 20, "je fascikla, a ne datoteka."},
      {(dir_ / "nema.csv").string(), 1 << 20, "ne može da se otvori"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DelimitedReader r(c.path, c.limit);
    // A refusal may come from open or from findHeader; the test asks only that one of them fails
    // and says why.
    const bool read = r.open() && r.findHeader(kColumns);
    EXPECT_FALSE(read);
    EXPECT_NE(r.error().find(c.said), std::string::npos) << r.error();
  }
}

// The field separator decides what a dot or comma means. In a semicolon table the comma is the
// decimal mark and dots group thousands, so "1.234.567" is a whole number, while a lone dot, as in
// "1.234" or "13.75", is refused as ambiguous. In a comma table the dot is decimal, and "1,4045"
// is 1.4045 because four digits are no thousands group. Tab tables accept both marks.
TEST(TableValues, NumbersAsEachSeparatorsTablesWriteThem) {
  struct Case {
    const char* text;
    char separator;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1234,56", ';', 1234.56},     {"1.234.567,89", ';', 1234567.89}, {"-12,5", ';', -12.5},
      {"1.234.567", ';', 1234567},   {"13.75", ';', std::nullopt},      {"1.234", ';', std::nullopt},
      {"13.75", ',', 13.75},         {"1,4045", ',', 1.4045},           {"1,234.50", ',', 1234.5},
      {"0.04", '\t', 0.04},          {"0,04", '\t', 0.04},              {" 1 000 ", ';', 1000},
      {"12,3,4", ';', std::nullopt}, {"1.23,4", ';', std::nullopt},     {"", ';', std::nullopt},
      {"abc", ',', std::nullopt},    {"1e5", ',', std::nullopt},        {"+7", ';', 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.separator);
    EXPECT_EQ(readTableNumber(c.text, c.separator), c.value);
  }
}

TEST(TableValues, DatesAsTablesWriteThem) {
  struct Case {
    const char* text;
    std::optional<DayNumber> day;
  };
  // Refused are a day the calendar lacks (2023 is no leap year), a year of two digits, slashes and
  // an empty text.
  const Case cases[] = {
      {"15.03.2024", dayFromDate(2024, 3, 15)}, {"15.03.2024.", dayFromDate(2024, 3, 15)},
      {"5.3.2024", dayFromDate(2024, 3, 5)},    {"2024-03-15", dayFromDate(2024, 3, 15)},
      {"29.02.2023", std::nullopt},             {"15.03.24", std::nullopt},
      {"2024/03/15", std::nullopt},             {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readTableDate(c.text), c.day);
  }
  // Folding makes header names comparable: letters lose their marks and case, and blanks and
  // underscores drop out. So "Šifra" and "Sifra" are one column, which is why naming both is
  // reported as a duplicate.
  EXPECT_EQ(foldedName("Potražuje"), "POTRAZUJE");
  EXPECT_EQ(foldedName("naziv_2"), "NAZIV2");
  EXPECT_EQ(foldedName("Šifra Đ čć ž"), "SIFRADCCZ");
}

}  // namespace
}  // namespace fw
