#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <regex>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/data/tests/backends.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/numbering.h"
#include "host/dormat/records.h"
#include "host/dormat/tables.h"

namespace {

// Tests that use it share the thread's managers and the global settings, but each gets a new sink
// and error object.
class DormatTest : public ::testing::Test {
 protected:
  // A skip here bypasses the test body, but the framework still runs TearDown, so the error
  // objects are put back in that case too.
  void SetUp() override {
    bool configured = true;  // the books on the database the run names (KNJIGE_TEST_BOOKS)
    dormat::attach(testing_support::booksDatabase(configured));
    for (auto* fm : {&dormat::AINC_FM(), &dormat::SERIJE_FM(), &dormat::VIRMANI_FM(), &dormat::KAMOBR_FM()})
      fm->setErrors(&errors_);
    if (!configured) GTEST_SKIP() << "the database named in KNJIGE_TEST_BOOKS is not configured";
  }
  // The scratch table is dropped first, since that needs the connection. The managers live as long
  // as the thread, so they must let go of errors_ before the fixture destroys it.
  void TearDown() override {
    dormat::dropAinc();
    for (auto* fm : {&dormat::AINC_FM(), &dormat::SERIJE_FM(), &dormat::VIRMANI_FM(), &dormat::KAMOBR_FM()})
      fm->setErrors(&dormat::ownErrors());
    dormat::disconnect();
  }
  // The buffer is cleared first so that no value of an earlier order slips into this one. A failed
  // assertion leaves only this helper, and the calling test goes on.
  static void order(std::int16_t series, std::int16_t rb) {
    dormat::VIRMANI_DEF().clear();
    dormat::VIRMANI().BROJ = series;
    dormat::VIRMANI().RB = rb;
    ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
  }
  // Must stay declared before errors_, which takes its address and is destroyed first.
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
};

// A new record is dated today when today is in the books' working period, else on the period's
// last day; books without a period take today.
TEST(WorkingPeriod, ANewRecordIsDatedInsideTheWorkingPeriod) {
  struct Case {
    fw::DayNumber from, to, day, expected;
  };
  const fw::DayNumber jan1 = fw::dayFromDate(2023, 1, 1), dec31 = fw::dayFromDate(2023, 12, 31);
  const Case cases[] = {
      {jan1, dec31, fw::dayFromDate(2023, 6, 15), fw::dayFromDate(2023, 6, 15)},  // in the period
      {jan1, dec31, jan1, jan1},                                                  // its first day
      {jan1, dec31, dec31, dec31},                                                // its last day
      {jan1, dec31, fw::dayFromDate(2026, 12, 31), dec31},                        // last year's books
      {jan1, dec31, fw::dayFromDate(2022, 12, 30), dec31},                        // before the period
      {0, 0, fw::dayFromDate(2026, 12, 31), fw::dayFromDate(2026, 12, 31)},      // no period
  };
  const dormat::Globals before = dormat::G();
  for (const Case& c : cases) {
    dormat::G().ODDATUMA = c.from;
    dormat::G().DODATUMA = c.to;
    EXPECT_EQ(dormat::dateInWorkingPeriod(c.day), c.expected) << fw::format(fw::Value{std::int64_t{c.day}}, "D6");
  }
  dormat::G() = before;
}

TEST_F(DormatTest, ScratchTableNames) {
  // Day and clock are fixed so that only the random part of the name can vary.
  fw::setTodayOverride(fw::dayFromDate(2023, 3, 15));
  fw::setClockOverride(4523617);
  std::string kam = dormat::aincName("kam", true);
  EXPECT_TRUE(std::regex_match(kam, std::regex("zzz_ainc_kam_" + std::to_string(fw::today()) + "_4523617_[0-9]{3}"))) << kam;
  // The name fills the limit exactly: 13 characters of prefix, 5 of day, 7 of clock, 3 of random
  // number and two underscores make 30.
  EXPECT_LE(kam.size(), 30u);
  int r = std::stoi(kam.substr(kam.size() - 3));
  EXPECT_GE(r, 1);
  EXPECT_LE(r, 999);
  EXPECT_EQ(dormat::aincName("otp", true).substr(0, 13), "zzz_ainc_otp_");
  EXPECT_EQ(dormat::aincName("kam", false), "zzz_ainc");
  // A clock value of one digit must still take seven places, or names would vary in length.
  fw::setClockOverride(7);
  EXPECT_NE(dormat::aincName("otp", true).find("_0000007_"), std::string::npos);
  // TearDown does not undo these overrides, so they are reset here for the tests that follow.
  fw::setTodayOverride(0);
  fw::setClockOverride(-1);
}

TEST_F(DormatTest, NumberingIsMaximumPlusOneAndOrdersCountWithinTheirSeries) {
  // createAinc takes the table name from this global, so it has to be set first.
  dormat::G().AINC_DAT = dormat::aincName("otp", true);
  ASSERT_TRUE(dormat::createAinc());
  // All three tables are still empty, so the maximum is null and the statements fall back to 1.
  EXPECT_EQ(dormat::nextSeriesNumber(), 1);
  EXPECT_EQ(dormat::nextCalculationNumber(), 1);
  EXPECT_EQ(dormat::nextOrderNumber(3), 1);

  // The gap between 2 and 7 shows that free numbers are not reused: the next series is 8, not 3.
  for (std::int16_t b : {1, 2, 7}) {
    dormat::SERIJE_DEF().clear();
    dormat::SERIJE().BROJ = b;
    ASSERT_EQ(dormat::SERIJE_FM().insert(), fw::Result::Ok);
  }
  // Series 3 and 4 are not in SERIJE, and that does not matter: the order number depends on the
  // VIRMANI rows alone.
  order(3, 1);
  order(3, 2);
  order(3, 5);
  order(4, 9);
  dormat::KAMOBR_DEF().clear();
  // The next number, 99999, is the largest that fits the five characters of TEKST, through which
  // it comes back.
  dormat::KAMOBR().BROJ = 99998;
  ASSERT_EQ(dormat::KAMOBR_FM().insert(), fw::Result::Ok);

  EXPECT_EQ(dormat::nextSeriesNumber(), 8);
  EXPECT_EQ(dormat::nextOrderNumber(3), 6);
  EXPECT_EQ(dormat::nextOrderNumber(4), 10);
  // A series without orders starts at 1, whatever the other series hold.
  EXPECT_EQ(dormat::nextOrderNumber(12), 1);
  EXPECT_EQ(dormat::nextCalculationNumber(), 99999);
  EXPECT_TRUE(sink_.empty()) << sink_.lastText();
}

// Past the five digits a calculation number has, no number is given: 100000 read as five
// characters would be 10000, a number another calculation may have.
TEST_F(DormatTest, NoCalculationNumberIsGivenPastFiveDigits) {
  dormat::G().AINC_DAT = dormat::aincName("kam", true);
  ASSERT_TRUE(dormat::createAinc());
  struct Case {
    const char* name;
    std::function<void()> fill;
    std::function<std::optional<int>()> next;
    std::optional<int> expected;
    std::string said;
  };
  auto calculation = [](std::int32_t broj) {
    return [broj] {
      dormat::KAMOBR_DEF().clear();
      dormat::KAMOBR().BROJ = broj;
      ASSERT_EQ(dormat::KAMOBR_FM().insert(), fw::Result::Ok);
    };
  };
  const Case cases[] = {
      {"calculation 99998", calculation(99998), dormat::nextCalculationNumber, 99999, ""},
      {"calculation 99999", calculation(99999), dormat::nextCalculationNumber, std::nullopt,
       "Obračun broj 99999 već postoji, a veći broj obračun ne može da ima. Obračun nije sačuvan."},
      {"calculation 123456", calculation(123456), dormat::nextCalculationNumber, std::nullopt, "Obračun broj 99999 već postoji"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.clear();
    c.fill();
    EXPECT_EQ(c.next(), c.expected);
    if (c.said.empty()) {
      EXPECT_TRUE(sink_.empty()) << sink_.lastText();
    } else {
      EXPECT_NE(sink_.lastText().find(c.said), std::string::npos) << sink_.lastText();
    }
  }
}

TEST_F(DormatTest, StatementsAsEachDatabaseReceivesThem) {
  EXPECT_EQ(dormat::calculationNumberSql("sqlserver"), "SELECT '1',ISNULL(MAX(K.BROJ)+1,1),ISNULL(MAX(K.BROJ)+1,1),0 FROM KAMOBR AS K");
  EXPECT_EQ(dormat::seriesNumberSql("sqlserver"), "SELECT '1','X',0,ISNULL(MAX(BROJ)+1,1) FROM SERIJE");
  EXPECT_EQ(dormat::orderNumberSql("sqlserver", 3),
            "SELECT '1','X',0,ISNULL(MAX(RB)+1,1) FROM VIRMANI WHERE BROJ=    3");
  EXPECT_EQ(dormat::orderNumberSql("sqlite", 12345),
            "SELECT '1','X',0,IFNULL(MAX(RB)+1,1) FROM VIRMANI WHERE BROJ=12345");
  EXPECT_EQ(dormat::calculationNumberSql("postgresql"), "SELECT '1',COALESCE(MAX(K.BROJ)+1,1),COALESCE(MAX(K.BROJ)+1,1),0 FROM KAMOBR AS K");
  EXPECT_EQ(dormat::seriesNumberSql("postgresql"), "SELECT '1','X',0,COALESCE(MAX(BROJ)+1,1) FROM SERIJE");
  EXPECT_EQ(dormat::orderNumberSql("postgresql", 3),
            "SELECT '1','X',0,COALESCE(MAX(RB)+1,1) FROM VIRMANI WHERE BROJ=    3");
}

TEST_F(DormatTest, AFailedNumberingStatementIsReported) {
  dormat::G().AINC_DAT = "zzz_ainc";
  ASSERT_TRUE(dormat::createAinc());
  // With its source table gone the statement must fail. The result then has to be empty, not 1,
  // which a caller would take for the first number of an empty table.
  fw::execute(fw::threadDatabase(), "DROP TABLE SERIJE");
  EXPECT_EQ(dormat::nextSeriesNumber(), std::nullopt);
  ASSERT_FALSE(sink_.empty());
  // The report comes from the manager the statement went through, so it carries the description of
  // AINC and not that of SERIJE.
  EXPECT_NE(sink_.lastText().find(dormat::AINC_DEF().description), std::string::npos) << sink_.lastText();
}

TEST_F(DormatTest, CreatingTheSharedNumberingTableTwiceWorks) {
  // The fixed name is shared by forms, so a table left under it is replaced. The generated names
  // in the next test are treated differently.
  dormat::G().AINC_DAT = "zzz_ainc";
  ASSERT_TRUE(dormat::createAinc());
  dormat::dropAinc();
  ASSERT_TRUE(dormat::createAinc());
  ASSERT_TRUE(dormat::createAinc());  // left over from a form that did not close
  EXPECT_EQ(dormat::nextSeriesNumber(), 1);
}

// Two forms that draw the same name (the same day, hundredth of a second and random part) on one
// database: the second leaves the first one's table alone and works on a name of its own.
TEST_F(DormatTest, ANumberingTableOfAnotherFormIsNeverTakenOver) {
  const std::string drawn = "zzz_ainc_otp_82536_4523617_005";
  fw::Database& db = fw::threadDatabase();
  // The table is created directly from the definition, without createAinc, to stand for one that
  // another form owns.
  for (const auto& sql : dormat::AINC_DEF().ddl(db.dialect(), drawn)) db.exec(sql);
  // This row is the mark that tells later whether the table was emptied or replaced.
  fw::execute(db, "INSERT INTO " + db.dialect().quote(drawn) + " (TEKST) VALUES (?)", {std::string("tuđi")});
  dormat::G().AINC_DAT = drawn;
  ASSERT_TRUE(dormat::createAinc()) << sink_.lastText();
  // createAinc writes the name it settled on back into the global, which is where dropAinc and the
  // statements find it.
  const std::string mine = dormat::G().AINC_DAT.str();
  EXPECT_NE(mine, drawn);
  // Only the three random digits may change. Day and clock stay as drawn.
  EXPECT_EQ(mine.substr(0, mine.size() - 3), drawn.substr(0, drawn.size() - 3));
  EXPECT_EQ(dormat::nextSeriesNumber(), 1);
  dormat::dropAinc();
  // Dropping the second form's table must leave the first one and its row in place.
  EXPECT_EQ(fw::toText(fw::queryValue(db, "SELECT TEKST FROM " + db.dialect().quote(drawn))), "tuđi");
}

// Rows are counted by the database under every value given; a table that cannot be read is said
// in the words it declares for its records, and nothing is counted.
TEST_F(DormatTest, RowsAreCountedByTheDatabaseAndAFailureIsSaidInTheTablesWords) {
  order(3, 1);
  order(3, 2);
  order(4, 2);
  struct Case {
    std::vector<std::pair<std::string, fw::Value>> fields;
    std::int64_t rows;
  };
  const Case cases[] = {{{}, 3},
                        {{{"BROJ", std::int64_t{3}}}, 2},
                        {{{"BROJ", std::int64_t{3}}, {"RB", std::int64_t{2}}}, 1},
                        {{{"BROJ", std::int64_t{5}}}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.size());
    EXPECT_EQ(dormat::countWhere(dormat::VIRMANI_FM(), c.fields, errors_), c.rows);
  }
  EXPECT_TRUE(sink_.empty());
  fw::execute(fw::threadDatabase(), "DROP TABLE SERIJE");
  EXPECT_EQ(dormat::countWhere(dormat::SERIJE_FM(), {{"BROJ", std::int64_t{1}}}, errors_), std::nullopt);
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.lastText().rfind("Čitanje nije uspelo (serija virmana): ", 0), 0u) << sink_.lastText();
}

// What a step reports through a table's file manager is held back for the caller to say once;
// the manager gets its own error object back, also when the step throws.
TEST_F(DormatTest, AStepsReportsAreHeldBackAndItsErrorObjectGivenBackAlsoWhenItThrows) {
  fw::FileManager& fm = dormat::SERIJE_FM();
  const dormat::HeldBack said = dormat::heldBack(fm, [&] {
    dormat::SERIJE_DEF().clear();
    dormat::SERIJE().BROJ = 77;
    EXPECT_EQ(fm.fetch("PO_BROJU"), fw::Result::NotFound);
  });
  EXPECT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.joined(), said.last());
  EXPECT_TRUE(sink_.empty());
  EXPECT_EQ(fm.errors(), &errors_);
  EXPECT_THROW(dormat::heldBack(fm, [] { throw fw::DbError(5, "", "database is locked"); }), fw::DbError);
  EXPECT_EQ(fm.errors(), &errors_);
  {
    const dormat::ReportsHeld held(fm);
    EXPECT_NE(fm.errors(), &errors_);
  }
  EXPECT_EQ(fm.errors(), &errors_);
}

