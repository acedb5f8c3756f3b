// knjige print: the modules' reports written to PDF files without windows, read back with the
// poppler tools as a reader of the file would see it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/app/tests/program.h"

namespace {

namespace fs = std::filesystem;

// What a finished shell command leaves behind: its exit code, and in `out` whatever came through
// its pipe. Most checks below stream `out` into their failure message, so a failed run shows what
// the program said.
struct Outcome {
  int code;
  std::string out;
};

// Only the command's standard output comes through the pipe. Callers that want its error messages
// too put 2>&1 in the command.
Outcome shell(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // The pipe is read to its end before it is closed: a command still writing into a closed pipe
  // would be killed by SIGPIPE, and its exit code lost. pclose also waits for the command to
  // finish.
  int status = pclose(p);
  // pclose returns a wait status, not the exit code. On Linux, a program that ends with 2 gives
  // 512 here, and WEXITSTATUS takes the 2 out of it.
  return {WEXITSTATUS(status), out};
}

// The books are built once and shared, so the tests only print from them. Each output needs a file
// name of its own within the suite, since the folder is emptied only at the start and at the end.
class PrintCommandTest : public ::testing::Test {
 protected:
  // One database with the demo books and computed calculations for every test of the suite.
  static void SetUpTestSuite() {
    // The process number keeps test programs running side by side out of each other's folder.
    // Numbers come round again, so a folder left by an earlier process is removed first: `demo`
    // refuses a database that already exists.
    home_ = fs::temp_directory_path() / ("knjige-print-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    db_ = (home_ / "books.db").string();
    // `demo` makes the database that `compute` then works on, so the order is fixed. The reports
    // print computed interest, which is there only after the second command.
    ASSERT_EQ(run("demo --db " + db_).code, 0);
    ASSERT_EQ(run("compute --db " + db_ + " --all").code, 0);
  }
  static void TearDownTestSuite() { fs::remove_all(home_); }
  // Runs the program with the suite's folder as KNJIGE_HOME and both output streams joined in
  // `out`. With `folder` given, the shell changes into it first, and because of && the program
  // does not start if that fails.
  static Outcome run(const std::string& args, const std::string& folder = {}) {
    std::string cmd = (folder.empty() ? "" : "cd '" + folder + "' && ") + "KNJIGE_HOME='" + home_.string() + "' '" KNJIGE_BIN "' " +
                      args + " 2>&1";
    return shell(cmd);
  }
  // -raw gives the text in the order it stands in the page's content, so a table row reads as one
  // line with single spaces, as in "25.01.23 09.02.23 16 ". If the tool fails, its error text
  // comes back instead and the searches fail with it on show.
  static std::string text(const std::string& pdf) { return shell("pdftotext -raw '" + pdf + "' - 2>&1").out; }
  static std::string info(const std::string& pdf) { return shell("pdfinfo '" + pdf + "' 2>&1").out; }
  // Static because gtest makes a new fixture object for each test, while the folder and the
  // database must outlast them all.
  static fs::path home_;
  static std::string db_;
};
fs::path PrintCommandTest::home_;
std::string PrintCommandTest::db_;

TEST_F(PrintCommandTest, ACalculationReadsBackWithItsSerbianLettersAndItsTotal) {
  const std::string pdf = (home_ / "obracun.pdf").string();
  Outcome r = run("print IspisObracunaKAM --db " + db_ + " --calculation 1 --pdf " + pdf);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("je upisan u " + pdf), std::string::npos) << r.out;
  const std::string t = text(pdf);
  for (const char* s : {"Šećerana „Đurđevak“ d.o.o.", "Žička 12", "Čačak", "Mlekara Šabac a.d.", "OBRAČUN KAMATE BROJ 00001",
                        "NA DAN 30.06.23", "K A M A T N A S T O P A (%)", "DNEVNA MESEČNA GODIŠNJA",
                        "25.01.23 09.02.23 16 ", "UKUPAN IZNOS KAMATE: 4.547,46", "Strana 1"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  const std::string i = info(pdf);
  for (const char* s : {"Subject:         IspisObracunaKAM", "Keywords:        IspisObracunaKAM", "Creator:         velk",
                        "Producer:        knjige izveštaji", "Pages:           1", "(A4)"})
    EXPECT_NE(i.find(s), std::string::npos) << s << "\n" << i;
  // The fonts travel with the file: every font is embedded (the "emb" column).
  const std::string fonts = shell("pdffonts '" + pdf + "' 2>&1").out;
  // The space after the name matters: without it "LiberationSans" would also be found in
  // "LiberationSans-Bold", and the regular font could go missing unnoticed.
  EXPECT_NE(fonts.find("LiberationSans "), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSans-Bold "), std::string::npos) << fonts;
  std::size_t lines = 0, embedded = 0;
  // The newline in the search text ties the match to the start of a row. With a match at 100 and
  // the next newline at 180, the row is the 79 characters from 101.
  for (std::size_t at = fonts.find("\nLiberation"); at != std::string::npos; at = fonts.find("\nLiberation", at + 1)) {
    ++lines;
    const std::string line = fonts.substr(at + 1, fonts.find('\n', at + 1) - at - 1);
    // The encoding is matched together with the "yes" because the columns after "emb" can say
    // "yes" as well. The spaces between them follow the column widths of pdffonts.
    if (line.find("Identity-H       yes") != std::string::npos) ++embedded;
  }
  EXPECT_EQ(embedded, lines) << fonts;
}

TEST_F(PrintCommandTest, EveryReportWritesItsPages) {
  struct Case {
    const char* args;
    const char* file;
    const char* pages;
    const char* size;
    std::vector<const char*> texts;
  };
  // Series 1 holds three orders: IspisVirmanav gives each its page, IspisVirmana1v prints the one
  // picked by --order, and IspisTrake lists all three on a single landscape A4 page, 842 x 595
  // points.
  const Case cases[] = {
      {"IspisKSTOPA --rate-type 1", "kstope.pdf", "Pages:           2", "(A4)",
       {"KAMATNE STOPE", "Zakonska zatezna kamata", "DATUM GODIŠNJA (%) MESEČNA (%) DNEVNA (%)", "01.01.10 0,0000", "31.12.39"}},
      {"IspisKamObr --calculation 1", "kampro.pdf", "Pages:           1", "(A4)",
       {"STAVKE OBRAČUNA", "DATUM VALUTA DUGUJE POTRAZUJE", "184.500,00 150.000,00", "Date:", "Page 1"}},
      {"IspisVirmanav --series 1", "virmani.pdf", "Pages:           3", "583 x 281 pts",
       {"NALOG ZA PRENOS", "Agrohemija Čačak", "Transport Ćuprija", "245.000,00", "06.02.2023", "obrazac br. 3"}},
      {"IspisVirmana1v --series 1 --order 2", "virman1.pdf", "Pages:           1", "594 x 281 pts",
       {"Transport Ćuprija", "38.400,00"}},
      {"IspisTrake --series 1", "traka.pdf", "Pages:           1", "842 x 595 pts",
       {"SERIJA NALOGA ZA PRENOS: Plaćanje dobavljačima, februar", "Ukupno naloga: 3", "283.412,50", "Page 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string pdf = (home_ / c.file).string();
    Outcome r = run(std::string("print ") + c.args + " --db " + db_ + " --pdf " + pdf);
    // A failed ASSERT leaves the whole test, so the cases after it are not tried. The trace names
    // the one that stopped it.
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string i = info(pdf);
    EXPECT_NE(i.find(c.pages), std::string::npos) << i;
    EXPECT_NE(i.find(c.size), std::string::npos) << i;
    const std::string t = text(pdf);
    for (const char* s : c.texts) EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  }
  // The single order is the one asked for, not the first of its series.
  EXPECT_EQ(text((home_ / "virman1.pdf").string()).find("Agrohemija"), std::string::npos);
}

// The reports that are lists go to a spreadsheet too, with their list's columns: read back as CSV,
// the rows the report prints and the total under them.
TEST_F(PrintCommandTest, TheReportsThatAreListsGoToASpreadsheet) {
  struct Case {
    const char* args;
    const char* file;
    std::vector<const char*> lines;  // the first lines and the last, as CSV
  };
  // The ending of the file name picks the format: --xlsx with a .csv name writes text. A "\r"
  // closes a line that must match to its end. In "Ukupno;;;;283.412,50" the four semicolons put
  // the total in the fifth column, under IZNOS.
  const Case cases[] = {
      {"IspisKSTOPA --rate-type 1", "stope.csv", {"DATUM;K A M A T N A  S T O P A (%): GODISNJA;"}},
      {"IspisTrake --series 1", "traka.csv", {"Primalac;Tekući račun;Svrha;Valuta;IZNOS\r", "Ukupno;;;;283.412,50\r"}},
      {"IspisObracunaKAM --calculation 1", "obracun.csv", {"OD DANA;DO DANA;", "Ukupno;;;;;;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path file = home_ / c.file;
    Outcome r = run(std::string("print ") + c.args + " --db " + db_ + " --xlsx " + file.string());
    ASSERT_EQ(r.code, 0) << r.out;
    // The match stops before the number of rows, which is left open here.
    EXPECT_NE(r.out.find("je upisana u tabelu " + file.string() + " (redova: "), std::string::npos) << r.out;
    const std::string bytes = program::fileBytes(file);
    for (const char* line : c.lines) EXPECT_NE(bytes.find(line), std::string::npos) << line << "\n" << bytes;
  }
  // A workbook is a zip archive of the spreadsheet's parts.
  const fs::path xlsx = home_ / "traka.xlsx";
  // The same report and option as the "traka.csv" case, now with a name ending in .xlsx, so a real
  // workbook is expected.
  ASSERT_EQ(run("print IspisTrake --series 1 --db " + db_ + " --xlsx " + xlsx.string()).code, 0);
  EXPECT_EQ(program::fileBytes(xlsx).substr(0, 2), "PK");
  // The program says its version.
  Outcome v = run("--version");
  EXPECT_EQ(v.code, 0);
  // rfind with position 0 can match only at the very start, so this asks for a prefix. The version
  // number after it is not checked.
  EXPECT_EQ(v.out.rfind("knjige ", 0), 0u) << v.out;
}

TEST_F(PrintCommandTest, ARelativeFileIsTheCallersAndGetsItsExtension) {
  const fs::path folder = home_ / "caller";
  fs::create_directories(folder);
  // "spisak" has neither folder nor ending. It must land in the folder the command was called
  // from, not in KNJIGE_HOME, and become "spisak.pdf".
  Outcome r = run("print IspisTrake --db " + db_ + " --series 2 --pdf spisak", folder.string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(fs::exists(folder / "spisak.pdf"));
  EXPECT_NE(text((folder / "spisak.pdf").string()).find("Režijski troškovi, april"), std::string::npos);
}

// Code 2 is for a request that is wrong in itself: an unknown report, a missing or unwanted
// option, a number out of range. Code 1 is for a well-formed request that cannot be met, because
// the record does not exist or the file cannot be written.
TEST_F(PrintCommandTest, BadRequestsAreRefusedOnStandardError) {
  const std::string pdf = " --pdf " + (home_ / "x.pdf").string();
  struct Case {
    std::string args;
    int code;
    const char* message;
  };
  // The numbers sit on either side of that line: rate type 256 is just past the limit of 255 and
  // gives 2, while 9 is allowed but absent and gives 1. Calculations and series are named with
  // five digits, so 77 is reported as 00077.
  const Case cases[] = {
      {"print", 2, "Navedite izveštaj"},
      {"print IspisNicega --calculation 1" + pdf, 2, "Nepoznat izveštaj „IspisNicega“"},
      {"print IspisObracunaKAM --calculation 1", 2, "--pdf DATOTEKA"},
      {"print IspisObracunaKAM" + pdf, 2, "traži --calculation BROJ"},
      {"print IspisObracunaKAM --series 1 --calculation 1" + pdf, 2, "ne uzima --series"},
      {"print IspisObracunaKAM --calculation x" + pdf, 2, "„x“ nije broj obračuna (ceo broj od 1 do 99999)."},
      {"print IspisKSTOPA --rate-type 256" + pdf, 2, "„256“ nije broj vrste kamatne stope (ceo broj od 1 do 255)."},
      {"print IspisTrake --series 1 --order 2" + pdf, 2, "ne uzima --order"},
      {"print IspisVirmana1v --series 1 --order 1.5" + pdf, 2, "nije redni broj naloga"},
      {"print IspisKamObr --calculation 1 --order 1" + pdf, 2, "ne uzima --order"},
      {"print IspisVirmana1v --series 1" + pdf, 2, "traži --series BROJ i --order RB"},
      {"print IspisObracunaKAM --calculation 77" + pdf, 1, "Obračun 00077 ne postoji."},
      {"print IspisKSTOPA --rate-type 9" + pdf, 1, "Vrsta kamatne stope 9 ne postoji."},
      {"print IspisTrake --series 99" + pdf, 1, "Serija naloga 00099 ne postoji."},
      {"print IspisVirmana1v --series 1 --order 9" + pdf, 1, "Nalog 9 serije 00001 ne postoji."},
      {"print IspisObracunaKAM --calculation 1 --pdf /nema/takve/fascikle/x.pdf", 1, "nije upisana"},
      {"print IspisKamObr --calculation 1 --xlsx x.xlsx", 2, "nije lista: --xlsx uzimaju IspisKSTOPA"},
      {"print IspisTrake --series 1 --xlsx x.xlsx" + pdf, 2, "Navedite jedno: --pdf ili --xlsx."},
      {"print IspisTrake --series 99 --xlsx x.xlsx", 1, "Serija naloga 00099 ne postoji."},
      {"print IspisTrake --series 1 --xlsx /nema/takve/fascikle/x.xlsx", 1, "Tabela /nema/takve/fascikle/x.xlsx nije upisana"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The cases leave the database out, and it is added here, so that a refusal comes from the
    // request and not from the wrong books.
    Outcome r = run(c.args + (c.args.find("--db") == std::string::npos ? " --db " + db_ : ""));
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // Many of the refused requests named this file, and not one of them may have created it, not
  // even those that failed only when the record was looked up.
  EXPECT_FALSE(fs::exists(home_ / "x.pdf"));
}

}  // namespace
