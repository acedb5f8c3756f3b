// The import of a rate table from the main window's Kamate menu: the rate type (the one last
// highlighted in the rate types list first), the file through a file dialog, and whether rates the
// books already hold for a date are replaced; the interest module does the import.
#pragma once
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;

namespace host {

class Module;

class RateImportDialog : public QDialog {
 public:
  RateImportDialog(const Module& tolvex, QWidget* parent = nullptr);
  // Imports the table as the form says; false (the module has said why, or the form's fault is
  // shown) when nothing was imported. `summary` then says what was.
  bool import(std::string& summary);
  void accept() override;

  QComboBox* type;
  QLineEdit* file;
  QCheckBox* replace;

 private:
  void chooseFile();
  const Module& tolvex_;
};

// Adds "Uvoz tabele kamatnih stopa..." to `menu`; `imported` runs after an import that changed the books.
void addRateImport(QMenu* menu, const Module& tolvex, QWidget* parent, std::function<void()> imported);

}  // namespace host
