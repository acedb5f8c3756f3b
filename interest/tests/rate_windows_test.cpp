/*
 * Drives the windows for rate types and their rates through scripted headless sessions, then
 * checks the stored rows, the messages and the windows opened. A test first fills the tables, sets
 * the type or request it needs in the shared records, scripts the windows in order of appearance,
 * and then calls the browse procedure that plays the script. Assertions about a window's state run
 * inside check steps, while that window is open; those about the database come after the call
 * returns. The record buffers, the request and the working year are global, so tests set them
 * before use, and the year is put back afterwards.
 */
#include <cmath>

#include "fixture.h"
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/testing/headless.h"
#include "framework/ui/frontend.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "interest/engine.h"
#include "interest/module.h"
#include "interest/rate_windows.h"
#include "interest/rates.h"

using testing_support::day;

namespace {

namespace bv = tolvex::browse_vkam;
namespace uv = tolvex::update_vkam;
namespace bk = tolvex::browse_kstope;
namespace uk = tolvex::update_kstope;


// Starts each test with types 01 and 02 and no pending request. Errors go to message boxes, which
// the headless session collects in ui.messages, so refusals can be compared word for word.
class RateWindowsTest : public testing_support::BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    tolvex::errors().setSink(&boxes_);
    // The table managers report to the same sink, so a refusal raised while saving a record
    // appears among the messages as well.
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
    addType(1, "Zakonska zatezna kamata");
    addType(2, "Ugovorna kamata");
    dormat::G().GLOBALREQUEST = 0;
  }
  // Undoes SetUp before the fixture goes away: the global error object must not keep a pointer to
  // boxes_, which is a member and dies with the test.
  void TearDown() override {
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
    tolvex::errors().setSink(nullptr);
    BooksTest::TearDown();
  }
  // Clears the buffer first, so no field of an earlier record gets into the new type. The ASSERT
  // inside leaves this helper alone; the calling test goes on.
  static void addType(std::uint8_t vk, const char* opis) {
    dormat::VKAM_DEF().clear();
    dormat::VKAM().VK = vk;
    dormat::VKAM().OPIS = opis;
    ASSERT_EQ(dormat::VKAM_FM().insert(), fw::Result::Ok);
  }
  // Gives one column of a list as the texts on screen, top to bottom. Columns count from 1, so
  // column 1 is cell 0.
  static std::vector<std::string> column(fw::ui::Window& w, int list, int col) {
    std::vector<std::string> out;
    for (const auto& row : w.at(list).list.cells) out.push_back(row.at(static_cast<std::size_t>(col - 1)));
    return out;
  }
  // Counts the stored rates of a type straight from the table. Rows the list hides are therefore
  // counted too, and a cancelled or refused entry shows up as an unchanged number.
  static std::int64_t rates(std::uint8_t vk) {
    return fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KSTOPE WHERE VK=?",
                                    {static_cast<std::int64_t>(vk)}));
  }
  fw::ui::MessageBoxSink boxes_;
};

// Type 02 is picked rather than the first one, so a rate stored under the wrong type would be
// noticed.
TEST_F(RateWindowsTest, ANewRateBelongsToTheTypeAboveTheList) {
  fw::testing::Headless ui;
  ui.on("VRSTE KAMATNIH STOPA")
      .check([](fw::ui::Window& w) { EXPECT_EQ(column(w, bv::List, 2), (std::vector<std::string>{"Zakonska zatezna kamata", "Ugovorna kamata"})); })
      .pick(bv::List, 2)
      .press(bv::ButtonStope);
  ui.on("KAMATNE STOPE")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(bk::Opis).screen, "Ugovorna kamata");
        EXPECT_TRUE(w.at(bk::ButtonIspis).disabled);  // nothing to print in an empty list
      })
      .key(bk::List, fw::InsertKey);
  // Type 02 has no rates yet, so the form starts monthly with just that entry open. Typing 1 % for
  // March compounds over 365/31 periods: 1.01 to the power 11.774 is about 1.1243, so the annual
  // entry shows roughly 12.43.
  ui.on("Record Will Be Added")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(w.at(uk::Level).screen, "Mesečni");
        EXPECT_FALSE(w.at(uk::MStopa).disabled);
        EXPECT_TRUE(w.at(uk::GStopa).disabled);
        EXPECT_TRUE(w.at(uk::DStopa).disabled);
      })
      .type(uk::Datum, "15.3.23")
      .type(uk::MStopa, "1")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uk::GStopa).screen, fw::format((std::pow(1.01, 365.0 / 31) - 1) * 100, "n17.4")); })
      .press(uk::Ok);
  ui.on("KAMATNE STOPE")
      .check([](fw::ui::Window& w) {
        EXPECT_EQ(column(w, bk::List, 1), (std::vector<std::string>{"15.03.23"}));
        EXPECT_EQ(column(w, bk::List, 3), (std::vector<std::string>{"1,000000"}));
        EXPECT_FALSE(w.at(bk::ButtonIspis).disabled);
      })
      .close();
  ui.on("VRSTE KAMATNIH STOPA").close();
  BROWSEVKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(rates(1), 0);
  ASSERT_EQ(rates(2), 1);
  // The fetch by PO_DATUMU looks for the type and date standing in the buffer, so both are set
  // first.
  dormat::KSTOPE().VK = 2;
  dormat::KSTOPE().DATUM = day(15, 3, 2023);
  ASSERT_EQ(dormat::KSTOPE_FM().fetch("PO_DATUMU"), fw::Result::Ok);
  EXPECT_EQ(dormat::KSTOPE().MGD.str(), "Mesečni");
  // The daily rate is the monthly one divided by the days of the month: 1/31 for March.
  EXPECT_DOUBLE_EQ(dormat::KSTOPE().P_STOPA, 1.0 / 31);
  // A window the script comes back to is listed once, so three names stand for the whole session.
  EXPECT_EQ(ui.opened, (std::vector<std::string>{"VRSTE KAMATNIH STOPA", "KAMATNE STOPE", "Record Will Be Added"}));
}

