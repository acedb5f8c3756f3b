// The e-bank export as a bookkeeper runs it: the file-name window, the progress window, the file
// the e-banking client imports, and what is reported when something is left out or goes wrong.
#include "payorders/ebank_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "framework/data/tests/backends.h"
#include "framework/testing/headless.h"
#include "framework/ui/frontend.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "payorders/exports.h"
#include "payorders/module.h"
#include "payorders/tests/module_fixture.h"

namespace {

namespace fs = std::filesystem;
using pavren::EbankFormat;

// Exports a series of payment orders through the windows and through the windowless call, and
// checks the files, the messages and the recorded exports. SetUp fixes the day and resets the
// globals and buffers that the export takes its input from. A windowed test queues the file-name
// step and the ticks of the progress window before it calls the entry point; once a series has
// been exported, the answer to the repeat question has to come before both. Expected files are
// made with composedLines(), apart from one test that spells out the bytes and so checks the line
// composer too.
constexpr const char* kNameWindow = "IZABERI IME DATOTEKE ZA IZVOZ VIRMANA";
// These numbers and those of ProgressControls must match the controls of the windows under test,
// since the steps and checks find a control by its number.
enum NameControls { NameEntry = 1, NameOk, NameCancel, NameFolder };
enum ProgressControls { Bar = 1, UserText, PercentText, ProgressCancel };

// Default file names and export records use this day as well as the lines. A DayNumber counts
// days, so kToday - 1 is 4 March 2025.
const fw::DayNumber kToday = fw::dayFromDate(2025, 3, 5);  // "050325" in HALCOM lines
// File names and messages show it with five digits, as 00007. Orders put into kSeries + 1 must
// stay out of the exported files.
constexpr std::int16_t kSeries = 7;

std::string blanks(std::size_t n) { return std::string(n, ' '); }
// Takes the wording from the same function as the program, so the expected messages hold whatever
// text the system has for an error.
std::string reason(int error) { return fw::systemReason(error); }

// The progress window of both exports has the title Processing Records, so scripts name it by its
// procedure to tell the two apart.
const char* procedureOf(EbankFormat f) { return f == EbankFormat::Halcom ? "ExportVir2Halcom" : "ExportVir2Office"; }
// The confirmation does not rely on these arguments. Tests pass 3 orders where 2 are written, or a
// total of 0, and still expect the figures of the orders written, such as 12.50 + 1234.56 =
// 1247.06.
void exportWith(EbankFormat f) { f == EbankFormat::Halcom ? EXPORTVIR2HALCOM(3, 1247.06) : EXPORTVIR2OFFICE(3, 1247.06); }

class EbankExportTest : public pavren_test::ModuleTest {
 protected:
  void SetUp() override {
    bool configured = true;  // the books on the database the run names (KNJIGE_TEST_BOOKS)
    // Names without a folder land in the current folder: a folder of the test's own.
    openModule(testing_support::booksDatabase(configured), "pavren-export");
    fw::setTodayOverride(kToday);
    dormat::Globals& g = dormat::G();
    g.GLOBALREQUEST = fw::REQ_NONE;
    g.GLOBALRESPONSE = fw::RESP_NONE;
    g.RAD_GOD = 2023;
    g.QUERYRESULT = "";
    g.EXP_DAT = "";
    // Payroll 1 of month 3, with the year 2023 set above, gives the proposed name
    // Plata_2023_03_obr_01.txt that many tests expect. A test that wants the name of the series
    // clears this buffer again.
    dormat::OBRACUNI_DEF().clear();
    dormat::OBRACUNI().BROJ = 1;
    dormat::OBRACUNI().MESEC = 3;
    dormat::SERIJE_DEF().clear();
    // The export takes the number of the series from this buffer; no SERIJE record is inserted.
    dormat::SERIJE().BROJ = kSeries;
    // The macro returns from SetUp and the test body is not run, but TearDown still is, so the
    // opened module is closed.
    if (!configured) GTEST_SKIP() << "the database named in KNJIGE_TEST_BOOKS is not configured";
  }
  void TearDown() override {
    // Ends the fixed day, which would otherwise reach into tests that run later in the same
    // process.
    fw::setTodayOverride(0);
    closeModule();
  }

  // Filled by position in the tests, so a field moved or added in the middle would shift the
  // values after it. datumv may be left out; 0 stands for no date.
  struct Order {
    std::int16_t rb;
    const char* p1;
    const char* p3;
    const char* s1;
    std::int16_t sh;
    double iznos;
    const char* racunp;
    std::int16_t mo;
    const char* pozivo;
    fw::DayNumber datumv = 0;
  };
  static void addOrder(std::int16_t broj, const Order& o) {
    // Without the clear, a field that is not set below would keep the value of the order added
    // before.
    dormat::VIRMANI_DEF().clear();
    auto& v = dormat::VIRMANI();
    v.BROJ = broj;
    v.RB = o.rb;
    v.P1 = o.p1;
    v.P3 = o.p3;
    v.S1 = o.s1;
    v.SH = o.sh;
    v.VALUTA = "RSD";
    v.IZNOS = o.iznos;
    v.RACUND = "160-245588-51";
    v.RACUNP = o.racunp;
    v.MO = o.mo;
    v.POZIVO = o.pozivo;
    v.DATUMV = o.datumv;
    // A failed ASSERT_EQ leaves only this helper. The test is marked as failed but goes on with
    // the order missing.
    ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
  }
  // The small series: order 2 entered before order 1, and an order of another series.
  static void addSmallSeries() {
    // The two orders add up to 1247.06. Their names and purposes hold letters outside ASCII, and
    // one account and one reference are filled in differently from the other, so changing a field
    // here means changing the byte strings of the first test as well.
    addOrder(kSeries, {2, "Đorđević Ćirić", "Čačak", "Šljaka, žito i šećer", 289, 1234.56, "160-123456-54", 97,
                       "2025-03-0001"});
    addOrder(kSeries, {1, "Mlekara Žabalj", "Žabalj", "Mleko", 221, 12.5, "205-9876543-79", 0, ""});
    addOrder(kSeries + 1, {1, "Druga serija", "Niš", "Ne izvozi se", 221, 99, "205-9876543-79", 97, "1"});
  }
  // n orders of the series, numbered from 1, each its own amount.
  static void addOrders(int n) {
    // The inserts share one transaction, committed after the last. The amounts run 101, 102 and on
    // to 100 + n, so a condition on the amount picks a known range: IZNOS>105 drops orders 1 to 5.
    fw::Transaction tx(fw::threadDatabase());
    for (int i = 1; i <= n; ++i)
      addOrder(kSeries, {static_cast<std::int16_t>(i), "Dobavljač", "Beograd", "Račun", 221, 100.0 + i,
                         "160-123456-54", 97, ""});
    tx.commit();
  }
  // The lines of the series' orders as the line composer makes them, in RB order.
  static std::string composedLines(EbankFormat f, int from, int to) {
    std::string out;
    // With from greater than to the loop does not run and the result is empty, which is what an
    // export with no matching order must write. Each round replaces the VIRMANI buffer with the
    // fetched order.
    for (int rb = from; rb <= to; ++rb) {
      dormat::VIRMANI_DEF().clear();
      dormat::VIRMANI().BROJ = kSeries;
      dormat::VIRMANI().RB = static_cast<std::int16_t>(rb);
      EXPECT_EQ(dormat::VIRMANI_FM().fetch("PO_RB"), fw::Result::Ok) << rb;
      out += pavren::composeLine(f, dormat::VIRMANI(), kToday).bytes;
    }
    return out;
  }

