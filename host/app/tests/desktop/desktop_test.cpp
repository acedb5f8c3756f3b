// The main window and the settings forms of the host program on the desktop front end, driven by
// keys and clicks as a bookkeeper would.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "framework/qt/windowview.h"
#include "framework/ui/resource.h"
#include "host/app/desktop/mainwindow.h"
#include "host/app/modules.h"
#include "host/app/procedures.h"
#include "host/app/settings_windows.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "host/app/tests/firm_books.h"

namespace {

namespace t = fw::qt::testing;
namespace uf = host::update_firma;

// The modules are loaded once for the whole program; their INIT acts once, so the objects it is
// handed live as long as the program.
struct Modules {
  fw::CaptureSink sink;
  fw::ErrorClass errors{&sink};
  fw::IniClass settings;
  host::Module tolvex{"tolvex"};
  host::Module pavren{"pavren"};
  Modules() {
    tolvex.init(&errors, &settings);
    pavren.init(&errors, &settings);
  }
};
Modules& modules() {
  static Modules* m = new Modules;  // released with the program
  return *m;
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { host::testing::openFirmBooks(); }
  void TearDown() override { dormat::disconnect(); }
  fw::ui::MessageBoxSink boxes_;
  fw::ErrorClass errors_{&boxes_};
  fw::IniClass settings_;
  fw::qt::QtFrontEnd ui_;
};

// The main window over the program's modules, shown, as the parent of the windows that open.
class HomeTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    main_ = std::make_unique<host::MainWindow>(modules().tolvex, modules().pavren, errors_, settings_);
    ui_.setMainWidget(main_.get());
    main_->show();
  }
  void TearDown() override {
    ui_.setMainWidget(nullptr);
    main_.reset();
    DesktopTest::TearDown();
  }
  std::unique_ptr<host::MainWindow> main_;
};

QString text(QWidget* w, const char* name) {
  auto* l = w->findChild<QLabel*>(QString::fromUtf8(name));
  return l ? l->text() : QStringLiteral("(none)");
}

TEST_F(HomeTest, TheMainWindowShowsTheFirmAndItsListsOneKeyAway) {
  Modules& m = modules();
  host::MainWindow& main = *main_;
  EXPECT_EQ(main.windowTitle(), QStringLiteral("Knjige – Mlekara „Šabac“ a.d."));
  EXPECT_EQ(text(&main, "firm"), QStringLiteral("Mlekara „Šabac“ a.d."));
  EXPECT_EQ(text(&main, "address"), QStringLiteral("Pocerska 2, Šabac"));
  EXPECT_EQ(text(&main, "period"), QStringLiteral("Radna godina 2023, period od 01.01.2023 do 31.12.2023"));
  // Every entry of the tables of procedures, in their order, each in its menu with its key and on
  // the start panel with its button (the tables' own order is pinned by the program's tests).
  const std::vector<host::MenuEntry> expected =
      host::menuEntries({&m.tolvex.procedures(), &m.tolvex.procedures("MERDAL"), &m.pavren.procedures()});
  ASSERT_EQ(main.entries().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const host::MainWindow::Entry& e = main.entries()[i];
    const dormat::MenuPlace& place = *expected[i].place;
    SCOPED_TRACE(e.name + " " + place.key);
    EXPECT_EQ(e.name, expected[i].procedure->name);
    EXPECT_EQ(e.place, &place);
    QAction* a = e.action;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromStdString(place.key)));  // shown beside the menu item
    EXPECT_TRUE(a->isEnabled());
    if (place.panel == dormat::Menu::None) {
      EXPECT_EQ(e.button, nullptr);
      continue;
    }
    QPushButton* b = e.button;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text().toStdString(), host::plainText(place.text));
    EXPECT_TRUE(b->toolTip().endsWith(QStringLiteral("(%1)").arg(QString::fromStdString(place.key))));
    auto* row = b->parentWidget();
    bool keyShown = false;
    for (QLabel* l : row->findChildren<QLabel*>(QStringLiteral("key")))
      keyShown = keyShown || l->text() == QString::fromStdString(place.key);
    EXPECT_TRUE(keyShown);
  }

  // The key opens the list over the main window; Enter on a start button does the same.
  t::Driver d;
  d.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) {
    EXPECT_EQ(w->parentWidget(), &main);
    t::press(t::control(w, 1), Qt::Key_Escape);
  });
  d.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) { t::press(t::control(w, 1), Qt::Key_Escape); });
  QPushButton* first = main.startButton("BrowseVKAM");
  ASSERT_TRUE(t::focusArrives(first));  // the start panel has the focus when the window opens
  d.run([&] {
    QTest::keyClick(first, Qt::Key_F2);
    ASSERT_TRUE(t::focusArrives(first));
    QTest::keyClick(first, Qt::Key_Return);
  });
  EXPECT_TRUE(d.ok()) << d.report();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &main);  // the keys are the main window's again
}

