// knjige-screenshots [FOLDER]: the main window, the rate windows, a rate list after an insert (which
// leaves the calculations of that rate type marked), the firm's and the database's settings forms,
// a window's help, the calculation windows with NOVI OBRAČUNI and the payment-order windows on the
// demo books, and a walk of both modules by the keyboard alone, rendered into PNG files
// (docs/screenshots by default), as a reader of the documentation sees them.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <functional>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "host/app/demo.h"
#include "host/app/desktop/mainwindow.h"
#include "host/app/modules.h"
#include "host/app/settings_windows.h"
#include "host/app/tools/scratch_folder.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/calculation_form.h"
#include "interest/calculation_view.h"
#include "interest/calculations.h"
#include "interest/changes.h"
#include "interest/new_calculations.h"
#include "interest/takeover.h"
#include "interest/rate_windows.h"
#include "payorders/order_form.h"

namespace fs = std::filesystem;
namespace t = fw::qt::testing;
namespace bv = tolvex::browse_vkam;
namespace uv = tolvex::update_vkam;
namespace bk = tolvex::browse_kstope;
namespace uk = tolvex::update_kstope;

namespace {

// The calculation windows on the demo books: the list, a new calculation's form with its partner,
// the open-item list and one document's postings, the changes and the form of one, the lines.
void calculationWindows(const host::Module& tolvex, const std::function<void(QWidget*, const char*)>& shoot, int& rc) {
  auto focused = [] { return QApplication::focusWidget(); };
  t::Driver d(60000);
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) {
    shoot(w, "browse-kamobr.png");
    t::press(t::control(w, tolvex::browse_kamobr::List), Qt::Key_Insert);
  });
  d.on("Form KAMOBR", [&](QWidget*) { t::press(focused(), Qt::Key_Return); });
  d.on("Form KAMOBR", [&](QWidget*) {
    t::type(focused(), QStringLiteral("201"));
    t::press(focused(), Qt::Key_Return);
  });
  d.on("Form KAMOBR", [&](QWidget*) {
    t::type(focused(), QStringLiteral("103"));
    t::press(focused(), Qt::Key_Return);
  });
  d.on("Form KAMOBR", [&](QWidget* w) {
    shoot(w, "form-kamobr.png");
    t::click(t::control(w, tolvex::update_kamobr::ButtonPreuzmiRacun));
  });
  d.on("IZABERI RAČUN ZA OBRAČUN KAMATE", [&](QWidget* w) {
    shoot(w, "preuzmi-stavke.png");
    t::click(t::control(w, tolvex::preuzmi_stavke::ButtonVidiStavke));
  });
  d.on("STAVKE VEZE", [&](QWidget* w) {
    shoot(w, "vidi-stavke.png");
    t::press(t::control(w, tolvex::vidi_stavke::List), Qt::Key_Escape);
  });
  d.on("IZABERI RAČUN ZA OBRAČUN KAMATE", [&](QWidget* w) { t::press(t::control(w, tolvex::preuzmi_stavke::List), Qt::Key_Escape); });
  d.on("Form KAMOBR", [&](QWidget* w) { t::click(t::control(w, tolvex::update_kamobr::Cancel)); });
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::press(t::control(w, tolvex::browse_kamobr::List), Qt::Key_F5); });
  d.on("STAVKE ZA OBRAČUN KAMATA", [&](QWidget* w) {
    shoot(w, "browse-promene.png");
    t::press(t::control(w, tolvex::browse_promene::List), Qt::Key_Return);
  });
  d.on("Record Will Be Changed", [&](QWidget* w) {
    shoot(w, "form-kampro.png");
    t::click(t::control(w, tolvex::update_kampro::Cancel));
  });
  d.on("STAVKE ZA OBRAČUN KAMATA", [&](QWidget* w) { t::press(t::control(w, tolvex::browse_promene::List), Qt::Key_Escape); });
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::click(t::control(w, tolvex::browse_kamobr::ButtonVidiObracun)); });
  d.on("OBRAČUN KAMATE", [&](QWidget* w) {
    shoot(w, "vidi-obracun.png");
    t::press(t::control(w, tolvex::vidi_obracun::List), Qt::Key_Escape);
  });
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::click(t::control(w, tolvex::browse_kamobr::ButtonNovi)); });
  d.on("NOVI OBRAČUNI", [&](QWidget* w) {
    QWidget* konto = t::control(w, tolvex::novi_obracuni::Konto);
    konto->setFocus(Qt::TabFocusReason);
    t::focusArrives(konto);
    t::type(konto, QStringLiteral("201"));
    t::press(konto, Qt::Key_Return);
  });
  d.on("NOVI OBRAČUNI", [&](QWidget* w) {
    shoot(w, "novi-obracuni.png");
    t::click(t::control(w, tolvex::novi_obracuni::Cancel));
  });
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::press(t::control(w, tolvex::browse_kamobr::List), Qt::Key_Escape); });
  d.run([&] { tolvex.call("BROWSEKAMOBR"); });
  if (!d.ok()) {
    std::cerr << d.report();
    rc = 1;
  }
}


