/*
 * Runs the desktop session: Qt is prepared, the application and its front end are made, the caller
 * opens the books, and then the main window runs until the event loop ends. The message box
 * helpers build a box, run it modally and turn the pressed button into a plain result. They need a
 * living QApplication, so during the start they belong inside the openBooks callback. The extern
 * "C" functions at the end wrap the same calls with pointer arguments, so that they can be found
 * by name at run time.
 */
#include "host/app/desktop/desktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>

#include "framework/qt/qtfrontend.h"
#include "framework/ui/frontend.h"
#include "framework/ui/resource.h"
#include "host/app/desktop/mainwindow.h"

namespace host {

int runDesktop(int& argc, char** argv, Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings,
               const std::string& firstNote, const OpenBooks& openBooks) {
  // Every window and report is defined before the first one opens: a fault in one stops here.
  fw::ui::defineDeclaredResources();
  const fw::qt::TouchKeyboard touch = fw::qt::prepareApplication();
  // QApplication keeps referring to argc and argv for its whole life and may remove arguments it
  // recognises, so argc comes as a reference from the caller.
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Knjige"));
  fw::qt::setupApplication(app);
  // The front end is there before the books open: the first start shows the firm's form.
  fw::qt::QtFrontEnd ui;
  // A copy, so that openBooks can change the text without touching the caller's string.
  std::string note = firstNote;
  // An empty openBooks is skipped. A refusal returns before the message sink is exchanged, so
  // there is nothing to put back.
  if (openBooks && !openBooks(note)) return 1;
  // The modules' messages come up as message boxes while the window is open.
  fw::ui::MessageBoxSink boxes;
  // The earlier sink is remembered because boxes is local: errors must not point to it after this
  // function returns.
  fw::MessageSink* before = errors.sink();
  errors.setSink(&boxes);
  int rc = 0;
  {
    // The inner scope destroys the window while the message boxes, the front end and the
    // application still exist. The front end's pointer to it is cleared first, so it never refers
    // to a destroyed window.
    MainWindow main(tolvex, pavren, errors, settings);
    ui.setMainWidget(&main);
    std::string text = note;
    const std::string touchNote = fw::qt::touchKeyboardNote(touch);
    // Two spaces separate the notes only when both are there: "A" and "B" give "A  B", while an
    // empty first note gives just "B".
    if (!touchNote.empty()) text += (text.empty() ? "" : "  ") + touchNote;
    main.setNote(text);
    main.show();
    rc = app.exec();
    ui.setMainWidget(nullptr);
  }
  errors.setSink(before);
  return rc;
}

}  // namespace host

namespace host {

bool askYesNo(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Knjige"), QString::fromStdString(text));
  QPushButton* yes = box.addButton(QStringLiteral("&Da"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&Ne"), QMessageBox::NoRole);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  // Only a press on Da gives true; Esc and closing the box count as Ne through the escape button.
  return box.clickedButton() == yes;
}

void showError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Knjige"), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

void showInformation(const std::string& text) {
  QMessageBox box(QMessageBox::Information, QStringLiteral("Knjige"), QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

int choose(const std::string& text, const std::vector<std::string>& buttons) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Knjige"), QString::fromStdString(text));
  std::vector<QPushButton*> shown;
  for (const std::string& b : buttons) shown.push_back(box.addButton(QString::fromStdString(b), QMessageBox::ActionRole));
  // Without buttons there is no front() or back() to take, so -1 comes back and no box is shown.
  if (shown.empty()) return -1;
  box.setDefaultButton(shown.front());
  box.setEscapeButton(shown.back());
  box.exec();
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (box.clickedButton() == shown[i]) return static_cast<int>(i);
  // Reached when the clicked button matches none in the list; it answers like Esc, with the last
  // index, so 2 for three buttons.
  return static_cast<int>(shown.size()) - 1;
}

}  // namespace host

// The entries the program finds when it loads this library (host/app/desktop_loader.cpp).
extern "C" int KNJIGE_DESKTOP_RUN(int* argc, char** argv, host::Module* tolvex, host::Module* pavren, fw::ErrorClass* errors,
                                  fw::IniClass* settings, const std::string* note, const host::OpenBooks* openBooks) {
  // Every pointer is dereferenced without a test, so all must be non-null; to open no books, pass
  // the address of an empty OpenBooks.
  return host::runDesktop(*argc, argv, *tolvex, *pavren, *errors, *settings, *note, *openBooks);
}
extern "C" bool KNJIGE_DESKTOP_ASKYESNO(const std::string* text) { return host::askYesNo(*text); }
extern "C" void KNJIGE_DESKTOP_SHOWERROR(const std::string* text) { host::showError(*text); }
extern "C" void KNJIGE_DESKTOP_SHOWINFORMATION(const std::string* text) { host::showInformation(*text); }
extern "C" int KNJIGE_DESKTOP_CHOOSE(const std::string* text, const std::vector<std::string>* buttons) {
  return host::choose(*text, *buttons);
}
