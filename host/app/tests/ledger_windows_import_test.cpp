// The import of the firm's ledger, the copy of the books and their return, as the runtime runs
// their windows: a table in with its progress and what it did, a bad table or a stopped import
// leaving the books as they were, a copy proposed before a period is replaced, and books brought
// back that the program goes on with.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/data/database.h"
#include "framework/testing/headless.h"
#include "host/app/ledger_windows.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"

namespace {

namespace fs = std::filesystem;
namespace uk = host::uvoz_knjigovodstva;
namespace ut = host::uvoz_u_toku;
namespace rk = host::rezervna_kopija;
namespace vk = host::vracanje_kopije;

// Every test gets its own new books and drives the real windows in this process. A Headless object
// is given the steps for each window beforehand, and then the window's procedure is called, which
// runs through those steps and returns a response. What the user would have read collects in the
// object's messages.
class LedgerImportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("knjige-uvozprozor-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    dormat::DbSettings s;
    s.file = (dir_ / "knjige.db").string();
    // The function passed in runs as part of creating the books and saves the firm's name into
    // them. The last test relies on this name coming back with a restored copy.
    dormat::createBooks(s, [] {
      dormat::G().NAZIVFIRME = "Pekara Žito";
      dormat::G().ODDATUMA = 0;
      dormat::saveFirmSettings();
    });
    write("komitenti.csv", "Šifra;Naziv\n101;Mlekara\n102;Ćirić\n");
    write("konta.csv", "Konto;Naziv\n201;Kupci\n");
  }
  // The connection is closed before the directory that holds its database file is removed.
  void TearDown() override {
    dormat::disconnect();
    fs::remove_all(dir_);
  }
  // Returns the full path, because the window is given the file from a process that isn't working
  // in the test's directory, and because the messages repeat that path.
  std::string write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).string();
  }
  // Counts in whichever books the program is connected to at the moment, which is what lets the
  // last test see that a restore changed them.
  static long long count(const std::string& table) {
    return fw::toInt(fw::queryValue(dormat::database(), "SELECT COUNT(*) FROM " + table));
  }
  // Imports a table through the window; the messages the user read.
  std::vector<std::string> import(const std::string& kind, const std::string& file, std::uint8_t expect = fw::RESP_COMPLETED) {
    // The expected response also shapes the steps: after a refused file the import window is shown
    // again and has to be closed, and that closing gives RESP_CANCELLED. Passing the wrong
    // expectation therefore leaves a step over or a window without one.
    fw::testing::Headless ui;
    ui.on("Uvoz iz knjigovodstva").chooseItem(uk::Vrsta, kind).type(uk::Datoteka, file).press(uk::Ok);
    ui.on("Uvoz u toku").tickToEnd();
    if (expect != fw::RESP_COMPLETED) ui.on("Uvoz iz knjigovodstva").close();
    EXPECT_EQ(host::uvozKnjigovodstva(errors_, settings_), expect);
    EXPECT_TRUE(ui.ok()) << ui.report();
    std::vector<std::string> said;
    for (const auto& m : ui.messages) said.push_back(m.text);
    return said;
  }
  fs::path dir_;
  // The order of these two is needed: errors_ keeps a pointer to sink_, so the sink must be built
  // before it and destroyed after it.
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
  fw::IniClass settings_;
};

TEST_F(LedgerImportWindowTest, ATableGoesInWithItsProgressAndABadOneLeavesTheBooksAlone) {
  const std::string komitenti = write("komitenti.csv", "Šifra;Naziv\n101;Mlekara\n102;Ćirić\n");
  EXPECT_EQ(import(uk::kKomitenti, komitenti),
            (std::vector<std::string>{"Komitenti iz " + komitenti + ": novih 2, izmenjenih 0, istih kao u knjigama 0; novih računa 0."}));
  EXPECT_EQ(import(uk::kKonta, (dir_ / "konta.csv").string()).size(), 1u);
  const std::string bad = write("lose.csv", "Konto;Partner;Nalog;Dokument;Datum;Duguje;Potražuje\n201;101;N;F;1.2.2024;1;0\n"
                                            "201;103;N;F;1.2.2024;1;0\n");
  EXPECT_EQ(import(uk::kKnjizenja, bad, fw::RESP_CANCELLED),
            (std::vector<std::string>{"Datoteka „" + bad + "“, red 3, kolona 2 (Partner): komitent 00103 nije u knjigama. "
                                      "Ništa nije uvezeno."}));
  EXPECT_EQ(count("SKPROMET"), 0);
}