  // Binary mode keeps the carriage returns, so files are compared byte for byte. A file that does
  // not exist also reads as empty; where that difference matters, the test checks fs::exists()
  // too.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::uint8_t response() { return dormat::G().GLOBALRESPONSE; }

  // The file-name window: the proposed name, or `typed`, taken with OK.
  static void acceptName(fw::testing::Headless& ui, std::optional<std::string> typed = std::nullopt) {
    ui.on(kNameWindow);
    // No value keeps the proposed name, while an empty string is typed in and clears the entry.
    // The two lead to different results: one exports, the other cancels.
    if (typed) ui.type(NameEntry, *typed);
    ui.press(NameOk);
  }
  // The progress window of n orders: one tick a batch, and one more that finds no more rows.
  static void tickThrough(fw::testing::Headless& ui, EbankFormat f, int orders) {
    ui.on(procedureOf(f));
    // With a batch of 200, two orders take one tick, since 2 / 200 is 0, and 405 orders take
    // three. An exact multiple such as 200 takes two, the second finding nothing.
    for (int t = 0; t <= orders / pavren::kExportBatch; ++t) ui.tick();
  }
  // The short confirmation of a complete export: how many orders, their total, which file.
  std::string confirmation(int orders, const std::string& total, const std::string& name) const {
    // The total is passed as it is printed, with a point between thousands and a comma before the
    // decimals. The path is the one in the folder of the test.
    return "Izvezeno naloga: " + std::to_string(orders) + " (ukupno " + total + ") u datoteku „" + (dir_ / name).string() +
           "“.";
  }
  // The question asked before a series exported before goes out again.
  static void exportAgain(fw::testing::Headless& ui, bool yes = true) { ui.answer(yes ? fw::ui::BtnYes : fw::ui::BtnNo); }
  std::vector<std::string> messageTexts(const fw::testing::Headless& ui) const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }

};

// ---- Whole files ----

TEST_F(EbankExportTest, BothLayoutsWriteTheSeriesInOrderByteForByte) {
  addSmallSeries();
  // The literals are split after each escape on purpose of the language rule that a hex escape
  // takes in as many hex digits as follow: "\x8Eabalj" would read a and b as part of the number.
  // The bytes are the Windows-1250 codes, with 8E for Ž. Order 1 comes first although it is
  // inserted second. The account 205-9876543-79 becomes 18 digits, its middle part filled with
  // zeros to 13.
  const std::string halcom =
      // order 1
      std::string("205000000987654379") + "Mlekara " "\x8E" "abalj" + blanks(21) + "\x8E" "abalj" + blanks(4) + "0" +
      blanks(25) + "Mleko" + blanks(31) + "00000 2" "21" "  " "00000000012" "50" "0 " + blanks(23) + "050325" "01" "\r\n" +
      // order 2
      "160000000012345654" + "\xD0" "or" "\xF0" "evi" "\xE6" " " "\xC6" "iri" "\xE6" + blanks(21) + "\xC8" "a" "\xE8" "ak" +
      blanks(5) + "0" + blanks(25) + "\x8A" "ljaka, " "\x9E" "ito i " "\x9A" "e" "\xE6" "er" + blanks(16) +
      "00000 2" "89" "  " "00000001234" "56" "97" + "2025-03-0001" + blanks(11) + "050325" "01" "\r\n";
  // Here the whole part of the amount is filled with blanks to 11 places, where HALCOM uses zeros:
  // 12.50 is nine blanks, 12 and 50. The purpose takes 35 places, so Mleko is followed by 30
  // blanks.
  const std::string office =
      std::string("205000000987654379") + "Mlekara " "\x8E" "abalj" + blanks(21) + "\x8E" "abalj" + blanks(14) +
      blanks(23) + "221" + "Mleko" + blanks(30) + "         12" "50" "0 " + blanks(20) + blanks(9) + "31" "\r\n" +
      "160000000012345654" + "\xD0" "or" "\xF0" "evi" "\xE6" " " "\xC6" "iri" "\xE6" + blanks(21) + "\xC8" "a" "\xE8" "ak" +
      blanks(15) + blanks(23) + "289" + "\x8A" "ljaka, " "\x9E" "ito i " "\x9A" "e" "\xE6" "er" + blanks(15) +
      "       1234" "56" "97" + "2025-03-0001" + blanks(8) + blanks(9) + "31" "\r\n";
  ASSERT_EQ(halcom.size(), 2 * pavren::kHalcomLineBytes);  // guards the expectations themselves
  ASSERT_EQ(office.size(), 2 * pavren::kOfficeLineBytes);

  struct Case {
    EbankFormat format;
    const std::string& expected;
  };
  bool again = false;  // the second layout exports the series again, asked first
  // Both rounds write to the same proposed name, so the second one also shows that the OFFICE file
  // takes the place of the HALCOM file.
  for (const Case& c : {Case{EbankFormat::Halcom, halcom}, Case{EbankFormat::Office, office}}) {
    SCOPED_TRACE(procedureOf(c.format));
    fw::testing::Headless ui;
    // The repeat question comes before the file-name window, so its answer has to be queued first.
    if (again) exportAgain(ui);
    acceptName(ui);
    // This check runs before the first tick, while nothing has been written, hence 0%.
    ui.on(procedureOf(c.format)).check([](fw::ui::Window& w) {
      EXPECT_EQ(w.title, "Processing Records");
      EXPECT_EQ(w.timer, 10);
      EXPECT_EQ(w.at(PercentText).text, "0% Completed");
      EXPECT_EQ(w.at(UserText).text, "");
    });
    tickThrough(ui, c.format, 2);
    exportWith(c.format);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(read(dir_ / "Plata_2023_03_obr_01.txt"), c.expected);
    EXPECT_EQ(response(), fw::RESP_COMPLETED);
    // All went well: a short word of how many orders went into which file.
    ASSERT_FALSE(ui.messages.empty());
    // The confirmation is the last message. In the second round the repeat question stands before
    // it, so the count is 2 there.
    EXPECT_EQ(ui.messages.back().text, confirmation(2, "1.247,06", "Plata_2023_03_obr_01.txt"));
    EXPECT_EQ(ui.messages.back().icon, fw::ui::MessageIcon::Information);
    EXPECT_EQ(ui.messages.size(), again ? 2u : 1u);
    // Message boxes are not in this list: it is the same in the second round, where a question was
    // asked as well.
    EXPECT_EQ(ui.opened, (std::vector<std::string>{kNameWindow, "Processing Records"}));
    again = true;
  }
}

