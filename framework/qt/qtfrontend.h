// The desktop front end: every window model shown as a modal Qt dialog, its widgets laid out from the
// resource's dialog units, what the user does turned into the runtime's events.
//
//   QApplication app(argc, argv);           // after fw::qt::prepareApplication()
//   fw::qt::setupApplication(app);
//   fw::qt::QtFrontEnd ui;                  // the front end of the program from now on
//   ui.setMainWidget(&mainWindow);          // parent of the first window
//
// Window placements are kept in dialog units (the client area without toolbar and status bar; the
// position of the frame), so a saved size means the same on any screen and a size read back from
// the settings is written back unchanged.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/frontend.h"

class QApplication;
class QWidget;

namespace fw::qt {

class WindowView;

class QtFrontEnd : public ui::FrontEnd {
 public:
  // Becomes the current front end; the one before is current again when this one goes.
  QtFrontEnd();
  ~QtFrontEnd() override;
  QtFrontEnd(const QtFrontEnd&) = delete;
  QtFrontEnd& operator=(const QtFrontEnd&) = delete;

  // The parent of a window opened while no other is open (the host's main window).
  void setMainWidget(QWidget* w) { main_ = w; }

  void open(ui::Window& w) override;
  void close(ui::Window& w) override;
  ui::Event wait(ui::Window& w) override;
  void refresh(ui::Window& w) override;
  void busy(ui::Window& w, bool on) override;
  unsigned message(const ui::MessageBoxSpec& asked) override;
  void beep() override;
  std::optional<DayNumber> pickDate(DayNumber start, const std::string& title) override;
  void showNotice(const std::string& title) override;
  void hideNotice() override;
  int popupMenu(const std::vector<ui::MenuItem>& items) override;

  // The dialog of an open window (null when it is not open), and the innermost open one.
  WindowView* view(const ui::Window& w) const;
  WindowView* top() const { return stack_.empty() ? nullptr : stack_.back(); }

 private:
  QWidget* parentWidget() const;
  ui::FrontEnd* previous_;
  QWidget* main_ = nullptr;
  std::vector<WindowView*> stack_;
  std::map<const ui::Window*, std::unique_ptr<WindowView>> views_;
  std::unique_ptr<QWidget> notice_;
};

// Before the QApplication exists: the touch keyboard's input method where a touch screen is found
// and the keyboard is installed. Returns what was found, for touchKeyboardNote().
enum class TouchKeyboard { NoTouchScreen, Enabled, NotInstalled, ChosenByUser };
TouchKeyboard prepareApplication();
// Whether the input devices under `sysInput` (/sys/class/input) include a touch screen: a device
// with direct input (the screen itself) that reports absolute positions.
bool hasTouchScreen(const std::string& sysInput = "/sys/class/input");
// The Serbian note for the status bar; empty when there is nothing to say.
std::string touchKeyboardNote(TouchKeyboard t);

// After the QApplication exists: the program's style and fonts ("Arial", where it is missing
// "Liberation Sans", so the Central European letters show), the Serbian locale and Qt's own
// dialogs in Serbian (installTranslations).
void setupApplication(QApplication& app);

// Qt's own dialogs in Serbian: the program's translation (qt_sr_Latn.qm beside the program, or in
// ../share/knjige), with the nearest translation Qt ships (Croatian, qtbase_hr.qm) behind it for
// the few texts it leaves out. The files installed, the program's first; a missing one is left out.
std::vector<std::string> installTranslations(QApplication& app);

}  // namespace fw::qt
