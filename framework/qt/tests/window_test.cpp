// A window with a control of every kind on the desktop front end: the widgets it gets, what the
// user does with them as the runtime's events, and the front end's own dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "framework/core/keys.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "framework/qt/windowview.h"
#include "framework/ui/windowmanager.h"

namespace {

namespace t = fw::qt::testing;
using fw::ui::Event;
using fw::ui::EventType;

// The numbers follow the order of the add() calls in probeWindow(), counted from 1: the entry
// ?NAZIV is the fifth control added, so Name is 5. A control added in the middle there needs its
// name at the same place here, or the names after it point at the wrong controls.
enum {
  Sheet = 1, TabFirst, TabSecond, PromptName, Name, Amount, Active, Level, Annual, Monthly, Kind, List, Progress,
  Ok, CloseButton
};

const fw::ui::WindowResource& probeWindow() {
  using namespace fw::ui;
  // The static reference makes the definition run once, on the first call; later Probes share the
  // same resource.
  static const WindowResource& w =
      defineWindow("qt$test", "P1$PROBE", "PROBA")
          .size(310, 180)
          .local("NAZIV", fw::FieldType::Text, 10)
          .local("IZNOS", fw::FieldType::Real)
          .local("AKTIVAN", fw::FieldType::Long)
          .local("NIVO", fw::FieldType::Text, 10)
          .local("VRSTA", fw::FieldType::Text, 10)
          .add(sheet("?SHEET").place(4, 4, 300, 150))
          .add(tab("?TAB:1", "&Prvi").in(Sheet))
          .add(tab("?TAB:2", "&Drugi").in(Sheet))
          .add(prompt("&Naziv:").in(TabFirst).place(10, 24, 40, 10))
          .add(entry("?NAZIV", "NAZIV", "s10").required().in(TabFirst).place(56, 24, 80, 10))
          .add(entry("?IZNOS", "IZNOS", "n-12.2").flag(Right).in(TabFirst).place(56, 40, 80, 10))
          .add(check("?AKTIVAN", "&Aktivan", "AKTIVAN").in(TabFirst).place(10, 56, 60, 10))
          .add(option("?NIVO", "Nivo", "NIVO").in(TabFirst).place(10, 70, 200, 24))
          .add(radio("Godišnji").in(Level).place(16, 80, 60, 10))
          .add(radio("Mesečni").in(Level).place(84, 80, 60, 10))
          .add(dropList("?VRSTA", "VRSTA").withItems({"Prva", "Druga"}).in(TabFirst).place(10, 100, 100, 12))
          .add(list("?LISTA", "40L~ŠIFRA~@s5@[50R~DUG~@n10.2@50R~POT~@n10.2@]~PROMET~").in(TabSecond).place(10, 24, 280, 100))
          .add(progress("?NAPREDAK").place(10, 160, 100, 8))
          .add(button("?OK", "&U redu").isDefault().place(200, 160, 45, 14))
          .add(button("?ZATVORI", "&Zatvori").place(250, 160, 45, 14))
          .done();
  return w;
}

// The window under test, driven as a program's own window would be. It keeps a record of the
// events that reach the runtime, so a test can compare what was done to the widgets with what was
// reported.
class Probe : public fw::ui::WindowManager {
 public:
  Probe() : WindowManager("Probe", probeWindow(), {}, errors_, settings_) {}
  std::vector<Event> events;
  int ticks = 0;
  int timer = 0;
  bool withLayouts = false;
  std::vector<std::string> layouts;  // saved layouts the runtime offers
  std::string layout;

