// The settings forms: the firm's data (kept in the books) and where the books are (knjige.INI).
#pragma once
#include <QDialog>

#include <optional>
#include <string>

#include "framework/core/settings.h"
#include "host/dormat/database.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;

namespace host {

class FirmSettingsDialog : public QDialog {
 public:
  explicit FirmSettingsDialog(QWidget* parent = nullptr);
  // What keeps the form from being saved, in Serbian; nothing when it can be.
  std::optional<std::string> problem() const;
  // The form into the globals and the books. Throws fw::DbError.
  void save() const;
  void accept() override;

  QLineEdit *name, *address, *place, *system;
  QSpinBox* year;
  QDateEdit *from, *to;
};

class DatabaseSettingsDialog : public QDialog {
 public:
  DatabaseSettingsDialog(fw::IniClass& ini, QWidget* parent = nullptr);
  dormat::DbSettings settings() const;
  std::optional<std::string> problem() const;
  // Writes the settings to the file; false (with the file's error) when it cannot.
  bool save();
  void accept() override;

  QComboBox* driver;
  QLineEdit *file, *connection, *passwordVariable;
  QComboBox* dialect;

 private:
  void enableByDriver();
  fw::IniClass& ini_;
};

}  // namespace host