TEST_F(EbankExportTest, ExistingFileIsReplaced) {
  addSmallSeries();
  // The two OFFICE lines take 364 bytes. Had the export only written over the start of these 5000,
  // the rest would still be there and the comparison would fail.
  write(dir_ / "nalozi.txt", std::string(5000, 'x'));
  fw::testing::Headless ui;
  acceptName(ui, "nalozi.txt");
  tickThrough(ui, EbankFormat::Office, 2);
  EXPORTVIR2OFFICE(2, 0);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(read(dir_ / "nalozi.txt"), composedLines(EbankFormat::Office, 1, 2));
}

// ---- The file name ----

TEST_F(EbankExportTest, ProposedNameIsTheSeriesOwnOrThePayrollsWhenOneIsLoaded) {
  struct Case {
    const char* name;
    std::int32_t year;
    std::optional<std::pair<std::int16_t, std::int16_t>> payroll;  // BROJ, MESEC
    fw::DayNumber seriesDate;
    const char* proposed;
  };
  const std::vector<Case> cases = {
      {"a payroll in the buffer", 2023, std::pair<std::int16_t, std::int16_t>{1, 3}, 0, "Plata_2023_03_obr_01.txt"},
      {"two-digit month and number", 2024, std::pair<std::int16_t, std::int16_t>{12, 11}, 0, "Plata_2024_11_obr_12.txt"},
      {"a year of fewer digits", 987, std::pair<std::int16_t, std::int16_t>{2, 1}, 0, "Plata_0987_01_obr_02.txt"},
      // This program loads no payroll: the series names its file, by its date.
      {"no payroll: the series and its date", 2023, std::nullopt, fw::dayFromDate(2023, 12, 20),
       "Serija_00007_2023-12-20.txt"},
      {"no payroll, a series without a date: today", 2023, std::nullopt, 0, "Serija_00007_2025-03-05.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dormat::G().RAD_GOD = c.year;
    // A date of 0 means that the series has none, and the name then takes the day fixed in SetUp,
    // 2025-03-05.
    dormat::SERIJE().DATUM = c.seriesDate;
    // The cleared buffer stands for no payroll loaded and leads to a name beginning with Serija_.
    // Clearing in each round keeps the payroll of the case before from deciding the name.
    dormat::OBRACUNI_DEF().clear();
    if (c.payroll) {
      dormat::OBRACUNI().BROJ = c.payroll->first;
      dormat::OBRACUNI().MESEC = c.payroll->second;
    }
    const std::string whole = (dir_ / c.proposed).string();  // the whole path is shown
    fw::testing::Headless ui;
    ui.on(kNameWindow)
        .check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(NameEntry).screen, whole); })
        .press(NameOk);
    // Only the name window is run, without an export, so no ticks are queued. The chosen path
    // comes back in EXP_DAT.
    IZABERIDATOTEKUEBANKVIR();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_COMPLETED);
    EXPECT_EQ(dormat::G().EXP_DAT.str(), whole);
  }
}

