// The main window and the settings forms of the host program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "framework/data/database.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "host/app/desktop/mainwindow.h"
#include "host/app/desktop/settingsdialogs.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"

namespace {

namespace t = fw::qt::testing;

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dormat::attach(fw::openSqlite(":memory:"));
    dormat::G().NAZIVFIRME = "Mlekara „Šabac“ a.d.";
    dormat::G().MESTO = "Šabac";
    dormat::saveFirmSettings();
  }
  void TearDown() override { dormat::disconnect(); }
};

TEST_F(DesktopTest, TheMainWindowOffersTheExportsTheModulesHave) {
  fw::CaptureSink sink;
  fw::ErrorClass errors(&sink);
  fw::IniClass settings;
  host::Module tolvex("tolvex");
  host::Module pavren("pavren");
  tolvex.init(&errors, &settings);
  pavren.init(&errors, &settings);
  {
    fw::qt::QtFrontEnd ui;
    host::MainWindow main(tolvex, pavren, settings);
    ui.setMainWidget(&main);
    main.show();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Knjige – Mlekara „Šabac“ a.d."));
    struct Case {
      const char* name;
      bool enabled;
    };
    for (const Case& c : {Case{"BROWSEVKAM", true}, Case{"BROWSEKAMOBR", tolvex.symbol("BROWSEKAMOBR") != nullptr},
                          Case{"BROWSEVIRSERIJE", pavren.symbol("BROWSEVIRSERIJE") != nullptr},
                          Case{"BROWSEPOVERIOCI", pavren.symbol("BROWSEPOVERIOCI") != nullptr},
                          Case{"BROWSEDUZRACUNI", pavren.symbol("BROWSEDUZRACUNI") != nullptr}}) {
      QAction* a = main.entry(c.name);
      ASSERT_NE(a, nullptr) << c.name;
      EXPECT_EQ(a->isEnabled(), c.enabled) << c.name;
    }

    // The menu entry runs the module's procedure: its window opens over the main window.
    t::Driver d;
    d.on("VRSTE KAMATNIH STOPA", [&](QWidget* w) {
      EXPECT_EQ(w->parentWidget(), &main);
      t::press(t::control(w, 1), Qt::Key_Escape);
    });
    d.run([&] { main.entry("BROWSEVKAM")->trigger(); });
    EXPECT_TRUE(d.ok()) << d.report();
    ui.setMainWidget(nullptr);
  }
  pavren.kill();
  tolvex.kill();
  EXPECT_TRUE(sink.empty()) << sink.lastText();
}

TEST_F(DesktopTest, TheFirmsDataGoIntoTheBooks) {
  host::FirmSettingsDialog d;
  EXPECT_EQ(d.name->text(), QStringLiteral("Mlekara „Šabac“ a.d."));
  d.name->setText(QStringLiteral("Šećerana „Đurđevak“ d.o.o."));
  d.address->setText(QStringLiteral("Žička 12"));
  d.year->setValue(2024);
  d.from->setDate(QDate(2024, 1, 1));
  d.to->setDate(QDate(2024, 12, 31));
  ASSERT_FALSE(d.problem().has_value());
  d.save();
  dormat::G().NAZIVFIRME = "";
  dormat::G().RAD_GOD = 0;
  dormat::loadFirmSettings();
  EXPECT_EQ(dormat::G().NAZIVFIRME.str(), "Šećerana „Đurđevak“ d.o.o.");
  EXPECT_EQ(dormat::G().ADRESA.str(), "Žička 12");
  EXPECT_EQ(dormat::G().RAD_GOD, 2024);
  EXPECT_EQ(dormat::G().DODATUMA, fw::dayFromDate(2024, 12, 31));

  d.from->setDate(QDate(2025, 1, 1));
  ASSERT_TRUE(d.problem().has_value());
  EXPECT_NE(d.problem()->find("perioda"), std::string::npos);
  d.from->setDate(QDate(2024, 1, 1));
  d.place->setText(QStringLiteral("Ωmega"));  // no letter of code page 1250
  ASSERT_TRUE(d.problem().has_value());
  EXPECT_NE(d.problem()->find("Ω"), std::string::npos);
}

TEST_F(DesktopTest, TheDatabaseSettingsKeepThePasswordOutOfTheFile) {
  fw::IniClass ini;
  host::DatabaseSettingsDialog d(ini);
  struct Case {
    int driver;
    const char* file;
    const char* connection;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {0, "", "", "datoteku"},
      {0, "knjige.db", "", ""},
      {1, "", "", "niz za vezu"},
      {1, "", "Driver=FreeTDS;Server=s;UID=knjige;PWD=tajna", "Lozinka"},
      {1, "", "Driver=FreeTDS;Server=s;UID=knjige;Password = tajna", "Lozinka"},
      {1, "", "Driver=FreeTDS;Server=s;Database=KNJIGE;UID=knjige", ""},
  };
  for (const Case& c : cases) {
    d.driver->setCurrentIndex(c.driver);
    d.file->setText(QString::fromUtf8(c.file));
    d.connection->setText(QString::fromUtf8(c.connection));
    auto p = d.problem();
    if (*c.message == 0) {
      EXPECT_FALSE(p.has_value()) << c.connection << ": " << p.value_or("");
    } else {
      ASSERT_TRUE(p.has_value()) << c.connection;
      EXPECT_NE(p->find(c.message), std::string::npos) << *p;
    }
  }
  EXPECT_FALSE(d.file->isEnabled());  // ODBC: no file
  d.passwordVariable->setText(QStringLiteral("KNJIGE_LOZINKA"));
  ASSERT_TRUE(d.save());
  dormat::DbSettings s = dormat::DbSettings::fromIni(ini);
  EXPECT_EQ(s.driver, "odbc");
  EXPECT_EQ(s.connection, "Driver=FreeTDS;Server=s;Database=KNJIGE;UID=knjige");
  EXPECT_EQ(s.passwordVariable, "KNJIGE_LOZINKA");
  EXPECT_EQ(ini.text().find("tajna"), std::string::npos);
}

}  // namespace
