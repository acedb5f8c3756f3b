// The rate windows of the interest module on the desktop front end, driven through their widgets
// as a bookkeeper would: the list of rate types, its rates, a new rate in the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QInputDialog>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <filesystem>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/data/database.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "framework/qt/windowview.h"
#include "framework/ui/frontend.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/module.h"
#include "interest/rate_windows.h"

namespace {

namespace bv = tolvex::browse_vkam;
namespace uv = tolvex::update_vkam;
namespace bk = tolvex::browse_kstope;
namespace uk = tolvex::update_kstope;

namespace t = fw::qt::testing;


// Gives null for a widget of another class, such as a message box or a file dialog. The steps use
// the result directly, so they call it on the program's own windows alone.
fw::qt::WindowView* view(QWidget* w) { return dynamic_cast<fw::qt::WindowView*>(w); }

// The colour in the middle of the right end of a widget, where no text is drawn.
QColor backgroundOf(QWidget* w) {
  // The widget is drawn into an image, so the colour read is the one really painted, style sheet
  // included. In an image 100 wide and 20 high the pixel read is (94, 10).
  QImage img = w->grab().toImage();
  return img.pixelColor(img.width() - 6, img.height() / 2);
}

::testing::AssertionResult hasFocusLook(QWidget* w) {
  // The first test that fails ends the function with its own message, so a failure tells whether
  // the widget, the mark, the bold text or the colour is missing. The colour must match exactly.
  if (!w) return ::testing::AssertionFailure() << "no widget";
  if (!w->property("knjFocus").toBool()) return ::testing::AssertionFailure() << w->objectName().toStdString() << " has no focus look";
  if (!w->font().bold()) return ::testing::AssertionFailure() << "text is not bold";
  QColor c = backgroundOf(w);
  if (c != QColor(fw::qt::kFocusColor)) return ::testing::AssertionFailure() << "background is " << c.name().toStdString();
  return ::testing::AssertionSuccess();
}

// Every test starts with a database of its own holding two rate types and no rates. Settings, the
// working year, environment variables and files on disk lie outside it, so a test that changes one
// of them puts it back itself.
class QtRateWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A ":memory:" database lasts as long as its connection. It is attached first because the
    // inserts below need it.
    dormat::attach(fw::openSqlite(":memory:"));
    tolvex::errors().setSink(&boxes_);
    // Errors of the interest tables go to the module's handler, and from there to boxes_. This
    // stands before the first insert, so the inserts in addType already run with it.
    for (std::string_view name : dormat::interestTables()) dormat::fileManager(name)->setErrors(&tolvex::errors());
    // The order matters to the tests: type 1 stands in row 0 of the list and type 2 in row 1, the
    // row that they click.
    addType(1, "Zakonska zatezna kamata");
    addType(2, "Ugovorna kamata");
    dormat::G().GLOBALREQUEST = 0;
  }
  void TearDown() override {
    // The tables get their own handler back and the sink is cleared while boxes_ still exists,
    // since the handler is reached through a function and not owned by the fixture.
    for (std::string_view name : dormat::interestTables()) dormat::fileManager(name)->setErrors(&dormat::ownErrors());
    tolvex::errors().setSink(nullptr);
    dormat::disconnect();
  }
  static void addType(std::uint8_t vk, const char* opis) {
    // The record is shared by the whole program, so it is emptied first; otherwise fields not set
    // here would keep the values of the row before.
    dormat::VKAM_DEF().clear();
    dormat::VKAM().VK = vk;
    dormat::VKAM().OPIS = opis;
    // A failed ASSERT leaves only addType, so SetUp goes on to its end, but GoogleTest then skips
    // the body of the test.
    ASSERT_EQ(dormat::VKAM_FM().insert(), fw::Result::Ok);
  }
  static std::int64_t rates(std::uint8_t vk) {
    // Counts in the table itself by SQL, so the check depends neither on what a list shows nor on
    // the shared KSTOPE record.
    return fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM KSTOPE WHERE VK=?", {static_cast<std::int64_t>(vk)}));
  }
  static QString cell(QWidget* table, int row, int column) {
    auto* t = qobject_cast<QTableView*>(table);
    // Row and column count from 0, and the text is the one displayed: a rate of 1 reads
    // "1,000000". The local t hides the namespace t inside this function.
    return t->model()->index(row, column).data().toString();
  }
  fw::ui::MessageBoxSink boxes_;
  fw::qt::QtFrontEnd ui_;
};