// A name without a folder goes to the folder of the last export, at first the documents folder;
// the folder button chooses another and keeps the name.
TEST_F(EbankExportTest, TheFileGoesWhereTheUserFindsIt) {
  addSmallSeries();
  dormat::OBRACUNI_DEF().clear();  // the series' own name
  const std::string name = "Serija_00007_2025-03-05.txt";
  const fs::path documents = dir_ / "Dokumenti", bank = dir_ / "Banka";
  fs::create_directories(documents);
  fs::create_directories(bank);
  fw::testing::Headless ui;
  // Puts a folder of the test in place of the user's documents folder.
  ui.documents = documents.string();
  // The first export: the documents folder, and a name typed without a folder goes there too.
  ui.on(kNameWindow)
      .check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(NameEntry).screen, (documents / name).string()); })
      .type(NameEntry, "  nalozi.txt")
      .press(NameOk);
  tickThrough(ui, EbankFormat::Halcom, 2);
  // The confirmation is answered here because more steps follow it in the same script. Tests that
  // end with the confirmation queue no answer for it.
  ui.answer(fw::ui::BtnOk);  // the confirmation
  // The second: the folder button chooses the bank's folder; the name stays.
  exportAgain(ui);
  ui.on(kNameWindow).press(NameFolder);
  ui.answerFile(bank.string());
  ui.on(kNameWindow)
      .check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(NameEntry).screen, (bank / name).string()); })
      .press(NameOk);
  tickThrough(ui, EbankFormat::Halcom, 2);
  ui.answer(fw::ui::BtnOk);
  // The third proposes the folder of the second; a folder dialog cancelled changes nothing.
  exportAgain(ui);
  ui.on(kNameWindow).press(NameFolder);
  // No value means that the folder dialog was cancelled. The entry must then still show the folder
  // of the second export.
  ui.answerFile(std::nullopt);
  ui.on(kNameWindow)
      .check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(NameEntry).screen, (bank / name).string()); })
      .press(NameCancel);
  // One script covers the three calls: export under a typed name, export to another folder, and a
  // third one left with Cancel.
  for (int i = 0; i < 3; ++i) EXPORTVIR2HALCOM(2, 0);
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The name was typed with two blanks in front, and the file is found without them, so they were
  // cut off.
  EXPECT_EQ(read(documents / "nalozi.txt"), composedLines(EbankFormat::Halcom, 1, 2));
  EXPECT_EQ(read(bank / name), composedLines(EbankFormat::Halcom, 1, 2));
  EXPECT_EQ(ui.fileQuestions, (std::vector<std::string>{"Fascikla za izvoz virmana", "Fascikla za izvoz virmana"}));
  const std::vector<std::string> texts = messageTexts(ui);
  // Confirmation, question, confirmation, question: the second and third exports ask first, and
  // the cancelled third one ends without a message.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Izvezeno naloga: 2 (ukupno 1.247,06) u datoteku „" + (documents / "nalozi.txt").string() + "“.");
  EXPECT_EQ(texts[2], "Izvezeno naloga: 2 (ukupno 1.247,06) u datoteku „" + (bank / name).string() + "“.");
}

TEST_F(EbankExportTest, EveryExportProposesTheDefaultAgainAndTypingKeepsTheWholeName) {
  addSmallSeries();
  const std::string typed = std::string(30, 'a') + "0123456789" + "_nije_presecen.txt";  // 58 characters
  fw::testing::Headless ui;
  acceptName(ui, typed);
  tickThrough(ui, EbankFormat::Halcom, 2);
  ui.answer(fw::ui::BtnOk);  // the confirmation
  exportAgain(ui);
  ui.on(kNameWindow)
      .check([this](fw::ui::Window& w) { EXPECT_EQ(w.at(NameEntry).screen, (dir_ / "Plata_2023_03_obr_01.txt").string()); })
      .press(NameCancel);
  // OK takes the entry as it stands, also when the typing was not yet accepted.
  exportAgain(ui);
  ui.on(kNameWindow).check([](fw::ui::Window& w) { w.at(NameEntry).screen = "neprihvaceno.txt"; }).press(NameOk);
  tickThrough(ui, EbankFormat::Halcom, 2);
  // The three calls use up the script in turn: the long name, a cancelled window, and the text
  // placed in the entry. Results are read between them, because the next call sets the response
  // anew.
  EXPORTVIR2HALCOM(2, 0);
  EXPECT_EQ(dormat::G().EXP_DAT.str(), (dir_ / typed).string());
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
  EXPORTVIR2HALCOM(2, 0);
  EXPECT_EQ(response(), fw::RESP_CANCELLED);
  EXPORTVIR2HALCOM(2, 0);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
  EXPECT_EQ(read(dir_ / "neprihvaceno.txt"), composedLines(EbankFormat::Halcom, 1, 2));
  EXPECT_EQ(read(dir_ / typed), composedLines(EbankFormat::Halcom, 1, 2));
  // The default name was proposed but not taken by a completed export, so no file may have been
  // made under it.
  EXPECT_FALSE(fs::exists(dir_ / "Plata_2023_03_obr_01.txt"));
}

TEST_F(EbankExportTest, CancelOrABlankNameTouchesNoFile) {
  addSmallSeries();
  struct Case {
    const char* name;
    std::function<void(fw::testing::Headless&)> answer;
  };
  const std::vector<Case> cases = {
      {"Cancel", [](fw::testing::Headless& ui) { ui.on(kNameWindow).press(NameCancel); }},
      {"the close box", [](fw::testing::Headless& ui) { ui.on(kNameWindow).close(); }},
      {"an empty name", [](fw::testing::Headless& ui) { acceptName(ui, ""); }},
      {"blanks", [](fw::testing::Headless& ui) { acceptName(ui, "   "); }},
  };
  const fs::path proposed = dir_ / "Plata_2023_03_obr_01.txt";
  // Gives the proposed file known contents, so that emptying or replacing it would show even
  // though the export is cancelled.
  write(proposed, "prethodni izvoz\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::testing::Headless ui;
    c.answer(ui);
    EXPORTVIR2HALCOM(2, 0);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_CANCELLED);
    // The progress window did not open and, by the next check, nothing was said: a blank name
    // counts as a cancel and not as an error.
    EXPECT_EQ(ui.opened, (std::vector<std::string>{kNameWindow}));
    EXPECT_TRUE(ui.messages.empty()) << ui.report();
    EXPECT_EQ(read(proposed), "prethodni izvoz\r\n");
  }
}

// ---- The query ----

