// The keyboard rules of every window of the program, as a table with a row per window: Enter from
// the first field to the last never reaches a button that changes the form (only OK), every
// button answers its Alt letter on the desktop, and one Esc closes the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "framework/core/keys.h"
#include "framework/qt/windowview.h"
#include "framework/ui/resource.h"
#include "framework/ui/resourcecheck.h"
#include "framework/ui/window.h"

namespace {

using fw::ui::Kind;

std::string nameOf(const fw::ui::WindowResource& r) { return r.group + " " + r.name + " „" + r.title + "“"; }

// The windows a user fills in: those with entries, checks or drop lists (progress windows aside).
std::vector<const fw::ui::WindowResource*> forms() {
  std::vector<const fw::ui::WindowResource*> out;
  for (const auto* r : fw::ui::allWindows()) {
    bool fields = false;
    for (const auto& c : r->controls) fields = fields || c.kind == Kind::Entry || c.kind == Kind::Check || c.kind == Kind::DropList;
    if (fields && !r->progress) out.push_back(r);
  }
  return out;
}

// Every control the window shows at once, on every tab (each tab in its turn).
std::vector<fw::ui::Window> withEachTab(const fw::ui::WindowResource& r) {
  std::vector<fw::ui::Window> out;
  out.emplace_back(r);
  for (int n = 1; n <= r.count(); ++n)
    if (r.control(n).kind == Kind::Tab && r.control(n).parent && out.front().at(r.control(n).parent).choice != n) {
      out.emplace_back(r);
      out.back().at(r.control(n).parent).choice = n;
    }
  // The buttons that a form shows once a value is there (a partner's take-over) count too.
  for (auto& w : out)
    for (int n = 1; n <= r.count(); ++n)
      if (r.control(n).kind == Kind::Button && r.control(n).parent && !r.control(n).equate.empty() &&
          r.control(n).equate.rfind("?HELP", 0) != 0)
        w.at(n).hidden = false;
  return out;
}

TEST(KeyboardTest, EnterThroughEveryFormNeverReachesAButtonButOk) {
  const auto all = forms();
  ASSERT_GE(all.size(), 10u);  // the modules' forms are defined
  for (const auto* r : all) {
    SCOPED_TRACE(nameOf(*r));
    for (const fw::ui::Window& w : withEachTab(*r)) {
      std::vector<int> fields;  // what Enter must come to
      for (int n : w.tabOrder())
        if (w.focusable(n) && (w.control(n).kind != Kind::Button || w.control(n).has(fw::ui::Default))) fields.push_back(n);
      std::vector<int> met;
      for (int at = w.nextField(0), k = 0; at != 0 && k < w.count() + 1; at = w.nextField(at), ++k) {
        if (!met.empty() && at == met.front()) break;
        met.push_back(at);
        const fw::ui::Control& c = w.control(at);
        EXPECT_TRUE(c.kind != Kind::Button || c.has(fw::ui::Default))
            << "Enter comes to the button „" << c.text << "“ (" << c.equate << ")";
      }
      EXPECT_EQ(met, fields) << "Enter does not go through every field in the order of the layout";
    }
  }
}

// The tab order reads the layout: in the order form the debtor's half (purpose lines, creditor)
// comes before the amounts and accounts of the right half; in the calculation header each
// take-over button comes after the date it stands beside, row by row.
TEST(KeyboardTest, TheTabOrderFollowsTheLayout) {
  struct Case {
    const char* group;
    const char* name;
    std::vector<std::string> order;  // equates of the controls Tab reaches, in turn
  };
  const Case cases[] = {
      {"pavren$pavren002", "P83$QUICKWINDOW",
       {"?VIR:S1", "?VIR:S2", "?VIR:S3", "?VIR:P1", "?CALLLOOKUP", "?VIR:SH", "?VIR:IZNOS", "?RAC:RACUN", "?VIR:MZ",
        "?VIR:POZIVZ", "?RPO:RACUN", "?VIR:MO", "?VIR:POZIVO", "?VIR:DATUMV", "?BUTTON8", "?VIR:HITNO", "?VIR:QRSVRHA", "?OK", "?CANCEL"}},
      {"tolvex$tolvex002", "P1$QUICKWINDOW",
       {"?KAMOBR:BROJ", "?KAMOBR:SINTETIKA", "?KAMOBR:ANALITIKA", "?KAMOBR:DATUM", "?PreuzmiStavke", "?KAMOBR:VALUTA",
        "?PreuzmiKarticu", "?ODDATUMA", "?KAMOBR:OPIS", "?KAMOBR:VK", "?KAMOBR:KONF", "?KAMOBR:KNJIZI", "?OK", "?CANCEL"}},
      {"pavren$pavren001", "P68$QUICKWINDOW",
       {"?BROWSE:1", "?BUTTON8", "?BUTTON9", "?BUTTONNORECORDS", "?BUTTONNORECORDS:2", "?QUERY", "?BUTTON10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fw::ui::WindowResource* r = fw::ui::findWindow(c.group, c.name);
    ASSERT_NE(r, nullptr);
    fw::ui::Window w(*r);
    for (int n = 1; n <= w.count(); ++n)
      if (!w.control(n).equate.empty() && w.control(n).equate != "?HELP" && w.control(n).kind != Kind::Button)
        w.at(n).hidden = false;
    for (int n : {w.resource().number("?PreuzmiStavke"), w.resource().number("?PreuzmiKarticu")})
      if (n) w.at(n).hidden = false;
    std::vector<std::string> order;
    for (int at = w.nextFocus(0), k = 0; k < w.count(); at = w.nextFocus(at), ++k) {
      if (!order.empty() && w.control(at).equate == order.front()) break;
      order.push_back(w.control(at).equate);
    }
    EXPECT_EQ(order, c.order);
  }
}

// Alt and a button's letter press it on the desktop, in every window; one Esc closes the window
// from any control that takes the focus.
TEST(KeyboardTest, EveryButtonAnswersItsAltLetterAndOneEscCloses) {
  int buttons = 0;
  for (const auto* r : fw::ui::allWindows()) {
    SCOPED_TRACE(nameOf(*r));
    EXPECT_EQ(fw::ui::resourceFaults(*r), std::vector<std::string>{});
    for (fw::ui::Window& w : withEachTab(*r)) {
      fw::qt::WindowView view(w, nullptr);
      view.refresh();
      view.show();
      view.activateWindow();
      QApplication::setActiveWindow(&view);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
      view.refresh();
      for (int n = 1; n <= w.count(); ++n) {
        const fw::ui::Control& c = w.control(n);
        const std::string letter = fw::ui::altLetter(c.text);
        if (c.kind != Kind::Button || letter.size() != 1 || !w.visible(n) || w.at(n).disabled) continue;
        SCOPED_TRACE(c.text);
        while (view.pending()) view.wait();  // the focus coming to the window
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &view, static_cast<Qt::Key>(letter[0]), Qt::AltModifier);
        // The letter gives the button the focus, and its click is animated.
        fw::ui::Event e{fw::ui::EventType::Selected};
        for (int i = 0; i < 100 && e.type == fw::ui::EventType::Selected; ++i) {
          if (view.pending()) e = view.wait();
          else QTest::qWait(5);
        }
        EXPECT_EQ(e.type, fw::ui::EventType::Accepted);
        EXPECT_EQ(e.control, n);
        ++buttons;
      }
      for (int n : w.tabOrder()) {
        if (!w.focusable(n)) continue;
        QWidget* f = view.focusWidgetOf(n);
        if (!f || !f->isVisible()) continue;
        SCOPED_TRACE("Esc on control " + std::to_string(n));
        w.focus = n;
        view.refresh();
        QCoreApplication::processEvents();
        while (view.pending()) view.wait();  // the focus moving there
        QTest::keyClick(f, Qt::Key_Escape);
        ASSERT_TRUE(view.pending());
        EXPECT_EQ(view.wait().type, fw::ui::EventType::CloseWindow);
        EXPECT_FALSE(view.pending()) << "one Esc gave more than one event";
      }
      view.hide();
    }
  }
  EXPECT_GE(buttons, 30);
}

}  // namespace
