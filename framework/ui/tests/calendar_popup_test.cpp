// The calendar button beside a date entry, and popup menus with items of their own and mirrors of
// buttons.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/testing/headless.h"
#include "framework/ui/calendar.h"
#include "framework/ui/popup.h"

namespace {

using namespace fw::ui;
using fw::testing::Headless;

const fw::DayNumber kToday = fw::dayFromDate(2024, 5, 10);

// The static reference makes defineWindow run once; every form in this process shares the result.
const WindowResource& dateWindow() {
  static const WindowResource& w = defineWindow("test$calendar", "DATUM", "DATUM IZVODA")
                                       .local("DATUM", fw::FieldType::Long)
                                       .add(entry("?DATUM", "DATUM", "D6"))
                                       .add(button("?KALENDAR", "..."))
                                       .done();
  return w;
}

// Smallest window that exercises CalendarButton: one date entry, one button, and a counter for
// acceptances of the entry.
class DateForm : public WindowManager {
 public:
  // Values follow the order of the add calls in dateWindow, counted from 1. Reordering the
  // controls there means reordering them here.
  enum { Datum = 1, Kalendar };
  DateForm(fw::ErrorClass& errors, fw::IniClass& settings, fw::DayNumber start = 0, bool readOnly = false)
      : WindowManager("IzborDatuma", dateWindow(), {}, errors, settings), start_(start), readOnly_(readOnly) {}
  // Reads the variable behind the entry, not its screen text, so a test can tell a stored date
  // from one that is only displayed.
  fw::DayNumber date() { return static_cast<fw::DayNumber>(fw::toInt(local("DATUM"))); }
  int accepted = 0;  // the entry was accepted (typed, or chosen in the calendar)

 protected:
  // Seeds the variable from start_, which is where the expected calendar start dates in the cases
  // come from. 0 stands for no date.
  void ask() override {
    local("DATUM") = std::int64_t{start_};
    if (readOnly_) setReadOnly(Datum);
  }
  // Pressing the calendar button is an acceptance too, but of Kalendar; filtering on Datum keeps
  // it out of the count.
  void takeAccepted(int control) override {
    if (control == Datum) ++accepted;
  }

 private:
  fw::DayNumber start_;
  bool readOnly_;
  // Takes the button first, then the entry it fills, then the title. Swapping the two numbers
  // would still compile, as both are plain enum values.
  CalendarButton calendar_{*this, Kalendar, Datum, "Datum izvoda"};
};

class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dateWindow();
    fw::setTodayOverride(kToday);
  }
  // The override outlives the fixture object, so it is taken back here to keep kToday out of other
  // tests.
  void TearDown() override { fw::setTodayOverride(0); }
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
  fw::IniClass settings_;
};

// The three scripted answers are used up in order, one per ask. A start of 0 becomes kToday, a
// given title replaces the default one, and a cancelled calendar comes back as nullopt rather than
// as the start date.
TEST_F(CalendarTest, AskStartsTodayWithoutADateAndAnswersTheChoice) {
  Headless ui;
  ui.date(fw::dayFromDate(2023, 3, 15)).date(std::nullopt).date(fw::dayFromDate(2023, 1, 2));
  Calendar cal;
  EXPECT_EQ(cal.ask(0), fw::dayFromDate(2023, 3, 15));
  EXPECT_EQ(cal.ask(fw::dayFromDate(2020, 2, 29), "Rok plaćanja"), std::nullopt);
  EXPECT_EQ(cal.ask(fw::dayFromDate(2020, 2, 29)), fw::dayFromDate(2023, 1, 2));
  ASSERT_TRUE(ui.ok()) << ui.report();
  using Seen = std::vector<std::pair<fw::DayNumber, std::string>>;
  // Each entry pairs the date the calendar opened on with its title, in the order of the calls.
  EXPECT_EQ(ui.calendars, (Seen{{kToday, "Izaberite datum"},
                                {fw::dayFromDate(2020, 2, 29), "Rok plaćanja"},
                                {fw::dayFromDate(2020, 2, 29), "Izaberite datum"}}));
}