// All steps are laid down before run opens the window. Each step ends with the input that leads to
// the next one, and the next step checks what came of it.
TEST_F(QtRateWindowsTest, ANewRateTypedIntoTheFormOfTheSecondType) {
  t::Driver d;
  d.on("VRSTE KAMATNIH STOPA", [](QWidget* w) {
    QWidget* list = t::control(w, bv::List);
    ASSERT_NE(qobject_cast<QTableView*>(list), nullptr);
    EXPECT_EQ(qobject_cast<QTableView*>(list)->model()->rowCount(), 2);
    EXPECT_EQ(cell(list, 1, 1), QStringLiteral("Ugovorna kamata"));
    EXPECT_TRUE(list->property("knjFocus").toBool());  // the list has the focus first
    t::click(list, Qt::LeftButton, t::rowPoint(list, 1));
  });
  d.on("VRSTE KAMATNIH STOPA", [](QWidget* w) {
    EXPECT_TRUE(qobject_cast<QTableView*>(t::control(w, bv::List))->selectionModel()->isRowSelected(1, {}));
    t::click(t::control(w, bv::ButtonStope));
  });
  d.on("KAMATNE STOPE", [](QWidget* w) {
    // The label shows that the type picked in the first list reached this window. The list is
    // empty because SetUp adds types but no rates.
    EXPECT_EQ(qobject_cast<QLabel*>(t::control(w, bk::Opis))->text(), QStringLiteral("Ugovorna kamata"));
    EXPECT_EQ(qobject_cast<QTableView*>(t::control(w, bk::List))->model()->rowCount(), 0);
    t::press(t::control(w, bk::List), Qt::Key_Insert);
  });
  d.on("Record Will Be Added", [](QWidget* w) {
    // The level comes first: its group has the look, the monthly level is chosen.
    EXPECT_TRUE(hasFocusLook(view(w)->controlWidget(uk::Level)));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(t::control(w, uk::Mesecni))->isChecked());
    EXPECT_FALSE(t::control(w, uk::GStopa)->isEnabled());
    EXPECT_TRUE(t::control(w, uk::MStopa)->isEnabled());
    // The key goes to the widget that holds the focus, which need not be the group widget that
    // carries the look.
    t::press(QApplication::focusWidget(), Qt::Key_Return);  // Enter moves on like Tab
  });
  d.on("Record Will Be Added", [](QWidget* w) {
    QWidget* datum = t::control(w, uk::Datum);
    EXPECT_TRUE(t::focusArrives(datum));
    EXPECT_TRUE(hasFocusLook(datum));
    // The look must leave the old control as well as reach the new one.
    EXPECT_FALSE(view(w)->controlWidget(uk::Level)->property("knjFocus").toBool());
    QLabel* marker = view(w)->focusMarker();
    EXPECT_TRUE(marker->isVisible());
    // Both geometries are in the coordinates of the parent widget. The marker has to end left of
    // the entry, and their middles may differ by up to 4 pixels in height.
    EXPECT_LT(marker->geometry().right(), datum->geometry().left());
    EXPECT_NEAR(marker->geometry().center().y(), datum->geometry().center().y(), 4);
    t::type(datum, QStringLiteral("15.3.23"));
    t::press(datum, Qt::Key_Return);
  });
  d.on("Record Will Be Added", [](QWidget* w) {
    // The annual entry is closed at this level: the focus goes on to the monthly one.
    QWidget* monthly = t::control(w, uk::MStopa);
    EXPECT_TRUE(t::focusArrives(monthly));
    // The date was typed as 15.3.23; on leaving the entry it is rewritten with a two-digit month.
    EXPECT_EQ(qobject_cast<QLineEdit*>(t::control(w, uk::Datum))->text(), QStringLiteral("15.03.23"));
    t::type(monthly, QStringLiteral("1"));
    t::press(monthly, Qt::Key_Return);
  });
  d.on("Record Will Be Added", [](QWidget* w) {
    // The form works out the annual rate by compounding the monthly one over the days of the month
    // of the date. March has 31 days, so 1 % gives 1.01 to the power 365/31 (about 11.77), less 1:
    // about 12.43 %. The 365.0 keeps the division from being cut to 11.
    EXPECT_EQ(qobject_cast<QLineEdit*>(t::control(w, uk::GStopa))->text().toStdString(),
              fw::format((std::pow(1.01, 365.0 / 31) - 1) * 100, "n17.4"));
    t::click(t::control(w, uk::Ok));
  });
  d.on("KAMATNE STOPE", [](QWidget* w) {
    QWidget* list = t::control(w, bk::List);
    ASSERT_EQ(qobject_cast<QTableView*>(list)->model()->rowCount(), 1);
    EXPECT_EQ(cell(list, 0, 0), QStringLiteral("15.03.23"));
    // Column 2 holds the monthly rate as typed; the annual one would read about 12.43.
    EXPECT_EQ(cell(list, 0, 2), QStringLiteral("1,000000"));
    t::press(list, Qt::Key_Escape);
  });
  // Esc has closed the rates and now closes the types, which lets BROWSEVKAM return and run come
  // to its end.
  d.on("VRSTE KAMATNIH STOPA", [](QWidget* w) { t::press(t::control(w, bv::List), Qt::Key_Escape); });
  d.run([&] { BROWSEVKAM(); });
  ASSERT_TRUE(d.ok()) << d.report();
  // The new rate must be stored under the chosen type and leave the other without any.
  EXPECT_EQ(rates(1), 0);
  ASSERT_EQ(rates(2), 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A date typed into the rate list key by key moves the list to it and shows in the status bar;
// after an insert the list stands on the new rate.
TEST_F(QtRateWindowsTest, TheRateListGoesToATypedDateAndStandsOnANewRate) {
  // The working year is global and not reset by the fixture, so it is set back to 0 after the run,
  // ahead of the ASSERT that could leave the test early.
  fw::setWorkingYear(2023);
  for (int m = 0; m < 20; ++m) {
    dormat::KSTOPE_DEF().clear();
    // One rate on the first of each month: m = 0 gives 1.1.2022, m = 11 gives 1.12.2022, m = 12
    // gives 1.1.2023 and m = 19 gives 1.8.2023. The values are matched to the record's members by
    // position. All are annual ("Godišnji"), and the form for a new rate starts from that level.
    dormat::KSTOPE() = dormat::KstopeRecord{1, "Godišnji", fw::dayFromDate(2022 + m / 12, 1 + m % 12, 1), 10, 0, 0, 0};
    ASSERT_EQ(dormat::KSTOPE_FM().insert(), fw::Result::Ok);
  }
  auto highlighted = [](QWidget* list) {
    auto* table = qobject_cast<QTableView*>(list);
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    // With nothing selected the text is empty, so the comparison in the step fails with a readable
    // message.
    return rows.isEmpty() ? QString() : cell(list, rows.front().row(), 0);
  };
  auto status = [](QWidget* w) {
    auto* bar = w->findChild<QStatusBar*>();
    // The first label of the status bar is read; a window without a bar or labels gives an empty
    // text.
    const QList<QLabel*> zones = bar ? bar->findChildren<QLabel*>() : QList<QLabel*>{};
    return zones.isEmpty() ? QString() : zones.front()->text();
  };
  t::Driver d;
  d.on("KAMATNE STOPE", [](QWidget* w) { t::type(t::control(w, bk::List), QStringLiteral("1.6.22")); });
  d.on("KAMATNE STOPE", [&](QWidget* w) {
    // 1.6.22 is the rate of m = 5, not the first row. The list shows it with two-digit parts,
    // while the status bar keeps the characters as typed.
    EXPECT_EQ(highlighted(t::control(w, bk::List)), QStringLiteral("01.06.22"));
    EXPECT_EQ(status(w), QStringLiteral("1.6.22"));
    t::press(t::control(w, bk::List), Qt::Key_Insert);
  });
  d.on("Record Will Be Added", [](QWidget* w) {
    QWidget* datum = t::control(w, uk::Datum);
    t::click(datum);
    EXPECT_TRUE(t::focusArrives(datum));
    t::type(datum, QStringLiteral("15.3.23"));
    t::press(datum, Qt::Key_Return);
  });
  d.on("Record Will Be Added", [](QWidget* w) {
    QWidget* annual = t::control(w, uk::GStopa);  // at the level of the type's last rate
    EXPECT_TRUE(t::focusArrives(annual));
    t::type(annual, QStringLiteral("1"));
    t::click(t::control(w, uk::Ok));
  });
  d.on("KAMATNE STOPE", [&](QWidget* w) {
    // The new date falls between the rates of 1.3.23 and 1.4.23, so neither the first nor the last
    // rate would pass for it.
    EXPECT_EQ(highlighted(t::control(w, bk::List)), QStringLiteral("15.03.23"));
    t::press(t::control(w, bk::List), Qt::Key_Escape);
  });
  // The rate list is opened without the list of types, so the type is set in the shared record.
  // SetUp left 2 there, and the 20 rates belong to type 1.
  dormat::VKAM().VK = 1;
  d.run([&] { BROWSEKSTOPE(); });
  fw::setWorkingYear(0);
  ASSERT_TRUE(d.ok()) << d.report();
  EXPECT_EQ(rates(1), 21);
}

TEST_F(QtRateWindowsTest, AWindowReopensAtItsSavedSizeAndRestoringWritesNothing) {
  QSize grown;
  QRect listGrown;
  t::Driver first;
  // The size is changed in one step and read in the next, so that the layout can follow in
  // between.
  first.on("VRSTE KAMATNIH STOPA", [](QWidget* w) { w->resize(w->width() + 140, w->height() + 90); });
  first.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) {
    grown = w->size();
    listGrown = view(w)->controlWidget(bv::List)->geometry();
    w->close();  // the close box
  });
  first.run([&] { BROWSEVKAM(); });
  ASSERT_TRUE(first.ok()) << first.report();
  auto saved = tolvex::settings().fetchWindow("BrowseVKAM");
  ASSERT_TRUE(saved.has_value());
  // Taken after the first run has saved the placement; the second run must leave the whole text
  // unchanged.
  const std::string before = tolvex::settings().text();

  QSize reopened;
  QRect listReopened;
  QSize natural;
  fw::WindowPlacement reopenedPlacement;
  t::Driver second;
  second.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) {
    // The values are copied out while the window is open, to be compared after run has closed it.
    reopened = w->size();
    listReopened = view(w)->controlWidget(bv::List)->geometry();
    natural = view(w)->naturalSize();
    reopenedPlacement = view(w)->placement();
    t::press(t::control(w, bv::List), Qt::Key_Escape);
  });
  second.run([&] { BROWSEVKAM(); });
  ASSERT_TRUE(second.ok()) << second.report();
  // Sizes are kept in dialog units: the window comes back within one unit of where it was left.
  const fw::qt::Units u = fw::qt::unitsFor(QApplication::font());
  // Turning pixels into units and back can lose a part of a unit. With 1.75 pixels to a unit, for
  // example, a difference of 2 pixels is allowed. The placement below is already in units, so it
  // must match exactly.
  EXPECT_LE(std::abs(reopened.width() - grown.width()), std::ceil(u.x));
  EXPECT_LE(std::abs(reopened.height() - grown.height()), std::ceil(u.y));
  EXPECT_LE(std::abs(listReopened.width() - listGrown.width()), std::ceil(u.x));
  EXPECT_EQ(reopenedPlacement.width, saved->width);
  EXPECT_EQ(reopenedPlacement.height, saved->height);
  // With a natural width of 400 the list must be wider than 340, that is, half the window plus the
  // 140 pixels added.
  EXPECT_GT(listReopened.width(), natural.width() / 2 + 140);  // the list took the room
  EXPECT_EQ(tolvex::settings().text(), before);                // the same placement came back
  // The settings outlast the test, so the saved size is taken out again and other tests open the
  // window at its natural size.
  tolvex::settings().remove("BrowseVKAM", fw::keys::Width);
  tolvex::settings().remove("BrowseVKAM", fw::keys::Height);
}

