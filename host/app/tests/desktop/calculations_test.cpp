// A calculation from start to end on the desktop front end, by keyboard only: a new calculation
// with an empty number, a document taken over, the changes computed, the totals in the list, the
// lines, the printout to a PDF file, and the deletion.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>

#include <filesystem>

#include "framework/core/picture.h"
#include "framework/data/database.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "framework/ui/frontend.h"
#include "host/app/demo.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/calculation_form.h"
#include "interest/calculation_view.h"
#include "interest/calculations.h"
#include "interest/changes.h"
#include "interest/module.h"

namespace {

namespace t = fw::qt::testing;
namespace bk = tolvex::browse_kamobr;
namespace bp = tolvex::browse_promene;
namespace vo = tolvex::vidi_obracun;

// Rows and columns count from zero. A widget that is not a table, or a cell outside it, gives an
// empty string, so a wrong control shows up as a failed comparison and not as a crash.
QString cell(QWidget* table, int row, int column) {
  auto* v = qobject_cast<QTableView*>(table);
  return v && v->model() ? v->model()->index(row, column).data().toString() : QString();
}
// A result of -1 tells a missing table from an empty one, which has 0 rows.
int rowCount(QWidget* table) {
  auto* v = qobject_cast<QTableView*>(table);
  return v && v->model() ? v->model()->rowCount() : -1;
}
QString labelText(QWidget* w, int control) {
  auto* l = qobject_cast<QLabel*>(t::control(w, control));
  return l ? l->text() : QString();
}
// Types into the widget that has the focus and moves on with Enter.
void typeAndEnter(const QString& text) {
  // The widget is looked up once so that the text and the Enter go to the same field even if
  // typing moves the focus.
  QWidget* f = QApplication::focusWidget();
  ASSERT_NE(f, nullptr);
  t::type(f, text);
  t::press(f, Qt::Key_Return);
}
// The key goes to whatever has the focus, so callers first wait for the intended control with
// focusArrives.
void enter() { t::press(QApplication::focusWidget(), Qt::Key_Return); }
// Steps that Tab through a window until control `n` has the focus, as a user walks the tab order
// (each Tab is a step: the runtime moves the focus between them), then press Enter on it.
void tabToAndPress(t::Driver& d, const QString& title, int n) {
  // All 14 steps are queued in advance because the distance is not known yet. For a control three
  // Tabs away the first three steps press Tab and the other eleven find the focus in place and do
  // nothing. The lambdas copy n, since they run after this function has returned.
  for (int i = 0; i < 14; ++i)
    d.on(title, [n](QWidget* w) {
      if (!t::focusArrives(t::control(w, n), 50)) t::press(QApplication::focusWidget(), Qt::Key_Tab);
    });
  // The final step waits for the default time, and a failure tells where the focus stopped.
  d.on(title, [n](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, n))) << "the tab order does not reach control " << n << "; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"))
        << " of " << (QApplication::focusWidget() ? QApplication::focusWidget()->window()->windowTitle().toStdString() : "");
    enter();
  });
}
// A button of a dialog of the toolkit (target choice, preview) by its caption, pressed by keyboard.
void pressButton(QWidget* dialog, const QString& caption) {
  // The caption must match exactly, with its ampersand, which keeps "&PDF" apart from "&PDF
  // datoteka".
  for (auto* b : dialog->findChildren<QAbstractButton*>())
    if (b->text() == caption) {
      b->setFocus();
      t::focusArrives(b, 500);
      t::press(b, Qt::Key_Space);
      // The press may close the dialog, so the loop must not go on to its other buttons.
      return;
    }
  ADD_FAILURE() << "no button " << caption.toStdString();
}