// A two-digit year takes the century nearest to the books' working year; a date the list would
// not show is refused at entry with the range, never stored out of sight.
struct TypedDate {
  // The year in which the books are kept; it decides the century of a two-digit year.
  int workingYear;
  const char* typed;
  int year;       // the year it is read as
  bool accepted;  // whether the rate list shows it, and so the form takes it
};

// GoogleTest finds this by the argument's type and uses it to print the parameter in test output,
// instead of the raw bytes of the struct.
void PrintTo(const TypedDate& c, std::ostream* os) { *os << c.typed << " in working year " << c.workingYear; }

class RateDatesTest : public RateWindowsTest, public ::testing::WithParamInterface<TypedDate> {
 protected:
  // The working year is global and would change how later tests read two-digit years, so it is
  // reset before the common clean-up.
  void TearDown() override {
    dormat::G().RAD_GOD = 0;
    fw::setWorkingYear(0);
    RateWindowsTest::TearDown();
  }
};

TEST_P(RateDatesTest, ATwoDigitYearIsReadNearTheWorkingYearAndADateTheListHidesIsRefused) {
  const TypedDate& c = GetParam();
  // Here the year goes in through the firm settings, so RAD_GOD has to be set before they are
  // saved.
  dormat::G().RAD_GOD = c.workingYear;
  dormat::saveFirmSettings();
  dormat::VKAM().VK = 1;
  // Both ends are accepted dates. The days just outside, 01.01.1980 and 31.12.2039, are refused,
  // as the cases below show.
  const std::string range = "Datum mora biti između 02.01.1980 i 30.12.2039.";
  fw::testing::Headless ui;
  ui.on("KAMATNE STOPE").key(bk::List, fw::InsertKey);
  ui.on("Record Will Be Added").type(uk::Datum, c.typed).type(uk::MStopa, "1").press(uk::Ok);
  // An accepted rate closes the form by itself. A refused one leaves it open, and the script has
  // to cancel it to get back to the list.
  if (!c.accepted) ui.on("Record Will Be Added").press(uk::Cancel);
  ui.on("KAMATNE STOPE")
      .check([&](fw::ui::Window& w) {
        // The cases are typed as DD.MM.YY, the way the list shows dates, so the typed text can be
        // compared directly.
        EXPECT_EQ(column(w, bk::List, 1), c.accepted ? std::vector<std::string>{c.typed} : std::vector<std::string>{});
      })
      .close();
  BROWSEKSTOPE();
  ASSERT_TRUE(ui.ok()) << ui.report();
  if (c.accepted) {
    EXPECT_TRUE(ui.messages.empty()) << ui.report();
    ASSERT_EQ(rates(1), 1);
    // D6 writes the year with four digits and so reveals the century. For 01.01.10 the first six
    // characters, 01.01., plus 2010 give 01.01.2010.
    EXPECT_EQ(fw::format(fw::queryValue(fw::threadDatabase(), "SELECT DATUM FROM KSTOPE"), "D6"),
              std::string(c.typed).substr(0, 6) + std::to_string(c.year));
  } else {
    ASSERT_FALSE(ui.messages.empty());
    // The first message is compared, since the date must be refused as soon as it is entered and
    // not first when the record is saved.
    EXPECT_EQ(ui.messages.front().text, range) << ui.report();  // at entry
    EXPECT_EQ(rates(1), 0);
  }
}

