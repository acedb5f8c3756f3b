// Drives the desktop front end's real widgets while its modal windows run: each step waits until
// a window with its title is the innermost modal one (a dialog, a message box, a menu for
// onPopup), then acts on it with key and mouse events.
//
//   fw::qt::testing::Driver d;
//   d.on("VRSTE KAMATNIH STOPA", [](QWidget* w) { fw::qt::testing::click(fw::qt::testing::control(w, 4)); });
//   d.on("KAMATNE STOPE", [](QWidget* w) { fw::qt::testing::press(fw::qt::testing::control(w, 1), Qt::Key_Escape); });
//   d.run([] { BROWSEVKAM(); });
//   EXPECT_TRUE(d.ok()) << d.report();
//
// A watchdog ends a script that stops matching: after the time-out it records the failure and
// closes whatever window is open until the procedures have returned, so a broken script never hangs.
#pragma once
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace fw::qt::testing {

class Driver {
 public:
  explicit Driver(int timeoutMs = 20000);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  Driver& on(const QString& title, std::function<void(QWidget*)> action);
  // A step for an open popup menu (the list's right-click menu).
  Driver& onPopup(std::function<void(QWidget*)> action);
  void start();
  // Starts, runs the procedure (which opens the windows), and stops watching when it returns.
  void run(const std::function<void()>& procedure);
  void stop();

  bool finished() const { return next_ >= steps_.size(); }
  bool timedOut() const { return timedOut_; }
  bool ok() const { return finished() && !timedOut_ && failures.isEmpty(); }
  std::string report() const;
  QStringList failures;

 private:
  struct Step {
    QString title;
    bool popup = false;
    std::function<void(QWidget*)> action;
  };
  void poll();
  void rescue();
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QTimer poll_, watchdog_;
  int timeoutMs_;
  bool timedOut_ = false;
  bool queued_ = false;  // a step's action waits for the event loop
};

// The widget of control n of a window of the front end (a list's table, not its frame).
QWidget* control(QWidget* window, int n);
// Types text into the focused widget of `w`, letter by letter; letters beyond Latin-1 too.
void type(QWidget* w, const QString& text);
void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(-1, -1));
void doubleClick(QWidget* w, QPoint at);
// Opens a list's popup menu at a place of its table (posted; an onPopup step takes the menu).
void contextMenu(QWidget* table, QPoint at);
// Chooses the item of an open popup menu whose caption ('&' aside) is `text`, as the keyboard
// would; false when the menu has no such enabled item.
bool chooseMenuItem(QWidget* menu, const QString& text);
// A row's place in a list's table.
QPoint rowPoint(QWidget* table, int row);
// Runs `tests` inside one QApplication on the offscreen platform (unless another is chosen), in a
// fresh folder named after `folder` for the settings and layout files the windows write.
int runInApplication(int& argc, char** argv, const std::string& folder, const std::function<int()>& tests);

// Waits (events going on) until `w` has the input focus, at most `ms`; the focus of a window
// that has just opened arrives with its activation, later on a busy machine.
bool focusArrives(QWidget* w, int ms = 3000);
// Clicks the button of a message box (by its name: "yes", "no", "ok", "cancel", "retry").
void answer(QWidget* messageBox, const char* button);

}  // namespace fw::qt::testing
