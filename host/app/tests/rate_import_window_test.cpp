// The rate table import as the runtime runs it: the highlighted rate type chosen first, a table
// imported and converted, rates already there kept unless replaced, a refused table changing nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "framework/testing/headless.h"
#include "host/app/modules.h"
#include "host/app/rate_import_window.h"
#include "host/app/tests/firm_books.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace {

namespace us = host::uvoz_stopa;

// Drives the rate import window from a script, without a screen, and checks both what the user is
// told and what the books then hold. The fixture opens the firm's books, adds rate types 1 and 2,
// writes a small CSV table and leaves type 2 in the VKAM record, which names the type the rates go
// into. Each test scripts a Headless object before it calls uvozStopa, because that call runs the
// window to its end. Rows stay in the books from one step of a test to the next, so the order of
// the steps matters.
class RateImportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::testing::openFirmBooks();
    for (auto [vk, opis] : {std::pair{1, "Zakonska zatezna kamata"}, std::pair{2, "Ugovorna kamata"}}) {
      dormat::VKAM_DEF().clear();
      dormat::VKAM().VK = static_cast<std::uint8_t>(vk);
      dormat::VKAM().OPIS = opis;
      ASSERT_EQ(dormat::VKAM_FM().insert(), fw::Result::Ok);
    }
    // The process id keeps test processes that run at the same time from writing over each other's
    // table.
    table_ = std::filesystem::temp_directory_path() / ("knjige-uvoz-" + std::to_string(::getpid()) + ".csv");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before an import reads it.
    std::ofstream(table_) << "datum;stopa;nivo\n15.03.2024;13,75;G\n01.04.2024;1,1;M\n";
    dormat::VKAM().VK = 2;  // as the rate types list leaves its highlighted row
  }
  void TearDown() override {
    std::filesystem::remove(table_);
    dormat::disconnect();
  }
  // Counts with plain SQL instead of a record fetch, so the VKAM and KSTOPE records that the tests
  // look at afterwards are left as they are.
  static std::int64_t rates(int vk) {
    return fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KSTOPE WHERE VK=?", {std::int64_t{vk}}));
  }
  host::Module tolvex_{"tolvex"};
  // Declared before errors_, which is built with its address: members are constructed in this
  // order and destroyed in reverse.
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
  fw::IniClass settings_;
  std::filesystem::path table_;
};

TEST_F(RateImportWindowTest, ATableGoesIntoTheHighlightedTypeConvertedAsTheRateFormDoes) {
  // The pass without replacing has to come first. It adds both rates; the second pass then finds
  // 13,75 to replace by 14 and 1,1 unchanged, hence 0 new, 1 replaced and 1 the same.
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    fw::testing::Headless ui;
    ui.on("Uvoz tabele kamatnih stopa")
        .check([](fw::ui::Window& w) {
          EXPECT_EQ(w.at(us::Vrsta).items.size(), 2u);
          EXPECT_EQ(w.at(us::Vrsta).screen, "02  Ugovorna kamata");
        })
        .type(us::Datoteka, table_.string());
    // Replaced: the rate of 15.03.2024 by another; the one of 01.04.2024 is the books' own again.
    if (replace) {
      std::ofstream(table_) << "datum;stopa;nivo\n15.03.2024;14;G\n01.04.2024;1,1;M\n";
      ui.toggle(us::Zameni);
    }
    ui.press(us::Ok);
    EXPECT_EQ(host::uvozStopa(tolvex_, errors_, settings_), fw::RESP_COMPLETED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    // Fatal, since messages[0] below needs an element to be there.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, replace ? "Stope su uvezene u vrstu 02: novih 0, zamenjenih 1, istih kao u knjigama 1."
                                           : "Stope su uvezene u vrstu 02: novih 2, zamenjenih 0.");
    EXPECT_EQ(ui.messages[0].caption, "Uvoz tabele kamatnih stopa");
  }
  EXPECT_EQ(rates(1), 0);
  // Still two after both passes: replacing changed the row of 15.03.2024 and added none.
  EXPECT_EQ(rates(2), 2);
  EXPECT_EQ(dormat::VKAM().VK, 2);  // the highlighted type stays

  dormat::KSTOPE_DEF().clear();
  dormat::KSTOPE().VK = 2;
  dormat::KSTOPE().DATUM = fw::dayFromDate(2024, 4, 1);
  ASSERT_EQ(dormat::KSTOPE_FM().tryFetch("PO_DATUMU"), fw::Result::Ok);
  EXPECT_EQ(dormat::KSTOPE().MGD.str(), "Mesečni");
  EXPECT_DOUBLE_EQ(dormat::KSTOPE().M_STOPA, 1.1);
  // Twelve times 1.1 is 13.2 and compounding gives about 14.03, so the bound holds for either
  // conversion but not for a yearly rate left at 0 or 1.1.
  EXPECT_GT(dormat::KSTOPE().G_STOPA, 13);  // derived from the monthly rate
}

