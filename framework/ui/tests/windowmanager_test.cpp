// The window manager's protocol and accept loop, on a small window of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "framework/core/daynum.h"
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/testing/headless.h"
#include "framework/ui/windowmanager.h"

namespace {

using namespace fw::ui;

// Controls are numbered from 1 in the order they are added, and the tests address them by that
// number, so a control put in the middle shifts those after it. Controls 3, 4 and 7 all show
// NAZIV. The static keeps the definition to one run, since a second window under the same names is
// refused.
const WindowResource& testWindow() {
  static const WindowResource& w = defineWindow("test$test", "W1", "PROBA")
                                       .size(200, 100)
                                       .local("BROJ", fw::FieldType::Long)
                                       .local("NAZIV", fw::FieldType::Text, 10)
                                       .local("SIFRA", fw::FieldType::Text, 5)
                                       .add(prompt("Broj:"))                                       // 1
                                       .add(entry("?BROJ", "BROJ", "n5"))                          // 2
                                       .add(entry("?NAZIV", "NAZIV", "s10"))                       // 3
                                       .add(entry("?SKIP", "NAZIV", "s10").skip())                 // 4
                                       .add(button("?OK", "&OK"))                                  // 5
                                       .add(button("?CANCEL", "&Cancel"))                          // 6
                                       .add(entry("?ENTERKEEPS", "NAZIV", "s10").noEnterMove())    // 7
                                       .add(entry("?SIFRA", "SIFRA", "N05"))                       // 8
                                       .done();
  return w;
}

// What the window's hooks saw, kept outside the window so that a test can read it after execute().
// The caller owns it and it must outlive the TestWindow that refers to it. A procedure of 0 means
// that no numbered call got through.
struct Calls {
  int procedure = 0;
  std::uint8_t requestSeen = 0;
  std::vector<int> accepted;
  std::vector<int> alerts;
  int timers = 0;
};

// A window whose overrides record each event in Calls, with one numbered call that answers as a
// called procedure would.
class TestWindow : public WindowManager {
 public:
  TestWindow(fw::ErrorClass& e, fw::IniClass& s, Calls& calls) : WindowManager("TestWindow", testWindow(), {}, e, s), calls_(calls) {}
  // The response callProcedure() leaves for run() to hand back.
  std::uint8_t answerOfProcedure = fw::RESP_COMPLETED;

 protected:
  // The base class sets up first, and a refusal there ends the opening before any button or key is
  // registered. Each addItem ties a button to the response that execute() returns when it is
  // pressed.
  bool init() override {
    if (!WindowManager::init()) return false;
    addItem(5, fw::RESP_COMPLETED);
    addItem(6, fw::RESP_CANCELLED);
    alertKey(fw::CtrlD);
    return true;
  }
  void takeAccepted(int control) override {
    calls_.accepted.push_back(control);
    // Typing 99 into control 2 is the script's way to start a numbered call. The outcome goes into
    // NAZIV, where a test can read it on control 3.
    if (control == 2 && fw::toInt(local("BROJ")) == 99) {
      // In a window opened to view, run() comes back without reaching callProcedure(), and its
      // answer is then not RESP_COMPLETED.
      std::uint8_t r = run(1, fw::REQ_CHANGE);
      local("NAZIV") = std::string(r == fw::RESP_COMPLETED ? "pozvan" : "odbijen");
      // Setting the local does not by itself show it, so the window is drawn again before the
      // script looks at control 3.
      display();
    }
  }
  void takeAlertKey(int key) override { calls_.alerts.push_back(key); }
  void takeTimer() override { ++calls_.timers; }
  // The call passes its request and response through the same globals as a real procedure: run()
  // has set the request by now, and the response written here is what it returns.
  void callProcedure(int number) override {
    calls_.procedure = number;
    calls_.requestSeen = fw::globalRequest();
    fw::globalResponse() = answerOfProcedure;
  }

