// knjige-screenshots [FOLDER]: the main window, the rate windows and the calculation windows on the demo books, rendered
// offscreen into PNG files (docs/screenshots by default), as a reader of the documentation sees them.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "host/app/demo.h"
#include "host/app/desktop/mainwindow.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"

namespace fs = std::filesystem;
namespace t = fw::qt::testing;

namespace {

// The calculation windows on the demo books: the list, a new calculation's form with its partner,
// the open-item list and one document's postings, the changes and the form of one, the lines.
void calculationWindows(const host::Module& tolvex, const std::function<void(QWidget*, const char*)>& shoot, int& rc) {
  auto focused = [] { return QApplication::focusWidget(); };
  t::Driver d(60000);
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) {
    shoot(w, "browse-kamobr.png");
    t::press(t::control(w, 1), Qt::Key_Insert);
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
    t::click(t::control(w, 17));  // PREUZMI STAVKE RAČUNA
  });
  d.on("IZABERI RAČUN ZA OBRAČUN KAMATE", [&](QWidget* w) {
    shoot(w, "preuzmi-stavke.png");
    t::click(t::control(w, 3));  // &VIDI STAVKE
  });
  d.on("STAVKE VEZE", [&](QWidget* w) {
    shoot(w, "vidi-stavke.png");
    t::press(t::control(w, 3), Qt::Key_Escape);
  });
  d.on("IZABERI RAČUN ZA OBRAČUN KAMATE", [&](QWidget* w) { t::press(t::control(w, 1), Qt::Key_Escape); });
  d.on("Form KAMOBR", [&](QWidget* w) { t::click(t::control(w, 36)); });  // &Cancel
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::press(t::control(w, 1), Qt::Key_F5); });
  d.on("STAVKE ZA OBRAČUN KAMATA", [&](QWidget* w) {
    shoot(w, "browse-promene.png");
    t::press(t::control(w, 1), Qt::Key_Return);
  });
  d.on("Record Will Be Changed", [&](QWidget* w) {
    shoot(w, "form-kampro.png");
    t::click(t::control(w, 12));  // &Cancel
  });
  d.on("STAVKE ZA OBRAČUN KAMATA", [&](QWidget* w) { t::press(t::control(w, 1), Qt::Key_Escape); });
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::click(t::control(w, 6)); });  // VIDI &OBRAČUN
  d.on("OBRAČUN KAMATE", [&](QWidget* w) {
    shoot(w, "vidi-obracun.png");
    t::press(t::control(w, 1), Qt::Key_Escape);
  });
  d.on("OBRAČUNI KAMATA", [&](QWidget* w) { t::press(t::control(w, 1), Qt::Key_Escape); });
  d.run([&] { tolvex.call("BROWSEKAMOBR"); });
  if (!d.ok()) {
    std::cerr << d.report();
    rc = 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path out = fs::absolute(argc > 1 ? argv[1] : "docs/screenshots");
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::error_code ec;
  fs::create_directories(out, ec);
  char tmpl[] = "/tmp/knjige-screenshots-XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::cerr << "Privremena fascikla ne može da se napravi.\n";
    return 1;
  }
  const fs::path folder = tmpl;
  fs::current_path(folder);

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
      host::MainWindow main(tolvex, pavren, settings);
      ui.setMainWidget(&main);
      main.show();
      QApplication::processEvents();
      shoot(&main, "main-window.png");

      t::Driver d(60000);
      d.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) {
        shoot(w, "browse-vkam.png");
        t::press(t::control(w, 1), Qt::Key_Return);
      });
      d.on("Record Will Be Changed", [&](QWidget* w) {
        shoot(w, "form-vkam.png");
        t::click(t::control(w, 8));
      });
      d.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) { t::click(t::control(w, 4)); });
      d.on("KAMATNE STOPE", [&](QWidget* w) {
        shoot(w, "browse-kstope.png");
        t::press(t::control(w, 1), Qt::Key_Return);
      });
      d.on("Record Will Be Changed", [&](QWidget* w) {
        shoot(w, "form-kstope.png");
        t::click(t::control(w, 16));
      });
      d.on("KAMATNE STOPE", [&](QWidget* w) { t::press(t::control(w, 1), Qt::Key_Escape); });
      d.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) { t::press(t::control(w, 1), Qt::Key_Escape); });
      d.run([&] { tolvex.call("BROWSEVKAM"); });
      if (!d.ok()) {
        std::cerr << d.report();
        rc = 1;
      }
      calculationWindows(tolvex, shoot, rc);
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
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(folder, ec);
  return rc;
}
