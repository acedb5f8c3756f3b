// Qt's own dialogs in Serbian: the file, folder, printer, page set-up, colour and font dialogs as the
// program opens them show the program's translation, with Qt's nearest one behind it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>

#include <functional>
#include <memory>

#include "framework/qt/qtfrontend.h"

namespace {

// Every text a dialog shows: labels, buttons, group and tab captions.
QStringList textsOf(QWidget* w) {
  // findChildren() walks the whole tree below the dialog and takes hidden widgets too, so a label
  // on a tab page that is not in front is also collected. Captions keep their & marks, which is
  // why the expected texts below carry them.
  QStringList out;
  for (QLabel* l : w->findChildren<QLabel*>()) out << l->text();
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) out << b->text();
  for (QGroupBox* g : w->findChildren<QGroupBox*>()) out << g->title();
  for (QTabWidget* t : w->findChildren<QTabWidget*>())
    for (int i = 0; i < t->count(); ++i) out << t->tabText(i);
  out << w->windowTitle();
  return out;
}

// translate() takes the context and then the source text, and returns the source text itself when
// no translator knows the pair. A Serbian answer therefore proves that a translator had it.
TEST(QtTranslations, TheProgramsTranslationComesFirstAndQtsNearestBehindIt) {
  // The test program was set up as the desktop program is (runInApplication).
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Sačuvaj"));
  EXPECT_EQ(QCoreApplication::translate("QPrintWidget", "Printer"), QStringLiteral("Štampač"));
  EXPECT_EQ(QCoreApplication::translate("QShortcut", "PgDown"), QStringLiteral("PgDown"));  // as the key is marked
  EXPECT_EQ(QCoreApplication::translate("QPageSize", "Envelope DL"), QStringLiteral("Kuverta DL"));  // from Qt's own
}

// Both lists are matched against whole texts, since QStringList::contains() compares complete
// entries. A label with Cancel inside a longer sentence would not count, and &Save is a different
// text from Save.
TEST(QtTranslations, QtsOwnDialogsSpeakSerbian) {
  // The print and page set-up dialogs work on this printer through a pointer, so it is declared
  // outside the loop and outlives them.
  QPrinter printer;
  struct Case {
    const char* name;
    // A factory and not a ready dialog: a case's dialog is built when its turn comes in the loop,
    // which then owns it.
    std::function<QDialog*()> make;
    QStringList serbian;  // texts it shows
    QStringList english;  // texts it must not show
  };
  const Case cases[] = {
      {"file",
       [] {
         auto* d = new QFileDialog(nullptr, QStringLiteral("Snimanje"));
         // A native dialog is drawn by the platform and has no Qt labels or buttons for textsOf()
         // to find, so Qt's own widgets are asked for here and in the folder, colour and font
         // cases.
         d->setOption(QFileDialog::DontUseNativeDialog);
         d->setAcceptMode(QFileDialog::AcceptSave);
         return d;
       },
       {QStringLiteral("&Ime datoteke:"), QStringLiteral("Vrsta datoteka:"), QStringLiteral("&Sačuvaj"), QStringLiteral("Otkaži")},
       {QStringLiteral("Cancel"), QStringLiteral("&Save"), QStringLiteral("File &name:")}},
      {"folder (the export's folder button)",
       [] {
         auto* d = new QFileDialog(nullptr, QStringLiteral("Fascikla za izvoz virmana"));
         d->setOption(QFileDialog::DontUseNativeDialog);
         // Directory mode changes the texts of the same dialog class: the name label becomes
         // Fascikla: and the accept button &Izaberi.
         d->setFileMode(QFileDialog::Directory);
         d->setOption(QFileDialog::ShowDirsOnly);
         return d;
       },
       {QStringLiteral("Fascikla:"), QStringLiteral("&Izaberi"), QStringLiteral("Otkaži")},
       {QStringLiteral("Cancel"), QStringLiteral("&Choose"), QStringLiteral("Directory:")}},
      {"printer", [&] { return new QPrintDialog(&printer); },
       {QStringLiteral("Štampač"), QStringLiteral("Š&tampaj"), QStringLiteral("Otkaži"), QStringLiteral("Broj primeraka:")},
       {QStringLiteral("Printer"), QStringLiteral("Cancel"), QStringLiteral("&Print")}},
      {"page set-up", [&] { return new QPageSetupDialog(&printer); },
       {QStringLiteral("Papir"), QStringLiteral("Položaj"), QStringLiteral("Uspravno"), QStringLiteral("Margine")},
       {QStringLiteral("Paper"), QStringLiteral("Portrait"), QStringLiteral("Cancel")}},
      {"colour",
       [] {
         auto* d = new QColorDialog;
         d->setOption(QColorDialog::DontUseNativeDialog);
         return d;
       },
       {QStringLiteral("&Osnovne boje"), QStringLiteral("&Crvena:"), QStringLiteral("U redu"), QStringLiteral("Otkaži")},
       {QStringLiteral("&Basic colors"), QStringLiteral("Cancel")}},
      {"font",
       [] {
         auto* d = new QFontDialog;
         d->setOption(QFontDialog::DontUseNativeDialog);
         return d;
       },
       {QStringLiteral("&Veličina"), QStringLiteral("Primer"), QStringLiteral("Efekti"), QStringLiteral("Otkaži")},
       {QStringLiteral("&Size"), QStringLiteral("Sample"), QStringLiteral("Cancel")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> d(c.make());
    d->show();
    // Showing a dialog queues events; they are run before the texts are read.
    QApplication::processEvents();
    const QStringList shown = textsOf(d.get());
    for (const QString& s : c.serbian) EXPECT_TRUE(shown.contains(s)) << s.toStdString() << " in " << shown.join(" | ").toStdString();
    for (const QString& s : c.english) EXPECT_FALSE(shown.contains(s)) << s.toStdString();
    d->hide();
  }
}

}  // namespace