// Covers which date the calendar opens on and what happens to the choice afterwards. The start is
// taken from the text on screen if that reads as a date, otherwise from the variable, otherwise
// from today. The chosen date is the same in every case, so only expectedStart varies.
TEST_F(CalendarTest, TheButtonPutsTheChosenDateIntoTheEntry) {
  struct Case {
    const char* name;
    fw::DayNumber variable;   // the entry's variable when the window opens
    const char* typed;        // typed into the entry but not accepted yet (nullptr: nothing)
    fw::DayNumber expectedStart;
  };
  const std::vector<Case> cases = {
      {"empty entry: today", 0, nullptr, kToday},
      {"the entry's date", fw::dayFromDate(2023, 12, 31), nullptr, fw::dayFromDate(2023, 12, 31)},
      {"the date as typed", fw::dayFromDate(2023, 12, 31), "1.2.23", fw::dayFromDate(2023, 2, 1)},
      {"typing that is no date: the variable", fw::dayFromDate(2023, 12, 31), "xx", fw::dayFromDate(2023, 12, 31)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DateForm form(errors_, settings_, c.variable);
    Headless ui;
    ui.on("DATUM IZVODA");
    // Changes the screen text only; the variable keeps its old date. With 31.12.2023 stored and
    // "1.2.23" typed, the calendar must open on 1 February 2023, day before month.
    if (c.typed) ui.check([&](Window& w) { w.at(DateForm::Datum).screen = c.typed; });
    ui.press(DateForm::Kalendar)
        .date(fw::dayFromDate(2023, 3, 15))
        .check([&](Window& w) {
          EXPECT_EQ(w.at(DateForm::Datum).screen, "15.03.2023");
          // Focus ends on the entry although the button was the control pressed.
          EXPECT_EQ(w.focus, DateForm::Datum);
        })
        .close();
    form.run();
    ASSERT_TRUE(ui.ok()) << ui.report();
    ASSERT_EQ(ui.calendars.size(), 1u);
    EXPECT_EQ(ui.calendars[0], (std::pair<fw::DayNumber, std::string>{c.expectedStart, "Datum izvoda"}));
    EXPECT_EQ(form.date(), fw::dayFromDate(2023, 3, 15));
    // Exactly one also holds for the case with typed text: the pending "1.2.23" adds no acceptance
    // of its own.
    EXPECT_EQ(form.accepted, 1) << "the procedure sees the entry accepted as if typed";
  }
}

// Two ways to end up with the old date: the calendar opens and is cancelled, or it does not open.
// The inner block ends the first form and its script before the second pair is created, since the
// form finds the script without being handed it.
TEST_F(CalendarTest, CancelOrAReadOnlyEntryLeavesTheEntry) {
  {
    DateForm form(errors_, settings_, fw::dayFromDate(2023, 12, 31));
    Headless ui;
    ui.on("DATUM IZVODA")
        .press(DateForm::Kalendar)
        .date(std::nullopt)
        .check([](Window& w) { EXPECT_EQ(w.at(DateForm::Datum).screen, "31.12.2023"); })
        .close();
    form.run();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(ui.calendars.size(), 1u);
    EXPECT_EQ(form.date(), fw::dayFromDate(2023, 12, 31));
    // Cancelling must not look like an acceptance, or the procedure would react to a date nobody
    // chose.
    EXPECT_EQ(form.accepted, 0);
  }
  DateForm form(errors_, settings_, fw::dayFromDate(2023, 12, 31), true);
  Headless ui;
  // No date step is scripted here because the press must not lead to a calendar.
  ui.on("DATUM IZVODA").press(DateForm::Kalendar).close();
  form.run();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_TRUE(ui.calendars.empty()) << "a read-only entry opens no calendar";
  EXPECT_EQ(form.date(), fw::dayFromDate(2023, 12, 31));
}

// ---- popup menus ----

const WindowResource& menuWindow() {
  // One button per state that a mirror has to reflect: enabled, disabled and hidden. The last one
  // opens the menu.
  static const WindowResource& w = defineWindow("test$popup", "OPCIJE", "IZVODI")
                                       .add(button("?STAMPA", "&Štampa"))
                                       .add(button("?BRISANJE", "&Brisanje").disabled())
                                       .add(button("?SAKRIVENO", "&Sakriveno").hidden())
                                       .add(button("?OPCIJE", "&Opcije"))
                                       .done();
  return w;
}

class MenuWindow : public WindowManager {
 public:
  // Control numbers and menu item numbers are separate sequences, both from 1: the button Stampa
  // is 1, while its mirror MStampa is item 3.
  enum { Stampa = 1, Brisanje, Sakriveno, Opcije };
  // The separator takes a number as well, so Crta is 2 and the first mirror is 3. Keep this in
  // step with the constructor.
  enum { Osvezi = 1, Crta, MStampa, MBrisanje, MSakriveno, Oznaceno };  // items of the menu
  MenuWindow(fw::ErrorClass& errors, fw::IniClass& settings) : WindowManager("BrowseIZVODI", menuWindow(), {}, errors, settings) {
    menu_.add("&Osveži");
    menu_.addSeparator();
    menu_.addMirror(Stampa);
    menu_.addMirror(Brisanje);
    menu_.addMirror(Sakriveno);
    // add returns the new item's number, here 6, which setChecked needs.
    menu_.setChecked(menu_.add("&Označeno"));
  }
  std::vector<int> chosen;
  std::vector<int> pressed;

 protected:
  // Opens the menu for Opcije and logs other accepted controls. A mirror's press of its button
  // arrives here too, which is how it gets into pressed.
  void takeAccepted(int control) override {
    if (control == Opcije) chosen.push_back(menu_.ask());
    else pressed.push_back(control);
  }

 private:
  // Bound to the window because mirrors refer to its buttons; a Popup built without one refuses
  // addMirror.
  Popup menu_{*this};
};

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override { menuWindow(); }
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
  fw::IniClass settings_;
};