// The payment-order windows on the demo books: the series, the orders of the urgent series, an
// order, the creditors with their accounts and the firm's accounts, with the forms of each.
bool shootPayOrders(const host::Module& pavren, const std::function<void(QWidget*, const char*)>& shoot) {
  bool ok = true;
  auto run = [&](const char* procedure, std::uint8_t request, t::Driver& d) {
    dormat::G().GLOBALREQUEST = request;
    d.run([&] { pavren.call(procedure); });
    if (!d.ok()) {
      std::cerr << procedure << ": " << d.report();
      ok = false;
    }
  };
  const auto escape = [](QWidget* w) { t::press(t::control(w, 1), Qt::Key_Escape); };
  {
    t::Driver d(60000);
    d.on("IZABERI SERIJU VIRMANA", [&](QWidget* w) {
      shoot(w, "browse-virserije.png");
      for (int i = 0; i < 3; ++i) t::press(t::control(w, 1), Qt::Key_Down);  // series 4, the urgent orders
      t::press(t::control(w, 1), Qt::Key_Return);
    });
    d.on("Record Will Be Changed  (4)", [&](QWidget* w) {
      shoot(w, "form-serija.png");
      t::click(t::control(w, 10));  // Cancel
    });
    d.on("IZABERI SERIJU VIRMANA", [&](QWidget* w) { t::click(t::control(w, 11)); });  // OBRADA VIRMANA
    d.on("LISTA VIRMANA", [&](QWidget* w) {
      shoot(w, "izrada.png");
      t::press(t::control(w, 1), Qt::Key_Return);
    });
    d.on("Changing a VIRMANI Record", [&](QWidget* w) {
      shoot(w, "form-virman.png");
      t::click(t::control(w, pavren::unos_virmana::Cancel));
    });
    d.on("LISTA VIRMANA", escape);
    d.on("IZABERI SERIJU VIRMANA", escape);
    run("BROWSEVIRSERIJE", 0, d);
  }
  {
    t::Driver d(60000);
    d.on("KOMITENTI", [&](QWidget* w) {
      shoot(w, "browse-poverioci.png");
      t::press(t::control(w, 1), Qt::Key_Return);
    });
    d.on("Changing a NAZIVI Record", [&](QWidget* w) {
      shoot(w, "form-poverilac.png");
      t::click(t::control(w, 14));  // Cancel
    });
    d.on("KOMITENTI", escape);
    run("BROWSEPOVERIOCI", 0, d);
  }
  {
    t::Driver d(60000);
    d.on("LISTA TEKUCIH RACUNA", [&](QWidget* w) {
      shoot(w, "browse-duzracuni.png");
      escape(w);
    });
    run("BROWSEDUZRACUNI", 0, d);
  }
  // The two account forms, which the lists edit in place and other procedures call.
  for (auto [procedure, title, file] : {std::tuple{"UNOSDUZRACUNA", "Adding a RACUNI Record", "form-duzracun.png"},
                                        std::tuple{"UPDATERPOVER", "Adding a RPOVER Record", "form-rpover.png"}}) {
    t::Driver d(60000);
    d.on(title, [&, file = file](QWidget* w) {
      t::type(t::control(w, 4), QStringLiteral("160-245588-27"));
      shoot(w, file);
      t::click(t::control(w, 6));  // Cancel
    });
    dormat::RACUNI_DEF().clear();
    dormat::RPOVER_DEF().clear();
    run(procedure, fw::REQ_INSERT, d);
  }
  return ok;
}

