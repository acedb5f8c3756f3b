// The host's main window: the firm in the title, the modules' procedures in its menus, the books
// at a glance, and the settings of the firm and of the database.
#pragma once
#include <QMainWindow>

#include <string>
#include <vector>

#include "framework/core/settings.h"

class QAction;
class QLabel;
class QTableWidget;

namespace host {

class Module;

class MainWindow : public QMainWindow {
 public:
  MainWindow(Module& tolvex, Module& pavren, fw::IniClass& settings);

  // The menu entry that calls an export (null when there is no such entry).
  QAction* entry(const std::string& exportName) const;
  // Title, firm and table counts again (after a procedure or the firm's settings changed them).
  void showBooks();
  void setNote(const std::string& text);

 private:
  void addProcedure(QMenu* menu, const QString& text, Module& module, const std::string& exportName);
  std::vector<std::pair<std::string, QAction*>> entries_;
  fw::IniClass& settings_;
  QLabel* firm_;
  QLabel* details_;
  QTableWidget* tables_;
  QLabel* database_;
  QLabel* note_;
};

}  // namespace host