// Looks at the items as handed to the menu. The vector counts from 0, so m[2] is item 3, the
// mirror of Stampa. The menu is dismissed with 0, and that 0 is what ask returns.
TEST_F(PopupTest, TheMenuShowsItsItemsWithTheMirroredButtonsState) {
  MenuWindow w(errors_, settings_);
  Headless ui;
  ui.on("IZVODI").press(MenuWindow::Opcije).menu(0).close();
  w.run();
  ASSERT_TRUE(ui.ok()) << ui.report();
  ASSERT_EQ(ui.menus.size(), 1u);
  const std::vector<MenuItem>& m = ui.menus[0];
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[0].text, "&Osveži");
  EXPECT_EQ(m[1].text, "-");
  EXPECT_EQ(m[2].text, "&Štampa");  // a mirror carries its button's caption
  EXPECT_FALSE(m[2].disabled);
  EXPECT_TRUE(m[3].disabled);
  EXPECT_TRUE(m[4].hidden);
  EXPECT_TRUE(m[5].checked);
  EXPECT_FALSE(m[0].checked);
  EXPECT_EQ(w.chosen, std::vector<int>{0});
}

// Each case opens the menu once and picks by caption or by number. Items that cannot be chosen,
// and numbers past the sixth item, give 0 and press nothing.
TEST_F(PopupTest, TheChosenItemAndWhatItPresses) {
  struct Case {
    const char* name;
    // When set, this is used and byNumber is ignored. Captions match with or without the
    // ampersand, as "Osveži" and "&Štampa" show.
    std::optional<std::string> byCaption;
    int byNumber;
    int chosen;
    std::vector<int> pressed;
  };
  const std::vector<Case> cases = {
      {"an item of its own", "Osveži", 0, MenuWindow::Osvezi, {}},
      {"a mirror presses its button", "&Štampa", 0, MenuWindow::MStampa, {MenuWindow::Stampa}},
      {"a checked item", std::nullopt, MenuWindow::Oznaceno, MenuWindow::Oznaceno, {}},
      {"a disabled item cannot be clicked", "&Brisanje", 0, 0, {}},
      {"a disabled item handed over anyway", std::nullopt, MenuWindow::MBrisanje, 0, {}},
      {"a hidden item", std::nullopt, MenuWindow::MSakriveno, 0, {}},
      {"a separator", std::nullopt, MenuWindow::Crta, 0, {}},
      {"dismissed", std::nullopt, 0, 0, {}},
      {"beyond the items", std::nullopt, 7, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWindow w(errors_, settings_);
    Headless ui;
    ui.on("IZVODI").press(MenuWindow::Opcije);
    if (c.byCaption) ui.menu(*c.byCaption);
    else ui.menu(c.byNumber);
    ui.close();
    w.run();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(w.chosen, std::vector<int>{c.chosen});
    EXPECT_EQ(w.pressed, c.pressed);
  }
}

// The mirror was added in the constructor while Brisanje was disabled. Enabling the button in the
// open window is enough to make item 4 selectable, so its state is read at ask, not copied at
// addMirror.
TEST_F(PopupTest, AMirrorFollowsItsButtonAtEachAsk) {
  MenuWindow w(errors_, settings_);
  Headless ui;
  ui.on("IZVODI")
      .check([](Window& win) { win.at(MenuWindow::Brisanje).disabled = false; })  // the button is enabled now
      .press(MenuWindow::Opcije)
      .menu("&Brisanje")
      .close();
  w.run();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(w.chosen, std::vector<int>{MenuWindow::MBrisanje});
  EXPECT_EQ(w.pressed, std::vector<int>{MenuWindow::Brisanje});
}

TEST_F(PopupTest, AMenuWithoutAWindow) {
  Popup menu;
  const int a = menu.add("&Dnevni");
  const int b = menu.add("&Mesečni");
  menu.setDisabled(a);
  EXPECT_EQ(menu.item("Mesečni"), b);
  // 0 means no such caption; it cannot clash with an item, as numbers start at 1.
  EXPECT_EQ(menu.item("Godišnji"), 0);
  EXPECT_THROW(menu.addMirror(1), std::logic_error);
  // The menu has two items. Had the failed addMirror left one behind, 3 would be a valid number
  // here.
  EXPECT_THROW(menu.setChecked(3), std::out_of_range);
  Headless ui;
  // Two answers for three asks: the first picks item 2, the second names the disabled item and
  // yields 0.
  ui.menu("Mesečni").menu("Dnevni");
  EXPECT_EQ(menu.ask(), b);
  EXPECT_EQ(menu.ask(), 0);
  EXPECT_EQ(menu.ask(), 0);  // no step answers this one: the script says so
  EXPECT_FALSE(ui.ok());
  // Just one failure: choosing the disabled item is a legitimate step, only the unanswered ask is
  // reported.
  ASSERT_EQ(ui.failures.size(), 1u);
  EXPECT_NE(ui.failures[0].find("popup menu"), std::string::npos) << ui.failures[0];
}

}  // namespace