 private:
  Calls& calls_;
};

class WindowManagerTest : public ::testing::Test {
 protected:
  // The process number keeps test processes running side by side off each other's file. Removing
  // it first stops a leftover file from giving a window a saved place.
  void SetUp() override {
    ini_ = (std::filesystem::temp_directory_path() / ("wm-" + std::to_string(::getpid()) + ".INI")).string();
    std::remove(ini_.c_str());
  }
  void TearDown() override { std::remove(ini_.c_str()); }
  std::string ini_;
  fw::CaptureSink sink_;
  // Takes the address of sink_, so sink_ has to stay declared above it: members are built in this
  // order and destroyed in reverse.
  fw::ErrorClass errors_{&sink_};
};

TEST_F(WindowManagerTest, TheProtocolTakesTheRequestAndLeavesTheResponse) {
  fw::IniClass settings(ini_);
  Calls calls;
  fw::testing::Headless ui;
  // The script is laid down before execute(). Its steps run while the window is open, so this
  // check sees the globals as the running procedure does.
  ui.on("PROBA").check([](Window&) {
      EXPECT_EQ(fw::globalRequest(), 0);  // both globals cleared when the procedure starts
      EXPECT_EQ(fw::globalResponse(), 0);
    })
      .press(5);
  fw::globalRequest() = fw::REQ_CHANGE;
  // A leftover response. Had the window not cleared it, the check in the script would find 7
  // instead of 0.
  fw::globalResponse() = 7;
  errors_.setProcedureName("Glavni");
  TestWindow w(errors_, settings, calls);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(errors_.procedureName(), "Glavni");  // the caller's name is back
  // The request moves into the window's own member and the global stays at 0, so a later procedure
  // does not inherit it.
  EXPECT_EQ(w.request, fw::REQ_CHANGE);
  EXPECT_EQ(fw::globalResponse(), fw::RESP_COMPLETED);
  EXPECT_EQ(fw::globalRequest(), 0);
}

TEST_F(WindowManagerTest, NumberedCallsAreRefusedInAWindowOpenedToView) {
  // One script, two requests. Opened to view, the 99 leaves procedure at 0 and NAZIV at "odbijen";
  // opened to change, it reaches procedure 1 and gives "pozvan".
  struct Case {
    std::uint8_t request;
    int procedureCalled;
    const char* naziv;
  };
  for (const Case& c : {Case{fw::REQ_VIEW, 0, "odbijen"}, Case{fw::REQ_CHANGE, 1, "pozvan"}}) {
    fw::IniClass settings(ini_);
    Calls calls;
    fw::testing::Headless ui;
    ui.on("PROBA").type(2, "99").check([&](Window& w) { EXPECT_EQ(w.at(3).screen, c.naziv); }).press(6);
    fw::globalRequest() = c.request;
    TestWindow w(errors_, settings, calls);
    EXPECT_EQ(w.execute(), fw::RESP_CANCELLED);  // Cancel closes with RESP_CANCELLED
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(calls.procedure, c.procedureCalled);
    // requestSeen is filled in by callProcedure() alone, so it says something only where the call
    // went through.
    if (c.procedureCalled) { EXPECT_EQ(calls.requestSeen, fw::REQ_CHANGE); }
  }
}

TEST_F(WindowManagerTest, AnEntryRefusesWhatItsPictureCannotHold) {
  fw::IniClass settings(ini_);
  Calls calls;
  fw::testing::Headless ui;
  // The refused "12ab" keeps the focus on control 2, where it can be typed over. "Čačak i okolina"
  // is cut after ten characters, not bytes: "Čačak i ok" takes twelve bytes in UTF-8.
  ui.on("PROBA")
      .type(2, "12ab")
      .check([](Window& w) { EXPECT_EQ(w.focus, 2); })
      .type(2, "1.234")
      .type(3, "Čačak i okolina")  // cut at ten characters by the entry
      .check([](Window& w) {
        EXPECT_EQ(w.at(2).screen, "1.234");  // shown through its picture
        EXPECT_EQ(w.at(3).screen, "Čačak i ok");
      })
      .press(5);
  TestWindow w(errors_, settings, calls);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // The one message belongs to "12ab". Cutting the long text on control 3 gives neither a message
  // nor a beep.
  ASSERT_EQ(ui.messages.size(), 1u);
  // What the field takes, in words; never the picture's code.
  EXPECT_EQ(ui.messages[0].text, "Vrednost „12ab“ nije ispravna: polje prima ceo broj od najviše 4 cifre, npr. 1.234.");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(calls.accepted, (std::vector<int>{2, 3}));  // the refused value was not accepted
}

// A date entry takes the dates its resource gives it, and says the range of any other.
const WindowResource& datesWindow() {
  // A 0 for either end of the range leaves that end open. All three entries store into the same
  // OD, so typed() can read the result whichever one a case uses.
  static const WindowResource& w =
      defineWindow("test$test", "W2", "DATUMI")
          .local("OD", fw::FieldType::Date)
          .add(entry("?RASPON", "OD", "D6").dates(fw::dayFromDate(2023, 1, 1), fw::dayFromDate(2023, 12, 31)))  // 1
          .add(entry("?ODDANA", "OD", "D5").dates(fw::dayFromDate(2023, 1, 1), 0))                             // 2
          .add(entry("?DODANA", "OD", "D5").dates(0, fw::dayFromDate(2023, 12, 31)))                           // 3
          .add(button("?OK", "&OK"))                                                                             // 4
          .done();
  return w;
}

class DatesWindow : public WindowManager {
 public:
  // These follow the order of the add() calls in datesWindow() and have to change with it.
  enum { Range = 1, From, To, Ok };
  DatesWindow(fw::ErrorClass& e, fw::IniClass& s) : WindowManager("DatesWindow", datesWindow(), {}, e, s) {}
  // Lets the test read the stored date, since local() is not public in the base class.
  fw::Value typed() { return local("OD"); }

