// The program's settings forms as the runtime runs them: the firm's data into the globals and the
// books, the database's settings into the settings file, what each refuses and the keys they take.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "framework/core/daynum.h"
#include "framework/core/filewriter.h"
#include "framework/core/picture.h"
#include "framework/core/keys.h"
#include "framework/data/database.h"
#include "framework/testing/headless.h"
#include "host/app/settings_windows.h"
#include "host/dormat/tables.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "host/app/tests/firm_books.h"

namespace {

namespace uf = host::update_firma;
namespace ub = host::update_baza;

// Drives the settings forms without a screen. A test first queues a script on a Headless front
// end, then calls updateFirma, updateBaza or noveKnjige, which run the form through that script
// and return how it ended. What happened is read afterwards from the messages, the globals or the
// settings. GoogleTest builds a new fixture for each test, so the books are opened afresh in SetUp
// and no settings carry over from one test to the next.
class SettingsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { host::testing::openFirmBooks(); }
  void TearDown() override { dormat::disconnect(); }
  fw::CaptureSink sink_;
  // Holds the address of sink_, so sink_ must stay declared above it: members are built in this
  // order and destroyed in reverse.
  fw::ErrorClass errors_{&sink_};
  // Starts empty, so a form that reads it shows its defaults, and a key found in it later was
  // written by the form under test.
  fw::IniClass settings_;
};

TEST_F(SettingsWindowsTest, TheFirmsDataGoIntoTheBooksAsTyped) {
  fw::testing::Headless ui;
  ui.on("Podaci o firmi")
      .check([](fw::ui::Window& w) {
        // Nothing is typed yet: these values show that the form opens filled from the firm's
        // books, with the focus on the name.
        EXPECT_EQ(w.at(uf::Naziv).screen, "Mlekara „Šabac“ a.d.");
        EXPECT_EQ(w.at(uf::Od).screen, "01.01.2023");
        EXPECT_EQ(w.focus, uf::Naziv);
      })
      .type(uf::Naziv, "Šećerana „Đurđevak“ d.o.o.")
      .type(uf::Adresa, "Žička 12")
      .type(uf::Pib, "100000024")
      .type(uf::Mb, "07024681")
      .type(uf::Godina, "2024")
      .type(uf::Od, "15.06.2024")
      .type(uf::Do, "31.12.2024")
      .check([](fw::ui::Window& w) {
        // The year typed before it and the end date typed after it have both left the typed start
        // as it was.
        EXPECT_EQ(w.at(uf::Od).screen, "15.06.2024");
        EXPECT_EQ(w.at(uf::Rok).screen, "  8");  // the debit note's days to pay, 8 unless set
      })
      .type(uf::Rok, "15")
      .press(uf::Ok);
  // The script above runs inside this call, so the checks in its lambdas have been made by the
  // time it returns.
  EXPECT_EQ(host::updateFirma(errors_, settings_), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.messages.empty());
  // The globals are emptied and read back, so the values compared below can come only from what
  // the form saved in the books, not from what it left in memory.
  dormat::G() = dormat::Globals{};
  dormat::loadFirmSettings();
  const dormat::Globals& g = dormat::G();
  EXPECT_EQ(g.NAZIVFIRME.str(), "Šećerana „Đurđevak“ d.o.o.");
  EXPECT_EQ(g.ADRESA.str(), "Žička 12");
  // The town was not typed: a field left alone must keep its earlier value when the others are
  // saved.
  EXPECT_EQ(g.MESTO.str(), "Šabac");
  EXPECT_EQ(g.PIB.str(), "100000024");
  EXPECT_EQ(g.MB.str(), "07024681");
  EXPECT_EQ(g.RAD_GOD, 2024);
  EXPECT_EQ(g.ODDATUMA, fw::dayFromDate(2024, 6, 15));
  EXPECT_EQ(g.DODATUMA, fw::dayFromDate(2024, 12, 31));
  EXPECT_EQ(g.ROK_ZADUZENJA, 15);
}