 protected:
  // Supplies the state that the tests look for in the widgets: two rows of three cells with the
  // first row selected, and progress at 40. It reads the Probe's own fields for the layouts and
  // the timer, so a test sets them before execute().
  void ask() override {
    fw::ui::ListState& l = window().at(List).list;
    l.format = fw::ui::parseListFormat(window().control(List).format);
    l.cells = {{"001", "10,00", "0,00"}, {"002", "0,00", "5,50"}};
    l.selected = 0;
    l.popup = {{"&Prvi", 0, 1}, {"&Drugi", 0, 2}};
    // With these two entries the menu has four: Format Setup is the third and List Formats the
    // fourth, and the layout tests look for popup choices 3 and 4.
    if (withLayouts) {
      l.popup.push_back({"Format &Setup...", 0, fw::ui::PopupSetup});
      l.popup.push_back({"List &Formats", 0, fw::ui::PopupFormats});
      l.layouts = layouts;
      l.layout = layout;
    }
    window().at(Progress).progress = 40;
    window().timer = timer;
  }
  // The event is recorded before the base class acts on it, so an event that closes the window is
  // in the record too.
  bool takeEvent(const Event& e) override {
    events.push_back(e);
    return WindowManager::takeEvent(e);
  }
  void takeAccepted(int control) override {
    if (control == Ok) close(fw::RESP_COMPLETED);
  }
  void takeTimer() override {
    // Closes on the second tick, which shows that the timer repeats and lets a test end without a
    // user's action.
    if (++ticks == 2) close(fw::RESP_COMPLETED);
  }