 protected:
  bool init() override {
    if (!WindowManager::init()) return false;
    addItem(Ok, fw::RESP_COMPLETED);
    return true;
  }
};

TEST_F(WindowManagerTest, ADateEntryRefusesADateOutsideItsRange) {
  struct Case {
    int control;
    const char* typed;
    const char* refusal;  // "" when the date is taken
  };
  // Both ends of the range belong to it: 01.01.2023 and 31.12.2023 are taken. "1.1.49" passes a
  // lower limit of 01.01.2023, so its two-digit year is read as 2049 and not 1949.
  const Case cases[] = {
      {DatesWindow::Range, "01.01.2023", ""},
      {DatesWindow::Range, "31.12.2023", ""},
      {DatesWindow::Range, "31.12.2022", "Datum mora biti između 01.01.2023 i 31.12.2023."},
      {DatesWindow::Range, "1.1.2024", "Datum mora biti između 01.01.2023 i 31.12.2023."},
      {DatesWindow::Range, "", ""},  // an empty date is the procedure's to judge
      {DatesWindow::From, "31.12.22", "Datum mora biti najranije 01.01.2023."},
      {DatesWindow::From, "1.1.49", ""},
      {DatesWindow::To, "1.1.24", "Datum mora biti najkasnije 31.12.2023."},
  };
  fw::IniClass settings(ini_);
  // This setting outlives the test, so it is put back to 0 after the loop.
  fw::setWorkingYear(2023);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fw::testing::Headless ui;
    ui.on("DATUMI").type(c.control, c.typed).press(DatesWindow::Ok);
    DatesWindow w(errors_, settings);
    // A refused date does not hold the window open: OK still completes it, with the field as it
    // was before the typing.
    EXPECT_EQ(w.execute(), fw::RESP_COMPLETED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    if (*c.refusal) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, c.refusal);
      EXPECT_EQ(ui.beeps, 1);
      // The date was empty when the window opened, and an empty date is kept as day 0.
      EXPECT_EQ(w.typed(), fw::Value{std::int64_t{0}});  // never stored
    } else {
      EXPECT_TRUE(ui.messages.empty()) << ui.report();
      // The expected text is made by parsing and formatting the same input, so short forms such as
      // "1.1.49" compare equal, and so does the empty date.
      EXPECT_EQ(fw::format(w.typed(), "D6"), fw::format(*fw::parse(c.typed, "D6"), "D6"));
    }
  }
  fw::setWorkingYear(0);
}