// The attached database, the error sink and GLOBALREQUEST are shared by the whole program, so each
// test sets them up afresh. The module is made after the database is attached and released before
// it is disconnected.
class QtCalculationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dormat::attach(fw::openSqlite(":memory:"));
    tolvex_ = std::make_unique<host::Module>("tolvex");  // for the demo's rate conversion and engine
    host::seedDemo(*tolvex_, host::programFolder() + "/statutory-rates-demo.csv");
    // Start from an empty list of calculations, with the ledger of the demo books.
    for (const char* table : {"KAMSTA", "KAMPRO", "KAMOBR"}) fw::execute(fw::threadDatabase(), std::string("DELETE FROM ") + table);
    tolvex::errors().setSink(&boxes_);
    dormat::G().GLOBALREQUEST = 0;
  }
  void TearDown() override {
    // The sink points at a member of this fixture, so it has to be taken out before the fixture is
    // destroyed.
    tolvex::errors().setSink(nullptr);
    tolvex_.reset();
    dormat::disconnect();
  }
  static std::int64_t count(const char* table) {
    return fw::toInt(fw::queryValue(fw::threadDatabase(), std::string("SELECT COUNT(*) FROM ") + table));
  }

  std::unique_ptr<host::Module> tolvex_;
  fw::ui::MessageBoxSink boxes_;
  fw::qt::QtFrontEnd ui_;
};