TEST_F(HomeTest, F1GivesTheHelpOfTheWindowInFocus) {
  host::MainWindow& main = *main_;
  auto helpSays = [](const QString& part) {
    return [part](QWidget* dlg) {
      EXPECT_EQ(dlg->objectName(), QStringLiteral("help"));
      auto* body = dlg->findChild<QLabel*>(QStringLiteral("helpText"));
      ASSERT_NE(body, nullptr);
      EXPECT_EQ(QString(body->text()).remove(QLatin1Char('\n')), QString(part).remove(QLatin1Char('\n')))
          << body->text().toStdString();
      t::press(dlg, Qt::Key_Escape);
    };
  };
  t::Driver d;
  d.on(QStringLiteral("Pomoć: Knjige – Mlekara „Šabac“ a.d."), helpSays(QString::fromStdString(main.helpText())));
  d.on("VRSTE KAMATNIH STOPA", [](QWidget* w) { t::press(t::control(w, 1), Qt::Key_F1); });
  // The list's own help, as its resource has it.
  const fw::ui::WindowResource* list = fw::ui::findWindow("tolvex$tolvex001", "P19$QUICKWINDOW");
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->help.empty());
  d.on(QStringLiteral("Pomoć: VRSTE KAMATNIH STOPA"), helpSays(QString::fromStdString(list->help)));
  d.on("VRSTE KAMATNIH STOPA", [](QWidget* w) { t::press(t::control(w, 1), Qt::Key_Escape); });
  QPushButton* first = main.startButton("BrowseVKAM");
  ASSERT_TRUE(t::focusArrives(first));
  d.run([&] {
    QTest::keyClick(first, Qt::Key_F1);
    ASSERT_TRUE(t::focusArrives(first));
    QTest::keyClick(first, Qt::Key_F2);
  });
  EXPECT_TRUE(d.ok()) << d.report();

  // A form: its help from any field.
  t::Driver form;
  form.on("Podaci o firmi", [](QWidget* w) { t::press(t::control(w, uf::Mesto), Qt::Key_F1); });
  form.on(QStringLiteral("Pomoć: Podaci o firmi"), helpSays(QString::fromStdString(host::updateFirmaWindow().help)));
  form.on("Podaci o firmi", [](QWidget* w) { t::press(t::control(w, uf::Naziv), Qt::Key_Escape); });
  form.run([&] { host::updateFirma(errors_, settings_); });
  EXPECT_TRUE(form.ok()) << form.report();
}

// ---- The settings forms on the desktop ----

fw::qt::WindowView* view(QWidget* w) { return dynamic_cast<fw::qt::WindowView*>(w); }