TEST_F(LedgerImportWindowTest, AStoppedImportImportsNothing) {
  import(uk::kKomitenti, (dir_ / "komitenti.csv").string());
  import(uk::kKonta, (dir_ / "konta.csv").string());
  std::string many = "Konto;Partner;Nalog;Dokument;Datum;Duguje;Potražuje\n";
  // Enough rows that a single tick leaves the import unfinished, so there is something to stop.
  // Each row has its own document number, F-0 to F-11999, so none is a repeat of another.
  for (int i = 0; i < 12000; ++i) many += "201;101;N;F-" + std::to_string(i) + ";1.2.2024;1;0\n";
  const std::string file = write("mnogo.csv", many);
  fw::testing::Headless ui;
  ui.on("Uvoz iz knjigovodstva").chooseItem(uk::Vrsta, uk::kKnjizenja).type(uk::Datoteka, file).press(uk::Ok);
  // One step of work must already show on the bar before Cancel is pressed. That makes it a stop
  // in the middle of the import and not before it began.
  ui.on("Uvoz u toku").tick().check([](fw::ui::Window& w) { EXPECT_GT(w.at(ut::Bar).progress, 0); }).press(ut::Cancel);
  ui.on("Uvoz iz knjigovodstva").close();
  EXPECT_EQ(host::uvozKnjigovodstva(errors_, settings_), fw::RESP_CANCELLED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Uvoz je prekinut: ništa nije uvezeno.");
  EXPECT_EQ(count("SKPROMET"), 0);
}

TEST_F(LedgerImportWindowTest, ACopyIsProposedBeforeAPeriodIsReplaced) {
  import(uk::kKomitenti, (dir_ / "komitenti.csv").string());
  import(uk::kKonta, (dir_ / "konta.csv").string());
  const std::string head = "Konto;Partner;Nalog;Dokument;Datum;Duguje;Potražuje\n";
  import(uk::kKnjizenja, write("jan.csv", head + "201;101;N;F-1;10.01.2024;100;0\n201;101;N;F-2;20.01.2024;200;0\n"));
  const std::string refresh = write("jan2.csv", head + "201;101;N;F-1;10.01.2024;150;0\n");
  fw::testing::Headless ui;
  // The steps are written out here because the import helper doesn't tick the replacement box. The
  // period fields are checked as enabled after the tick and before anything is typed into them.
  // The final answer is to the question whether to make a copy first.
  ui.on("Uvoz iz knjigovodstva")
      .chooseItem(uk::Vrsta, uk::kKnjizenja)
      .type(uk::Datoteka, refresh)
      .toggle(uk::Zameni)
      .check([](fw::ui::Window& w) { EXPECT_FALSE(w.at(uk::Od).disabled); })
      .type(uk::Od, "01.01.2024")
      .type(uk::Do, "31.01.2024")
      .press(uk::Ok)
      .answer(fw::ui::BtnYes);
  ui.on("Uvoz u toku").tickToEnd();
  EXPECT_EQ(host::uvozKnjigovodstva(errors_, settings_), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Questions count as messages too, so there are three in a fixed order: the proposal of a copy,
  // where the copy went, and the result of the import.
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_NE(ui.messages[0].text.find("Da li da pre toga napravim rezervnu kopiju knjiga?"), std::string::npos);
  // A search from the end limited to position 0 tests only how the text begins, as the rest of the
  // copy's name isn't fixed by the test.
  EXPECT_EQ(ui.messages[1].text.rfind("Kopija knjiga je u datoteci " + (dir_ / "knjige-").string(), 0), 0u);
  EXPECT_NE(ui.messages[2].text.find("Zamenjena su knjiženja njenih konta od 01.01.2024 do 31.01.2024: 2."), std::string::npos);
  // Two January postings were replaced by the single row of the second file, so 2 - 2 + 1 = 1.
  EXPECT_EQ(count("SKPROMET"), 1);
  int copies = 0;
  for (const auto& e : fs::directory_iterator(dir_)) copies += e.path().string().find(".kopija.db") != std::string::npos;
  EXPECT_EQ(copies, 1);
}

TEST_F(LedgerImportWindowTest, BooksBroughtBackFromACopyAreTheOnesTheProgramGoesOnWith) {
  import(uk::kKomitenti, (dir_ / "komitenti.csv").string());
  const std::string copy = (dir_ / "kopija.db").string();
  {
    // The inner block ends this set of steps before the import helper below creates its own.
    fw::testing::Headless ui;
    ui.on("Rezervna kopija knjiga").type(rk::Datoteka, copy).press(rk::Ok);
    EXPECT_EQ(host::rezervnaKopija(errors_, settings_), fw::RESP_COMPLETED);
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
  import(uk::kKonta, (dir_ / "konta.csv").string());
  // An account and a third partner are added after the copy was made. They are the difference the
  // restore has to undo.
  dormat::NAZIVI_DEF().clear();
  dormat::NAZIVI().ANALITIKA = "00103";
  dormat::NAZIVI().NAZIV1 = "Posle kopije";
  ASSERT_EQ(dormat::NAZIVI_FM().insert(), fw::Result::Ok);
  EXPECT_EQ(count("NAZIVI"), 3);
  fw::testing::Headless ui;
  ui.on("Vraćanje knjiga iz kopije").type(vk::Kopija, copy).press(vk::Ok).answer(fw::ui::BtnYes);
  EXPECT_EQ(host::vracanjeIzKopije(errors_, settings_), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[1].text.find("Knjige su vraćene iz kopije " + copy + "."), std::string::npos) << ui.messages[1].text;
  // The test doesn't reconnect after the restore, so these counts show that the window itself left
  // the program on the restored books: the two partners of the copy, no account, and the firm's
  // name as it was.
  EXPECT_EQ(count("NAZIVI"), 2);     // as the copy holds them
  EXPECT_EQ(count("SINTETIK"), 0);
  EXPECT_EQ(dormat::G().NAZIVFIRME.str(), "Pekara Žito");
}

}  // namespace
