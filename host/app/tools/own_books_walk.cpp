// knjige-own-books [FOLDER]: a firm's first steps with the program, in its real windows, shot as
// PNG files (docs/screenshots by default): the first start's question, the form of the new books'
// firm, the main window of the new books, the import of the firm's partners, chart of accounts and
// postings (the sample files of docs/primeri), the partner's card with its totals, and a
// calculation taken over from the imported card and computed.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "host/app/books.h"
#include "host/app/desktop/desktop.h"
#include "host/app/desktop/mainwindow.h"
#include "host/app/ledger_windows.h"
#include "host/app/modules.h"
#include "host/app/settings_windows.h"
#include "host/app/tools/scratch_folder.h"
#include "host/dormat/database.h"
#include "host/merdal/merdal.h"
#include "interest/calculation_form.h"
#include "interest/calculations.h"
#include "interest/changes.h"

namespace fs = std::filesystem;
namespace t = fw::qt::testing;

namespace {

// Types into control `n` of a window as the user does: the focus there, the text, Enter.
void typeInto(QWidget* w, int n, const QString& text) {
  QWidget* c = t::control(w, n);
  c->setFocus(Qt::TabFocusReason);
  t::focusArrives(c);
  if (auto* e = qobject_cast<QLineEdit*>(c)) e->selectAll();
  t::type(c, text);
  t::press(c, Qt::Key_Return);
}

// The walk: where its pictures go, the firm's downloaded tables, and whether every step went as the
// user would see it.
struct Walk {
  fs::path out;
  fs::path downloads;
  fw::ErrorClass& errors;
  fw::IniClass& settings;
  int rc = 0;

  void shoot(QWidget* w, const char* name) {
    QApplication::processEvents();
    const fs::path file = out / name;
    if (!w->grab().save(QString::fromStdString(file.string()), "PNG")) {
      std::cerr << "Slika " << file << " nije upisana.\n";
      rc = 1;
    }
    std::cout << file.string() << "\n";
  }

  void check(t::Driver& d, const char* what) {
    if (!d.ok()) {
      std::cerr << what << ": " << d.report();
      rc = 1;
    }
  }

  // The first start: the question, then the firm's form.
  void firstStart(host::FirmData& firm) {
    t::Driver d(60000);
    d.on("Knjige", [&](QWidget* w) {
      shoot(w, "own-first-start.png");
      for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text().startsWith(QStringLiteral("&Nove"))) t::click(b);
    });
    d.run([&] {
      if (host::choose("Ovo je prvo pokretanje programa: knjige još ne postoje.\n\nDa li da napravim nove, prazne knjige "
                       "za vašu firmu (upisaćete podatke o firmi), ili knjige demo firme za isprobavanje programa?",
                       {"&Nove knjige za moju firmu", "&Demo firma", "&Kraj rada"}) != 0)
        rc = 1;
    });
    check(d, "prvo pokretanje");
    t::Driver f(60000);
    f.on("Nove knjige – podaci o firmi", [&](QWidget* w) {
      using namespace host::update_firma;
      typeInto(w, Naziv, QStringLiteral("Pekara „Žito“ d.o.o."));
      typeInto(w, Adresa, QStringLiteral("Kralja Petra 3"));
      typeInto(w, Mesto, QStringLiteral("Užice"));
      typeInto(w, Pib, QStringLiteral("104052135"));
      typeInto(w, Mb, QStringLiteral("07024681"));
      typeInto(w, Godina, QStringLiteral("2024"));
    });
    f.on("Nove knjige – podaci o firmi", [&](QWidget* w) {
      shoot(w, "own-firm-form.png");
      t::click(t::control(w, host::update_firma::Ok));
    });
    f.run([&] { host::noveKnjige(errors, settings, firm); });
    check(f, "podaci o firmi");
  }

  // The firm's three tables, partners and accounts before the postings that name them.
  void importTables(host::MainWindow& main) {
    struct Table {
      int item;  // of the drop list, from 0
      const char* file;
      const char* shot;
    };
    for (const Table& tb : {Table{0, "komitenti.csv", nullptr}, Table{1, "konta.csv", nullptr},
                            Table{2, "knjizenja.csv", "own-import-postings.png"}}) {
      t::Driver d(60000);
      d.on("Uvoz iz knjigovodstva", [&, tb](QWidget* w) {
        using namespace host::uvoz_knjigovodstva;
        auto* kind = qobject_cast<QComboBox*>(t::control(w, Vrsta));
        kind->setCurrentIndex(tb.item);
        emit kind->activated(tb.item);
      });
      d.on("Uvoz iz knjigovodstva", [&, tb](QWidget* w) {
        using namespace host::uvoz_knjigovodstva;
        typeInto(w, Datoteka, QString::fromStdString((downloads / tb.file).string()));
        if (tb.shot) shoot(w, "own-import-form.png");
        t::click(t::control(w, Ok));
      });
      d.on("Uvoz iz knjigovodstva", [&, tb](QWidget* w) {  // what was imported
        if (tb.shot) shoot(w, tb.shot);
        t::press(w, Qt::Key_Return);
      });
      d.run([&] { main.entry("UvozKnjigovodstva")->trigger(); });
      check(d, tb.file);
    }
  }

