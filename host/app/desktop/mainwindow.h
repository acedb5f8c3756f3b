// The host's main window, the program's home: the firm with its address and working period, and a
// start panel with the modules' main lists and the settings, each one key or click away, the same
// entries in the menus with their keys shown. F1 gives its short help.
#pragma once
#include <QMainWindow>

#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "host/app/procedures.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace host {

class Module;

class MainWindow : public QMainWindow {
 public:
  MainWindow(Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings);

  // An entry of the menus, as the tables of procedures give it (host/app/procedures.h), with its
  // start panel's button (none for an entry only in its menu).
  struct Entry {
    std::string name;  // the procedure's
    const dormat::MenuPlace* place;
    QAction* action;
    QPushButton* button;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  // The first entry of a procedure ("BrowseVKAM", "UpdateFirma") and its button; null when there is none.
  QAction* entry(const std::string& name) const;
  QPushButton* startButton(const std::string& name) const;
  // Title and firm again (after a procedure or the firm's settings changed them).
  void showBooks();
  void setNote(const std::string& text);
  // The main window's own short help (F1), with the keys of its entries.
  const std::string& helpText() const { return help_; }
  void showHelp();

 private:
  void buildHome();
  void buildMenus();
  void addEntry(const MenuEntry& e);
  QPushButton* addStartButton(const dormat::MenuPlace& place, QAction* action);
  void addProgramActions();
  void buildStatusBar();
  QMenu* menu(dormat::Menu m) const;
  QGroupBox* panel(dormat::Menu m) const;
  static DatabaseFileChooser chooser(const FileDialog& f);

  std::vector<Entry> entries_;
  std::vector<QPushButton*> buttons_;  // the start panel's, in the order of the entries
  std::vector<QMenu*> menus_;          // by dormat::Menu, from Kamate
  std::vector<QGroupBox*> panels_;
  QMenu* program_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  std::string help_;
  fw::ErrorClass& errors_;
  fw::IniClass& settings_;
  const Module& tolvex_;
  QLabel* firm_;
  QLabel* address_;
  QLabel* period_;
  QLabel* database_;
  QLabel* note_;
};

}  // namespace host