TEST_F(DormatTest, FirmSettingsLiveInTheDatabase) {
  auto& g = dormat::G();
  g.NAZIVFIRME = "Šećerana „Đurđevak“ d.o.o.";
  g.MESTO = "Čačak";
  g.RAD_GOD = 2023;
  g.ODDATUMA = fw::dayFromDate(2023, 1, 1);
  g.OP_SISTEM = "WINDOWSX";
  dormat::saveFirmSettings();
  // Wipes the settings in memory, so the values checked below can come only from the database.
  g = dormat::Globals{};
  dormat::loadFirmSettings();
  EXPECT_EQ(g.NAZIVFIRME.str(), "Šećerana „Đurđevak“ d.o.o.");
  EXPECT_EQ(g.MESTO.str(), "Čačak");
  EXPECT_EQ(g.RAD_GOD, 2023);
  EXPECT_EQ(g.ODDATUMA, fw::dayFromDate(2023, 1, 1));
  EXPECT_EQ(g.OP_SISTEM.str(), "WINDOWSX");
}

// Dates typed with a two-digit year are read near the books' working year, once the firm's
// settings are loaded or saved; books without one work in the current year.
TEST_F(DormatTest, TheWorkingYearComesFromTheFirmsSettings) {
  auto& g = dormat::G();
  g.RAD_GOD = 2040;
  dormat::saveFirmSettings();
  EXPECT_EQ(fw::workingYear(), 2040);
  // The working year is cleared apart from the settings, to prove that loading sets it as well as
  // saving.
  fw::setWorkingYear(0);
  g = dormat::Globals{};
  dormat::loadFirmSettings();
  EXPECT_EQ(fw::workingYear(), 2040);
  // Read near 2040, the year 79 becomes 2079, which is 39 years away, and not 1979, which is 61
  // years away.
  EXPECT_EQ(fw::parse("1.1.79", "D5"), fw::Value{std::int64_t{fw::dayFromDate(2079, 1, 1)}});

  // Replaces the attached database for the rest of the test. TearDown disconnects this one.
  dormat::attach(fw::openSqlite(":memory:"));  // new books, no working year of their own
  g = dormat::Globals{};
  dormat::loadFirmSettings();
  EXPECT_EQ(g.RAD_GOD, fw::yearOf(fw::today()));
  EXPECT_EQ(fw::workingYear(), fw::yearOf(fw::today()));
  // The settings and the working year are both global, so they are cleared for later tests.
  g = dormat::Globals{};
  fw::setWorkingYear(0);
}