TEST_F(QtRateWindowsTest, ALayoutSavedThroughFormatSetupIsOfferedAtOnceAndWhenTheListOpensAgain) {
  std::filesystem::remove("Formats.FDB");  // the layouts of this folder: none yet
  auto openFormats = [](QWidget* w) {
    QWidget* list = t::control(w, bv::List);
    t::contextMenu(list, t::rowPoint(list, 0));
  };
  // Makes the step for the chooser with the layout expected to be in use. The pointer is kept as
  // it is, so the text must live until the step runs, as a literal does. The chooser is rejected
  // to leave the choice as it was.
  auto offers = [](const char* inUse) {
    return [inUse](QWidget* dlg) {
      auto* chooser = qobject_cast<QInputDialog*>(dlg);
      ASSERT_NE(chooser, nullptr);
      EXPECT_EQ(chooser->comboBoxItems(), QStringList{QStringLiteral("Siroki")});
      EXPECT_EQ(chooser->textValue(), QString::fromUtf8(inUse));
      chooser->reject();
    };
  };
  int widened = 0;
  t::Driver first;
  first.on("VRSTE KAMATNIH STOPA", openFormats);
  first.onPopup([](QWidget* menu) { EXPECT_TRUE(t::chooseMenuItem(menu, QStringLiteral("Format Setup..."))); });
  first.on("Podešavanje rasporeda liste", [&](QWidget* dlg) {
    t::type(dlg->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("Siroki"));
    auto* width = dlg->findChild<QSpinBox*>(QStringLiteral("width1"));
    ASSERT_NE(width, nullptr);
    // Kept outside the step, because the second run compares the column with it. The box "width1"
    // belongs to the first column, which the table counts as column 0, and its value is in units,
    // not pixels.
    widened = width->value() + 60;
    width->setValue(widened);
    for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
      if (b->text() == QStringLiteral("U redu")) b->click();
  });
  first.on("VRSTE KAMATNIH STOPA", openFormats);
  first.onPopup([](QWidget* menu) { EXPECT_TRUE(t::chooseMenuItem(menu, QStringLiteral("List Formats"))); });
  first.on("Rasporedi liste", offers("Siroki"));
  first.on("VRSTE KAMATNIH STOPA", [](QWidget* w) { t::press(t::control(w, bv::List), Qt::Key_Escape); });
  first.run([&] { BROWSEVKAM(); });
  ASSERT_TRUE(first.ok()) << first.report();

  // The list opens again (as after a restart, the layouts are read from the file anew).
  t::Driver again;
  again.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) {
    auto* table = qobject_cast<QTableView*>(t::control(w, bv::List));
    const fw::qt::Units u = view(w)->units();
    EXPECT_EQ(table->columnWidth(0), u.px(widened));  // the layout is in use
    QWidget* list = t::control(w, bv::List);
    t::contextMenu(list, t::rowPoint(list, 0));
  });
  again.onPopup([](QWidget* menu) { EXPECT_TRUE(t::chooseMenuItem(menu, QStringLiteral("List Formats"))); });
  again.on("Rasporedi liste", offers("Siroki"));
  again.on("VRSTE KAMATNIH STOPA", [](QWidget* w) { t::press(t::control(w, bv::List), Qt::Key_Escape); });
  again.run([&] { BROWSEVKAM(); });
  ASSERT_TRUE(again.ok()) << again.report();
  std::filesystem::remove("Formats.FDB");
}