TEST_F(DesktopTest, TheFirmsFormTakesTheKeysOfEveryForm) {
  dormat::G().RAD_GOD = 2024;
  dormat::G().ODDATUMA = fw::dayFromDate(2024, 1, 1);
  dormat::G().DODATUMA = fw::dayFromDate(2024, 12, 31);
  // Each key from a field: where the focus goes, with the focus look; the form stays open.
  struct Case {
    int from;
    Qt::Key key;
    int to;
  };
  const Case cases[] = {
      {uf::Naziv, Qt::Key_Return, uf::Adresa}, {uf::Adresa, Qt::Key_Down, uf::Mesto},
      {uf::Mesto, Qt::Key_Up, uf::Adresa},     {uf::Od, Qt::Key_Enter, uf::Do},
      {uf::Sistem, Qt::Key_Return, uf::Rok},
      {uf::Rok, Qt::Key_Return, uf::Ok},  // the last field: on to OK, nothing saved yet
  };
  t::Driver d;
  for (const Case& c : cases) {
    d.on("Podaci o firmi", [c](QWidget* w) {
      QWidget* from = t::control(w, c.from);
      from->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(t::focusArrives(from));
      t::press(from, c.key);
    });
    d.on("Podaci o firmi", [c](QWidget* w) {
      QWidget* to = t::control(w, c.to);
      EXPECT_TRUE(t::focusArrives(to)) << "from " << c.from << " to " << c.to;
      EXPECT_TRUE(to->property("knjFocus").toBool());
      EXPECT_TRUE(to->font().bold());
      EXPECT_FALSE(t::control(w, c.from)->property("knjFocus").toBool());
      EXPECT_TRUE(view(w)->focusMarker()->isVisible());
    });
  }
  // A date typed whole stays as typed; Enter on OK saves and closes.
  d.on("Podaci o firmi", [](QWidget* w) {
    auto* od = qobject_cast<QLineEdit*>(t::control(w, uf::Od));
    od->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(t::focusArrives(od));
    od->selectAll();
    t::type(od, QStringLiteral("15.06.2024"));
    t::press(od, Qt::Key_Return);
  });
  d.on("Podaci o firmi", [](QWidget* w) {
    EXPECT_EQ(qobject_cast<QLineEdit*>(t::control(w, uf::Od))->text(), QStringLiteral("15.06.2024"));
    QWidget* ok = t::control(w, uf::Ok);
    ok->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(t::focusArrives(ok));
    t::press(ok, Qt::Key_Return);
  });
  std::uint8_t response = 0;
  d.run([&] { response = host::updateFirma(errors_, settings_); });
  ASSERT_TRUE(d.ok()) << d.report();
  EXPECT_EQ(response, fw::RESP_COMPLETED);
  dormat::loadFirmSettings();
  EXPECT_EQ(dormat::G().ODDATUMA, fw::dayFromDate(2024, 6, 15));
}

TEST_F(DesktopTest, TheDatabaseFormStoresThePostgresDialect) {
  t::Driver d;
  d.on("Baza podataka", [](QWidget* w) {
    auto* kind = qobject_cast<QComboBox*>(t::control(w, host::update_baza::Vrsta));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->count(), 2);
    kind->setCurrentIndex(1);
    emit kind->activated(1);
  });
  d.on("Baza podataka", [](QWidget* w) {
    QWidget* file = t::control(w, host::update_baza::Datoteka);
    EXPECT_FALSE(file->isEnabled());
    auto* dialect = qobject_cast<QComboBox*>(t::control(w, host::update_baza::Jezik));
    ASSERT_NE(dialect, nullptr);
    EXPECT_TRUE(dialect->isEnabled());
    EXPECT_EQ(dialect->itemText(1), QStringLiteral("PostgreSQL"));
    dialect->setCurrentIndex(1);
    emit dialect->activated(1);
  });
  d.on("Baza podataka", [](QWidget* w) {
    QWidget* veza = t::control(w, host::update_baza::Veza);
    veza->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(t::focusArrives(veza));
    t::type(veza, QStringLiteral("Driver=PostgreSQL Unicode;Server=s;Database=knjige;UID=knjige"));
    t::press(veza, Qt::Key_Return);
  });
  d.on("Baza podataka", [](QWidget* w) { t::click(t::control(w, host::update_baza::Ok)); });
  d.on("Baza podataka", [](QWidget* box) { t::answer(box, "ok"); });  // from the next start on
  d.run([&] { host::updateBaza(errors_, settings_); });
  ASSERT_TRUE(d.ok()) << d.report();
  EXPECT_EQ(settings_.fetch("Database", "Dialect", ""), "postgresql");
  EXPECT_EQ(settings_.fetch("Database", "Driver", ""), "odbc");
}

// The Kamate menu offers the import of a rate table (the form itself is a runtime window, tested
// with the headless front end).
TEST_F(HomeTest, TheKamateMenuOffersTheImportOfARateTable) {
  QAction* entry = main_->findChild<QAction*>(QStringLiteral("UvozStopa"));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isEnabled());
  EXPECT_EQ(entry->text(), QStringLiteral("&Uvoz tabele kamatnih stopa..."));
  bool underKamate = false;
  for (QAction* m : main_->menuBar()->actions())
    if (m->menu() && m->text() == QStringLiteral("&Kamate")) underKamate = m->menu()->actions().contains(entry);
  EXPECT_TRUE(underKamate);
}

}  // namespace