TEST_F(DormatTest, ColumnOrderOfTablesFilledByPosition) {
  // Statements insert into these by position, so the column order is part of the contract.
  auto columns = [](const char* table) {
    std::vector<std::string> out;
    fw::Database& db = fw::threadDatabase();
    const bool server = db.dialect().name() == "postgresql";
    // PostgreSQL folds unquoted names to lower case, so the table name is lowered for the search
    // and the columns are raised for the comparison. The rid column is left out because it is not
    // one of the declared fields.
    auto st = db.prepare(server ? "SELECT UPPER(column_name) FROM information_schema.columns WHERE table_name=LOWER(?) "
                                  "AND table_schema=current_schema() AND column_name<>'rid' ORDER BY ordinal_position"
                                : "SELECT name FROM pragma_table_info(?)");
    st->bind(1, std::string(table));
    while (st->step()) out.push_back(fw::toText(st->column(0)));
    return out;
  };
  EXPECT_EQ(columns("KAMPRO"), (std::vector<std::string>{"BROJ", "DATUM", "VALUTA", "DUGUJE", "POTRAZUJE", "RECNO"}));
  // The scratch table gets a name of its own through the manager, which must be set before
  // createTable.
  dormat::STANJA_FM().setPhysicalName("zzz_stanja_test");
  ASSERT_EQ(dormat::STANJA_FM().createTable(), fw::Result::Ok);
  EXPECT_EQ(columns("zzz_stanja_test"), (std::vector<std::string>{"LASTUSER", "SINTETIKA", "ANALITIKA", "NAZIV1",
                                                                  "DUGUJE", "POTRAZUJE", "SALDO"}));
  dormat::STANJA_FM().dropTable();
  // The manager outlives the test, so its usual name has to be restored.
  dormat::STANJA_FM().setPhysicalName("STANJA");
}

