// The take-over of a new calculation when the disk fails: the header form saves the calculation
// and takes the chosen postings over while the Nth write of the books or statement that changes
// them fails (N = 1, 2, 3 ... until the save completes), once, and from there on as a disk that
// stays full. After each save the books pass their integrity check, the calculation is there with
// all its changes, there without any, or not there at all, nothing else of the books has changed,
// and the form said what failed and why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../ledger.h"
#include "framework/core/keys.h"
#include "framework/core/seams/control.h"
#include "framework/testing/headless.h"
#include "interest/calculation_form.h"
#include "interest/takeover.h"

using testing_support::day;

namespace {

namespace fs = std::filesystem;
namespace uf = tolvex::update_kamobr;
namespace ps = tolvex::preuzmi_stavke;

// The form as a user fills it, the fault seam armed when OK is pressed; a form that a failed save
// leaves open is cancelled, as the user would close it.
class Save final : public fw::testing::Headless {
 public:
  fw::ui::Event wait(fw::ui::Window& w) override {
    if (finished() && w.procedure() == "UpdateKAMOBR") {
      fw::ui::Event cancel;
      cancel.control = uf::Cancel;
      return cancel;  // Accepted
    }
    return Headless::wait(w);
  }
};

// How the user chooses what to take over.
struct Choice {
  const char* what;
  void (*steps)(fw::testing::Headless& ui);
};

const Choice kChoices[] = {
    {"the postings of one invoice",
     [](fw::testing::Headless& ui) {
       ui.press(uf::ButtonPreuzmiRacun);
       ui.on("Executing query...").tickToEnd();
       ui.on("PreuzmiStavkeKAM").pick(ps::List, 1).key(ps::List, fw::EnterKey);
       ui.on("UpdateKAMOBR");
     }},
    {"the whole card", [](fw::testing::Headless& ui) { ui.press(uf::ButtonPreuzmiKarticu).type(uf::OdDatuma, "1.1.23"); }},
};

// The books as parts that must each be all old or all new: the new calculation's header, its
// changes (without their server-made identities, new at every take-over), and everything else.
using State = std::map<std::string, std::string>;

State stateOf(const fs::path& books, std::string& integrity) {
  fw::SqliteOptions existing;
  existing.create = false;
  auto db = fw::openSqlite(books.string(), existing);
  integrity.clear();
  {
    auto st = db->prepare("PRAGMA integrity_check");
    while (st->step()) integrity += fw::toText(st->column(0));
  }
  State parts;
  auto rows = [&](const std::string& sql) {
    std::string text;
    auto st = db->prepare(sql);
    while (st->step()) {
      for (int i = 0; i < st->columnCount(); ++i) text += fw::toText(st->column(i)) + "|";
      text += "\n";
    }
    return text;
  };
  parts["zaglavlje"] = rows("SELECT * FROM KAMOBR WHERE BROJ=1");
  parts["stavke"] = rows("SELECT BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE FROM KAMPRO WHERE BROJ=1 ORDER BY DATUM, VALUTA, DUGUJE, POTRAZUJE");
  std::vector<std::string> tables;
  {
    auto st = db->prepare("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    while (st->step()) tables.push_back(fw::toText(st->column(0)));
  }
  for (const std::string& t : tables) {
    // A numbering table whose removal failed is left behind, by its name alone.
    if (t.rfind("zzz_ainc_kam_", 0) == 0) {
      parts["pomoćne tabele"] += t + "\n";
      continue;
    }
    const std::string where = t == "KAMOBR" || t == "KAMPRO" ? " WHERE BROJ<>1" : "";
    parts["ostale tabele"] += t + "\n" + rows("SELECT * FROM \"" + t + "\"" + where + " ORDER BY rowid");
  }
  return parts;
}

// The causes a full or failing disk is reported with.
bool namesTheCause(const std::string& said) {
  for (const char* cause : {"database or disk is full", "disk I/O error"})
    if (said.find(cause) != std::string::npos) return true;
  return false;
}

class TakeoverFaultsTest : public testing_support::LedgerTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("knjige-takeover-faults-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);  // the form keeps its window's place in the settings file here
    fw::setTodayOverride(day(29, 12, 2023));
  }
  void TearDown() override {
    fw::seam::disarm();
    if (dormat::connected()) close();
    fw::setTodayOverride(0);
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // The books in `file`, with the module's messages shown as message boxes.
  void open(const fs::path& file) {
    dormat::attach(fw::openSqlite(file.string()));
    routeMessages();
    dormat::G().ODDATUMA = day(1, 1, 2023);
  }
  void close() {
    unrouteMessages();
    dormat::disconnect();
  }

  // A new calculation of partner 00101 saved through the form with `choice`, the Nth step failing
  // (0: none); what the form said, and whether a step failed.
  std::vector<std::string> save(const Choice& choice, long n, bool always, bool& hit) {
    Save ui;
    ui.on("UpdateKAMOBR").type(uf::Sintetika, "201").type(uf::Analitika, "00101").type(uf::Datum, "31.12.23").type(uf::Vk, "1");
    choice.steps(ui);
    ui.check([n, always](fw::ui::Window&) {
        if (n > 0) fw::seam::arm(n, always);
      })
        .press(uf::Ok);
    newHeader();
    dormat::G().GLOBALREQUEST = fw::REQ_INSERT;
    UPDATEKAMOBR();
    hit = fw::seam::injected() > 0;
    fw::seam::disarm();
    EXPECT_TRUE(ui.failures.empty()) << ui.report();
    std::vector<std::string> said;
    for (const auto& m : ui.messages) said.push_back(m.text);
    return said;
  }

  fs::path dir_, previous_;
};

TEST_F(TakeoverFaultsTest, EveryFailedWriteOfANewCalculationsTakeOverLeavesItWholeOrWithoutChanges) {
  long injected = 0;
  for (const Choice& choice : kChoices) {
    SCOPED_TRACE(choice.what);
    // The books before: the ledger, no calculation.
    const fs::path old = dir_ / "old.db";
    fs::remove(old);
    open(old);
    seedLedger();
    close();
    std::string integrity;
    const State before = stateOf(old, integrity);
    ASSERT_EQ(integrity, "ok");

    // The save without a fault: the books after.
    const fs::path run = dir_ / "run.db";
    auto fresh = [&] {
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(run.string() + suffix);
      fs::copy_file(old, run);
      open(run);
    };
    fresh();
    bool hit = false;
    const auto done = save(choice, 0, false, hit);
    close();
    ASSERT_FALSE(done.empty());
    ASSERT_EQ(done.back().rfind("Preuzete su stavke", 0), 0u) << done.back();
    const State after = stateOf(run, integrity);
    ASSERT_EQ(integrity, "ok");
    ASSERT_NE(after.at("stavke"), "");
    ASSERT_EQ(after.at("ostale tabele"), before.at("ostale tabele"));

    for (bool always : {false, true}) {
      for (long n = 1;; ++n) {
        SCOPED_TRACE(std::string(always ? "a disk that stays full" : "once") + ", step " + std::to_string(n));
        ASSERT_LT(n, 1000) << "the save never completed";
        fresh();
        const auto said = save(choice, n, always, hit);
        close();
        const State now = stateOf(run, integrity);
        EXPECT_EQ(integrity, "ok");
        if (!hit) {
          // Past the last step: the save completes.
          EXPECT_EQ(now, after);
          EXPECT_EQ(said, done);
          break;
        }
        ++injected;
        std::string all;
        for (const auto& s : said) all += s + "\n";
        EXPECT_TRUE(namesTheCause(all)) << "the failure was not said with its cause:\n" << all;
        // The calculation not saved; saved with all its changes; or saved without any, and said so.
        const bool header = now.at("zaglavlje") == after.at("zaglavlje");
        EXPECT_TRUE(now.at("zaglavlje") == before.at("zaglavlje") || header) << now.at("zaglavlje");
        EXPECT_TRUE(now.at("stavke") == before.at("stavke") || now.at("stavke") == after.at("stavke"))
            << "a part of the changes was taken over:\n" << now.at("stavke");
        if (header && now.at("stavke") == before.at("stavke")) {
          EXPECT_NE(all.find("Nijedna stavka nije preuzeta"), std::string::npos) << all;
        }
        EXPECT_EQ(now.at("ostale tabele"), before.at("ostale tabele")) << all;
        if (now.count("pomoćne tabele")) {
          const std::string left = now.at("pomoćne tabele");
          EXPECT_NE(all.find("Pomoćna tabela za brojeve (" + left.substr(0, left.find('\n')) + ") nije obrisana"),
                    std::string::npos)
              << "a numbering table was left without a word:\n" << left << all;
        }
        if (::testing::Test::HasFailure()) return;  // one failing step tells enough
      }
    }
  }
  EXPECT_GT(injected, 0);
  // The number of faults, for the run's summary beside those of the other work (.ci/run prints them).
  fs::create_directories(KNJIGE_FAULT_SUMMARY);
  std::ofstream(fs::path(KNJIGE_FAULT_SUMMARY) / "TheTakeOverOfANewCalculation.txt")
      << "Ubačene greške (preuzimanje stavki novog obračuna, obrazac zaglavlja): " << injected << "\n";
  std::printf("Ubačene greške (preuzimanje stavki novog obračuna, obrazac zaglavlja): %ld\n", injected);
}

}  // namespace
