// The main window and the settings forms of the host program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "framework/data/database.h"
#include "framework/qt/qtfrontend.h"
#include "framework/qt/testing/driver.h"
#include "host/app/desktop/mainwindow.h"
#include "host/app/desktop/rateimport.h"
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

// The Kamate menu imports a rate table into the type chosen in the form, the type last highlighted
// in the rate types list offered first.
TEST_F(DesktopTest, TheKamateMenuImportsARateTableIntoTheChosenType) {
  for (auto [vk, opis] : {std::pair{1, "Zakonska zatezna kamata"}, std::pair{2, "Ugovorna kamata"}}) {
    dormat::VKAM_DEF().clear();
    dormat::VKAM().VK = static_cast<std::uint8_t>(vk);
    dormat::VKAM().OPIS = opis;
    ASSERT_EQ(dormat::VKAM_FM().insert(), fw::Result::Ok);
  }
  const std::filesystem::path table =
      std::filesystem::temp_directory_path() / ("knjige-stope-" + std::to_string(::getpid()) + ".csv");
  std::ofstream(table) << "datum;stopa;nivo\n15.03.2024;13,75;G\n01.04.2024;1,1;M\n";
  fw::CaptureSink sink;
  fw::ErrorClass errors(&sink);
  fw::IniClass settings;
  host::Module tolvex("tolvex");
  host::Module pavren("pavren");
  tolvex.init(&errors, &settings);
  pavren.init(&errors, &settings);
  {
    host::MainWindow main(tolvex, pavren, settings);
    QAction* entry = main.findChild<QAction*>(QStringLiteral("TOLVEX_IMPORTRATES"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->text(), QStringLiteral("&Uvoz tabele kamatnih stopa..."));
    EXPECT_EQ(main.menuBar()->actions().at(1)->menu()->actions().contains(entry), true);  // under Kamate
  }
  dormat::VKAM().VK = 2;  // as the rate types list leaves its highlighted row
  for (bool again : {false, true}) {
    SCOPED_TRACE(again);
    host::RateImportDialog d(tolvex);
    ASSERT_EQ(d.type->count(), 2);
    EXPECT_EQ(d.type->currentData().toInt(), 2);
    EXPECT_EQ(d.type->currentText(), QStringLiteral("02  Ugovorna kamata"));
    d.file->setText(QString::fromStdString(table.string()));
    d.replace->setChecked(again);
    std::string summary;
    ASSERT_TRUE(d.import(summary)) << sink.lastText();
    EXPECT_EQ(summary, again ? "Stope su uvezene u vrstu 02: novih 0, zamenjenih 2."
                             : "Stope su uvezene u vrstu 02: novih 2, zamenjenih 0.");
  }
  host::RateImportDialog unreplaced(tolvex);
  unreplaced.file->setText(QString::fromStdString(table.string()));
  std::string summary;
  ASSERT_TRUE(unreplaced.import(summary));
  EXPECT_NE(summary.find("Već postoje i nisu zamenjene (2):\nred 2: stopa od 15.03.2024 već postoji (Godišnji 13,75 %)"),
            std::string::npos)
      << summary;
  EXPECT_EQ(dormat::VKAM().VK, 2);  // the highlighted type stays

  dormat::KSTOPE_DEF().clear();
  dormat::KSTOPE().VK = 2;
  dormat::KSTOPE().DATUM = fw::dayFromDate(2024, 4, 1);
  ASSERT_EQ(dormat::KSTOPE_FM().tryFetch("PO_DATUMU"), fw::Result::Ok);
  EXPECT_EQ(dormat::KSTOPE().MGD.str(), "Mesečni");
  EXPECT_DOUBLE_EQ(dormat::KSTOPE().M_STOPA, 1.1);
  EXPECT_GT(dormat::KSTOPE().G_STOPA, 13);  // derived from the monthly rate

  // A table the module refuses: the reason goes to the user, nothing changes.
  std::ofstream(table) << "15.03.2024;13.75;G\n";
  host::RateImportDialog bad(tolvex);
  bad.file->setText(QString::fromStdString(table.string()));
  EXPECT_FALSE(bad.import(summary));
  EXPECT_NE(sink.lastText().find("Ništa nije uvezeno."), std::string::npos) << sink.lastText();
  std::filesystem::remove(table);
  pavren.kill();
  tolvex.kill();
}

}  // namespace