TEST_F(QtCalculationsTest, ACalculationFromStartToEndByKeyboard) {
  const std::string pdf = (std::filesystem::current_path() / "obracun-1.pdf").string();
  std::filesystem::remove(pdf);
  QString kamata;
  t::Driver d(30000);
  d.on("OBRAČUNI KAMATA", [](QWidget* w) {
    QWidget* list = t::control(w, bk::List);
    EXPECT_TRUE(t::focusArrives(list));
    EXPECT_EQ(rowCount(list), 0);
    EXPECT_FALSE(t::control(w, bk::ButtonStavke)->isEnabled());
    t::press(list, Qt::Key_Insert);
  });
  // The number stays empty; account, partner, date; the rate type is the first one.
  d.on("Form KAMOBR", [](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, tolvex::update_kamobr::Broj)));
    enter();
  });
  d.on("Form KAMOBR", [](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, tolvex::update_kamobr::Sintetika)));
    typeAndEnter(QStringLiteral("201"));
  });
  d.on("Form KAMOBR", [](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, tolvex::update_kamobr::Analitika)));
    typeAndEnter(QStringLiteral("101"));
  });
  d.on("Form KAMOBR", [](QWidget* w) {
    EXPECT_EQ(labelText(w, tolvex::update_kamobr::Naziv), QStringLiteral("Mlekara Šabac a.d."));
    EXPECT_TRUE(t::focusArrives(t::control(w, tolvex::update_kamobr::Datum)));
    QLineEdit* datum = qobject_cast<QLineEdit*>(t::control(w, tolvex::update_kamobr::Datum));
    datum->selectAll();
    typeAndEnter(QStringLiteral("30.6.23"));
  });
  d.on("Form KAMOBR", [](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, tolvex::update_kamobr::Valuta)));
    enter();
  });
  // Enter passes over the take-over buttons beside the dates; Alt and the button's letter press it.
  d.on("Form KAMOBR", [](QWidget* w) {
    QWidget* preuzmi = t::control(w, tolvex::update_kamobr::ButtonPreuzmiRacun);
    EXPECT_TRUE(preuzmi->isVisible());
    EXPECT_TRUE(t::focusArrives(t::control(w, tolvex::update_kamobr::Opis)));
    t::press(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
  });
  d.on("IZABERI RAČUN ZA OBRAČUN KAMATE", [](QWidget* w) {
    QWidget* list = t::control(w, 1);
    EXPECT_TRUE(t::focusArrives(list));
    EXPECT_EQ(rowCount(list), 2);
    EXPECT_EQ(cell(list, 0, 1), QStringLiteral("200117001"));
    t::press(list, Qt::Key_Return);
  });
  d.on("Form KAMOBR", [](QWidget* w) {
    EXPECT_EQ(qobject_cast<QLineEdit*>(t::control(w, tolvex::update_kamobr::Opis))->text(), QStringLiteral("RN. 200117001"));
  });
  tabToAndPress(d, QStringLiteral("Form KAMOBR"), tolvex::update_kamobr::Ok);
  d.on("Form KAMOBR", [](QWidget* box) {
    ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
    EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(), QStringLiteral("Preuzete su stavke računa za obračun kamate"));
    t::press(box, Qt::Key_Return);
  });
  d.on("OBRAČUNI KAMATA", [](QWidget* w) {
    QWidget* list = t::control(w, bk::List);
    EXPECT_TRUE(t::focusArrives(list));
    EXPECT_EQ(rowCount(list), 1);
    EXPECT_EQ(cell(list, 0, 0), QStringLiteral("00001"));
    t::press(list, Qt::Key_F5);
  });
  d.on("STAVKE ZA OBRAČUN KAMATA", [](QWidget* w) {
    QWidget* list = t::control(w, bp::List);
    EXPECT_TRUE(t::focusArrives(list));
    EXPECT_EQ(rowCount(list), 3);
    EXPECT_EQ(labelText(w, bp::UkDug), QStringLiteral("184.500,00"));
    t::press(list, Qt::Key_Tab);
  });
  d.on("STAVKE ZA OBRAČUN KAMATA", [](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, bp::ButtonObracun)));
    enter();
  });
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) {
    QWidget* list = t::control(w, bk::List);
    EXPECT_TRUE(t::focusArrives(list));
    EXPECT_EQ(cell(list, 0, 7), QStringLiteral("184.500,00"));  // without reopening the list
    kamata = cell(list, 0, 8);
    EXPECT_NE(kamata, QStringLiteral("0,00"));
  });
  tabToAndPress(d, QStringLiteral("OBRAČUNI KAMATA"), bk::ButtonVidiObracun);
  d.on("OBRAČUN KAMATE", [&](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, vo::List)));
    EXPECT_GT(rowCount(t::control(w, vo::List)), 0);
    EXPECT_EQ(labelText(w, vo::UkKam), kamata);
  });
  tabToAndPress(d, QStringLiteral("OBRAČUN KAMATE"), vo::ButtonIspis);
  // The answer is where the pages go: the file dialog at once, no preview in between.
  d.on("Izlaz izveštaja", [](QWidget* box) { pressButton(box, QStringLiteral("&PDF datoteka")); });
  d.on("Snimanje izveštaja u PDF datoteku", [&](QWidget* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(pdf));
    t::press(name, Qt::Key_Return);
    // The offscreen platform has no window manager to give the window under the dialogs the keys back.
    QTimer::singleShot(100, [] {
      if (QWidget* m = QApplication::activeModalWidget()) m->activateWindow();
    });
  });
  d.on("OBRAČUN KAMATE", [&](QWidget* box) {  // where the calculation was written
    auto* m = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text().toStdString(), "Izveštaj je upisan u PDF datoteku " + pdf + ".");
    t::press(box, Qt::Key_Return);
  });
  d.on("OBRAČUN KAMATE", [](QWidget* w) { t::press(t::control(w, vo::List), Qt::Key_Escape); });
  d.on("OBRAČUNI KAMATA", [](QWidget* w) {
    QWidget* list = t::control(w, bk::List);
    EXPECT_TRUE(t::focusArrives(list));
    t::press(list, Qt::Key_D, Qt::ControlModifier);
  });
  d.on("OBRAČUNI KAMATA", [](QWidget* w) {
    EXPECT_TRUE(t::control(w, bk::ButtonObrisi)->isVisible());
    t::press(t::control(w, bk::List), Qt::Key_Backtab, Qt::ShiftModifier);
  });
  d.on("OBRAČUNI KAMATA", [](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, bk::ButtonObrisi)));
    enter();
  });
  d.on("OBRAČUNI KAMATA", [](QWidget* box) {
    ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
    EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(), QStringLiteral("Obrisati obračun 00001 sa svim stavkama?"));
    pressButton(box, QStringLiteral("&Da"));
  });
  d.on("OBRAČUNI KAMATA", [](QWidget* w) {
    QWidget* list = t::control(w, bk::List);
    EXPECT_EQ(rowCount(list), 0);
    EXPECT_FALSE(t::control(w, bk::ButtonObrisi)->isVisible());
    t::press(list, Qt::Key_Escape);
  });
  d.run([&] { BROWSEKAMOBR(); });
  ASSERT_TRUE(d.ok()) << d.report();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
  for (const char* table : {"KAMOBR", "KAMPRO", "KAMSTA"}) EXPECT_EQ(count(table), 0) << table;
  std::filesystem::remove(pdf);
}

}  // namespace