 private:
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
  fw::IniClass settings_;
};

// Gives null for a window that is not a WindowView, such as a message box.
fw::qt::WindowView* view(QWidget* w) { return dynamic_cast<fw::qt::WindowView*>(w); }

// A negative item, the default, matches whatever item the event carries; otherwise type, control
// and item must all agree.
bool has(const std::vector<Event>& events, EventType type, int control, int item = -1) {
  for (const Event& e : events)
    if (e.type == type && e.control == control && (item < 0 || e.item == item)) return true;
  return false;
}

class QtWindowTest : public ::testing::Test {
 protected:
  fw::qt::QtFrontEnd ui_;
};

// The steps are registered first and run while execute() holds the window open; the recorded
// events are checked afterwards. The work is split into several steps because an action such as
// Tab only queues an event, and its effect is there to be seen once the runtime has handled it.
TEST_F(QtWindowTest, EveryKindOfControlGetsItsWidgetAndReportsWhatTheUserDoes) {
  Probe p;
  t::Driver d;
  d.on("PROBA", [](QWidget* w) {
    fw::qt::WindowView* v = view(w);
    auto* tabs = qobject_cast<QTabWidget*>(v->controlWidget(Sheet));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("&Drugi"));
    auto* prompt = qobject_cast<QLabel*>(v->controlWidget(PromptName));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->buddy(), v->controlWidget(Name));  // the prompt's hot key goes to the entry
    EXPECT_NE(qobject_cast<QLineEdit*>(v->controlWidget(Amount)), nullptr);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(v->controlWidget(Amount))->alignment() & Qt::AlignRight);
    EXPECT_NE(qobject_cast<QCheckBox*>(v->controlWidget(Active)), nullptr);
    EXPECT_NE(qobject_cast<QGroupBox*>(v->controlWidget(Level)), nullptr);
    EXPECT_NE(qobject_cast<QRadioButton*>(v->controlWidget(Monthly)), nullptr);
    ASSERT_NE(qobject_cast<QComboBox*>(v->controlWidget(Kind)), nullptr);
    EXPECT_EQ(qobject_cast<QComboBox*>(v->controlWidget(Kind))->count(), 2);
    ASSERT_NE(qobject_cast<QProgressBar*>(v->controlWidget(Progress)), nullptr);
    EXPECT_EQ(qobject_cast<QProgressBar*>(v->controlWidget(Progress))->value(), 40);
    EXPECT_TRUE(qobject_cast<QPushButton*>(v->controlWidget(Ok))->isDefault());
    EXPECT_FALSE(v->controlWidget(List)->isVisible());  // on the tab that is not selected
    EXPECT_TRUE(v->controlWidget(Name)->isVisible());
    // The first entry has the focus; it is required, so its frame is red.
    QWidget* name = v->controlWidget(Name);
    EXPECT_TRUE(t::focusArrives(name));
    QImage img = name->grab().toImage();
    // The pixel at x 0, half way down, belongs to the frame; the one near the right end lies
    // inside the entry and shows its background. The entry is still empty here, so no letter can
    // cover either point.
    EXPECT_EQ(img.pixelColor(0, img.height() / 2), QColor("#d00000"));
    EXPECT_EQ(img.pixelColor(img.width() - 6, img.height() / 2), QColor(fw::qt::kFocusColor));
    // Š and ć take two bytes each in UTF-8, so these ten characters are twelve bytes. The whole
    // text is expected back in NAZIV, which shows that the length counts characters and not bytes.
    t::type(name, QStringLiteral("Šećer i so"));  // the picture holds ten characters
    t::press(name, Qt::Key_Tab);
  });
  d.on("PROBA", [](QWidget* w) {
    fw::qt::WindowView* v = view(w);
    EXPECT_TRUE(t::focusArrives(v->controlWidget(Amount)));  // Tab moved the focus
    EXPECT_FALSE(v->controlWidget(Name)->property("knjFocus").toBool());
    t::click(v->controlWidget(Active));
    t::click(v->controlWidget(Monthly));
    auto* kind = qobject_cast<QComboBox*>(v->controlWidget(Kind));
    kind->setCurrentIndex(1);
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand.
    emit kind->activated(1);  // the user's choice in the open list
  });
  d.on("PROBA", [](QWidget* w) {
    auto* tabs = qobject_cast<QTabWidget*>(view(w)->controlWidget(Sheet));
    // The click goes to the tab bar, as a user's would, at the middle of the second tab.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(1).center());
  });
  d.on("PROBA", [](QWidget* w) {
    fw::qt::WindowView* v = view(w);
    // The sheet's choice is the control number of the tab, not the index of the page: page 1 is
    // TabSecond, number 3.
    EXPECT_EQ(v->window().at(Sheet).choice, TabSecond);
    EXPECT_TRUE(v->controlWidget(List)->isVisible());
    EXPECT_FALSE(v->controlWidget(Name)->isVisible());
    auto* table = qobject_cast<QTableView*>(t::control(w, List));
    ASSERT_NE(table, nullptr);
    // Rows and columns of the model count from 0, so (1, 2) is the third cell of the second row.
    EXPECT_EQ(table->model()->index(1, 2).data().toString(), QStringLiteral("5,50"));
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ŠIFRA"));
    // A group header over DUG and POT: the header has two rows.
    EXPECT_GE(table->horizontalHeader()->height(), 2 * table->fontMetrics().height());
    QHeaderView* header = table->horizontalHeader();
    // Four pixels above the bottom is the lower header row, where the column's own title stands,
    // not the group's. Section 1 is DUG, and the event expected below says 2 because the runtime
    // counts columns from 1.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() - 4));
    // ask() selected row 0, so the right click lands on the row that was not selected at the
    // start.
    t::contextMenu(table, t::rowPoint(table, 1));
  });
  d.onPopup([](QWidget* menu) {
    auto* m = qobject_cast<QMenu*>(menu);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->actions().size(), 2);
    EXPECT_EQ(m->actions()[1]->text(), QStringLiteral("&Drugi"));
    // The first Down highlights the first entry and the second moves on to &Drugi, which Return
    // then chooses; it is reported as item 2.
    QTest::keyClick(m, Qt::Key_Down);
    QTest::keyClick(m, Qt::Key_Down);
    QTest::keyClick(m, Qt::Key_Return);
  });
  d.on("PROBA", [](QWidget* w) { w->close(); });  // the close box
  d.run([&] { p.execute(); });
  // If the script did not go through, the checks below would fail for reasons that say nothing, so
  // the test stops here with the driver's report.
  ASSERT_TRUE(d.ok()) << d.report();

  EXPECT_TRUE(has(p.events, EventType::Accepted, Name));
  EXPECT_TRUE(has(p.events, EventType::Accepted, Active));
  // A click on a radio button is reported for its option group, Level, and not for Monthly; the
  // group's field then gets the button's text.
  EXPECT_TRUE(has(p.events, EventType::Accepted, Level));
  EXPECT_TRUE(has(p.events, EventType::Accepted, Kind));
  EXPECT_TRUE(has(p.events, EventType::Accepted, Sheet));
  EXPECT_TRUE(has(p.events, EventType::HeaderClick, List, 2));
  EXPECT_TRUE(has(p.events, EventType::NewSelection, List));
  EXPECT_TRUE(has(p.events, EventType::PopupChoice, List, 2));
  // close() is turned into a request to the runtime, so the close box's event comes last.
  EXPECT_EQ(p.events.back().type, EventType::CloseWindow);
  EXPECT_EQ(fw::toText(p.local("NAZIV")), "Šećer i so");
  EXPECT_EQ(fw::toInt(p.local("AKTIVAN")), 1);
  EXPECT_EQ(fw::toText(p.local("NIVO")), "Mesečni");
  EXPECT_EQ(fw::toText(p.local("VRSTA")), "Druga");
}

