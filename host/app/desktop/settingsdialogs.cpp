/*
 * Shows two modal-style forms, fills them from the current settings and writes them back when the
 * user confirms. Both follow one path: the constructor loads the fields, the OK button leads to
 * accept(), which asks problem() for the first obstacle, then calls save(), and closes the form
 * only when that succeeds. The firm's data go through the global variables into the books, while
 * the database settings go to the INI file and leave the open connection alone. save() does no
 * checking of its own, so a caller that skips accept() has to call problem() first.
 */
#include "host/app/desktop/settingsdialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/core/daynum.h"
#include "framework/core/text.h"
#include "framework/data/database.h"
#include "host/dormat/globals.h"

namespace host {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A year of 0 from dateFromDay() stands for no date and becomes an invalid QDate, which dateEdit()
// replaces with its fallback.
QDate qdate(fw::DayNumber d) {
  fw::CivilDate c = fw::dateFromDay(d);
  return c.year ? QDate(c.year, c.month, c.day) : QDate();
}

// The way back: an invalid date is stored as day number 0.
fw::DayNumber dayOf(const QDate& d) { return d.isValid() ? fw::dayFromDate(d.year(), d.month(), d.day()) : 0; }

// The buttons carry their own Serbian texts, and their roles decide which signal they send.
// accept() is virtual, so connecting to QDialog::accept still runs the form's own override with
// its checks.
QDialogButtonBox* okCancel(QDialog* d) {
  auto* buttons = new QDialogButtonBox(d);
  buttons->addButton(QStringLiteral("U redu"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
  buttons->addButton(QStringLiteral("Otkaži"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}

// A `capacity` of 0 sets no limit of the form's own. With a positive one, Qt also cuts a longer
// text already in the field.
QLineEdit* line(QWidget* parent, const char* name, const std::string& text, int capacity) {
  auto* e = new QLineEdit(qs(text), parent);
  e->setObjectName(QString::fromUtf8(name));
  if (capacity > 0) e->setMaxLength(capacity);
  return e;
}

QDateEdit* dateEdit(QWidget* parent, const char* name, fw::DayNumber d, const QDate& fallback) {
  auto* e = new QDateEdit(parent);
  e->setObjectName(QString::fromUtf8(name));
  e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  e->setCalendarPopup(true);
  QDate q = qdate(d);
  // QDateEdit ignores an invalid date and would keep its built-in one, so the fallback is put in
  // explicitly. It is an ordinary value from then on and is saved with the form.
  e->setDate(q.isValid() ? q : fallback);
  return e;
}

// Gives a message naming the first character that code page 1250 does not have, or nothing when
// the whole text fits.
std::optional<std::string> badCharacter(const QLineEdit* e, const char* field) {
  if (auto bad = fw::firstNonCp1250(e->text().toStdString()))
    return std::string("Znak „") + *bad + "“ u polju " + field + " ne može da se upiše u knjige.";
  return std::nullopt;
}

}  // namespace

// ---- The firm ----

FirmSettingsDialog::FirmSettingsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("firmSettings"));
  setWindowTitle(QStringLiteral("Podaci o firmi"));
  const dormat::Globals& g = dormat::G();
  name = line(this, "NAZIVFIRME", g.NAZIVFIRME.str(), 255);
  address = line(this, "ADRESA", g.ADRESA.str(), 50);
  place = line(this, "MESTO", g.MESTO.str(), 50);
  system = line(this, "OP_SISTEM", g.OP_SISTEM.str(), 50);
  year = new QSpinBox(this);
  year->setObjectName(QStringLiteral("RAD_GOD"));
  // The range must be set before the value: a new spin box goes only to 99 and would cut a year
  // down to that.
  year->setRange(1900, 2100);
  // A year of 0 counts as not entered, and the current one is offered.
  year->setValue(g.RAD_GOD ? g.RAD_GOD : fw::yearOf(fw::today()));
  // The fallbacks read the spin box, so the year has to be set by now. With 2024 in it and no
  // stored period, the form offers 01.01.2024 to 31.12.2024. Changing the year later does not move
  // the dates.
  from = dateEdit(this, "ODDATUMA", g.ODDATUMA, QDate(year->value(), 1, 1));
  to = dateEdit(this, "DODATUMA", g.DODATUMA, QDate(year->value(), 12, 31));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Naziv firme:"), name);
  form->addRow(QStringLiteral("Adresa:"), address);
  form->addRow(QStringLiteral("Mesto:"), place);
  form->addRow(QStringLiteral("Radna godina:"), year);
  form->addRow(QStringLiteral("Period od:"), from);
  form->addRow(QStringLiteral("Period do:"), to);
  form->addRow(QStringLiteral("Operativni sistem:"), system);
  auto* box = new QVBoxLayout(this);
  box->addLayout(form);
  box->addWidget(okCancel(this));
  name->setMinimumWidth(320);
}

// Stops at the first obstacle, so the user gets one message at a time. A period of a single day,
// with both dates equal, is accepted.
std::optional<std::string> FirmSettingsDialog::problem() const {
  if (name->text().trimmed().isEmpty()) return std::string("Upišite naziv firme.");
  if (from->date() > to->date()) return std::string("Početak perioda je posle njegovog kraja.");
  for (auto [e, field] : {std::pair{name, "Naziv firme"}, std::pair{address, "Adresa"}, std::pair{place, "Mesto"},
                          std::pair{system, "Operativni sistem"}})
    if (auto bad = badCharacter(e, field)) return bad;
  return std::nullopt;
}

// saveFirmSettings() takes no arguments, so the globals have to be filled before it is called.
// Texts are stored without outer spaces, just as problem() trims the name before testing it.
void FirmSettingsDialog::save() const {
  dormat::Globals& g = dormat::G();
  g.NAZIVFIRME = name->text().trimmed().toStdString();
  g.ADRESA = address->text().trimmed().toStdString();
  g.MESTO = place->text().trimmed().toStdString();
  g.OP_SISTEM = system->text().trimmed().toStdString();
  g.RAD_GOD = year->value();
  g.ODDATUMA = dayOf(from->date());
  g.DODATUMA = dayOf(to->date());
  dormat::saveFirmSettings();
}

// Each early return leaves the form open with what the user typed; only the last line closes it.
void FirmSettingsDialog::accept() {
  if (auto p = problem()) {
    QMessageBox::warning(this, windowTitle(), qs(*p));
    return;
  }
  try {
    save();
  } catch (const std::exception& e) {
    QMessageBox::critical(this, windowTitle(), QStringLiteral("Podaci o firmi nisu sačuvani: ") + qs(e.what()));
    return;
  }
  QDialog::accept();
}

// ---- The database ----

DatabaseSettingsDialog::DatabaseSettingsDialog(fw::IniClass& ini, QWidget* parent) : QDialog(parent), ini_(ini) {
  setObjectName(QStringLiteral("databaseSettings"));
  setWindowTitle(QStringLiteral("Baza podataka"));
  const dormat::DbSettings s = dormat::DbSettings::fromIni(ini);
  driver = new QComboBox(this);
  driver->setObjectName(QStringLiteral("driver"));
  driver->addItem(QStringLiteral("Ugrađena baza (SQLite)"), QStringLiteral("sqlite"));
  driver->addItem(QStringLiteral("Zajednička baza preko ODBC-a"), QStringLiteral("odbc"));
  // Anything but exactly "odbc" in the settings is shown as the built-in database, and confirming
  // the form then writes "sqlite".
  driver->setCurrentIndex(s.driver == "odbc" ? 1 : 0);
  file = line(this, "file", s.file, 0);
  auto* browse = new QPushButton(QStringLiteral("&Izaberi..."), this);
  connect(browse, &QPushButton::clicked, this, [this] {
    // A save dialog is used because it also takes the name of a file that does not exist yet.
    // Cancelling returns an empty name and the field keeps its text.
    QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Datoteka baze"), file->text(),
                                             QStringLiteral("Baze (*.db);;Sve datoteke (*)"), nullptr,
                                             QFileDialog::DontConfirmOverwrite);
    if (!f.isEmpty()) file->setText(f);
  });
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file, 1);
  fileRow->addWidget(browse);
  connection = line(this, "connection", s.connection, 0);
  connection->setPlaceholderText(QStringLiteral("Driver=FreeTDS;Server=...;Database=KNJIGE;UID=..."));
  passwordVariable = line(this, "passwordVariable", s.passwordVariable, 0);
  dialect = new QComboBox(this);
  dialect->setObjectName(QStringLiteral("dialect"));
  dialect->addItem(QStringLiteral("SQL Server"), QStringLiteral("sqlserver"));
  dialect->addItem(QStringLiteral("SQLite"), QStringLiteral("sqlite"));
  dialect->setCurrentIndex(s.dialect == "sqlite" ? 1 : 0);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Vrsta baze:"), driver);
  form->addRow(QStringLiteral("Datoteka:"), fileRow);
  form->addRow(QStringLiteral("ODBC niz za vezu (bez lozinke):"), connection);
  form->addRow(QStringLiteral("Promenljiva okruženja sa lozinkom:"), passwordVariable);
  form->addRow(QStringLiteral("Jezik baze:"), dialect);
  auto* box = new QVBoxLayout(this);
  box->addLayout(form);
  box->addWidget(okCancel(this));
  connection->setMinimumWidth(360);
  // Connected after the first choice of driver was made, so the fields' starting state needs the
  // direct call below.
  connect(driver, &QComboBox::currentIndexChanged, this, [this] { enableByDriver(); });
  enableByDriver();
}