TEST_F(DormatTest, TextsHoldCharactersNotBytes) {
  dormat::VIRMANI_DEF().clear();
  auto& v = dormat::VIRMANI();
  // The ten letters repeated three times fill the 30 places, so XYZ is cut off. In UTF-8 they take
  // 60 bytes, and a limit counted in bytes would have kept only 15 of them.
  v.P1 = "ČĆŠĐŽčćšđžČĆŠĐŽčćšđžČĆŠĐŽčćšđžXYZ";  // 33 characters into text(30)
  EXPECT_EQ(fw::charCount(v.P1.str()), 30u);
  // The last letter takes two bytes, so finding it whole shows that the cut did not split a
  // character.
  EXPECT_EQ(v.P1.str().substr(v.P1.str().size() - 2), "ž");
}

TEST_F(DormatTest, ACharacterOutsideCodePage1250IsRefusedOnWrite) {
  dormat::SERIJE_DEF().clear();
  dormat::SERIJE().BROJ = 1;
  dormat::SERIJE().OPIS = "Плате за март";
  EXPECT_EQ(dormat::SERIJE_FM().insert(), fw::Result::Failed);
  ASSERT_FALSE(sink_.empty());
  // The message names the first character that cannot be stored and quotes the whole text.
  EXPECT_EQ(sink_.lastText(), "Serija virmana: znak „П“ ne može da se sačuva (u tekstu „Плате за март“).");
  // The refusal comes before anything is written, so no row with damaged text is left behind.
  EXPECT_EQ(fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM SERIJE")), 0);
}

// --db names a file or, by its first key, an ODBC connection string whose driver tells the dialect.
// A partner or an account that postings or calculations use is neither deleted nor given another
// code, by any window: the books' relations refuse it, counting what uses it (a calculation that
// has the account as its account and as its revenue account counts once).
TEST_F(DormatTest, WhatPostingsOrCalculationsUseIsNeitherDeletedNorRenumbered) {
  fw::Database& db = fw::threadDatabase();
  fw::execute(db, "INSERT INTO NAZIVI (ANALITIKA, NAZIV1) VALUES ('00101', 'Mlekara'), ('00102', 'Pekara')");
  fw::execute(db, "INSERT INTO SINTETIK (SINTETIKA, NAZIV) VALUES ('201', 'Kupci'), ('650', 'Prihodi'), ('435', 'Dobavljači')");
  for (int i = 0; i < 12; ++i)
    fw::execute(db, "INSERT INTO SKPROMET (SINTETIKA, ANALITIKA, DUGPOT, IZNOS) VALUES ('201', '00101', 'D', 10)");
  fw::execute(db, "INSERT INTO KAMOBR (BROJ, SINTETIKA, ANALITIKA, SINPRI) VALUES (1, '201', '00101', '650'), "
                  "(2, '201', '00101', '201')");
  fw::execute(db, "INSERT INTO RPOVER (ANALITIKA, RACUN) VALUES ('00102', '160-1-11')");
  struct Case {
    const char* name;
    fw::FileManager& table;
    const char* key;
    std::function<void()> find, renumber;
    std::string refused;  // empty: allowed
  };
  auto partner = [](const char* code) {
    return [code] {
      dormat::NAZIVI_DEF().clear();
      dormat::NAZIVI().ANALITIKA = code;
    };
  };
  auto account = [](const char* code) {
    return [code] {
      dormat::SINTETIK_DEF().clear();
      dormat::SINTETIK().SINTETIKA = code;
    };
  };
  const Case cases[] = {
      {"a partner with postings and calculations", dormat::NAZIVI_FM(), "PO_KONTU", partner("00101"),
       [] { dormat::NAZIVI().ANALITIKA = "00999"; }, "Partner 00101 ima 12 knjiženja i 2 obračuna; ne može"},
      {"an account of postings and calculations", dormat::SINTETIK_FM(), "PO_SINT", account("201"),
       [] { dormat::SINTETIK().SINTETIKA = "202"; }, "Sintetički konto 201 ima 12 knjiženja i 2 obračuna; ne može"},
      {"a revenue account of a calculation", dormat::SINTETIK_FM(), "PO_SINT", account("650"),
       [] { dormat::SINTETIK().SINTETIKA = "651"; }, "Sintetički konto 650 ima 1 obračun; ne može"},
      {"an account nothing uses", dormat::SINTETIK_FM(), "PO_SINT", account("435"),
       [] { dormat::SINTETIK().SINTETIKA = "436"; }, ""},
      {"a partner with accounts only: they go with it", dormat::NAZIVI_FM(), "PO_KONTU", partner("00102"), nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fw::CaptureSink said;
    fw::ErrorClass errors(&said);
    c.table.setErrors(&errors);
    // Another code first, then the delete (of the record under the code it then has).
    c.find();
    ASSERT_EQ(c.table.fetch(c.key), fw::Result::Ok);
    if (c.renumber) {
      c.renumber();
      EXPECT_EQ(c.table.update(), c.refused.empty() ? fw::Result::Ok : fw::Result::Failed);
      if (!c.refused.empty()) {
        EXPECT_EQ(said.lastText(), c.refused + " da dobije drugu šifru.");
        c.find();
      }
      ASSERT_EQ(c.table.fetch(c.key), fw::Result::Ok);
    }
    said.clear();
    fw::RelationManager relations(c.table);
    EXPECT_EQ(relations.remove(), c.refused.empty() ? fw::Result::Ok : fw::Result::Failed);
    if (!c.refused.empty()) {
      EXPECT_EQ(said.lastText(), c.refused + " se obrisati.");
      EXPECT_EQ(fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM " + c.table.def().name)) > 0, true);
    }
    c.table.setErrors(&dormat::ownErrors());
  }
  EXPECT_EQ(fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM RPOVER")), 0);  // gone with their partner
  EXPECT_EQ(fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM SKPROMET WHERE ANALITIKA = '00101' AND SINTETIKA = '201'")), 12);
  EXPECT_EQ(fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM SINTETIK WHERE SINTETIKA IN ('201', '650')")), 2);
  EXPECT_EQ(fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM SINTETIK WHERE SINTETIKA IN ('435', '436')")), 0);
}

// --db names a file or, by its first key, an ODBC connection string whose driver tells the dialect.
TEST(DatabaseOption, AFileOrAConnectionString) {
  struct Case {
    const char* value;
    const char* driver;
    const char* dialect;
  };
  const Case cases[] = {
      {"/srv/knjige/knjige.db", "sqlite", "sqlserver"},
      {"Driver=PostgreSQL ANSI;Servername=srv;Database=knjige;Username=knjige", "odbc", "postgresql"},
      {" driver={PostgreSQL Unicode};Servername=srv", "odbc", "postgresql"},
      {"Driver=FreeTDS;Server=srv;Port=1433;Database=KNJIGE", "odbc", "sqlserver"},
      {"Driver=SQLite3;Database=/tmp/k.db", "odbc", "sqlite"},
      {"DSN=knjige", "odbc", "sqlserver"},  // a data source keeps the settings' dialect
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Each case starts from default settings, whose dialect is sqlserver. That is why the plain
    // file and the DSN case still show it.
    dormat::DbSettings s;
    dormat::useDatabaseOption(s, c.value);
    EXPECT_EQ(s.driver, c.driver);
    EXPECT_EQ(s.dialect, c.dialect);
    // The value is kept unchanged, leading blank included, in the file or the connection field
    // according to the driver.
    EXPECT_EQ(s.driver == "sqlite" ? s.file : s.connection, c.value);
  }
}

// The password belongs in the environment: a connection string that carries one is refused before
// any connection is tried, and the message does not repeat it.
TEST(DatabaseSettings, APasswordInTheConnectionStringIsRefused) {
  // The named driver does not exist, so every case ends in an error and only the message tells a
  // refusal from a failed connection. The second case has blanks around the key and a semicolon
  // inside braces. The third has pwd= inside a braced value, where it is not a key and must pass.
  struct Case {
    const char* connection;
    bool refused;
  };
  const Case cases[] = {
      {"Driver=KnjigeNoSuchDriver;Servername=srv;PWD=tajna42", true},
      {"Driver=KnjigeNoSuchDriver;Servername=srv; password = {tajna;42}", true},
      {"Driver=KnjigeNoSuchDriver;ConnSettings={SET application_name TO 'pwd=x'};Servername=srv", false},
      {"Driver=KnjigeNoSuchDriver;Servername=srv", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connection);
    dormat::DbSettings s;
    s.driver = "odbc";
    s.dialect = "postgresql";
    s.connection = c.connection;
    try {
      dormat::connect(s);
      ADD_FAILURE() << "connected";
    } catch (const fw::DbError& e) {
      const std::string text = e.what();
      // Compares two truth values, so it fails both when a password is let through and when a
      // harmless string is refused.
      EXPECT_EQ(text.find("ne sme da sadrži lozinku") != std::string::npos, c.refused) << text;
      EXPECT_EQ(text.find("tajna"), std::string::npos) << text;
    }
  }
  dormat::disconnect();
}

TEST(SchemaVersion, ANewerDatabaseIsRefusedAndAnOlderOneUpgraded) {
  char path[] = "/tmp/knjige-schema-XXXXXX";
  // mkstemp reserves a unique name. The empty file is then removed, so that SQLite creates the
  // database from nothing.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::remove(path);
  {
    // Each block closes its connection at the end, so the next one reads the version from the file
    // as another program run would.
    auto db = fw::openSqlite(path);
    dormat::schema().prepare(*db);
    EXPECT_EQ(fw::Schema::storedVersion(*db), dormat::kSchemaVersion);
    // Stores a version one above the program's, as if a newer program had been at work here.
    fw::execute(*db, "UPDATE SCHEMA_VERZIJA SET VERZIJA=?", {std::int64_t{dormat::kSchemaVersion + 1}});
  }
  {
    auto db = fw::openSqlite(path);
    try {
      dormat::schema().prepare(*db);
      FAIL() << "a newer database must be refused";
    } catch (const fw::SchemaError& e) {
      EXPECT_NE(std::string(e.what()).find("novija verzija programa"), std::string::npos);
    }
  }
  {
    // An older database is brought up step by step.
    auto db = fw::openSqlite(path);
    // Sets the version back to 1, which the schema of version 2 built next treats as older.
    fw::execute(*db, "UPDATE SCHEMA_VERZIJA SET VERZIJA=?", {std::int64_t{1}});
    fw::Schema next(2);
    for (auto* t : dormat::schema().tables()) next.add(t);
    // Static, so that the lambda can set it without capturing anything.
    static bool upgraded = false;
    // The 1 is the version the step starts from: it runs on a database at version 1 and leaves it
    // at 2.
    next.addUpgrade(1, [](fw::Database& d) {
      upgraded = true;
      d.exec("CREATE TABLE NOVA (X INTEGER)");
    });
    next.prepare(*db);
    EXPECT_TRUE(upgraded);
    EXPECT_EQ(fw::Schema::storedVersion(*db), 2);
  }
  std::remove(path);
  // SQLite may keep a write-ahead log and a shared-memory file beside the database, so these are
  // removed as well.
  std::remove((std::string(path) + "-wal").c_str());
  std::remove((std::string(path) + "-shm").c_str());
}

// Books made by this program, taken back to what they were before the payment orders kept their
// code's purpose and paid document and a series its exports (SQLite).
void dropWhatLaterVersionsOfTheOrdersBrought(fw::Database& db) {
  db.exec("DROP INDEX VIRMANI_PO_VEZI");
  db.exec("DROP INDEX VIRMANI_PO_PRIMAOCU");
  for (const char* column : {"QRSVRHA", "SINTETIKA", "ANALITIKA", "VRSTAVEZE", "VEZA"})
    db.exec(std::string("ALTER TABLE VIRMANI DROP COLUMN ") + column);
  db.exec("DROP TABLE IZVOZI");
}

// Books of version 1, made before goods receipts were found by the supplier's invoice number,
// gain the index and keep their rows.
TEST(SchemaVersion, BooksOfVersion1FindAGoodsReceiptByItsInvoiceNumber) {
  char path[] = "/tmp/knjige-v1-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::remove(path);
  auto indexed = [](fw::Database& db) {
    return fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name=?",
                                    {std::string("ULKALKUL_PO_BROJU_RN_DOB")}));
  };
  {
    auto db = fw::openSqlite(path);
    dormat::schema().prepare(*db);
    db->exec("DROP INDEX ULKALKUL_PO_BROJU_RN_DOB");
    dropWhatLaterVersionsOfTheOrdersBrought(*db);
    db->exec("INSERT INTO ULKALKUL (MAGACIN, VRSTAKNJIZ, BROJ, BROJ_RN_DOB, DATUM) VALUES ('001', 'U', 12, 'RN-1', 0)");
    fw::execute(*db, "UPDATE SCHEMA_VERZIJA SET VERZIJA=?", {std::int64_t{1}});
    EXPECT_EQ(indexed(*db), 0);
  }
  {
    auto db = fw::openSqlite(path);
    dormat::schema().prepare(*db);
    EXPECT_EQ(fw::Schema::storedVersion(*db), dormat::kSchemaVersion);
    EXPECT_EQ(indexed(*db), 1);
    EXPECT_EQ(fw::toText(fw::queryValue(*db, "SELECT BROJ_RN_DOB FROM ULKALKUL WHERE BROJ=12")), "RN-1");
  }
  std::remove(path);
  std::remove((std::string(path) + "-wal").c_str());
  std::remove((std::string(path) + "-shm").c_str());
}

}  // namespace

namespace {

// Books of version 1 have no record of the calculations' runs: opening them adds the table and
// keeps every row, and their calculations have no run recorded.
TEST(SchemaVersion, BooksOfVersionOneGainTheRecordOfTheRuns) {
  char path[] = "/tmp/knjige-v1-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::remove(path);
  {
    // The books as version 1 made them: every table but the runs' (and no index of the goods
    // receipts by invoice number), and one computed calculation.
    auto db = fw::openSqlite(path);
    dormat::schema().prepare(*db);
    db->exec("DROP TABLE KAMIZR");
    db->exec("DROP INDEX ULKALKUL_PO_BROJU_RN_DOB");
    dropWhatLaterVersionsOfTheOrdersBrought(*db);
    fw::execute(*db, "UPDATE SCHEMA_VERZIJA SET VERZIJA=1");
    fw::execute(*db, "INSERT INTO KAMOBR (BROJ, SINTETIKA, ANALITIKA, DATUM, VALUTA, OPIS, KONF, GLAVNICA, KAMATA, KNJIZI, "
                     "SINPRI, ANAPRI, PROKNJIZEN, VK) VALUES (7, '201', '00101', 81200, 81200, 'Stari', 0, 1000, 12.5, 0, '', "
                     "'', 0, 1)");
  }
  dormat::DbSettings settings;
  settings.file = path;
  dormat::connect(settings, dormat::Books::MustExist);
  fw::Database& db = dormat::database();
  EXPECT_EQ(fw::Schema::storedVersion(db), dormat::kSchemaVersion);
  EXPECT_TRUE(fw::tableExists(db, "KAMIZR"));
  EXPECT_EQ(fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM KAMIZR")), 0);
  EXPECT_EQ(fw::toReal(fw::queryValue(db, "SELECT KAMATA FROM KAMOBR WHERE BROJ=7")), 12.5);
  // The step is its own: run on books that have the table already, it changes nothing.
  dormat::addCalculationRuns(db);
  EXPECT_EQ(fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM KAMIZR")), 0);
  dormat::disconnect();
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((std::string(path) + suffix).c_str());
}

}  // namespace