// In 2023 the year 79 is read as 1979, 44 years away against 56 for 2079. In 2040 it is 2079, 39
// years away against 61. Both lie outside the list's range and are refused, one before it and one
// after. The last four cases stand on either side of the two limits.
INSTANTIATE_TEST_SUITE_P(RateWindows, RateDatesTest,
                         ::testing::Values(TypedDate{2023, "01.01.79", 1979, false}, TypedDate{2023, "01.01.10", 2010, true},
                                           TypedDate{2023, "01.01.39", 2039, true}, TypedDate{2023, "01.01.40", 2040, false},
                                           TypedDate{2040, "01.01.79", 2079, false}, TypedDate{2040, "01.01.10", 2010, true},
                                           TypedDate{2040, "01.01.39", 2039, true}, TypedDate{2040, "01.01.40", 2040, false},
                                           TypedDate{2023, "02.01.80", 1980, true}, TypedDate{2023, "01.01.80", 1980, false},
                                           TypedDate{2023, "30.12.39", 2039, true}, TypedDate{2023, "31.12.39", 2039, false}));

// The rate list stands on the new rate after an insert, on the changed one after a change, on the
// next one after a delete, and on the typed date when a date is typed into it.
TEST_F(RateWindowsTest, TheRateListKeepsItsPlaceAndGoesToATypedDate) {
  // The dates typed below have two-digit years, and this makes 22 and 23 fall in the 2000s.
  fw::setWorkingYear(2023);
  // One rate on the first of each month: m = 14 gives month 1 + 14 % 12 = 3 and year 2022 + 1,
  // that is 01.03.23.
  for (int m = 0; m < 20; ++m) addRate(1, day(1, 1 + m % 12, 2022 + m / 12), 10, 0, 0, 0);  // 01.01.22 .. 01.08.23
  // The date in the highlighted row, or an empty text when nothing is selected, so a lost
  // selection fails the comparison instead of reading row -1.
  auto highlighted = [](fw::ui::Window& w) {
    const auto& l = w.at(bk::List).list;
    return l.selected < 0 ? std::string() : l.cells.at(static_cast<std::size_t>(l.selected)).at(0);
  };
  dormat::VKAM().VK = 1;
  fw::testing::Headless ui;
  ui.on("KAMATNE STOPE").key(bk::List, fw::InsertKey);
  ui.on("Record Will Be Added").type(uk::Datum, "15.3.23").type(uk::GStopa, "1").press(uk::Ok);  // annual, as the last
  ui.on("KAMATNE STOPE")
      .check([&](fw::ui::Window& w) { EXPECT_EQ(highlighted(w), "15.03.23"); })
      .key(bk::List, fw::EnterKey);
  // Changing the date moves the row to another place in the order, and the highlight has to follow
  // it there.
  ui.on("Record Will Be Changed").type(uk::Datum, "20.3.23").press(uk::Ok);
  ui.on("KAMATNE STOPE")
      .check([&](fw::ui::Window& w) { EXPECT_EQ(highlighted(w), "20.03.23"); })
      .key(bk::List, fw::DeleteKey)
      .answer(fw::ui::BtnYes);
  // With 20.03.23 deleted the next row is 01.04.23. Home then moves the highlight away, so the
  // typed search cannot succeed merely by staying put.
  ui.on("KAMATNE STOPE")
      .check([&](fw::ui::Window& w) { EXPECT_EQ(highlighted(w), "01.04.23"); })
      .key(bk::List, fw::HomeKey);
  // Sent one character at a time, as from a keyboard; the characters must add up to a single date,
  // which the status line shows.
  for (char c : std::string("1.6.22")) ui.on("KAMATNE STOPE").typeInList(bk::List, std::string(1, c));
  ui.on("KAMATNE STOPE")
      .check([&](fw::ui::Window& w) {
        EXPECT_EQ(highlighted(w), "01.06.22");
        EXPECT_EQ(w.status.at(0), "1.6.22");
      })
      .typeInList(bk::List, "15.03.2023")  // the whole date at once; the one before was complete
      .check([&](fw::ui::Window& w) { EXPECT_EQ(highlighted(w), "01.04.23"); })  // 15.03.23 is gone: the next
      .close();
  BROWSEKSTOPE();
  // Reset before the first ASSERT, which could leave the test early and pass the year on to the
  // next one.
  fw::setWorkingYear(0);
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Twenty rates, plus the inserted one, less the deleted one.
  EXPECT_EQ(rates(1), 20);
}
// A new rate is proposed at the level of its type's last listed rate, so a type of annual
// statutory rates goes on annually; a type without rates starts monthly.
TEST_F(RateWindowsTest, ANewRateStartsAtTheLevelOfItsTypesLastRate) {
  // The rates type 1 already has, the level the form should propose, and the entry that should be
  // open for it.
  struct Case {
    const char* name;
    std::vector<std::pair<fw::DayNumber, const char*>> rates;  // of type 1
    const char* proposed;
    int open;
  };
  // In the last case the row of 31.12.2039 has the latest date, but the list does not show it, so
  // its daily level is passed over and the annual one of 01.01.22 is proposed.
  const Case cases[] = {
      {"no rates", {}, "Mesečni", uk::MStopa},
      {"annual", {{day(1, 1, 2022), "Godišnji"}}, "Godišnji", uk::GStopa},
      {"the last one counts", {{day(1, 1, 2022), "Godišnji"}, {day(1, 7, 2022), "Dnevni"}}, "Dnevni", uk::DStopa},
      {"not a boundary row", {{day(1, 1, 2022), "Godišnji"}, {day(31, 12, 2039), "Dnevni"}}, "Godišnji", uk::GStopa},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one database, so rates left from the case before would decide the proposed
    // level.
    ASSERT_EQ(dormat::KSTOPE_FM().send("DELETE FROM KSTOPE"), fw::Result::Ok);
    for (const auto& [datum, level] : c.rates) addRate(1, datum, 10, 0, 0, 0, level);
    // Newer than any listed rate of type 1 in the cases and monthly, so a search that forgot the
    // type would propose the wrong level.
    addRate(2, day(1, 1, 2023), 0, 1, 0, 0, "Mesečni");  // another type's later rate
    dormat::VKAM().VK = 1;
    fw::testing::Headless ui;
    ui.on("KAMATNE STOPE").key(bk::List, fw::InsertKey);
    ui.on("Record Will Be Added")
        .check([&](fw::ui::Window& w) {
          EXPECT_EQ(w.at(uk::Level).screen, c.proposed);
          EXPECT_FALSE(w.at(c.open).disabled);
          EXPECT_EQ(w.at(uk::Datum).screen, "");  // the rest as a new record starts
        })
        .press(uk::Cancel);
    ui.on("KAMATNE STOPE").close();
    BROWSEKSTOPE();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
}

TEST_F(RateWindowsTest, ChangingTheLevelOnlyMovesTheEnabledEntry) {
  dormat::VKAM().VK = 1;
  fw::testing::Headless ui;
  ui.on("KAMATNE STOPE").key(bk::List, fw::InsertKey);
  // The figure typed for the month stays as it is when the level changes. The choice switches
  // which entry is open and writes the level's name into the record at once, before OK.
  ui.on("Record Will Be Added")
      .type(uk::Datum, "15.3.23")
      .type(uk::MStopa, "1")
      .check([](fw::ui::Window& w) { EXPECT_FALSE(w.at(uk::GStopa).screen.empty()); })
      .type(uk::GStopa, "20")  // disabled: typing there changes nothing
      .choose(uk::Level, uk::Godisnji)
      .check([](fw::ui::Window& w) {
        EXPECT_FALSE(w.at(uk::GStopa).disabled);
        EXPECT_TRUE(w.at(uk::MStopa).disabled);
        EXPECT_TRUE(w.at(uk::DStopa).disabled);
        EXPECT_EQ(w.at(uk::MStopa).screen, "1,000000");  // nothing recomputed
        EXPECT_EQ(dormat::KSTOPE().MGD.str(), "Godišnji");
      })
      .choose(uk::Level, uk::Dnevni)
      .check([](fw::ui::Window& w) {
        EXPECT_FALSE(w.at(uk::DStopa).disabled);
        EXPECT_TRUE(w.at(uk::GStopa).disabled);
      })
      .press(uk::Cancel);
  ui.on("KAMATNE STOPE").close();
  BROWSEKSTOPE();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The level had already been written to the buffer, but Cancel keeps it from reaching the table.
  EXPECT_EQ(rates(1), 0);  // cancelled
}

TEST_F(RateWindowsTest, ChangingTheDateAndPressingOkRecomputesTheDerivedRates) {
  addRate(1, day(1, 3, 2023), 12, 0, 0, 0);
  dormat::KSTOPE().VK = 1;
  dormat::KSTOPE().DATUM = day(1, 3, 2023);
  ASSERT_EQ(dormat::KSTOPE_FM().fetch("PO_DATUMU"), fw::Result::Ok);
  // Fills in the derived rates of the fetched record from the annual 12 %. It belongs between the
  // fetch and the update, so that the stored row starts with correct March figures.
  ASSERT_TRUE(tolvex::preracunajStope());
  ASSERT_EQ(dormat::KSTOPE_FM().update(), fw::Result::Ok);
  // Copied now because KSTOPE() is one shared buffer, which the form and the later fetch
  // overwrite.
  const double march = dormat::KSTOPE().M_STOPA;

  dormat::VKAM().VK = 1;
  fw::testing::Headless ui;
  ui.on("KAMATNE STOPE").pick(bk::List, 1).key(bk::List, fw::EnterKey);
  // The rate itself is not touched; the new date alone must make OK compute the derived rates
  // again.
  ui.on("Record Will Be Changed").type(uk::Datum, "1.2.23").press(uk::Ok);
  ui.on("KAMATNE STOPE").close();
  BROWSEKSTOPE();
  ASSERT_TRUE(ui.ok()) << ui.report();
  dormat::KSTOPE().VK = 1;
  dormat::KSTOPE().DATUM = day(1, 2, 2023);
  ASSERT_EQ(dormat::KSTOPE_FM().fetch("PO_DATUMU"), fw::Result::Ok);
  const double february = dormat::KSTOPE().M_STOPA;
  EXPECT_NE(february, march);
  // February has 28 days: 1.12 to the power 28/365 is about 1.00873, or 0.873 % for the month,
  // against about 0.967 % for the 31 days of March.
  EXPECT_NEAR(february, (std::pow(1.12, 28.0 / 365) - 1) * 100, 1e-12);
  // Still one row: the change moved the rate to its new date and left no copy at the old one.
  EXPECT_EQ(rates(1), 1);
}

TEST_F(RateWindowsTest, BoundaryRowsAreNotListed) {
  // Five dates around the limits. The two inside, 02.01.1980 and 30.12.2039, are listed; the
  // others are stored but kept out of the list.
  for (auto d : {day(1, 1, 1910), day(1, 1, 1980), day(2, 1, 1980), day(30, 12, 2039), day(31, 12, 2039)})
    addRate(1, d, 10, 0, 0, 0);
  dormat::VKAM().VK = 1;
  fw::testing::Headless ui;
  ui.on("KAMATNE STOPE")
      .check([](fw::ui::Window& w) { EXPECT_EQ(column(w, bk::List, 1), (std::vector<std::string>{"02.01.80", "30.12.39"})); })
      .close();
  BROWSEKSTOPE();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

TEST_F(RateWindowsTest, ViewModeOffersNoInsertChangeOrDelete) {
  dormat::G().GLOBALREQUEST = dormat::REQ_VIEW;
  fw::testing::Headless ui;
  ui.on("VRSTE KAMATNIH STOPA")
      .check([](fw::ui::Window& w) {
        // The texts are compared with their & marks, which belong to the menu items' names here.
        for (const auto& item : w.at(bv::List).list.popup) {
          EXPECT_NE(item.text, "&Insert");
          EXPECT_NE(item.text, "&Change");
          EXPECT_NE(item.text, "&Delete");
        }
      })
      .key(bv::List, fw::InsertKey)
      .key(bv::List, fw::DeleteKey)
      .key(bv::List, fw::EnterKey)
      .toolbar(fw::ui::ToolbarAction::Insert)
      .close();
  BROWSEVKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // No form name among the opened windows means that neither the keys nor the toolbar's Insert got
  // through. The count below shows that Delete removed nothing.
  EXPECT_EQ(ui.opened, (std::vector<std::string>{"VRSTE KAMATNIH STOPA"}));
  EXPECT_EQ(fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM VKAM")), 2);
}

TEST_F(RateWindowsTest, SelectModeReturnsTheChosenType) {
  dormat::G().GLOBALREQUEST = dormat::REQ_SELECT;
  fw::testing::Headless ui;
  ui.on("VRSTE KAMATNIH STOPA")
      .check([](fw::ui::Window& w) { EXPECT_FALSE(w.at(bv::Select).hidden); })
      .pick(bv::List, 2)
      .press(bv::Select);
  // Emptied before the call, so type 02 in the buffer afterwards can only come from the choice
  // made in the list.
  dormat::VKAM_DEF().clear();
  BROWSEVKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_COMPLETED);
  EXPECT_EQ(dormat::VKAM().VK, 2);
  EXPECT_EQ(dormat::VKAM().OPIS.str(), "Ugovorna kamata");

  // Closing without a choice cancels.
  dormat::G().GLOBALREQUEST = dormat::REQ_SELECT;
  // A fresh session, as the first one's script has been played.
  fw::testing::Headless again;
  again.on("VRSTE KAMATNIH STOPA").close();
  BROWSEVKAM();
  EXPECT_EQ(dormat::G().GLOBALRESPONSE, dormat::RESP_CANCELLED);
}

TEST_F(RateWindowsTest, ADuplicateTypeIsReportedAndTheFormStaysOpen) {
  fw::testing::Headless ui;
  ui.on("VRSTE KAMATNIH STOPA").key(bv::List, fw::InsertKey);
  // The lambda holds ui by reference and so sees the messages as they stand at that moment. After
  // the refusal only the number is typed again; the description is still in the form and is saved
  // with type 03.
  ui.on("Record Will Be Added")
      .type(uv::Vk, "2")
      .type(uv::Opis, "Još jedna")
      .press(uv::Ok)
      .check([&](fw::ui::Window&) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Vrsta kamatne stope 02 već postoji.");
      })
      .type(uv::Vk, "3")
      .press(uv::Ok);
  ui.on("VRSTE KAMATNIH STOPA")
      .check([](fw::ui::Window& w) { EXPECT_EQ(column(w, bv::List, 1), (std::vector<std::string>{"01", "02", "03"})); })
      .close();
  BROWSEVKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

// Refusals name the rate and the type as the user sees them, and nothing is lost.
TEST_F(RateWindowsTest, RefusalsNameTheRateAndTheTypeAsTheListShowsThem) {
  addRate(1, day(15, 3, 2023), 10, 0, 0, 0);
  addHeader(1, day(31, 3, 2023), 0, 1);  // a calculation uses type 01
  fw::testing::Headless ui;
  // Refused before the question: nothing to confirm.
  ui.on("VRSTE KAMATNIH STOPA").pick(bv::List, 1).key(bv::List, fw::DeleteKey);
  // The question would have needed an answer step, and none is scripted. The single message is the
  // refusal, and the type is still listed and selected.
  ui.on("VRSTE KAMATNIH STOPA")
      .check([&](fw::ui::Window& w) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Vrsta kamatne stope 01 se koristi u obračunima; ne može se obrisati.");
        EXPECT_EQ(column(w, bv::List, 1), (std::vector<std::string>{"01", "02"}));
        EXPECT_EQ(w.at(bv::List).list.selected, 0);  // the list stays on the type
      })
      .press(bv::ButtonStope);
  ui.on("KAMATNE STOPE").key(bk::List, fw::InsertKey);
  ui.on("Record Will Be Added")
      .type(uk::Datum, "15.3.23")
      .type(uk::GStopa, "1")
      .press(uk::Ok)
      .check([&](fw::ui::Window&) {
        // Messages add up over the whole session, so this refusal is the second one, at index 1.
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[1].text, "Stopa za datum 15.03.23 već postoji.");
      })
      .press(uk::Cancel);
  ui.on("KAMATNE STOPE").close();
  ui.on("VRSTE KAMATNIH STOPA").close();
  BROWSEVKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(rates(1), 1);
  EXPECT_EQ(fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM VKAM")), 2);
}

// A new rate type is offered the highest number plus 1; past 99 the lowest free one.
TEST_F(RateWindowsTest, ANewTypeIsOfferedTheNextFreeNumber) {
  struct Case {
    std::vector<int> types;
    const char* offered;
  };
  std::vector<int> all;
  for (int vk = 1; vk <= 99; ++vk) all.push_back(vk);
  // With 1 and 5 taken, 6 is offered, not the gap at 2. With 1, 2, 4 and 99 the next would be 100,
  // so the lowest free number, 3, is offered. When 1 to 99 are all taken nothing is left and the
  // entry shows 00.
  const Case cases[] = {{{}, "01"}, {{1, 2}, "03"}, {{1, 5}, "06"}, {{1, 2, 4, 99}, "03"}, {{2, 99}, "01"}, {all, "00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    // SetUp has added types 01 and 02, and each case needs exactly its own.
    fw::execute(fw::threadDatabase(), "DELETE FROM VKAM");
    for (int vk : c.types) addType(static_cast<std::uint8_t>(vk), "vrsta");
    fw::testing::Headless ui;
    ui.on("VRSTE KAMATNIH STOPA").key(bv::List, fw::InsertKey);
    ui.on("Record Will Be Added")
        .check([&](fw::ui::Window& w) { EXPECT_EQ(w.at(uv::Vk).screen, c.offered); })
        .press(uv::Cancel);
    ui.on("VRSTE KAMATNIH STOPA").close();
    BROWSEVKAM();
    ASSERT_TRUE(ui.ok()) << ui.report();
  }
  // The offered number is saved as it stands.
  fw::execute(fw::threadDatabase(), "DELETE FROM VKAM");
  addType(4, "vrsta");
  fw::testing::Headless ui;
  ui.on("VRSTE KAMATNIH STOPA").key(bv::List, fw::InsertKey);
  // The number is not typed: the offered 05 must be saved along with the description.
  ui.on("Record Will Be Added").type(uv::Opis, "Nova vrsta").press(uv::Ok);
  ui.on("VRSTE KAMATNIH STOPA")
      .check([](fw::ui::Window& w) { EXPECT_EQ(column(w, bv::List, 1), (std::vector<std::string>{"04", "05"})); })
      .close();
  BROWSEVKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

// A rate of 0 at its level is saved only when the user confirms it; No is the default.
TEST_F(RateWindowsTest, ARateOfZeroIsSavedOnlyAfterAConfirmation) {
  // One entry of a rate: which level, what is typed, whether the question must come, and the
  // outcome. The answer has no effect in cases where nothing is asked.
  struct Case {
    int level;       // the radio of the level
    int entry;       // the entry of that level
    const char* typed;
    bool asked;
    unsigned answer;
    bool saved;
  };
  // Zero is judged by value, not by text: 0, 0,0000 and an empty entry all bring the question.
  // Rates as small as 0,0001 are saved without it.
  const Case cases[] = {
      {uk::Mesecni, uk::MStopa, "0", true, fw::ui::BtnNo, false},
      {uk::Mesecni, uk::MStopa, "0", true, fw::ui::BtnYes, true},
      {uk::Godisnji, uk::GStopa, "0,0000", true, fw::ui::BtnYes, true},
      {uk::Dnevni, uk::DStopa, "", true, fw::ui::BtnNo, false},
      {uk::Mesecni, uk::MStopa, "0,5", false, 0, true},
      {uk::Godisnji, uk::GStopa, "0,0001", false, 0, true},
  };
  dormat::VKAM().VK = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.answer == fw::ui::BtnYes ? " yes" : " no"));
    fw::execute(fw::threadDatabase(), "DELETE FROM KSTOPE");
    fw::testing::Headless ui;
    ui.on("KAMATNE STOPE").key(bk::List, fw::InsertKey);
    // The level is chosen before the rate is typed, because the entries of the other levels are
    // disabled. The reference keeps the same scripted window at hand, so the steps below can be
    // added to it case by case.
    auto& form = ui.on("Record Will Be Added").choose(uk::Level, c.level).type(uk::Datum, "1.3.23").type(c.entry, c.typed);
    form.press(uk::Ok);
    if (c.asked) {
      form.answer(c.answer);
      // After No the focus goes back to the rate in question, and the form must be cancelled for
      // the script to go on.
      if (!c.saved)
        form.check([&](fw::ui::Window& w) { EXPECT_EQ(w.focus, c.entry); }).press(uk::Cancel);  // the form stays open
    }
    ui.on("KAMATNE STOPE").close();
    BROWSEKSTOPE();
    ASSERT_TRUE(ui.ok()) << ui.report();
    // Picked out by their text, so that any other message would not be counted as the question.
    std::vector<fw::ui::MessageBoxSpec> asked;
    for (const auto& m : ui.messages)
      if (m.text == "Stopa je 0 %. Snimiti?") asked.push_back(m);
    ASSERT_EQ(asked.size(), c.asked ? 1u : 0u) << ui.report();
    if (c.asked) {
      EXPECT_EQ(asked[0].buttons, fw::ui::BtnYes | fw::ui::BtnNo);
      EXPECT_EQ(asked[0].defaultButton, fw::ui::BtnNo);
    }
    EXPECT_EQ(rates(1), c.saved ? 1 : 0);
  }
}