// Each stage builds on the rows the first import left, while a new Headless per block starts with
// no messages.
TEST_F(RateImportWindowTest, RatesAlreadyThereAreNamedAndKeptAndABadTableChangesNothing) {
  {
    fw::testing::Headless ui;
    ui.on("Uvoz tabele kamatnih stopa").type(us::Datoteka, table_.string()).press(us::Ok);
    ASSERT_EQ(host::uvozStopa(tolvex_, errors_, settings_), fw::RESP_COMPLETED);
  }
  {
    // The same table again is no conflict: the books hold it as it is.
    fw::testing::Headless ui;
    ui.on("Uvoz tabele kamatnih stopa").type(us::Datoteka, table_.string()).press(us::Ok);
    ASSERT_EQ(host::uvozStopa(tolvex_, errors_, settings_), fw::RESP_COMPLETED);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Stope su uvezene u vrstu 02: novih 0, zamenjenih 0, istih kao u knjigama 2.");
  }
  {
    // Other rates for the same dates are.
    std::ofstream(table_) << "datum;stopa;nivo\n15.03.2024;14;G\n01.04.2024;1,2;M\n";
    fw::testing::Headless ui;
    ui.on("Uvoz tabele kamatnih stopa").type(us::Datoteka, table_.string()).press(us::Ok);
    // Conflicting rates do not make the import fail: it still ends as completed and names them in
    // its message.
    ASSERT_EQ(host::uvozStopa(tolvex_, errors_, settings_), fw::RESP_COMPLETED);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(
                  "Već postoje i nisu zamenjene (2):\nred 2: stopa od 15.03.2024 već postoji (Godišnji 13,75 %)"),
              std::string::npos)
        << ui.messages[0].text;
  }
  // A null typed stands for the fixture's own table, a null table leaves the file as it was, and
  // an empty said expects no message in the window.
  struct Case {
    const char* name;
    const char* typed;  // the file's name as typed ("" for none)
    const char* table;  // its contents
    const char* said;   // the start of what the user reads
  };
  const Case cases[] = {
      {"no file named", "", nullptr, "Izaberite datoteku sa tabelom kamatnih stopa."},
      {"a decimal point where the separator says a comma", nullptr, "15.03.2024;13.75;G\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.table) std::ofstream(table_) << c.table;
    fw::testing::Headless ui;
    // A refused table leaves the window open, so the script has to close it, and that ends the
    // call with RESP_CANCELLED.
    ui.on("Uvoz tabele kamatnih stopa").type(us::Datoteka, c.typed ? c.typed : table_.string()).press(us::Ok).close();
    EXPECT_EQ(host::uvozStopa(tolvex_, errors_, settings_), fw::RESP_CANCELLED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    if (*c.said) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, c.said);
    } else {
      EXPECT_TRUE(ui.messages.empty()) << ui.report();  // the module said why, through its own error object
    }
    EXPECT_EQ(rates(2), 2);
  }
}

TEST_F(RateImportWindowTest, ARateOf0PercentIsAskedAboutAsTheRateFormAsks) {
  std::ofstream(table_) << "datum;stopa;nivo\n15.03.2024;13,75;G\n01.04.2024;0;M\n";
  // No comes first, while the type is still empty, so that its count of 0 means something; after a
  // Yes the rows would already be there.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    fw::testing::Headless ui;
    ui.on("Uvoz tabele kamatnih stopa").type(us::Datoteka, table_.string()).press(us::Ok);
    ui.answer(yes ? fw::ui::BtnYes : fw::ui::BtnNo);
    // Answering No returns to the open window, which then needs a step of its own to close it.
    if (!yes) ui.on("Uvoz tabele kamatnih stopa").close();
    EXPECT_EQ(host::uvozStopa(tolvex_, errors_, settings_), yes ? fw::RESP_COMPLETED : fw::RESP_CANCELLED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, "U tabeli je stopa od 0 %:\nred 3: stopa od 01.04.2024 je 0 %\n\nUvesti tabelu ipak?");
    // No keeps out the whole table, the ordinary rate of 13,75 included.
    EXPECT_EQ(rates(2), yes ? 2 : 0);
  }
}

}  // namespace