// Disabled fields keep their text, and settings() reads them all the same, so changing the driver
// does not lose the other one's values.
void DatabaseSettingsDialog::enableByDriver() {
  const bool odbc = driver->currentData().toString() == QLatin1String("odbc");
  file->setEnabled(!odbc);
  connection->setEnabled(odbc);
  passwordVariable->setEnabled(odbc);
  dialect->setEnabled(odbc);
}

dormat::DbSettings DatabaseSettingsDialog::settings() const {
  // Starts from what the file holds and replaces the five values the form shows; anything else in
  // the settings is carried over.
  dormat::DbSettings s = dormat::DbSettings::fromIni(ini_);
  s.driver = driver->currentData().toString().toStdString();
  s.file = file->text().trimmed().toStdString();
  s.connection = connection->text().trimmed().toStdString();
  s.passwordVariable = passwordVariable->text().trimmed().toStdString();
  s.dialect = dialect->currentData().toString().toStdString();
  return s;
}

// Checks only what the chosen driver uses: with the built-in database a file name is enough, and
// the ODBC fields are not looked at.
std::optional<std::string> DatabaseSettingsDialog::problem() const {
  const dormat::DbSettings s = settings();
  if (s.driver == "sqlite") {
    if (s.file.empty()) return std::string("Upišite datoteku baze.");
    return std::nullopt;
  }
  if (s.connection.empty()) return std::string("Upišite ODBC niz za vezu sa bazom.");
  // The password is never written to a file: it comes from the environment variable named here.
  std::string upper = fw::upper(s.connection);
  // Capitals and no spaces make the spellings alike: "Pwd = abc" becomes "PWD=ABC" and is found.
  // The connection string itself is not changed.
  upper.erase(std::remove(upper.begin(), upper.end(), ' '), upper.end());
  for (const char* key : {"PWD=", "PASSWORD="})
    if (upper.find(key) != std::string::npos)
      return std::string("Lozinka se ne upisuje u niz za vezu: upišite ime promenljive okruženja u kojoj se nalazi.");
  // An empty name passes this test, so a connection without a password variable can be saved.
  if (s.passwordVariable.find_first_of(" =;") != std::string::npos)
    return std::string("Ime promenljive okruženja ne sme da sadrži razmak, „=“ ni „;“.");
  return std::nullopt;
}

bool DatabaseSettingsDialog::save() { return settings().toIni(ini_); }

// A failed write shows the file's own error and keeps the form open. After a good one the user is
// told that the change waits for the next start.
void DatabaseSettingsDialog::accept() {
  if (auto p = problem()) {
    QMessageBox::warning(this, windowTitle(), qs(*p));
    return;
  }
  if (!save()) {
    QMessageBox::critical(this, windowTitle(), QStringLiteral("Podešavanja nisu upisana: ") + qs(ini_.lastError()));
    return;
  }
  QMessageBox::information(this, windowTitle(), QStringLiteral("Nova podešavanja baze važe od sledećeg pokretanja programa."));
  QDialog::accept();
}

}  // namespace host