  // The card a bookkeeper looks at before computing.
  void card(host::MainWindow& main) {
    t::Driver d(60000);
    d.on("KARTICA KOMITENTA", [&](QWidget* w) {
      shoot(w, "own-card.png");
      t::press(t::control(w, merdal::browse_kartica::List), Qt::Key_Escape);
    });
    d.run([&] { main.entry("BrowseKARTICA")->trigger(); });
    check(d, "kartica");
  }

  // A calculation of the whole imported card, computed.
  void calculation(host::MainWindow& main) {
    using namespace tolvex;
    t::Driver d(60000);
    d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::press(t::control(w, browse_kamobr::List), Qt::Key_Insert); });
    d.on("Form KAMOBR", [&](QWidget* w) { typeInto(w, update_kamobr::Sintetika, QStringLiteral("201")); });
    d.on("Form KAMOBR", [&](QWidget* w) { typeInto(w, update_kamobr::Analitika, QStringLiteral("101")); });
    d.on("Form KAMOBR", [&](QWidget* w) { typeInto(w, update_kamobr::Datum, QStringLiteral("30.06.24")); });
    d.on("Form KAMOBR", [&](QWidget* w) { t::click(t::control(w, update_kamobr::ButtonPreuzmiKarticu)); });
    d.on("Form KAMOBR", [&](QWidget* w) {
      typeInto(w, update_kamobr::Opis, QStringLiteral("Kartica od 01.01.24"));
      shoot(w, "own-calculation-form.png");
      t::click(t::control(w, update_kamobr::Ok));
    });
    d.on("Form KAMOBR", [&](QWidget* w) { t::press(w, Qt::Key_Return); });  // the postings taken over
    d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::click(t::control(w, browse_kamobr::ButtonStavke)); });
    d.on("STAVKE ZA OBRAČUN KAMATA", [&](QWidget* w) {  // computed, it goes back to the calculations
      shoot(w, "own-calculation-changes.png");
      t::click(t::control(w, browse_promene::ButtonObracun));
    });
    d.on("OBRAČUNI KAMATA", [&](QWidget* w) {
      shoot(w, "own-calculations.png");
      t::click(t::control(w, browse_kamobr::ButtonVidiObracun));
    });
    d.on("OBRAČUN KAMATE", [&](QWidget* w) {
      shoot(w, "own-calculation.png");
      t::press(t::control(w, 1), Qt::Key_Escape);
    });
    d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::press(t::control(w, browse_kamobr::List), Qt::Key_Escape); });
    d.run([&] { main.entry("BrowseKAMOBR")->trigger(); });
    check(d, "obračun");
  }
};

// The walk in new books made in the folder: the first start, the books made, the main window and
// its steps.
int walk(int argc, char** argv, const fs::path& out, const fs::path& folder, const fs::path& downloads) {
  fw::StderrSink sink;
  fw::ErrorClass errors(&sink);
  fw::IniClass settings("knjige.INI");
  host::Module tolvex("tolvex");
  host::Module pavren("pavren");
  tolvex.init(&errors, &settings);
  pavren.init(&errors, &settings);

  QApplication app(argc, argv);
  fw::qt::setupApplication(app);
  fw::qt::QtFrontEnd ui;
  fw::ui::MessageBoxSink boxes;
  errors.setSink(&boxes);
  Walk w{out, downloads, errors, settings};
  host::FirmData firm;
  w.firstStart(firm);
  dormat::DbSettings db;
  db.file = (folder / "knjige.db").string();
  const std::string rates = host::programFolder() + "/statutory-rates-demo.csv";
  dormat::createBooks(db, [&] { host::seedNewBooks(tolvex, rates, firm); });
  {
    host::MainWindow main(tolvex, pavren, errors, settings);
    ui.setMainWidget(&main);
    main.setNote("Napravljene su nove knjige firme „" + firm.name + "“.");
    main.show();
    t::focusArrives(main.startButton("BrowseKARTICA"));
    w.shoot(&main, "own-main-window.png");
    w.importTables(main);
    w.card(main);
    w.calculation(main);
    ui.setMainWidget(nullptr);
  }
  pavren.kill();
  tolvex.kill();
  dormat::disconnect();
  return w.rc;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path out = fs::absolute(argc > 1 ? argv[1] : "docs/screenshots");
  const fs::path samples = fs::absolute(argc > 2 ? argv[2] : "docs/primeri");
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::error_code ec;
  fs::create_directories(out, ec);
  std::optional<tools::ScratchFolder> scratch;
  try {
    scratch.emplace("knjige-own-books");
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  const fs::path folder = scratch->path();
  // The tables as a bookkeeper has them, downloaded from the firm's program.
  const fs::path downloads = folder / "Preuzimanja";
  fs::create_directories(downloads, ec);
  for (const char* f : {"komitenti.csv", "konta.csv", "knjizenja.csv"}) fs::copy_file(samples / f, downloads / f, ec);
  int rc = 0;
  try {
    rc = walk(argc, argv, out, folder, downloads);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    rc = 1;
  }
  return rc;
}