TEST_F(RateWindowsTest, DeleteAsksAndDoesNotShowTheForm) {
  fw::testing::Headless ui;
  // No leaves the row in place and still selected, so the second Delete reaches the same type
  // without another pick.
  ui.on("VRSTE KAMATNIH STOPA").pick(bv::List, 1).key(bv::List, fw::DeleteKey).answer(fw::ui::BtnNo);
  ui.on("VRSTE KAMATNIH STOPA").key(bv::List, fw::DeleteKey).answer(fw::ui::BtnYes);
  ui.on("VRSTE KAMATNIH STOPA")
      .check([](fw::ui::Window& w) { EXPECT_EQ(column(w, bv::List, 1), (std::vector<std::string>{"02"})); })
      .close();
  BROWSEVKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The delete opens no form. The two messages counted below are the two questions, one answered
  // No and one Yes.
  EXPECT_EQ(ui.opened, (std::vector<std::string>{"VRSTE KAMATNIH STOPA"}));
  EXPECT_EQ(ui.messages.size(), 2u) << ui.report();
}

// The question before a rate type goes says first how many rates go with it; No keeps them all.
TEST_F(RateWindowsTest, DeletingARateTypeSaysHowManyRatesGoWithIt) {
  struct Case {
    int rates;
    unsigned answer;
    const char* question;
  };
  // The counts cover the three Serbian forms: 1 kamatnu stopu, 3 kamatne stope, 25 kamatnih stopa.
  // With no rates the first sentence is left out and the plain question remains.
  const Case cases[] = {
      {3, fw::ui::BtnNo, "Vrsta kamatne stope 02: brisanje obuhvata i 3 kamatne stope.\n\nDa li zaista želite da obrišete ovaj zapis?"},
      {1, fw::ui::BtnNo, "Vrsta kamatne stope 02: brisanje obuhvata i 1 kamatnu stopu.\n\nDa li zaista želite da obrišete ovaj zapis?"},
      {25, fw::ui::BtnYes, "Vrsta kamatne stope 02: brisanje obuhvata i 25 kamatnih stopa.\n\nDa li zaista želite da obrišete ovaj zapis?"},
      {0, fw::ui::BtnYes, "Da li zaista želite da obrišete ovaj zapis?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rates);
    // Called by hand for every case, with TearDown at the end of the round, so that each case
    // starts with both types and no rates.
    SetUp();
    // Consecutive days from 01.01.2000, because a type cannot have two rates on the same date.
    for (int i = 0; i < c.rates; ++i) addRate(2, day(1, 1, 2000) + i, 10, 0, 0, 0);
    fw::testing::Headless ui;
    ui.on("VRSTE KAMATNIH STOPA").pick(bv::List, 2).key(bv::List, fw::DeleteKey).answer(c.answer);
    ui.on("VRSTE KAMATNIH STOPA").close();
    BROWSEVKAM();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.question);
    const bool deleted = c.answer == fw::ui::BtnYes;
    // Yes removes the type together with its rates; No must leave both as they were.
    EXPECT_EQ(rates(2), deleted ? 0 : c.rates);
    EXPECT_EQ(fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM VKAM WHERE VK = 2")), deleted ? 0 : 1);
    TearDown();
  }
}

TEST_F(RateWindowsTest, TheHistoryKeyRecallsAFieldOfTheLastSavedRecord) {
  fw::testing::Headless ui;
  ui.on("VRSTE KAMATNIH STOPA").key(bv::List, fw::InsertKey);
  // This saved record is the one the history key draws on in the next form.
  ui.on("Record Will Be Added").type(uv::Vk, "7").type(uv::Opis, "Kamata na depozit").press(uv::Ok);
  ui.on("VRSTE KAMATNIH STOPA").key(bv::List, fw::InsertKey);
  // The entry needs the focus before Ctrl+H, which fills in the description saved last. The number
  // is typed, since 07 is already taken.
  ui.on("Record Will Be Added")
      .type(uv::Vk, "8")
      .focus(uv::Opis)
      .key(uv::Opis, fw::CtrlH)
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(uv::Opis).screen, "Kamata na depozit"); })
      .press(uv::Ok);
  ui.on("VRSTE KAMATNIH STOPA").close();
  BROWSEVKAM();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Read back from the table by number, to show that the recalled text was saved and not merely
  // displayed.
  dormat::VKAM().VK = 8;
  ASSERT_EQ(dormat::VKAM_FM().fetch("PO_VK"), fw::Result::Ok);
  EXPECT_EQ(dormat::VKAM().OPIS.str(), "Kamata na depozit");
}