TEST_F(EbankExportTest, QueryChoosesTheOrders) {
  addSmallSeries();
  addOrder(kSeries, {3, "Treći", "Beograd", "Usluge", 221, 500, "160-123456-54", 97, ""});
  struct Case {
    const char* query;
    int from, to;  // the orders written, by RB (from > to: none)
  };
  // The amounts are 12.50, 1234.56 and 500 for orders 1, 2 and 3. Above 100 leaves orders 2 and 3,
  // and below 1000 as well leaves order 3 alone.
  const std::vector<Case> cases = {
      {"", 1, 3},
      {"VIR:IZNOS>100", 2, 3},
      {"VIR:IZNOS>100 AND VIR:IZNOS<1000", 3, 3},
      {"VIR:IZNOS>1000000", 1, 0},  // none: an empty file
  };
  bool again = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    dormat::G().QUERYRESULT = c.query;
    fw::testing::Headless ui;
    if (again) exportAgain(ui);
    // The first round records an export of the series, so the later rounds are asked whether to
    // repeat it.
    again = true;
    acceptName(ui);
    tickThrough(ui, EbankFormat::Halcom, 3);
    EXPORTVIR2HALCOM(3, 0);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_COMPLETED);
    const fs::path file = dir_ / "Plata_2023_03_obr_01.txt";
    // Needed for the query that matches nothing: its file must exist and be empty, and read()
    // alone would return the same for a missing file.
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(read(file), composedLines(EbankFormat::Halcom, c.from, c.to));
  }
}

TEST_F(EbankExportTest, BadQueryIsReportedAndNothingIsWritten) {
  addSmallSeries();
  const fs::path proposed = dir_ / "Plata_2023_03_obr_01.txt";
  write(proposed, "prethodni izvoz\r\n");
  // An unknown field, a condition without its value and a parenthesis left open. Each is found
  // after the name is accepted but before the file is touched or the progress window opens. As
  // nothing is recorded, no round needs an answer to the repeat question.
  for (const char* query : {"VIR:NEMA>100", "VIR:IZNOS>", "VIR:IZNOS>100 AND ("}) {
    SCOPED_TRACE(query);
    dormat::G().QUERYRESULT = query;
    fw::testing::Headless ui;
    acceptName(ui);
    EXPORTVIR2OFFICE(3, 0);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_CANCELLED);
    EXPECT_EQ(ui.opened, (std::vector<std::string>{kNameWindow}));
    ASSERT_EQ(ui.messages.size(), 1u);
    // Only the beginning is compared; the details that follow differ from query to query.
    EXPECT_EQ(ui.messages[0].text.rfind("Upit nije ispravan: ", 0), 0u) << ui.messages[0].text;
    EXPECT_EQ(read(proposed), "prethodni izvoz\r\n");
  }
}

// ---- The progress window ----

TEST_F(EbankExportTest, ManyOrdersTakeOneTickABatch) {
  // With a batch of 200 this is 405 orders: two full batches and a short one of 5.
  const int n = 2 * pavren::kExportBatch + 5;
  addOrders(n);
  fw::testing::Headless ui;
  acceptName(ui);
  ui.on("ExportVir2Halcom").tick().check([n](fw::ui::Window& w) {
    // Integer division, as the window must show it: after the first batch 100 * 200 / 405 gives
    // 49.
    const int percent = 100 * pavren::kExportBatch / n;
    EXPECT_EQ(w.at(PercentText).text, std::to_string(percent) + "% Completed");
    EXPECT_EQ(w.at(Bar).progress, percent);
  });
  // The second tick brings the count to 400, and the third writes the last 5 and ends the export.
  ui.tick().tick();
  EXPORTVIR2HALCOM(n, 0);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(response(), fw::RESP_COMPLETED);
  EXPECT_EQ(read(dir_ / "Plata_2023_03_obr_01.txt"), composedLines(EbankFormat::Halcom, 1, n));
  // The total is 405 * 100 + 405 * 406 / 2 = 40500 + 82215 = 122715. It is written out, so a
  // change of kExportBatch changes n and needs a new figure here.
  EXPECT_EQ(messageTexts(ui), (std::vector<std::string>{confirmation(n, "122.715,00", "Plata_2023_03_obr_01.txt")}));
}

