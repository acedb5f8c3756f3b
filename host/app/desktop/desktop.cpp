#include "host/app/desktop/desktop.h"

#include <QApplication>

#include <cstdlib>

#include "framework/qt/qtfrontend.h"
#include "framework/ui/frontend.h"
#include "host/app/desktop/mainwindow.h"

namespace host {

bool displayAvailable() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* s = std::getenv(v); s && *s) return true;
  return false;
}

int runDesktop(int& argc, char** argv, Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings,
               const std::string& note) {
  const fw::qt::TouchKeyboard touch = fw::qt::prepareApplication();
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Knjige"));
  fw::qt::setupApplication(app);
  fw::qt::QtFrontEnd ui;
  // The modules' messages come up as message boxes while the window is open.
  fw::ui::MessageBoxSink boxes;
  fw::MessageSink* before = errors.sink();
  errors.setSink(&boxes);
  int rc = 0;
  {
    MainWindow main(tolvex, pavren, errors, settings);
    ui.setMainWidget(&main);
    std::string text = note;
    const std::string touchNote = fw::qt::touchKeyboardNote(touch);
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