TEST_F(QtRateWindowsTest, PrintingTheRatesCancelsThePrinterQuietlyAndWritesAPdfWhereTheUserSeesIt) {
  // The user's documents folder, as the desktop names it, in the tests' own folder.
  namespace fs = std::filesystem;
  // HOME and XDG_CONFIG_HOME are what Qt reads on Linux to find the documents folder. With both
  // moved here, the real user's folders and their configured names play no part.
  const fs::path home = fs::current_path() / "korisnik";
  fs::create_directories(home / "Documents");
  const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QByteArray::fromStdString(home.string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
  dormat::KSTOPE_DEF().clear();
  // Type 2 is row 1 of the list clicked below, and its number is also the end of the expected file
  // name, IspisKSTOPA-2.pdf.
  dormat::KSTOPE().VK = 2;
  dormat::KSTOPE().DATUM = fw::dayFromDate(2023, 3, 15);
  dormat::KSTOPE().MGD = "Mesečni";
  dormat::KSTOPE().M_STOPA = 1;
  ASSERT_EQ(dormat::KSTOPE_FM().insert(), fw::Result::Ok);
  const fs::path pdf = home / "Documents" / "IspisKSTOPA-2.pdf";
  const QString preview = QStringLiteral("Pregled pre štampe: IspisKSTOPA");

  t::Driver d(60000);
  d.on("VRSTE KAMATNIH STOPA", [](QWidget* w) {
    QWidget* list = t::control(w, bv::List);
    t::click(list, Qt::LeftButton, t::rowPoint(list, 1));
  });
  d.on("VRSTE KAMATNIH STOPA", [](QWidget* w) { t::click(t::control(w, bv::ButtonStope)); });
  d.on("KAMATNE STOPE", [](QWidget* w) { t::click(t::control(w, bk::ButtonIspis)); });
  d.on(preview, [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("print"))->click(); });
  d.on(QStringLiteral("Štampanje: IspisKSTOPA"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  d.on(preview, [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("pdf"))->click(); });  // no message came
  d.on(QStringLiteral("Snimanje izveštaja u PDF datoteku"), [&](QWidget* w) {
    auto* files = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->selectedFiles().value(0).toStdString(), pdf.string());
    // accept is protected in QFileDialog, so it is called by name as a slot, which takes the
    // proposed file name unchanged.
    QMetaObject::invokeMethod(files, "accept");
  });
  d.on("KAMATNE STOPE", [&](QWidget* box) {
    // The message bears the same title as the list window behind it, so the cast proves that the
    // step got the message.
    auto* m = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text().toStdString(), "Izveštaj je upisan u PDF datoteku " + pdf.string() + ".");
    t::answer(box, "ok");
  });
  d.on(preview, [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("close"))->click(); });  // still open
  d.on("KAMATNE STOPE", [](QWidget* w) { t::press(t::control(w, bk::List), Qt::Key_Escape); });
  d.on("VRSTE KAMATNIH STOPA", [](QWidget* w) { t::press(t::control(w, bv::List), Qt::Key_Escape); });
  d.run([&] { BROWSEVKAM(); });
  // The environment belongs to the whole process, so it is restored before the ASSERT that could
  // end the test.
  qputenv("HOME", oldHome);
  // A null value means that the variable was not set at all; it is removed again, since writing it
  // back would leave it defined but empty.
  if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", oldConfig);
  ASSERT_TRUE(d.ok()) << d.report();
  EXPECT_TRUE(fs::exists(pdf));
}

}  // namespace