// Typing stops where the field's text would no longer fit: at the width of a text picture, at the
// capacity of the text it goes into (under a wider text picture, under a number's picture, without
// a picture), never cut or refused after it was typed.
const WindowResource& lengthsWindow() {
  // The smaller of picture width and text capacity wins: 12 for MESEC under s30, 8 for OPIS with
  // room for 40 under s8. BEZ has no picture and goes by its capacity of 4.
  static const WindowResource& w = defineWindow("test$test", "W3", "DUZINE")
                                       .local("MESEC", fw::FieldType::Text, 12)
                                       .local("SIFRA", fw::FieldType::Text, 5)
                                       .local("BEZ", fw::FieldType::Text, 4)
                                       .local("OPIS", fw::FieldType::Text, 40)
                                       .add(entry("?MESEC", "MESEC", "s30"))  // 1
                                       .add(entry("?SIFRA", "SIFRA", "n05"))  // 2
                                       .add(entry("?BEZ", "BEZ", ""))         // 3
                                       .add(entry("?OPIS", "OPIS", "s8"))     // 4
                                       .add(button("?OK", "&OK"))             // 5
                                       .done();
  return w;
}

TEST_F(WindowManagerTest, TypingStopsAtWhatTheFieldKeeps) {
  // Made inside the test because nothing else uses it. The using-declaration makes local() public
  // so the stored text can be compared with the screen.
  class Lengths : public WindowManager {
   public:
    Lengths(fw::ErrorClass& e, fw::IniClass& s) : WindowManager("Lengths", lengthsWindow(), {}, e, s) {}
    using WindowManager::local;

   protected:
    bool init() override {
      if (!WindowManager::init()) return false;
      addItem(5, fw::RESP_COMPLETED);
      return true;
    }
  };
  // most is the limit the control reports, and kept is the text expected both on the screen and in
  // the local.
  struct Case {
    int control;
    const char* local;
    const char* typed;
    int most;
    const char* kept;
  };
  // "novembar 2023" has 13 characters, so with a limit of 12 the last digit is not taken. "Čačak"
  // stops at "Čača", four characters though six bytes. "maj 2023" fits and comes through whole.
  const Case cases[] = {
      {1, "MESEC", "novembar 2023", 12, "novembar 202"},
      {2, "SIFRA", "1234567", 5, "12345"},
      {3, "BEZ", "Čačak", 4, "Čača"},
      {4, "OPIS", "Zakup za novembar", 8, "Zakup za"},
      {1, "MESEC", "maj 2023", 12, "maj 2023"},
  };
  fw::IniClass settings(ini_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fw::testing::Headless ui;
    // The limit is checked before anything is typed, so it has to be set by the time the window is
    // open.
    ui.on("DUZINE")
        .check([&](Window& w) { EXPECT_EQ(w.at(c.control).maxChars, c.most); })
        .type(c.control, c.typed)
        .check([&](Window& w) { EXPECT_EQ(w.at(c.control).screen, c.kept); })
        .press(5);
    Lengths w(errors_, settings);
    EXPECT_EQ(w.execute(), fw::RESP_COMPLETED);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_TRUE(ui.messages.empty()) << ui.report();  // nothing to refuse: nothing more was taken
    EXPECT_EQ(fw::toText(w.local(c.local)), c.kept);
  }
}

// A code kept as text under a number's picture keeps what was typed, leading zeros too; the picture
// shows it to its width.
TEST_F(WindowManagerTest, ACodeUnderANumbersPictureIsStoredAsTyped) {
  fw::IniClass settings(ini_);
  Calls calls;
  fw::testing::Headless ui;
  // The short code is padded on the screen to the five places of N05. The full code "00101" then
  // shows that a text field does not lose its leading zeros by passing through a number.
  ui.on("PROBA")
      .type(8, "7")
      .check([&](Window& w) { EXPECT_EQ(w.at(8).screen, "00007"); })
      .type(8, "00101")
      .check([&](Window& w) { EXPECT_EQ(w.at(8).screen, "00101"); })
      .type(8, "12x")
      .press(5);
  TestWindow w(errors_, settings, calls);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(fw::toText(w.local("SIFRA")), "00101");  // the refused "12x" left it as it was
  // Two entries for three typings: a refused value does not reach takeAccepted().
  EXPECT_EQ(calls.accepted, (std::vector<int>{8, 8}));
}