// The keys of the keyboard walk, pressed on the widget that has the focus, and the pictures it takes.
struct Keyboard {
  std::function<void(QWidget*, const char*)> shoot;
  fs::path out;

  static QWidget* focused() { return QApplication::focusWidget(); }
  static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { t::press(focused(), k, m); }
  // The window with the popups that lie over it.
  void screen(QWidget* w, const char* name) const {
    QApplication::processEvents();
    QTest::qWait(300);
    const QRect r = w->frameGeometry();
    QPixmap p = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    if (!p.save(QString::fromStdString((out / name).string()), "PNG")) shoot(w, name);
  }
};

// A new calculation's form by Enter from field to field past the take-over buttons, and a button
// by its letter.
bool calculationByKeyboard(const host::Module& tolvex, const Keyboard& k) {
  const auto focused = [] { return Keyboard::focused(); };
  const auto key = [](Qt::Key c, Qt::KeyboardModifiers m = Qt::NoModifier) { Keyboard::key(c, m); };
  const auto& shoot = k.shoot;
  namespace uk2 = tolvex::update_kamobr;
  t::Driver d(60000);
  d.on("OBRAČUNI KAMATA", [&](QWidget*) { key(Qt::Key_Insert); });
  d.on("Form KAMOBR", [&](QWidget*) { key(Qt::Key_Return); });  // the number is given at saving
  d.on("Form KAMOBR", [&](QWidget*) {
    t::type(focused(), QStringLiteral("201"));
    key(Qt::Key_Return);
  });
  d.on("Form KAMOBR", [&](QWidget*) {
    t::type(focused(), QStringLiteral("103"));
    key(Qt::Key_Return);
  });
  d.on("Form KAMOBR", [&](QWidget*) { key(Qt::Key_Return); });  // the date
  d.on("Form KAMOBR", [&](QWidget*) { key(Qt::Key_Return); });  // the due date: on to the description
  d.on("Form KAMOBR", [&](QWidget* w) {
    shoot(w, "kbd-kamobr-enter.png");  // Enter passed over the take-over buttons
    key(Qt::Key_K, Qt::AltModifier);   // PREUZMI CELU KARTICU
  });
  d.on("Form KAMOBR", [&](QWidget* w) {
    QApplication::processEvents();
    t::control(w, uk2::OdDatuma)->setFocus(Qt::TabFocusReason);
    t::focusArrives(t::control(w, uk2::OdDatuma));
  });
  d.on("Form KAMOBR", [&](QWidget* w) {
    shoot(w, "kbd-kamobr-kartica.png");  // the card's from-date beside its label
    key(Qt::Key_Escape);
  });
  d.on("OBRAČUNI KAMATA", [&](QWidget*) { key(Qt::Key_Escape); });
  d.run([&] { tolvex.call("BROWSEKAMOBR"); });
  if (!d.ok()) {
    std::cerr << "BROWSEKAMOBR: " << d.report();
    return false;
  }
  return true;
}