// Typing stops where the field's text would no longer fit: a wider picture does not let more in.
TEST_F(QtWindowTest, TypingStopsAtTheLengthOfTheField) {
  // The field holds 12 characters and the picture 30, so a stop at 12 can come only from the
  // field. The reference is static because the local class below names it, and a local class
  // cannot use its function's automatic variables.
  static const fw::ui::WindowResource& res = fw::ui::defineWindow("qt$test", "P2$DUZINA", "DUZINA")
                                                 .size(200, 60)
                                                 .local("MESEC", fw::FieldType::Text, 12)
                                                 .add(fw::ui::entry("?MESEC", "MESEC", "s30").place(10, 10, 120, 10))
                                                 .add(fw::ui::button("?OK", "&U redu").place(140, 40, 45, 14))
                                                 .done();
  class Window : public fw::ui::WindowManager {
   public:
    Window() : WindowManager("Duzina", res, {}, errors_, settings_) {}
    using WindowManager::local;

   protected:
    void takeAccepted(int control) override {
      // Control 2 is the button; the entry is control 1 in this small window.
      if (control == 2) close(fw::RESP_COMPLETED);
    }

   private:
    fw::CaptureSink sink_;
    fw::ErrorClass errors_{&sink_};
    fw::IniClass settings_;
  } window;
  t::Driver d;
  d.on("DUZINA", [](QWidget* w) {
    auto* e = qobject_cast<QLineEdit*>(view(w)->controlWidget(1));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(t::focusArrives(e));
    // Eight letters, a space and four digits make 13 characters, one more than MESEC holds.
    t::type(e, QStringLiteral("novembar 2023"));
    EXPECT_EQ(e->text(), QStringLiteral("novembar 202"));  // the thirteenth character was not taken
    t::press(e, Qt::Key_Tab);
    t::click(view(w)->controlWidget(2));
  });
  d.run([&] { window.execute(); });
  ASSERT_TRUE(d.ok()) << d.report();
  EXPECT_EQ(fw::toText(window.local("MESEC")), "novembar 202");
}

TEST_F(QtWindowTest, KeysOfAListGoToTheRuntime) {
  Probe p;
  t::Driver d;
  d.on("PROBA", [](QWidget* w) {
    auto* tabs = qobject_cast<QTabWidget*>(view(w)->controlWidget(Sheet));
    // The list is on the second tab, which has to be in front before a later step can click in it.
    tabs->setCurrentIndex(1);
  });
  d.on("PROBA", [](QWidget* w) {
    QWidget* table = t::control(w, List);
    t::click(table, Qt::LeftButton, t::rowPoint(table, 1));
    for (Qt::Key k : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Return}) t::press(table, k);
    t::type(table, QStringLiteral("ž"));
    t::doubleClick(table, t::rowPoint(table, 0));
  });
  // Escape is expected to arrive as CloseWindow and not as a key of the list, so the list of keys
  // below has no entry for it.
  d.on("PROBA", [](QWidget* w) { t::press(t::control(w, List), Qt::Key_Escape); });
  d.run([&] { p.execute(); });
  ASSERT_TRUE(d.ok()) << d.report();
  std::vector<int> keys;
  std::string typed;
  for (const Event& e : p.events)
    if (e.type == EventType::Key && e.control == List) {
      keys.push_back(e.key);
      typed += e.text;
    }
  // The five special keys arrive with their codes. The typed letter is the sixth event: its key is
  // 0 and the letter is in its text.
  EXPECT_EQ(keys, (std::vector<int>{fw::InsertKey, fw::DeleteKey, fw::PgDnKey, fw::EndKey, fw::EnterKey, 0}));
  EXPECT_EQ(typed, "ž");  // typed letters go to the locator
  EXPECT_TRUE(has(p.events, EventType::Selected, List));
  EXPECT_TRUE(has(p.events, EventType::Accepted, List));  // the double click
  EXPECT_EQ(p.events.back().type, EventType::CloseWindow);
}