TEST_F(EbankExportTest, CancelInTheProgressWindowLeavesThePreviousFileAsItWasAndSaysWhatItHolds) {
  const int n = 2 * pavren::kExportBatch + 5;
  addOrders(n);
  const fs::path file = dir_ / "Plata_2023_03_obr_01.txt";
  const std::string unchanged = "Izvoz je prekinut: datoteka „" + file.string() + "“ nije promenjena.";
  // What stands under the chosen name beforehand: a file with an export record, a file without
  // one, or no file. The message about the interrupted export depends on it.
  enum Previous { Recorded, Foreign, None };
  struct Case {
    const char* name;
    Previous previous;
    std::string message;
  };
  const std::vector<Case> cases = {
      // The usual case: the last series' export under the proposed name, not to be taken for this one.
      {"another series' export", Recorded,
       unchanged + " U njoj je ranije izvezena serija 00005 (04.03.25 u 14:05, HALCOM, 2 naloga), ne ova."},
      {"a file this program did not write", Foreign,
       unchanged + " U njoj nije izvoz iz ovih knjiga: proverite šta sadrži pre nego što je predate banci."},
      {"no file yet", None, "Izvoz je prekinut: datoteka „" + file.string() + "“ nije napravljena."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    // Records are tied to the file name, and the cases share that name. Without the delete, the
    // record of series 5 would also explain the file of the second case.
    fw::execute(fw::threadDatabase(), "DELETE FROM IZVOZI");
    if (c.previous != None) std::ofstream(file, std::ios::binary) << "PRETHODNI IZVOZ\r\n";
    if (c.previous == Recorded) {
      fw::setTodayOverride(kToday - 1);
      // The clock counts hundredths of a second, 6000 to the minute, so 14:05 is 845 * 6000.
      // recordExport() is given no time, and the day and clock are set around it so that the
      // message can say 04.03.25 u 14:05.
      fw::setClockOverride((14 * 60 + 5) * 6000);
      ASSERT_TRUE(pavren::recordExport(5, "HALCOM", file.string(), 2, 300));
      fw::setClockOverride(-1);
      fw::setTodayOverride(kToday);
    }
    fw::testing::Headless ui;
    acceptName(ui);
    // One tick handles 200 of the 405 orders, so Cancel comes when part of the export is done and
    // more is still to come.
    ui.on("ExportVir2Office").tick().press(ProgressCancel);
    EXPORTVIR2OFFICE(n, 0);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_CANCELLED);
    EXPECT_EQ(fs::exists(file), c.previous != None);
    if (c.previous != None) { EXPECT_EQ(read(file), "PRETHODNI IZVOZ\r\n"); }  // never half a series for the bank
    EXPECT_EQ(messageTexts(ui), (std::vector<std::string>{c.message}));
    // A name that starts with a dot would be a working file left in the folder by the interrupted
    // export.
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
  // A cancelled export is no export of the series.
  EXPECT_EQ(fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM IZVOZI WHERE BROJ=7")), 0);
}

// ---- Failures and orders left out ----

TEST_F(EbankExportTest, FileThatCannotBeWrittenIsReportedWithItsNameAndReason) {
  addSmallSeries();
  struct Case {
    const char* name;
    std::string file;
    bool progress;  // the file was made, so the progress window opens
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a folder that does not exist", "nema/nalozi.txt", false,
       "Datoteka „" + (dir_ / "nema/nalozi.txt").string() + "“ ne može da se napravi: " + reason(ENOENT) +
           ". Nijedan nalog nije izvezen."},
      {"a folder", "mapa", false, "„" + (dir_ / "mapa").string() + "“ je fascikla, a ne datoteka. Nijedan nalog nije izvezen."},
      {"a full device", "/dev/full", true,
       "Upis u datoteku „/dev/full“ nije uspeo: " + reason(ENOSPC) + ". U „/dev/full“ je možda upisan samo deo."},
  };
  fs::create_directory(dir_ / "mapa");
  // A failed export is not recorded, so no case has to answer the repeat question for the one
  // before it.
  for (const Case& c : cases) {
    struct stat st;
    // A container may lack the full device, or give a plain file in its place.
    if (c.file == "/dev/full" && (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode))) continue;
    SCOPED_TRACE(c.name);
    fw::testing::Headless ui;
    acceptName(ui, c.file);
    // The first two cases fail when the file is made, before the progress window. /dev/full can be
    // opened but refuses the data, so that failure comes only once the window is running.
    if (c.progress) tickThrough(ui, EbankFormat::Halcom, 2);
    EXPORTVIR2HALCOM(2, 0);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_CANCELLED);
    EXPECT_EQ(messageTexts(ui), (std::vector<std::string>{c.expected}));
    EXPECT_EQ(ui.messages.at(0).caption, "Knjige");  // the window the user is back in, never a procedure name
  }
  // A missing folder is reported, not created.
  EXPECT_FALSE(fs::exists(dir_ / "nema"));
}

TEST_F(EbankExportTest, OrdersLeftOutAreListedInOneMessage) {
  addOrder(kSeries, {1, "Mlekara Žabalj", "Žabalj", "Mleko", 221, 12.5, "205-9876543-79", 0, ""});
  addOrder(kSeries, {2, "Bez crtice", "Beograd", "Zakup", 221, 300, "160000000012345678", 97, ""});
  // Without dashes the account reads as bank 160, number 0000000123456 and control number 78,
  // while 54 is the one that fits. HALCOM therefore writes the order with a warning, and OFFICE
  // leaves it out for the missing dash.
  addOrder(kSeries, {3, "Povraćaj", "Niš", "Storno", 221, -5, "160-123456-54", 97, ""});
  addOrder(kSeries, {4, "Dug račun", "Niš", "Usluge", 221, 40, "160-12345678901234-5", 97, ""});
  const std::string noDash = "\nnalog 2, Bez crtice, račun 160000000012345678: Račun primaoca nema crticu između broja "
                             "računa i kontrolnog broja.";
  const std::string negative = "\nnalog 3, Povraćaj, račun 160-123456-54: Iznos ne sme biti negativan.";
  // The middle part 12345678901234 has 14 digits, one more than the 13 places there are for it.
  const std::string tooLong = "\nnalog 4, Dug račun, račun 160-12345678901234-5: Broj računa primaoca je duži od 13 cifara.";
  // Written, but with a control number the bank will not accept: the bank decides.
  const std::string doubtful = "\nUpisani su, ali račun primaoca ne prolazi kontrolni broj, pa banka može da ih odbije:"
                               "\nnalog 2, Bez crtice: Kontrolni broj računa „160000000012345678“ nije ispravan: po "
                               "banci i broju računa treba da bude 54.";
  struct Case {
    EbankFormat format;
    std::vector<int> written;  // RB
    std::string message;
  };
  const std::string into = " u datoteku „" + (dir_ / "Plata_2023_03_obr_01.txt").string() + "“.";
  // Each total covers only the orders written: 12.50 + 300 = 312.50 for HALCOM, 12.50 for OFFICE.
  // The warning about control numbers is missing from the second message because order 2 is not in
  // that file.
  const std::vector<Case> cases = {
      // HALCOM writes an account without a dash as typed.
      {EbankFormat::Halcom, {1, 2}, "Izvezeno naloga: 2 (ukupno 312,50)" + into + " Izostavljeni nalozi:" + negative + tooLong + doubtful},
      {EbankFormat::Office, {1}, "Izvezeno naloga: 1 (ukupno 12,50)" + into + " Izostavljeni nalozi:" + noDash + negative + tooLong},
  };
  bool again = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(procedureOf(c.format));
    fw::testing::Headless ui;
    if (again) exportAgain(ui);
    acceptName(ui);
    tickThrough(ui, c.format, 4);
    exportWith(c.format);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(response(), fw::RESP_COMPLETED);  // the file holds every order that can be sent
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, c.message);
    EXPECT_EQ(ui.messages.size(), again ? 2u : 1u);
    again = true;
    std::string expected;
    for (int rb : c.written) expected += composedLines(c.format, rb, rb);
    EXPECT_EQ(read(dir_ / "Plata_2023_03_obr_01.txt"), expected);
  }
}