// A series' orders: the list's menu with its export, a new order's fields, a drop list opened with
// Alt+Down, F1, and one Esc out of each window.
bool ordersByKeyboard(const host::Module& pavren, const Keyboard& k) {
  const auto focused = [] { return Keyboard::focused(); };
  const auto key = [](Qt::Key c, Qt::KeyboardModifiers m = Qt::NoModifier) { Keyboard::key(c, m); };
  const auto& shoot = k.shoot;
  auto screen = [&](QWidget* w, const char* name) { k.screen(w, name); };
  t::Driver d(60000);
  d.on("IZABERI SERIJU VIRMANA", [&](QWidget*) { key(Qt::Key_O, Qt::AltModifier); });  // OBRADA VIRMANA
  d.on("LISTA VIRMANA", [&](QWidget*) { key(Qt::Key_Menu); });
  d.onPopup([&](QWidget* menu) {
    QWidget* list = QApplication::activeModalWidget();
    screen(list ? list : menu, "kbd-izrada-meni.png");  // the list's menu with Izvoz u tabelu…
    t::press(menu, Qt::Key_Escape);
  });
  d.on("LISTA VIRMANA", [&](QWidget*) { key(Qt::Key_Insert); });
  const QString form = QStringLiteral("Adding a VIRMANI Record");
  d.on(form, [&](QWidget* w) {
    shoot(w, "kbd-virman.png");  // the first field of the layout, the purpose
    t::type(focused(), QStringLiteral("Akontacija"));
    key(Qt::Key_Return);
  });
  for (int i = 0; i < 4; ++i) d.on(form, [&](QWidget*) { key(Qt::Key_Return); });  // purpose 2, 3, creditor, code
  d.on(form, [&](QWidget*) {
    t::type(focused(), QStringLiteral("1.500,00"));
    key(Qt::Key_Return);
  });
  d.on(form, [&](QWidget* w) {
    key(Qt::Key_Down, Qt::AltModifier);  // the firm's accounts
    screen(w, "kbd-virman-lista.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  d.on(form, [&](QWidget*) { key(Qt::Key_F1); });
  d.on("Pomoć: Adding a VIRMANI Record", [&](QWidget* w) {
    shoot(w, "kbd-virman-pomoc.png");
    t::press(w, Qt::Key_Escape);
  });
  d.on(form, [&](QWidget*) { key(Qt::Key_Escape); });
  d.on("LISTA VIRMANA", [&](QWidget*) { key(Qt::Key_Escape); });
  d.on("IZABERI SERIJU VIRMANA", [&](QWidget*) { key(Qt::Key_Escape); });
  dormat::G().GLOBALREQUEST = 0;
  d.run([&] { pavren.call("BROWSEVIRSERIJE"); });
  if (!d.ok()) {
    std::cerr << "BROWSEVIRSERIJE: " << d.report();
    return false;
  }
  return true;
}

// Both modules by the keyboard alone: Enter from field to field past the buttons, a button by its
// letter, a drop list opened with Alt+Down, F1, the list's menu with its export, and one Esc out of
// each window. Under a display of its own (xvfb-run, the xcb platform) the open drop list and the
// menu are taken from the screen.
bool keyboardWalk(const host::Module& tolvex, const host::Module& pavren, const std::function<void(QWidget*, const char*)>& shoot,
                  const fs::path& out) {
  const Keyboard k{shoot, out};
  const bool calculation = calculationByKeyboard(tolvex, k);
  const bool orders = ordersByKeyboard(pavren, k);
  return calculation && orders;
}

// The rate windows, and a new rate of the first type: the list after the insert.
bool rateWindows(const host::Module& tolvex, const std::function<void(QWidget*, const char*)>& shoot) {
  t::Driver d(60000);
  d.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) {
    shoot(w, "browse-vkam.png");
    t::press(t::control(w, bv::List), Qt::Key_Return);
  });
  d.on("Record Will Be Changed", [&](QWidget* w) {
    shoot(w, "form-vkam.png");
    t::click(t::control(w, uv::Cancel));
  });
  d.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) { t::click(t::control(w, bv::ButtonStope)); });
  d.on("KAMATNE STOPE", [&](QWidget* w) {
    shoot(w, "browse-kstope.png");
    t::press(t::control(w, bk::List), Qt::Key_Return);
  });
  d.on("Record Will Be Changed", [&](QWidget* w) {
    shoot(w, "form-kstope.png");
    t::click(t::control(w, uk::Cancel));
  });
  d.on("KAMATNE STOPE", [&](QWidget* w) { t::press(t::control(w, bk::List), Qt::Key_Insert); });
  d.on("Record Will Be Added", [&](QWidget* w) {
    QWidget* datum = t::control(w, uk::Datum);
    datum->setFocus(Qt::TabFocusReason);
    t::focusArrives(datum);
    t::type(datum, QStringLiteral("15.07.23"));
    t::press(datum, Qt::Key_Return);
  });
  d.on("Record Will Be Added", [&](QWidget* w) {
    QWidget* annual = t::control(w, uk::GStopa);  // the level of the type's last rate
    t::focusArrives(annual);
    qobject_cast<QLineEdit*>(annual)->selectAll();
    t::type(annual, QStringLiteral("11,25"));
    t::press(annual, Qt::Key_Return);
  });
  d.on("Record Will Be Added", [&](QWidget* w) { t::click(t::control(w, uk::Ok)); });
  d.on("KAMATNE STOPE", [&](QWidget* w) {
    QApplication::processEvents();
    shoot(w, "browse-kstope-insert.png");
    t::press(t::control(w, bk::List), Qt::Key_F1);
  });
  d.on("Pomoć: KAMATNE STOPE", [&](QWidget* w) {
    shoot(w, "help-kstope.png");
    t::press(w, Qt::Key_Escape);
  });
  d.on("KAMATNE STOPE", [&](QWidget* w) { t::press(t::control(w, bk::List), Qt::Key_Escape); });
  d.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) { t::press(t::control(w, bv::List), Qt::Key_Escape); });
  d.run([&] { tolvex.call("BROWSEVKAM"); });
  if (d.ok()) return true;
  std::cerr << d.report();
  return false;

}