TEST_F(QtWindowTest, FormatSetupSendsTheLayoutWithItsNameAndWidths) {
  Probe p;
  p.withLayouts = true;
  t::Driver d;
  d.on("PROBA", [](QWidget* w) {
    qobject_cast<QTabWidget*>(view(w)->controlWidget(Sheet))->setCurrentIndex(1);
  });
  d.on("PROBA", [](QWidget* w) {
    QWidget* table = t::control(w, List);
    t::contextMenu(table, t::rowPoint(table, 0));
  });
  d.onPopup([](QWidget* menu) {
    // Three times Down reaches the third entry, Format Setup, after the two plain ones.
    for (int i = 0; i < 3; ++i) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  d.on("Podešavanje rasporeda liste", [](QWidget* dlg) {
    t::type(dlg->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("Široki"));
    auto* width = dlg->findChild<QSpinBox*>(QStringLiteral("width1"));
    ASSERT_NE(width, nullptr);
    // The width box starts with the number in front of the first column's L in the list's format,
    // 40; the expected result has 64 in its place.
    EXPECT_EQ(width->value(), 40);
    width->setValue(64);
    // The button is found by its translated caption, so this step needs the Serbian text as well.
    for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
      if (b->text() == QStringLiteral("U redu")) b->click();
  });
  d.on("PROBA", [](QWidget* w) { w->close(); });
  d.run([&] { p.execute(); });
  ASSERT_TRUE(d.ok()) << d.report();
  std::string sent;
  for (const Event& e : p.events)
    if (e.type == EventType::PopupChoice && e.item == 3) sent = e.text;
  // The event's text is the layout's name, an equals sign and the whole format. Apart from the
  // first width, the format comes back as it was given, group brackets and pictures included.
  EXPECT_EQ(sent, "Široki=64L~ŠIFRA~@s5@[50R~DUG~@n10.2@50R~POT~@n10.2@]~PROMET~");
}

// Three cases: nothing saved, a layout in use, and layouts saved with none in use, where the first
// is offered as chosen.
TEST_F(QtWindowTest, ListFormatsOffersTheSavedLayoutsWithTheOneInUseChosen) {
  struct Case {
    std::vector<std::string> layouts;
    std::string inUse;
    const char* pick;  // empty: nothing is saved, the user is told so
  };
  const Case cases[] = {
      {{}, "", ""},
      {{"Široki", "Uski"}, "Uski", "Široki"},
      {{"Široki"}, "", "Široki"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layouts.size());
    // A new Probe and Driver for every case, so no event or step is left over from the one before.
    Probe p;
    p.withLayouts = true;
    p.layouts = c.layouts;
    p.layout = c.inUse;
    t::Driver d;
    d.on("PROBA", [](QWidget* w) { qobject_cast<QTabWidget*>(view(w)->controlWidget(Sheet))->setCurrentIndex(1); });
    d.on("PROBA", [](QWidget* w) {
      QWidget* table = t::control(w, List);
      t::contextMenu(table, t::rowPoint(table, 0));
    });
    // The entry is named without its & mark, which stands before Formats in the menu.
    d.onPopup([](QWidget* menu) { EXPECT_TRUE(t::chooseMenuItem(menu, QStringLiteral("List Formats"))); });
    if (*c.pick == 0) {
      // The message comes under the window's own title, so this step waits for PROBA as well; the
      // cast to QMessageBox tells the box from the window.
      d.on("PROBA", [](QWidget* box) {
        auto* m = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->text().contains(QStringLiteral("nema sačuvanih rasporeda")));
        t::answer(box, "ok");
      });
    } else {
      d.on("Rasporedi liste", [&c](QWidget* dlg) {
        auto* chooser = qobject_cast<QInputDialog*>(dlg);
        ASSERT_NE(chooser, nullptr);
        QStringList expected;
        for (const auto& l : c.layouts) expected << QString::fromStdString(l);
        EXPECT_EQ(chooser->comboBoxItems(), expected);
        EXPECT_EQ(chooser->textValue(), QString::fromStdString(c.inUse.empty() ? c.layouts.front() : c.inUse));
        // In the second case the pick, Široki, differs from the layout in use, Uski, so an answer
        // that merely repeated the preset one would fail.
        chooser->setTextValue(QString::fromUtf8(c.pick));
        chooser->accept();
      });
    }
    d.on("PROBA", [](QWidget* w) { w->close(); });
    d.run([&] { p.execute(); });
    ASSERT_TRUE(d.ok()) << d.report();
    // This start value tells an event that was not sent from one sent with an empty text.
    std::string sent = "(none)";
    for (const Event& e : p.events)
      if (e.type == EventType::PopupChoice && e.item == 4) sent = e.text;
    EXPECT_EQ(sent, *c.pick ? std::string(c.pick) : "(none)");
  }
}

TEST_F(QtWindowTest, TheWindowsTimerTicks) {
  Probe p;
  // Two hundredths make a timer interval of 20 ms. No driver is needed, since the Probe closes
  // itself on the second tick.
  p.timer = 2;  // hundredths of a second
  p.execute();
  EXPECT_EQ(p.ticks, 2);
  EXPECT_EQ(p.response, fw::RESP_COMPLETED);
}

// message() is called by the test itself and returns once its box is answered, so the driver is
// started and stopped around the calls. The three steps answer the three boxes in order.
TEST_F(QtWindowTest, MessageBoxesAnswerWithSerbianButtons) {
  t::Driver d;
  d.on("Knjige", [](QWidget* box) {
    QStringList texts;
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) texts << b->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Da")));
    EXPECT_TRUE(texts.contains(QStringLiteral("&Ne")));
    EXPECT_TRUE(texts.contains(QStringLiteral("&Otkaži")));
    t::answer(box, "yes");
  });
  d.on("Knjige", [](QWidget* box) { t::press(box, Qt::Key_Escape); });
  d.on("Knjige", [](QWidget* box) {
    EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(), QStringLiteral("Račun nije pronađen."));
    t::answer(box, "ok");
  });
  d.start();
  const unsigned buttons = fw::ui::BtnYes | fw::ui::BtnNo | fw::ui::BtnCancel;
  EXPECT_EQ(fw::ui::message("Obrisati?", fw::ui::MessageIcon::Question, buttons, fw::ui::BtnNo), fw::ui::BtnYes);
  // No is the default button, yet Escape gives Cancel: leaving the box is not the same as taking
  // its default.
  EXPECT_EQ(fw::ui::message("Obrisati?", fw::ui::MessageIcon::Question, buttons, fw::ui::BtnNo), fw::ui::BtnCancel);
  EXPECT_EQ(fw::ui::message("Račun nije pronađen."), fw::ui::BtnOk);
  d.stop();
  EXPECT_TRUE(d.ok()) << d.report();
}

// pickDate() opens the calendar on the day it is given. The first call is answered with another
// day and returns it; the second is cancelled and returns no day, not the day it began with.
TEST_F(QtWindowTest, TheCalendarGivesTheChosenDay) {
  t::Driver d;
  d.on("Datum valute", [](QWidget* dlg) {
    auto* cal = dlg->findChild<QCalendarWidget*>(QStringLiteral("calendarWidget"));
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->selectedDate(), QDate(2023, 3, 15));
    cal->setSelectedDate(QDate(2023, 4, 2));
    t::answer(dlg, "ok");
  });
  d.on("Datum valute", [](QWidget* dlg) { t::answer(dlg, "cancel"); });
  d.start();
  EXPECT_EQ(ui_.pickDate(fw::dayFromDate(2023, 3, 15), "Datum valute"), fw::dayFromDate(2023, 4, 2));
  EXPECT_EQ(ui_.pickDate(fw::dayFromDate(2023, 3, 15), "Datum valute"), std::nullopt);
  d.stop();
  EXPECT_TRUE(d.ok()) << d.report();
}

}  // namespace