TEST_F(RateWindowsTest, ARefusedRateKeepsTheFormOpenWithAMessage) {
  dormat::VKAM().VK = 1;
  fw::testing::Headless ui;
  ui.on("KAMATNE STOPE").key(bk::List, fw::InsertKey);
  // A rate of -100 % makes the factor 1 + rate/100 zero. At least one message is expected and its
  // wording is left open; the same form then accepts 1,5.
  ui.on("Record Will Be Added")
      .type(uk::Datum, "1.6.23")
      .type(uk::MStopa, "-100")
      .press(uk::Ok)
      .check([&](fw::ui::Window&) { EXPECT_GE(ui.messages.size(), 1u); })
      .type(uk::MStopa, "1,5")
      .press(uk::Ok);
  ui.on("KAMATNE STOPE").close();
  BROWSEKSTOPE();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(rates(1), 1);
}

TEST_F(RateWindowsTest, TheEngineShowsItsNoticeWindow) {
  addHeader(1, day(31, 3, 2023));
  // OBRACUNKAM takes no number and computes the header that is current, so it has to be loaded
  // first.
  loadHeader(1);
  fw::testing::Headless ui;
  OBRACUNKAM();
  // The notice needs no scripted step: the session collects notices in a list of their own.
  EXPECT_EQ(ui.notices, (std::vector<std::string>{"OBRAČUN KAMATE U TOKU..."}));
}

}  // namespace