// The firm's settings form, the focus in its period.
bool firmForm(fw::ErrorClass& errors, fw::IniClass& settings, const std::function<void(QWidget*, const char*)>& shoot) {
  t::Driver firm(60000);
  firm.on("Podaci o firmi", [&](QWidget* w) {
    QWidget* od = t::control(w, host::update_firma::Od);
    od->setFocus(Qt::TabFocusReason);
    t::focusArrives(od);
  });
  firm.on("Podaci o firmi", [&](QWidget* w) {  // the runtime has moved the focus look
    shoot(w, "form-firma.png");
    t::press(t::control(w, host::update_firma::Od), Qt::Key_Escape);
  });
  firm.run([&] { host::updateFirma(errors, settings); });
  if (firm.ok()) return true;
  std::cerr << firm.report();
  return false;
}

// The database's settings form.
bool databaseForm(fw::ErrorClass& errors, fw::IniClass& settings, const std::function<void(QWidget*, const char*)>& shoot) {
  t::Driver baza(60000);
  baza.on("Baza podataka", [&](QWidget* w) {
    shoot(w, "form-baza.png");
    t::press(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
  });
  baza.run([&] { host::updateBaza(errors, settings); });
  if (baza.ok()) return true;
  std::cerr << baza.report();
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path out = fs::absolute(argc > 1 ? argv[1] : "docs/screenshots");
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::error_code ec;
  fs::create_directories(out, ec);
  std::optional<tools::ScratchFolder> scratch;
  try {
    scratch.emplace("knjige-screenshots");
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  const fs::path folder = scratch->path();

  int rc = 0;
  try {
    fw::StderrSink sink;
    fw::ErrorClass errors(&sink);
    fw::IniClass settings("knjige.INI");
    host::Module tolvex("tolvex");
    host::Module pavren("pavren");
    tolvex.init(&errors, &settings);
    pavren.init(&errors, &settings);
    dormat::DbSettings db;
    db.file = (folder / "knjige.db").string();
    dormat::connect(db);
    host::seedDemo(tolvex, host::programFolder() + "/statutory-rates-demo.csv");

    QApplication app(argc, argv);
    fw::qt::setupApplication(app);
    fw::qt::QtFrontEnd ui;
    std::vector<std::string> written;
    auto shoot = [&](QWidget* w, const char* name) {
      const fs::path file = out / name;
      if (!w->grab().save(QString::fromStdString(file.string()), "PNG")) {
        std::cerr << "Slika " << file << " nije upisana.\n";
        rc = 1;
      }
      written.push_back(file.string());
    };
    {
      host::MainWindow main(tolvex, pavren, errors, settings);
      ui.setMainWidget(&main);
      main.show();
      t::focusArrives(main.startButton("BrowseVKAM"));
      QApplication::processEvents();
      shoot(&main, "main-window.png");

      if (!rateWindows(tolvex, shoot)) rc = 1;
      if (!firmForm(errors, settings, shoot)) rc = 1;
      calculationWindows(tolvex, shoot, rc);
      if (!shootPayOrders(pavren, shoot)) rc = 1;
      if (!keyboardWalk(tolvex, pavren, shoot, out)) rc = 1;
      if (!databaseForm(errors, settings, shoot)) rc = 1;
      ui.setMainWidget(nullptr);
    }
    pavren.kill();
    tolvex.kill();
    dormat::disconnect();
    for (const auto& f : written) std::cout << f << "\n";
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    rc = 1;
  }
  return rc;
}