TEST_F(SettingsWindowsTest, TheFirmsFormRefusesWhatCannotBeSavedAndKeepsTheBooksAsTheyWere) {
  struct Case {
    int control;
    const char* typed;
    const char* message;
  };
  // Each row spoils one field of a form that is otherwise valid, so the message can have only one
  // cause. The period stands at 01.01.2023 to 31.12.2023, which is why a start of 01.02.2024 falls
  // after its end. PIB 100000025 differs only in its last digit from 100000024, which the test
  // above saves.
  const Case cases[] = {
      {uf::Naziv, "", "Upišite naziv firme."},
      {uf::Pib, "100000025", "PIB firme: Kontrolna cifra PIB-a „100000025“ nije ispravna: po prvih osam cifara treba da bude 4."},
      {uf::Pib, "10000002", "PIB firme: PIB „10000002“ nema devet cifara."},
      {uf::Mb, "0702468", "Matični broj firme: Matični broj „0702468“ nema osam cifara."},
      {uf::Godina, "1899", "Radna godina mora biti između 1900. i 2100."},
      {uf::Od, "01.02.2024", "Početak perioda je posle njegovog kraja."},
      {uf::Do, "", "Upišite kraj perioda."},
      {uf::Mesto, "Ωmega", "„Ω“"},  // no letter of code page 1250: the entry's own message names it
      {uf::Rok, "400", "Rok plaćanja knjižnog zaduženja je od 0 do 365 dana."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fw::testing::Headless ui;
    // A refused OK leaves the form open with the focus on the faulty field. Cancel is then needed
    // to end the call, hence RESP_CANCELLED below.
    ui.on("Podaci o firmi")
        .type(c.control, c.typed)
        .press(uf::Ok)
        .check([&c](fw::ui::Window& w) { EXPECT_EQ(w.focus, c.control); })  // the field to mend
        .press(uf::Cancel);
    EXPECT_EQ(host::updateFirma(errors_, settings_), fw::RESP_CANCELLED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_FALSE(ui.messages.empty());  // a text the entry refuses is said when it is typed, and again on OK
    // Looks for a part of the text and not the whole, because the row for the town gives only the
    // quoted letter. The last message is the one that OK brought up.
    EXPECT_NE(ui.messages.back().text.find(c.message), std::string::npos) << ui.messages.back().text;
    EXPECT_EQ(ui.messages.back().caption, "Podaci o firmi");
    // Checked after each row, so a refused value that reached the globals is reported under its
    // own row.
    EXPECT_EQ(dormat::G().NAZIVFIRME.str(), "Mlekara „Šabac“ a.d.");
    EXPECT_EQ(dormat::G().DODATUMA, fw::dayFromDate(2023, 12, 31));
  }
}

TEST_F(SettingsWindowsTest, EnterMovesThroughTheFieldsAndClosesTheFormOnlyOnOk) {
  fw::testing::Headless ui;
  auto focusIs = [](int control) {
    // Captures the control by value: the returned check runs later, inside updateFirma, when
    // focusIs has long returned and its parameter is gone.
    return [control](fw::ui::Window& w) { EXPECT_EQ(w.focus, control); };
  };
  ui.on("Podaci o firmi")
      .key(uf::Naziv, fw::EnterKey).check(focusIs(uf::Adresa))
      .key(uf::Adresa, fw::DownKey).check(focusIs(uf::Mesto))
      .key(uf::Mesto, fw::UpKey).check(focusIs(uf::Adresa))
      .focus(uf::Sistem)
      .key(uf::Sistem, fw::EnterKey).check(focusIs(uf::Rok))
      .key(uf::Rok, fw::EnterKey).check(focusIs(uf::Ok))  // the last field: on to OK, the form stays
      .key(uf::Ok, fw::EnterKey);
  // Nothing was typed, so OK on an unchanged form also counts as completed.
  EXPECT_EQ(host::updateFirma(errors_, settings_), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(SettingsWindowsTest, TheDatabaseFormWritesTheDriverTheDialectAndTheVariableButNeverAPassword) {
  fw::testing::Headless ui;
  ui.on("Baza podataka")
      .check([](fw::ui::Window& w) {
        // The settings are still empty here, so SQLite is the form's default, and the fields
        // enabled are those a file needs.
        EXPECT_EQ(w.at(ub::Vrsta).screen, ub::kSqlite);
        EXPECT_FALSE(w.at(ub::Datoteka).disabled);
        EXPECT_TRUE(w.at(ub::Veza).disabled);  // no connection string for a file
      })
      .chooseItem(ub::Vrsta, ub::kOdbc)
      .check([](fw::ui::Window& w) {
        EXPECT_TRUE(w.at(ub::Datoteka).disabled);
        EXPECT_FALSE(w.at(ub::Veza).disabled);
        EXPECT_FALSE(w.at(ub::Jezik).disabled);
      })
      .chooseItem(ub::Jezik, ub::kPostgres)
      .type(ub::Veza, "Driver=PostgreSQL Unicode;Server=knjige.local;Database=knjige;UID=knjige")
      .type(ub::Lozinka, "KNJIGE_LOZINKA")
      .press(ub::Ok)
      .answer(fw::ui::BtnOk);
  EXPECT_EQ(host::updateBaza(errors_, settings_), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Nova podešavanja baze važe od sledećeg pokretanja programa.");
  // The form shows the texts kOdbc and kPostgres, but the settings keep these short words.
  EXPECT_EQ(settings_.fetch("Database", "Driver", ""), "odbc");
  EXPECT_EQ(settings_.fetch("Database", "Dialect", ""), "postgresql");
  EXPECT_EQ(settings_.fetch("Database", "Connection", ""), "Driver=PostgreSQL Unicode;Server=knjige.local;Database=knjige;UID=knjige");
  // What is kept is the name of an environment variable, not the password itself.
  EXPECT_EQ(settings_.fetch("Database", "PasswordVariable", ""), "KNJIGE_LOZINKA");

  // Opened again, the form shows what it wrote.
  fw::testing::Headless again;
  again.on("Baza podataka")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(ub::Vrsta).screen, ub::kOdbc);
        EXPECT_EQ(w.at(ub::Jezik).screen, ub::kPostgres);
      })
      .press(ub::Cancel);
  EXPECT_EQ(host::updateBaza(errors_, settings_), fw::RESP_CANCELLED);
  ASSERT_TRUE(again.ok()) << again.report();
}

TEST_F(SettingsWindowsTest, TheDatabaseFormRefusesAPasswordAndWhatCannotConnect) {
  struct Case {
    const char* driver;
    int control;
    const char* typed;
    const char* message;
  };
  // The two password rows cover the short key PWD and the long key Password with spaces around the
  // equals sign. The last row fails on the space within the variable's name.
  const Case cases[] = {
      {ub::kSqlite, ub::Datoteka, "", "Upišite datoteku baze."},
      {ub::kOdbc, ub::Veza, "", "Upišite adresu baze na serveru."},
      {ub::kOdbc, ub::Veza, "Driver=FreeTDS;Server=s;UID=knjige;PWD=tajna",
       "Lozinka se ne upisuje u adresu baze: program je čita iz promenljive okruženja čije je ime u polju „Lozinka iz "
       "okruženja“."},
      {ub::kOdbc, ub::Veza, "Driver=FreeTDS;Server=s;UID=knjige;Password = tajna",
       "Lozinka se ne upisuje u adresu baze: program je čita iz promenljive okruženja čije je ime u polju „Lozinka iz "
       "okruženja“."},
      {ub::kOdbc, ub::Lozinka, "MOJA LOZINKA",
       "Ime promenljive okruženja sme da ima samo slova engleske abecede, cifre i „_“, i ne počinje cifrom."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // New settings for each row, so the missing Driver key at the end proves that this row's
    // refusal wrote nothing.
    fw::IniClass ini;
    fw::testing::Headless ui;
    ui.on("Baza podataka").chooseItem(ub::Vrsta, c.driver);
    // Gives the password variable's row a valid connection string, as an empty one would be
    // refused itself and hide the message under test. The driver is made a std::string so that ==
    // compares the text and not two pointers.
    if (c.control != ub::Veza && std::string(c.driver) == ub::kOdbc) ui.type(ub::Veza, "Driver=FreeTDS;Server=s;UID=knjige");
    ui.type(c.control, c.typed)
        .press(ub::Ok)
        .check([&c](fw::ui::Window& w) { EXPECT_EQ(w.focus, c.control); })
        .press(ub::Cancel);
    EXPECT_EQ(host::updateBaza(errors_, ini), fw::RESP_CANCELLED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(ini.text().find("tajna"), std::string::npos);
    EXPECT_FALSE(ini.fetch("Database", "Driver").has_value());
  }
}

// "Proveri vezu" connects with what the form holds and says what it found; nothing is saved, nothing
// is made in the database, and the password is never shown.
TEST_F(SettingsWindowsTest, CheckingTheConnectionSaysWhatItFound) {
  // The process number in the name keeps two runs of the tests at the same time out of each
  // other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("knjige-veza-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string books = (dir / "knjige.db").string(), empty = (dir / "prazna.db").string();
  {
    dormat::DbSettings made;
    made.file = books;
    dormat::connect(made);  // books of this program's version
    // TearDown disconnects again after this, so disconnect must bear being called with no
    // connection open.
    dormat::disconnect();
    std::string error;
    // SQLite takes a file of zero length as a valid database with no tables.
    ASSERT_TRUE(fw::writeWhole(empty, "", error)) << error;  // an empty file: a database without books
  }
  ::setenv("KNJIGE_PROBA_LOZINKA", "tajna-123", 1);
  struct Case {
    const char* driver;
    std::string where;
    std::string says;
    fw::ui::MessageIcon icon;
  };
  // A database that can be reached gives the Information icon even with no books in it; a missing
  // file or a failed connection gives Hand. The ODBC row names a driver that does not exist, so it
  // needs no server, and only the start of its message is compared.
  const Case cases[] = {
      {ub::kSqlite, books, "sadrži knjige (verzija " + std::to_string(dormat::kSchemaVersion) + ").",
       fw::ui::MessageIcon::Information},
      {ub::kSqlite, empty, "Baza je dostupna, ali u njoj još nema knjiga", fw::ui::MessageIcon::Information},
      {ub::kSqlite, (dir / "nema.db").string(), "“ ne postoji: program je pravi", fw::ui::MessageIcon::Hand},
      {ub::kOdbc, "Driver=NepostojeciUpravljac;Server=s;Uid=knjige", "Veza nije uspostavljena: ", fw::ui::MessageIcon::Hand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    fw::IniClass ini;
    fw::testing::Headless ui;
    ui.on("Baza podataka").chooseItem(ub::Vrsta, c.driver);
    if (std::string(c.driver) == ub::kOdbc)
      ui.chooseItem(ub::Jezik, ub::kPostgres).type(ub::Veza, c.where).type(ub::Lozinka, "KNJIGE_PROBA_LOZINKA");
    else
      ui.type(ub::Datoteka, c.where);
    // The check leaves the form open and Cancel closes it, so a single message must come from the
    // check.
    ui.press(ub::Proveri).press(ub::Cancel);
    EXPECT_EQ(host::updateBaza(errors_, ini), fw::RESP_CANCELLED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(c.says), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].icon, c.icon);
    // Matters for the ODBC row, the one that names the variable holding this password.
    EXPECT_EQ(ui.messages[0].text.find("tajna-123"), std::string::npos);
    EXPECT_FALSE(ini.fetch("Database", "Driver").has_value());  // nothing saved
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "nema.db"));  // nothing made
  // Still zero bytes: making the tables of the books would have made the file grow.
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);
  ::unsetenv("KNJIGE_PROBA_LOZINKA");
  std::filesystem::remove_all(dir);
}

TEST_F(SettingsWindowsTest, TheFileOfTheBooksIsChosenThroughTheFrontEnd) {
  fw::testing::Headless ui;
  // The script follows the order of events: the button opens the file choice, answerFile supplies
  // the path, and the next step finds the form with that path in its field.
  ui.on("Baza podataka").press(ub::Izaberi);
  ui.answerFile(std::string("/srv/knjige/firma.db"));
  ui.on("Baza podataka")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(ub::Datoteka).screen, "/srv/knjige/firma.db"); })
      .press(ub::Ok)
      .answer(fw::ui::BtnOk);
  EXPECT_EQ(host::updateBaza(errors_, settings_), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(settings_.fetch("Database", "File", ""), "/srv/knjige/firma.db");
  // The kind of database was never chosen in this test, yet OK writes the default along with the
  // file.
  EXPECT_EQ(settings_.fetch("Database", "Driver", ""), "sqlite");
}

