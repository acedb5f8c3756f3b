// New books as a bookkeeper makes them: `knjige new` for a firm, and books of either kind made
// whole under a temporary name, readable by their owner alone, so a killed run leaves nothing in the
// way of the next one (the writer's own test kills one).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using program::Outcome;
using NewBooksTest = program::ProgramTest;

// Files in the folder whose name starts with `prefix`.
std::vector<std::string> named(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

long long count(const std::string& table) {
  return fw::toInt(fw::queryValue(dormat::database(), "SELECT COUNT(*) FROM " + table));
}

TEST_F(NewBooksTest, NewBooksHoldTheFirmItsYearAndTheStatutoryRatesAndNothingElse) {
  const std::string db = (home_ / "moja.db").string();
  const Outcome r = run("new --db '" + db + "' --firm 'Pekara „Žito“ d.o.o.' --address 'Kralja Petra 3' --place Užice "
                        "--pib 104052135 --mb 07024681 --year 2024");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Napravljene su nove knjige firme „Pekara „Žito“ d.o.o.“."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Firma:        Pekara „Žito“ d.o.o., Kralja Petra 3, Užice"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PIB i MB:     104052135, 07024681"), std::string::npos) << r.out;
  // The shipped table says where it ends; the firm is told how it brings in its own.
  EXPECT_NE(r.out.find("poslednja stopa u njoj važi od 14.07.2023"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("knjige rates import --type 1 DATOTEKA"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("knjige import partners|accounts|postings DATOTEKA"), std::string::npos) << r.out;

  struct stat st;
  ASSERT_EQ(::stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(named(home_, ".moja.db.").empty());

  dormat::attach(fw::openSqlite(db));
  const dormat::Globals& g = dormat::G();
  EXPECT_EQ(g.NAZIVFIRME.str(), "Pekara „Žito“ d.o.o.");
  EXPECT_EQ(g.ADRESA.str(), "Kralja Petra 3");
  EXPECT_EQ(g.MESTO.str(), "Užice");
  EXPECT_EQ(g.PIB.str(), "104052135");
  EXPECT_EQ(g.MB.str(), "07024681");
  EXPECT_EQ(g.RAD_GOD, 2024);
  EXPECT_EQ(g.ODDATUMA, fw::dayFromDate(2024, 1, 1));
  EXPECT_EQ(g.DODATUMA, fw::dayFromDate(2024, 12, 31));
  EXPECT_EQ(fw::toText(fw::queryValue(dormat::database(), "SELECT OPIS FROM VKAM WHERE VK=1")), "Zakonska zatezna kamata");
  EXPECT_EQ(count("VKAM"), 1);
  EXPECT_EQ(count("KSTOPE"), 46);  // every rate of the shipped table
  for (const char* empty : {"NAZIVI", "SINTETIK", "SKPROMET", "ULKALKUL", "MKALKUL", "KAMOBR", "KAMPRO", "KAMSTA",
                            "SERIJE", "VIRMANI", "RPOVER", "RACUNI"}) {
    SCOPED_TRACE(empty);
    EXPECT_EQ(count(empty), 0);
  }
  dormat::disconnect();
}

TEST_F(NewBooksTest, BooksThatExistAreNeverReplaced) {
  const std::string db = (home_ / "postoje.db").string();
  ASSERT_EQ(run("new --db '" + db + "' --firm Prva").code, 0);
  for (const std::string& args : {"new --db '" + db + "' --firm Druga", "demo --db '" + db + "'"}) {
    SCOPED_TRACE(args);
    const Outcome r = run(args, true);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("već postoji: nove knjige se prave samo u novoj bazi."), std::string::npos) << r.out;
  }
  dormat::attach(fw::openSqlite(db));
  EXPECT_EQ(dormat::G().NAZIVFIRME.str(), "Prva");
  dormat::disconnect();
}

TEST_F(NewBooksTest, WhatAKilledRunLeftIsTakenAwayByTheNext) {
  // A run killed halfway leaves its temporary books and their log beside the name, never under it.
  const fs::path left = home_ / ".prekinute.db.999999999.Xy12Zq";  // of a process that is gone
  for (const char* suffix : {"", "-wal", "-shm"}) std::ofstream(left.string() + suffix) << "pola knjiga";
  const std::string db = (home_ / "prekinute.db").string();
  const Outcome r = run("demo --db '" + db + "'", true);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(named(home_, ".prekinute.db.").empty());
  dormat::attach(fw::openSqlite(db));
  EXPECT_GT(count("SKPROMET"), 0);
  dormat::disconnect();
}

}  // namespace