// What a windowless export hands over, one line per order.
struct Collected {
  std::vector<std::string> lines;
  // A static function, because the export takes a plain function pointer; the object travels
  // separately as the last argument of PAVREN_EXPORTEBANK and comes back as self. The texts are
  // copied into the line at once, so their pointers are not needed after the call.
  static void add(void* self, int rb, const char* creditor, const char* account, const char* why) {
    static_cast<Collected*>(self)->lines.push_back(std::to_string(rb) + "|" + creditor + "|" + account + "|" + why);
  }
};

// ---- Never paid twice ----

TEST_F(EbankExportTest, AnExportIsRecordedAndASecondOneAsksFirst) {
  addSmallSeries();
  const fs::path file = dir_ / "Plata_2023_03_obr_01.txt";
  fw::setClockOverride((10 * 60 + 15) * 6000);  // 10:15
  fw::testing::Headless ui;
  acceptName(ui);
  tickThrough(ui, EbankFormat::Halcom, 2);
  EXPORTVIR2HALCOM(2, 0);
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The fixed time ends here, so exports further down are recorded with the real time of day,
  // though still on the fixed date.
  fw::setClockOverride(-1);

  // The series remembers the export.
  const auto last = pavren::lastExportOf(kSeries, pavren::errors());
  ASSERT_TRUE(last);
  EXPECT_EQ(last->OBLIK.str(), "HALCOM");
  EXPECT_EQ(last->DATOTEKA.str(), file.string());
  EXPECT_EQ(last->DATUM, kToday);
  EXPECT_EQ(last->VREME, (10 * 60 + 15) * 6000);
  EXPECT_EQ(last->NALOGA, 2);
  EXPECT_DOUBLE_EQ(last->IZNOS, 1247.06);
  const std::string exported = "Serija 00007 je već izvezena: 05.03.25 u 10:15, HALCOM, 2 naloga, ukupno 1.247,06, u "
                               "datoteku „" + file.string() + "“.";

  struct Case {
    const char* name;
    unsigned answer;
    std::uint8_t response;
    std::int64_t exports;  // recorded after it
  };
  const std::vector<Case> cases = {
      {"the question's default: not again", fw::ui::BtnNo, fw::RESP_CANCELLED, 1},
      {"again, as the user says", fw::ui::BtnYes, fw::RESP_COMPLETED, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the export with a marker, so that the file itself shows whether the second export
    // touched it.
    write(file, "POSLATO BANCI\r\n");
    fw::testing::Headless again;
    again.answer(c.answer);
    // Yes leads on to the name and progress windows. After No the export ends at once, and steps
    // for windows that do not open must not be queued.
    if (c.answer == fw::ui::BtnYes) {
      acceptName(again);
      tickThrough(again, EbankFormat::Office, 2);
    }
    EXPORTVIR2OFFICE(2, 0);
    ASSERT_TRUE(again.ok()) << again.report();
    EXPECT_EQ(response(), c.response);
    ASSERT_FALSE(again.messages.empty());
    EXPECT_EQ(again.messages[0].text, exported + "\n\nAko je ta datoteka predata banci, ponovni izvoz plaća iste naloge "
                                                 "još jednom. Da li ipak želite da izvezete seriju ponovo?");
    EXPECT_EQ(again.messages[0].defaultButton, fw::ui::BtnNo);
    // Checks both directions at once: the marker must be there after No and gone after Yes.
    EXPECT_EQ(read(file) == "POSLATO BANCI\r\n", c.answer == fw::ui::BtnNo);
    EXPECT_EQ(fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM IZVOZI WHERE BROJ=7")), c.exports);
  }
  EXPECT_EQ(pavren::lastExportOf(kSeries, pavren::errors())->OBLIK.str(), "OFFICE");

  // Without windows: refused with exit 4 unless again is asked for.
  const fs::path batch = dir_ / "batch.txt";
  fw::testing::Headless none;
  // Starts at -1 so that the 0 expected below proves the call stored a count even though it
  // refused.
  long written = -1;
  // The fifth argument is the permission to export again: 0 gives code 4 and makes no file, and 1
  // in the later call lets the export through.
  EXPECT_EQ(PAVREN_EXPORTEBANK(kSeries, "halcom", batch.c_str(), "", 0, &written, nullptr, nullptr, nullptr), 4);
  EXPECT_EQ(written, 0);
  EXPECT_FALSE(fs::exists(batch));
  ASSERT_EQ(none.messages.size(), 1u);
  // Only the part up to the date is compared, because the last export was recorded with the real
  // time of day.
  EXPECT_EQ(none.messages[0].text.rfind("Serija 00007 je već izvezena: 05.03.25 u ", 0), 0u) << none.messages[0].text;
  EXPECT_NE(none.messages[0].text.find("navedite --again."), std::string::npos) << none.messages[0].text;
  EXPECT_EQ(PAVREN_EXPORTEBANK(kSeries, "halcom", batch.c_str(), "", 1, &written, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(read(batch), composedLines(EbankFormat::Halcom, 1, 2));
  EXPECT_EQ(pavren::lastExportOf(kSeries, pavren::errors())->DATOTEKA.str(), batch.string());
}

TEST_F(EbankExportTest, AProbableSecondPaymentIsNamedAfterTheExport) {
  const fw::DayNumber d = fw::dayFromDate(2025, 3, 1);
  // The order of series 7 and what other orders are like it.
  addOrder(kSeries, {1, "Zakupodavac", "Beograd", "Zakup za mart", 221, 45000, "160-123456-54", 97, "0323", d});
  addOrder(kSeries, {2, "Struja", "Beograd", "Struja", 221, 9800, "205-9876543-79", 0, "", d});
  struct Other {
    const char* name;
    Order order;
    bool repeats;
  };
  // Repeats are the same account, reference and amount to the hundredth, with value dates up to 60
  // days apart in either direction. From 1 March, 30 days back is 30 January and 60 days on is 30
  // April, both named, while 61 days back is not. 45000.004 rounds to the same hundredth, 45000.01
  // does not.
  const std::vector<Other> others = {
      {"the same account, amount and reference a month before", {1, "Zakupodavac", "Beograd", "Zakup", 221, 45000,
                                                                 "160-123456-54", 97, "0323", d - 30}, true},
      {"to the hundredth the same, 60 days later", {2, "Zakupodavac", "Beograd", "Zakup", 221, 45000.004,
                                                    "160-123456-54", 97, "0323", d + 60}, true},
      {"61 days before", {3, "Zakupodavac", "Beograd", "Zakup", 221, 45000, "160-123456-54", 97, "0323", d - 61}, false},
      {"another reference", {4, "Zakupodavac", "Beograd", "Zakup", 221, 45000, "160-123456-54", 97, "0423", d}, false},
      {"another amount", {5, "Zakupodavac", "Beograd", "Zakup", 221, 45000.01, "160-123456-54", 97, "0323", d}, false},
      {"another account", {6, "Zakupodavac", "Beograd", "Zakup", 221, 45000, "205-9876543-79", 97, "0323", d}, false},
  };
  for (const Other& o : others) addOrder(kSeries + 1, o.order);
  const std::string like = "serija 00008, nalog 1 (datum valute 30.01.25); serija 00008, nalog 2 (datum valute 30.04.25)";

  fw::testing::Headless ui;
  acceptName(ui);
  tickThrough(ui, EbankFormat::Halcom, 2);
  EXPORTVIR2HALCOM(2, 0);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(response(), fw::RESP_COMPLETED);  // written: the user decides
  // The suspected order is written and counted all the same: 45000 + 9800 = 54800. The warning is
  // added to the confirmation, which then has the exclamation icon.
  EXPECT_EQ(messageTexts(ui), (std::vector<std::string>{
                                  confirmation(2, "54.800,00", "Plata_2023_03_obr_01.txt") +
                                  "\nUpisani su, ali verovatno ponavljaju plaćanje (isti račun primaoca, iznos i poziv "
                                  "na broj u poslednjih 60 dana):\nnalog 1, Zakupodavac: kao " + like}));
  EXPECT_EQ(ui.messages[0].icon, fw::ui::MessageIcon::Exclamation);

  // Without windows: told as an order written that wants a look.
  Collected doubtful;
  // Permission to repeat is given because the windowed export above has already been recorded. The
  // callback stands in the place for doubtful orders; the one for orders left out, before it, is
  // null.
  EXPECT_EQ(PAVREN_EXPORTEBANK(kSeries, "office", (dir_ / "b.txt").c_str(), "", 1, nullptr, nullptr, &Collected::add,
                               &doubtful), 0);
  EXPECT_EQ(doubtful.lines, (std::vector<std::string>{"1|Zakupodavac|160-123456-54|verovatno ponavlja plaćanje: kao " + like + "."}));
}

// ---- Without windows ----

TEST_F(EbankExportTest, WindowlessExportWritesWhatTheWindowsWrite) {
  const int n = 2 * pavren::kExportBatch + 5;
  addOrders(n);
  addOrder(kSeries, {static_cast<std::int16_t>(n + 1), "Povraćaj", "Niš", "Storno", 221, -5, "160-123456-54", 97, ""});
  addOrder(kSeries + 1, {1, "Druga serija", "Niš", "Ne izvozi se", 221, 99, "205-9876543-79", 97, "1"});
  const fs::path file = dir_ / "batch.txt";
  fw::testing::Headless ui;  // no step: no window may open
  Collected left;
  long written = -1;
  // With n at 405 the amount condition picks orders 6 to 405. The second part adds order 406,
  // whose amount is negative, so that it is chosen and then left out.
  const std::string query = "VIR:IZNOS>105 OR VIR:RB=" + std::to_string(n + 1);
  // The format name is accepted here as Office and elsewhere in lower case, so case does not
  // matter. The result is 0 although one order is left out; that order is reported through the
  // callback.
  EXPECT_EQ(PAVREN_EXPORTEBANK(kSeries, "Office", file.c_str(), query.c_str(), 0, &written, &Collected::add, nullptr, &left), 0);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.opened.empty());
  // Orders 6 to 405 are 400 orders, which is n - 5; the refused one is not counted.
  EXPECT_EQ(written, n - 5);
  EXPECT_EQ(read(file), composedLines(EbankFormat::Office, 6, n));
  EXPECT_EQ(left.lines, (std::vector<std::string>{std::to_string(n + 1) + "|Povraćaj|160-123456-54|Iznos ne sme biti negativan."}));
  EXPECT_TRUE(ui.messages.empty()) << ui.report();
}

TEST_F(EbankExportTest, WindowlessExportRefusesWhatItCannotDo) {
  addSmallSeries();
  struct Case {
    const char* format;
    std::string file;
    const char* query;
    int code;
    std::string message;
  };
  // An unknown format gives code 2, a file or query that fails gives 1. The path appears in the
  // message as it was passed in, without the folder that the windows put before it.
  const std::vector<Case> cases = {
      {"pdf", "a.txt", "", 2, "Nepoznat oblik datoteke „pdf“: poznati su HALCOM i OFFICE."},
      {"halcom", "nema/a.txt", "", 1, "Datoteka „nema/a.txt“ ne može da se napravi: " + reason(ENOENT) + "."},
      {"halcom", "a.txt", "VIR:NEMA=1", 1, "Upit nije ispravan: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + std::string(" ") + c.file + " " + c.query);
    fw::testing::Headless ui;
    long written = -1;
    EXPECT_EQ(PAVREN_EXPORTEBANK(kSeries, c.format, c.file.c_str(), c.query, 0, &written, nullptr, nullptr, nullptr), c.code);
    EXPECT_EQ(written, 0);
    ASSERT_EQ(ui.messages.size(), 1u) << ui.report();
    // Compared from the start only, since the message about the query goes on with details.
    EXPECT_EQ(ui.messages[0].text.rfind(c.message, 0), 0u) << ui.messages[0].text;
    // The bad query names a file that could be written, so its absence shows that the query is
    // checked before the file appears.
    EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
  }
}

}  // namespace