TEST_F(WindowManagerTest, EnterUpAndDownMoveFromFieldToFieldAndTabReachesTheButtons) {
  fw::IniClass settings(ini_);
  Calls calls;
  fw::testing::Headless ui;
  // key() names the control that gets the key, whatever has the focus. That is why Enter can go to
  // control 7 while the focus is on 5, and why the focus is still 5 afterwards.
  ui.on("PROBA")
      .focus(2)
      .key(2, fw::EnterKey)
      .check([](Window& w) { EXPECT_EQ(w.focus, 3); })
      .key(3, fw::DownKey)
      .check([](Window& w) { EXPECT_EQ(w.focus, 7); })  // 4 is outside the tab order, 5 and 6 are buttons
      .key(7, fw::UpKey)
      .check([](Window& w) { EXPECT_EQ(w.focus, 3); })
      .key(3, fw::TabKey)
      .check([](Window& w) { EXPECT_EQ(w.focus, 5); })  // Tab stops on the buttons too
      .key(7, fw::EnterKey)  // keeps Enter: accepted, the focus stays
      .check([&](Window& w) { EXPECT_EQ(w.focus, 5); })
      .key(5, fw::EnterKey);  // Enter on a button presses it
  TestWindow w(errors_, settings, calls);
  EXPECT_EQ(w.execute(), fw::RESP_COMPLETED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  // Enter, Down, Up and Tab each accept the field they are pressed in, even with nothing typed,
  // which gives 2, 3, 7, 3. The last 7 is the entry that keeps Enter, and the button's Enter adds
  // nothing.
  EXPECT_EQ(calls.accepted, (std::vector<int>{2, 3, 7, 3, 7}));
}

TEST_F(WindowManagerTest, AlertKeysAndTimers) {
  fw::IniClass settings(ini_);
  Calls calls;
  fw::testing::Headless ui;
  // CtrlD was registered in init() and CtrlH was not, so one alert is expected from two keys.
  // Closing the window without a button counts as cancelling.
  ui.on("PROBA").key(2, fw::CtrlD).key(2, fw::CtrlH).tick().tick().close();
  TestWindow w(errors_, settings, calls);
  EXPECT_EQ(w.execute(), fw::RESP_CANCELLED);
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(calls.alerts, (std::vector<int>{fw::CtrlD}));
  EXPECT_EQ(calls.timers, 2);
}

TEST_F(WindowManagerTest, AWindowReopensAtItsSavedPlace) {
  {
    fw::IniClass settings(ini_);
    Calls calls;
    fw::testing::Headless ui;
    // The place is changed while the window is open and saved as it closes. 321 by 123 differs
    // from the 200 by 100 of the resource, so default sizes cannot pass for restored ones.
    ui.on("PROBA").check([](Window& w) { w.placement = {30, 40, 321, 123, false}; }).press(5);
    TestWindow w(errors_, settings, calls);
    w.execute();
  }
  // A new settings object on the same file, made after the first run's objects are gone, so the
  // values must have reached the disk. They stand under the window's procedure name.
  fw::IniClass settings(ini_);
  EXPECT_EQ(settings.fetch("TestWindow", "Width", ""), "321");
  Calls calls;
  fw::testing::Headless ui;
  ui.on("PROBA")
      .check([](Window& w) {
        EXPECT_EQ(w.placement.width, 321);
        EXPECT_EQ(w.placement.height, 123);
        EXPECT_EQ(w.placement.x, 30);
      })
      .press(6);
  TestWindow w(errors_, settings, calls);
  w.execute();
  ASSERT_TRUE(ui.ok()) << ui.report();
}

// A window is found by its group and name, and a second one under the same names is refused.
TEST(WindowRegistryTest, AWindowIsFoundByItsGroupAndNameAndDefinedOnce) {
  // Calling testWindow() here defines the window if no earlier test has, so this test also works
  // when run alone.
  const WindowResource& w = testWindow();
  // Compares addresses: the lookup must give the registered resource itself and not a copy.
  EXPECT_EQ(findWindow("test$test", "W1"), &w);
  EXPECT_EQ(findWindow("test$test", "NONE"), nullptr);
  EXPECT_EQ(findWindow("test$other", "W1"), nullptr);
  try {
    defineWindow("test$test", "W1", "JOS JEDNOM").done();
    // Reached only if the second definition went through without throwing.
    ADD_FAILURE() << "a second W1 was taken";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "window resource defined twice: test$test W1");
  }
  // The refused definition had another title, so this shows that the first one is still the one
  // registered.
  EXPECT_EQ(findWindow("test$test", "W1")->title, "PROBA");
}

}  // namespace