TEST_F(SettingsWindowsTest, TheFormOfNewBooksTakesTheFirmWithItsYearAndLeavesTheOpenBooksAlone) {
  fw::testing::Headless ui;
  const std::int32_t thisYear = static_cast<std::int32_t>(fw::yearOf(fw::today()));
  ui.on("Nove knjige – podaci o firmi")
      .check([thisYear](fw::ui::Window& w) {
        EXPECT_EQ(w.at(uf::Naziv).screen, "");
        // The period offered at first starts on 1 January of the current year, worked out here so
        // that the test holds in any year.
        EXPECT_EQ(w.at(uf::Od).screen, fw::format(std::int64_t{fw::dayFromDate(thisYear, 1, 1)}, "D6"));
      })
      .type(uf::Naziv, "Pekara „Žito“")
      .type(uf::Pib, "104052135")
      .type(uf::Godina, "2022")  // the whole year's period follows the year
      .check([](fw::ui::Window& w) {
        // Only the year was typed, and both ends of the period moved with it to 2022.
        EXPECT_EQ(w.at(uf::Od).screen, "01.01.2022");
        EXPECT_EQ(w.at(uf::Do).screen, "31.12.2022");
      })
      .press(uf::Ok);
  // Filled by noveKnjige: the new firm's data come back to the caller in it, while the globals
  // keep the firm of the open books.
  host::FirmData firm;
  EXPECT_EQ(host::noveKnjige(errors_, settings_, firm), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(firm.name, "Pekara „Žito“");
  EXPECT_EQ(firm.pib, "104052135");
  EXPECT_EQ(firm.year, 2022);
  EXPECT_EQ(firm.from, fw::dayFromDate(2022, 1, 1));
  EXPECT_EQ(firm.to, fw::dayFromDate(2022, 12, 31));
  EXPECT_EQ(dormat::G().NAZIVFIRME.str(), "Mlekara „Šabac“ a.d.");  // the open books' firm is untouched
}

}  // namespace
