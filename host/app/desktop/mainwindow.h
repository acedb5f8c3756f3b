// The host's main window, the program's home: the firm with its address and working period, and a
// start panel with the modules' main lists and the settings, each one key or click away, the same
// entries in the menus with their keys shown. F1 gives its short help.
#pragma once
#include <QMainWindow>

#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/settings.h"

class QAction;
class QLabel;
class QPushButton;

namespace host {

class Module;

class MainWindow : public QMainWindow {
 public:
  MainWindow(Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings);

  // The menu entry of an export or a settings form ("UpdateFirma", "UpdateBaza"); null when there
  // is none. The start panel's button of the same entry.
  QAction* entry(const std::string& name) const;
  QPushButton* startButton(const std::string& name) const;
  // Title and firm again (after a procedure or the firm's settings changed them).
  void showBooks();
  void setNote(const std::string& text);
  // The main window's own short help (F1).
  static const char* helpText();
  void showHelp();

 private:
  struct Entry {
    std::string name;
    QAction* action;
    QPushButton* button;
  };
  void addEntry(QMenu* menu, QWidget* panel, const QString& text, const QString& key, const QString& about,
                const std::string& name, std::function<void()> run, bool available);
  std::vector<Entry> entries_;
  fw::ErrorClass& errors_;
  fw::IniClass& settings_;
  QLabel* firm_;
  QLabel* address_;
  QLabel* period_;
  QLabel* database_;
  QLabel* note_;
};

}  // namespace host
