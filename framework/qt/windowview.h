// One open window: a modal dialog with a widget per control, placed by the resource's dialog units.
// refresh() shows the model; wait() runs a local event loop until the user does something and
// hands it back as an event, with what was typed already in the model.
#pragma once
#include <QDialog>
#include <QRect>

#include <deque>
#include <string>
#include <vector>

#include "framework/core/settings.h"
#include "framework/qt/support.h"
#include "framework/ui/event.h"
#include "framework/ui/window.h"

class QButtonGroup;
class QEventLoop;
class QLabel;
class QStatusBar;
class QTimer;
class QToolBar;
class QAction;

namespace fw::qt {

class ListView;

class WindowView : public QDialog {
 public:
  WindowView(ui::Window& w, QWidget* parent);
  ~WindowView() override;

  ui::Window& window() { return w_; }
  const Units& units() const { return units_; }

  void refresh();
  ui::Event wait();
  // Queues an event for the runtime (ignored while the view is being refreshed).
  void post(ui::Event e);
  bool pending() const { return !queue_.empty(); }

  // Size and position in dialog units, as the settings keep them.
  WindowPlacement placement() const;
  void applyPlacement(const WindowPlacement& p);

  // The widget of a control (its frame for lists), and the one that takes its focus.
  QWidget* controlWidget(int n) const;
  QWidget* focusWidgetOf(int n) const;
  // The control a widget belongs to (the widget or one of its parents), 0 when none.
  int controlOf(const QWidget* w) const;
  QLabel* focusMarker() const { return marker_; }
  QToolBar* toolBar() const { return toolbar_; }
  QStatusBar* statusBar() const { return status_; }
  QWidget* canvas() const { return canvas_; }
  // The canvas size of the resource at its own size.
  QSize naturalSize() const { return natural_; }

  // Lays the controls out for the canvas size: lists grow with the window, what is below or to
  // the right of them moves.
  void relayout();
  // The window's short help (F1 and the toolbar's help button).
  void showHelp();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  struct Slot {
    QWidget* widget = nullptr;  // placed on the canvas
    QWidget* focus = nullptr;   // takes the focus
    QRect base;                 // pixels at the natural size
    bool growW = false, growH = false, moveX = false, moveY = false;
    QButtonGroup* radios = nullptr;  // option groups
    std::vector<int> tabs;           // sheets: tab controls in page order
    ListView* list = nullptr;
    QString shown;                   // entries: the text last put in by the model
    std::string shownItems;          // drop lists: the items last put in
    bool look = false;               // has the focus look
  };
  // What a control is built as: the widget on the canvas and the one that takes the focus.
  struct Built {
    QWidget* widget = nullptr;
    QWidget* focus = nullptr;
  };
  // The property of a widget that names its control.
  static constexpr const char* kControl = "knjControl";
  void build();
  void buildControl(int n);
  Built buildWidget(int n);
  Built buildButton(int n);
  Built buildCheck(int n);
  Built buildOption(int n);
  void buildRadio(int n);
  Built buildList(int n);
  Built buildDropList(int n);
  Built buildSheet(int n);
  void buildTab(int n);
  void computeAnchors();
  void buildToolBar();
  void collectInput();
  void showControl(int n);
  void showTab(int n);
  void showEditor(int n);
  void showOption(int n);
  void showDropList(int n);
  void showFocus();
  void placeMarker();
  void focusChanged(QWidget* old, QWidget* now);
  bool keyOn(int n, QKeyEvent* e);
  bool effectiveDisabled(int n) const;
  void updateToolBar();

  ui::Window& w_;
  Units units_;
  std::vector<Slot> slots_;
  QWidget* canvas_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  std::vector<std::pair<QAction*, ui::ToolbarAction>> actions_;
  QStatusBar* status_ = nullptr;
  std::vector<QLabel*> zones_;
  QLabel* marker_ = nullptr;
  QTimer* timer_ = nullptr;
  QSize natural_;
  std::deque<ui::Event> queue_;
  QEventLoop* loop_ = nullptr;
  bool updating_ = false;
  int lookOn_ = 0;
};

}  // namespace fw::qt
