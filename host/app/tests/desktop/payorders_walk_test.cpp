// The payment-order work on the desktop front end, by keyboard alone as a bookkeeper does it: the
// firm's account, a creditor with an account, a series, two orders, the total, a query, its HALCOM
// file and the series to a PDF file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "framework/ui/frontend.h"
#include "framework/ui/query.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "payorders/creditors.h"
#include "payorders/debtor_accounts.h"
#include "payorders/ebank_export.h"
#include "payorders/module.h"
#include "payorders/order_form.h"
#include "payorders/orders.h"
#include "payorders/series.h"

namespace {

namespace fs = std::filesystem;
namespace t = fw::qt::testing;
namespace bd = pavren::browse_duz_racuni;
namespace bp = pavren::browse_poverioci;
namespace up = pavren::unos_poverioca;
namespace bs = pavren::browse_vir_serije;
namespace us = pavren::unos_serije_vir;
namespace iz = pavren::izrada;
namespace uv = pavren::unos_virmana;

const fw::DayNumber kToday = fw::dayFromDate(2025, 3, 5);

class QtPayOrdersWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dormat::attach(fw::openSqlite(":memory:"));
    pavren::errors().setSink(&boxes_);
    for (std::string_view name : dormat::paymentTables())
      if (fw::FileManager* fm = dormat::fileManager(name)) fm->setErrors(&pavren::errors());
    fw::setTodayOverride(kToday);
    dormat::Globals& g = dormat::G();
    g.NAZIVFIRME = "Šećerana „Đurđevak“ d.o.o.";
    g.ADRESA = "Žička 12";
    g.MESTO = "Čačak";
    g.GLOBALREQUEST = 0;
  }
  void TearDown() override {
    fw::setTodayOverride(0);
    for (std::string_view name : dormat::paymentTables())
      if (fw::FileManager* fm = dormat::fileManager(name)) fm->setErrors(&dormat::ownErrors());
    pavren::errors().setSink(nullptr);
    dormat::disconnect();
  }
  fw::ui::MessageBoxSink boxes_;
  fw::qt::QtFrontEnd ui_;
};

int rows(QWidget* list) { return qobject_cast<QTableView*>(list)->model()->rowCount(); }
QString label(QWidget* w, int n) { return qobject_cast<QLabel*>(t::control(w, n))->text(); }

// Types into control n once the focus has come to it, then presses a key (Enter by default).
std::function<void(QWidget*)> typeAt(int n, QString text, Qt::Key then = Qt::Key_Return) {
  return [n, text, then](QWidget* w) {
    QWidget* c = t::control(w, n);
    EXPECT_TRUE(t::focusArrives(c)) << "control " << n << " of " << w->windowTitle().toStdString();
    if (!text.isEmpty()) t::type(c, text);
    t::press(c, then);
  };
}
// A key on control n once it has the focus.
std::function<void(QWidget*)> keyAt(int n, Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) {
  return [n, key, m](QWidget* w) {
    QWidget* c = t::control(w, n);
    EXPECT_TRUE(t::focusArrives(c)) << "control " << n << " of " << w->windowTitle().toStdString() << ", the focus on "
                                    << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    t::press(c, key, m);
  };
}
// A key on whatever has the focus in an editor of a list's row, once the row is being edited.
std::function<void(QWidget*)> typeInRow(QString text, Qt::Key then = Qt::Key_Return) {
  return [text, then](QWidget*) {
    QWidget* editor = nullptr;
    for (int i = 0; i < 100 && !qobject_cast<QLineEdit*>(editor); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      editor = QApplication::focusWidget();
    }
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    t::type(editor, text);
    t::press(editor, then);
  };
}

TEST_F(QtPayOrdersWalkTest, FromACreditorToTheBanksFileAndThePrintedSeriesByKeyboard) {
  const fs::path exportFile = fs::absolute("nalozi.txt");
  const fs::path pdfFile = fs::absolute("serija.pdf");
  fs::remove(exportFile);
  fs::remove(pdfFile);

  // The firm's account, edited in the list.
  t::Driver accounts;
  accounts.on("LISTA TEKUCIH RACUNA", keyAt(bd::List, Qt::Key_Insert));
  // A wrong control number first: the warning, "Ne", and the row is corrected where it is.
  accounts.on("LISTA TEKUCIH RACUNA", typeInRow(QStringLiteral("205-1234567-40")));
  accounts.on("LISTA TEKUCIH RACUNA", [](QWidget* box) { t::answer(box, "no"); });
  accounts.on("LISTA TEKUCIH RACUNA", [](QWidget*) {
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "the focus is not in the row";
    t::press(editor, Qt::Key_Backspace);
  });
  accounts.on("LISTA TEKUCIH RACUNA", typeInRow(QStringLiteral("1")));
  accounts.on("LISTA TEKUCIH RACUNA", [](QWidget* w) {
    EXPECT_EQ(rows(t::control(w, bd::List)), 1);
    t::press(t::control(w, bd::List), Qt::Key_Escape);
  });
  accounts.run([] { BROWSEDUZRACUNI(); });
  ASSERT_TRUE(accounts.ok()) << accounts.report();

  // A creditor with an account.
  t::Driver creditor;
  creditor.on("KOMITENTI", keyAt(bp::List, Qt::Key_Insert));
  creditor.on("Adding a NAZIVI Record", typeAt(up::Sifra, QStringLiteral("201")));
  creditor.on("Adding a NAZIVI Record", typeAt(up::Naziv, QStringLiteral("Agrohemija Čačak")));
  creditor.on("Adding a NAZIVI Record", typeAt(up::Adresa, QStringLiteral("Ljubićska 18")));
  creditor.on("Adding a NAZIVI Record", typeAt(up::Sediste, QStringLiteral("Čačak")));
  creditor.on("Adding a NAZIVI Record", typeAt(up::Pib, QStringLiteral("104345672")));
  creditor.on("Adding a NAZIVI Record", keyAt(up::Ok, Qt::Key_Return));
  creditor.on("KOMITENTI", [](QWidget* w) {
    EXPECT_EQ(rows(t::control(w, bp::List)), 1);
    EXPECT_EQ(label(w, bp::Naziv), QStringLiteral("Agrohemija Čačak"));
    t::press(t::control(w, bp::List), Qt::Key_Tab);  // on to the accounts
  });
  creditor.on("KOMITENTI", keyAt(bp::Accounts, Qt::Key_Insert));
  creditor.on("KOMITENTI", typeInRow(QStringLiteral("170-3000456-52")));
  // A second account begun and given up: one Esc ends the row, the next closes the window.
  creditor.on("KOMITENTI", [](QWidget* w) {
    EXPECT_EQ(rows(t::control(w, bp::Accounts)), 1);
    t::press(t::control(w, bp::Accounts), Qt::Key_Insert);
  });
  creditor.on("KOMITENTI", typeInRow(QStringLiteral("160-"), Qt::Key_Escape));
  creditor.on("KOMITENTI", [](QWidget* w) {
    QWidget* accounts = t::control(w, bp::Accounts);
    EXPECT_TRUE(t::focusArrives(accounts));  // the row is given up: the focus is the list's again
    EXPECT_EQ(rows(accounts), 1);
    t::press(accounts, Qt::Key_Escape);
  });
  creditor.run([] { BROWSEPOVERIOCI(); });
  ASSERT_TRUE(creditor.ok()) << creditor.report();

  // A series with its number left empty, two orders, the query, the export and the print.
  const QString form = QStringLiteral("Adding a VIRMANI Record");
  t::Driver d(60000);
  d.on("IZABERI SERIJU VIRMANA", keyAt(bs::List, Qt::Key_Insert));
  d.on("Record Will Be Added  (New)", typeAt(us::Datum, QStringLiteral("5.3.25")));
  d.on("Record Will Be Added  (New)", typeAt(us::Opis, QStringLiteral("Dobavljači, mart")));
  d.on("Record Will Be Added  (New)", keyAt(us::Ok, Qt::Key_Return));
  d.on("IZABERI SERIJU VIRMANA", keyAt(bs::List, Qt::Key_Tab));
  d.on("IZABERI SERIJU VIRMANA", keyAt(bs::ButtonObrada, Qt::Key_Return));
  // The first order: the creditor by a part of its name, the accounts by their first digit. The
  // form reads as it is laid out, the debtor's half first; Enter goes from field to field, past the
  // lookup and the today buttons, to OK.
  d.on("LISTA VIRMANA", keyAt(iz::List, Qt::Key_Insert));
  d.on(form, typeAt(uv::S1, QStringLiteral("Plaćanje računa RN-117")));
  d.on(form, typeAt(uv::S2, QString()));
  d.on(form, typeAt(uv::S3, QString()));
  d.on(form, typeAt(uv::P1, QStringLiteral("Agro")));
  d.on("KOMITENTI", keyAt(bp::List, Qt::Key_Return));
  d.on(form, typeAt(uv::Sh, QStringLiteral("221")));
  d.on(form, typeAt(uv::Iznos, QStringLiteral("2.500,00")));
  d.on(form, typeAt(uv::RacRacun, QStringLiteral("2"), Qt::Key_Return));
  d.on(form, typeAt(uv::Mz, QString()));
  d.on(form, typeAt(uv::Pozivz, QString()));
  d.on(form, typeAt(uv::RpoRacun, QStringLiteral("1"), Qt::Key_Return));
  d.on(form, typeAt(uv::Mo, QStringLiteral("97")));
  d.on(form, typeAt(uv::Pozivo, QStringLiteral("44-794")));
  d.on(form, typeAt(uv::Datumv, QString()));
  d.on(form, typeAt(uv::Hitno, QString()));
  d.on(form, typeAt(uv::QrSvrha, QString()));
  d.on(form, keyAt(uv::Ok, Qt::Key_Return));
  // The second order: the creditor through the lookup button, which Tab reaches.
  d.on("LISTA VIRMANA", keyAt(iz::List, Qt::Key_Insert));
  d.on(form, typeAt(uv::S1, QStringLiteral("Avans")));
  d.on(form, typeAt(uv::S2, QString()));
  d.on(form, typeAt(uv::S3, QString()));
  d.on(form, keyAt(uv::P1, Qt::Key_Tab));
  d.on(form, keyAt(uv::CallLookup, Qt::Key_Return));
  d.on("KOMITENTI", keyAt(bp::List, Qt::Key_Return));
  d.on(form, [](QWidget* w) {
    EXPECT_EQ(qobject_cast<QLineEdit*>(t::control(w, uv::P3))->text(), QStringLiteral("Čačak"));
    keyAt(uv::CallLookup, Qt::Key_Tab)(w);
  });
  d.on(form, typeAt(uv::Sh, QStringLiteral("289")));
  d.on(form, typeAt(uv::Iznos, QStringLiteral("750")));
  d.on(form, typeAt(uv::RacRacun, QStringLiteral("2"), Qt::Key_Return));
  d.on(form, typeAt(uv::Mz, QString()));
  d.on(form, typeAt(uv::Pozivz, QString()));
  d.on(form, typeAt(uv::RpoRacun, QStringLiteral("1"), Qt::Key_Tab));
  d.on(form, keyAt(uv::Mo, Qt::Key_Tab));
  d.on(form, keyAt(uv::Pozivo, Qt::Key_Tab));
  d.on(form, keyAt(uv::Datumv, Qt::Key_Tab));
  d.on(form, keyAt(uv::Button8, Qt::Key_Tab));
  d.on(form, keyAt(uv::Hitno, Qt::Key_Tab));
  d.on(form, keyAt(uv::QrSvrha, Qt::Key_Tab));
  d.on(form, keyAt(uv::Ok, Qt::Key_Return));
  // The total and the count; the query of the orders over 1.000,00 (the fifth row: the amount).
  d.on("LISTA VIRMANA", [](QWidget* w) {
    EXPECT_EQ(rows(t::control(w, iz::List)), 2);
    EXPECT_EQ(label(w, iz::Ukupno), QStringLiteral("3.250,00"));
    EXPECT_EQ(label(w, iz::Ukvirmana), QStringLiteral("2"));
    t::press(t::control(w, iz::List), Qt::Key_U, Qt::AltModifier);
  });
  for (int row = 1; row <= 4; ++row) d.on("UPIT", keyAt(fw::ui::QueryForm::entry(row), Qt::Key_Tab));
  d.on("UPIT", typeAt(fw::ui::QueryForm::entry(5), QStringLiteral(">1.000,00"), Qt::Key_Tab));
  d.on("UPIT", [](QWidget* w) { t::press(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_U, Qt::AltModifier); });
  d.on("LISTA VIRMANA", [](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, iz::List)));
    EXPECT_EQ(rows(t::control(w, iz::List)), 1);
    EXPECT_EQ(label(w, iz::Ukupno), QStringLiteral("2.500,00"));
    EXPECT_EQ(label(w, iz::Ukvirmana), QStringLiteral("1"));
    t::press(t::control(w, iz::List), Qt::Key_H, Qt::AltModifier);  // HALCOM by its letter
  });
  d.on("IZABERI IME DATOTEKE ZA IZVOZ VIRMANA", [&](QWidget* w) {
    QWidget* name = t::control(w, 1);
    EXPECT_TRUE(t::focusArrives(name));
    t::press(name, Qt::Key_A, Qt::ControlModifier);
    t::type(name, QString::fromStdString(exportFile.string()));  // the whole path
    t::press(name, Qt::Key_Return);
  });
  d.on("IZABERI IME DATOTEKE ZA IZVOZ VIRMANA", keyAt(2, Qt::Key_Return));  // OK
  d.on("LISTA VIRMANA", [&](QWidget* box) {  // how many orders went into which file
    auto* m = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text().toStdString(), "Izvezeno naloga: 1 (ukupno 2.500,00) u datoteku „" + exportFile.string() + "“.");
    t::press(box, Qt::Key_Return);
  });
  // The series on the order form by its letter, then PDF in the preview.
  d.on("LISTA VIRMANA", [](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, iz::List)));
    t::press(t::control(w, iz::List), Qt::Key_E, Qt::AltModifier);
  });
  d.on("Pregled pre štampe: IspisVirmanav", [](QWidget* w) { QTest::keyClick(w, Qt::Key_P, Qt::AltModifier); });
  d.on("Snimanje izveštaja u PDF datoteku", [&](QWidget* w) {
    QLineEdit* name = nullptr;
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
      if (e->isVisible() && (!name || e->hasFocus())) name = e;
    ASSERT_NE(name, nullptr);
    name->selectAll();
    t::type(name, QString::fromStdString(pdfFile.string()));
    // The offscreen platform has no window manager to give the list its activation back once the
    // file dialog has closed, as a desktop does.
    QTimer::singleShot(300, [] {
      if (QWidget* m = QApplication::activeModalWidget()) QApplication::setActiveWindow(m);
    });
    t::press(name, Qt::Key_Return);
  });
  d.on("LISTA VIRMANA", [&](QWidget* box) {  // where the series was written
    auto* m = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text().toStdString(), "Izveštaj je upisan u PDF datoteku " + pdfFile.string() + ".");
    t::press(box, Qt::Key_Return);
  });
  d.on("Pregled pre štampe: IspisVirmanav", [](QWidget* w) { t::press(w, Qt::Key_Escape); });  // the preview stays open
  d.on("LISTA VIRMANA", [](QWidget* w) {
    EXPECT_TRUE(t::focusArrives(t::control(w, iz::List)));
    t::press(t::control(w, iz::List), Qt::Key_Escape);
  });
  d.on("IZABERI SERIJU VIRMANA", keyAt(bs::List, Qt::Key_Escape));
  d.run([] { BROWSEVIRSERIJE(); });
  ASSERT_TRUE(d.ok()) << d.report();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  EXPECT_EQ(fw::toText(fw::queryValue(fw::threadDatabase(), "SELECT GROUP_CONCAT(RB || ':' || IZNOS || ':' || RACUND || "
                                                            "':' || RACUNP, ',') FROM VIRMANI")),
            "1:2500.0:205-1234567-41:170-3000456-52,2:750.0:205-1234567-41:170-3000456-52");
  std::ifstream in(exportFile, std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(file.size(), pavren::kHalcomLineBytes);  // the one order over 1.000,00
  EXPECT_EQ(file.substr(0, 18), "170000000300045652");
  EXPECT_EQ(file.substr(136, 13), "0000000250000");
  EXPECT_EQ(file.substr(149, 8), "9744-794");
  EXPECT_EQ(file.substr(174, 6), "050325");
  std::ifstream pdf(pdfFile, std::ios::binary);
  std::string head(4, '\0');
  pdf.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  fs::remove(exportFile);
  fs::remove(pdfFile);
}

}  // namespace
