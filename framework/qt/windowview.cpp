// The window of the Qt front end: a dialog that lays a window resource's controls out on a canvas, moves
// and stretches them with its size, and turns what the user does into the runtime's events. Each kind of
// control is built and shown in windowview_controls.cpp.
#include "framework/qt/windowview.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/core/keys.h"
#include "framework/qt/help.h"
#include "framework/qt/listview.h"

namespace fw::qt {

using ui::Event;
using ui::EventType;
using ui::Kind;

namespace {

// The area the controls sit on, at the resource's coordinates.
class Canvas : public QWidget {
 public:
  // The canvas is a child of the view and calls back into it, so a change of its size places the
  // controls anew.
  Canvas(WindowView* view) : QWidget(view), view_(view) {}

 protected:
  void resizeEvent(QResizeEvent*) override { view_->relayout(); }

 private:
  WindowView* view_;
};

// These kinds hold or surround other controls. They go to the bottom of the stack, grow with a
// list inside them, and do not count as obstacles for the focus marker.
bool isContainer(Kind k) { return k == Kind::Sheet || k == Kind::Group || k == Kind::Box || k == Kind::Option; }

}  // namespace

WindowView::WindowView(ui::Window& w, QWidget* parent) : QDialog(parent), w_(w) {
  setObjectName(qs(w.procedure().empty() ? w.resource().name : w.procedure()));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setWindowModality(Qt::ApplicationModal);
  // build() turns the resource's units into pixels, so the units must be known before it runs.
  units_ = unitsFor(font());
  build();
  // F1 anywhere in the window: its short help.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, [this] { showHelp(); });
  // This signal reports focus changes of the whole program, so the handler has to sort out those
  // of other windows. With this as the context, the connection ends with the view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
}

WindowView::~WindowView() {
  if (loop_) loop_->quit();
}

// Order matters here. All controls are built before the prompts look for the control after them;
// the natural size is measured from the finished slots; the anchors come after that, and
// relayout() needs both. Containers are lowered from the last to the first, so an earlier one,
// such as a sheet, ends up beneath a group numbered after it.
void WindowView::build() {
  const ui::WindowResource& res = w_.resource();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bool hasList = false;
  // A window without a list gets no toolbar, so toolbar_ is tested wherever it is used later.
  for (const auto& c : res.controls) hasList = hasList || c.kind == Kind::List;
  if (hasList) {
    buildToolBar();
    column->addWidget(toolbar_);
  }
  canvas_ = new Canvas(this);
  column->addWidget(canvas_, 1);
  status_ = new QStatusBar(this);
  status_->setSizeGripEnabled(true);
  column->addWidget(status_);

  // Controls are numbered from 1 and slots from 0, so control n is at index n - 1. The vector gets
  // its full size before the first control is built.
  slots_.resize(static_cast<std::size_t>(w_.count()));
  for (int n = 1; n <= w_.count(); ++n) buildControl(n);

  // Containers lie under what they hold and what lies over them.
  for (int n = w_.count(); n >= 1; --n)
    if (isContainer(w_.control(n).kind) && slots_[static_cast<std::size_t>(n - 1)].widget)
      slots_[static_cast<std::size_t>(n - 1)].widget->lower();

  // A prompt's hot key moves to the control after it.
  for (int n = 1; n <= w_.count(); ++n) {
    if (w_.control(n).kind != Kind::Prompt) continue;
    auto* label = static_cast<QLabel*>(slots_[static_cast<std::size_t>(n - 1)].widget);
    // The first later control that can take the focus wins, and the search passes over those that
    // cannot. With a prompt as control 4 and an entry as control 5, the prompt's hot key leads to
    // 5.
    for (int m = n + 1; m <= w_.count(); ++m)
      if (QWidget* f = focusWidgetOf(m)) {
        label->setBuddy(f);
        break;
      }
  }

  // Starts from the resource's size and grows where a control, with 4 units added to its right and
  // bottom, reaches further. In a window 310 units wide a control ending at 295 changes nothing,
  // while one ending at 308 widens it to 312.
  QRect bounds(0, 0, units_.px(res.at.w), units_.py(res.at.h));
  for (const auto& s : slots_)
    if (s.widget) bounds = bounds.united(s.base.adjusted(0, 0, units_.px(4), units_.py(4)));
  // The size at which controls stand exactly at their base places; relayout() measures growth from
  // it, and the canvas may not become smaller.
  natural_ = bounds.size();
  canvas_->setMinimumSize(natural_);

  marker_ = new QLabel(QStringLiteral("»"), canvas_);
  marker_->setObjectName(QStringLiteral("focusMarker"));
  marker_->setStyleSheet(QStringLiteral("color: #808080; font-weight: bold;"));
  marker_->adjustSize();
  marker_->hide();

  timer_ = new QTimer(this);
  // At most one tick waits in the queue. If the runtime is busy for several periods, it finds a
  // single Timer event afterwards and not a row of them.
  connect(timer_, &QTimer::timeout, this, [this] {
    for (const auto& e : queue_)
      if (e.type == EventType::Timer) return;
    post(makeEvent(EventType::Timer));
  });
  computeAnchors();
  // natural_ is the size of the canvas alone, so the heights of the toolbar and the status bar are
  // added for the dialog.
  resize(natural_.width(), natural_.height() + (toolbar_ ? toolbar_->sizeHint().height() : 0) + status_->sizeHint().height());
  relayout();
}

void WindowView::buildToolBar() {
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("toolbar"));
  toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolbar_->setIconSize(QSize(16, 16));
  QStyle* st = style();
  struct Item {
    ui::ToolbarAction action;
    const char* text;
    QStyle::StandardPixmap icon;
  };
  const Item items[] = {
      {ui::ToolbarAction::Insert, "Dodaj (Insert)", QStyle::SP_FileDialogNewFolder},
      {ui::ToolbarAction::Change, "Izmeni (Enter)", QStyle::SP_FileDialogDetailedView},
      {ui::ToolbarAction::Delete, "Obriši (Delete)", QStyle::SP_TrashIcon},
      {ui::ToolbarAction::View, "Pregledaj", QStyle::SP_FileDialogContentsView},
      {ui::ToolbarAction::Select, "Izaberi", QStyle::SP_DialogApplyButton},
      {ui::ToolbarAction::Top, "Na početak (Home)", QStyle::SP_MediaSkipBackward},
      {ui::ToolbarAction::PageUp, "Strana gore (PgUp)", QStyle::SP_MediaSeekBackward},
      {ui::ToolbarAction::Up, "Red gore", QStyle::SP_ArrowUp},
      {ui::ToolbarAction::Down, "Red dole", QStyle::SP_ArrowDown},
      {ui::ToolbarAction::PageDown, "Strana dole (PgDn)", QStyle::SP_MediaSeekForward},
      {ui::ToolbarAction::Bottom, "Na kraj (End)", QStyle::SP_MediaSkipForward},
      {ui::ToolbarAction::Help, "Pomoć (F1)", QStyle::SP_MessageBoxQuestion},
  };
  for (const Item& it : items) {
    // The separators divide the buttons into three groups: work on a row, moving through the list,
    // and help.
    if (it.action == ui::ToolbarAction::Top || it.action == ui::ToolbarAction::Help) toolbar_->addSeparator();
    QAction* a = toolbar_->addAction(st->standardIcon(it.icon), QString::fromUtf8(it.text));
    a->setToolTip(QString::fromUtf8(it.text));
    // The lambda takes a copy of the action, because the items array is gone by the time a button
    // is pressed.
    const ui::ToolbarAction action = it.action;
    connect(a, &QAction::triggered, this, [this, action] {
      if (action == ui::ToolbarAction::Help) return showHelp();
      Event e = makeEvent(EventType::Toolbar);
      e.action = action;
      post(e);
    });
    actions_.push_back({a, it.action});
  }
  // A click on a toolbar button must leave the focus in the control being worked on; otherwise
  // focusChanged() would see that control being left.
  for (QWidget* b : toolbar_->findChildren<QWidget*>()) b->setFocusPolicy(Qt::NoFocus);
}

// Decides once how each control follows the window's size. A list and the containers around it
// grow, what lies below a list moves down, and what lies to its right moves right. A control that
// does neither keeps its place, as do the controls of a window with no list.
void WindowView::computeAnchors() {
  std::vector<QRect> lists;
  for (int n = 1; n <= w_.count(); ++n)
    if (w_.control(n).kind == Kind::List) lists.push_back(slots_[static_cast<std::size_t>(n - 1)].base);
  for (int n = 1; n <= w_.count(); ++n) {
    Slot& s = slots_[static_cast<std::size_t>(n - 1)];
    if (!s.widget) continue;
    const Kind k = w_.control(n).kind;
    bool holdsList = false;
    for (const QRect& l : lists)
      if (k == Kind::List ? s.base == l : (isContainer(k) && s.base.contains(l))) holdsList = true;
    if (holdsList) {
      s.growW = s.growH = true;
      continue;
    }
    for (const QRect& l : lists) {
      const bool besideVertically = s.base.top() < l.bottom() && s.base.bottom() > l.top();
      const bool besideHorizontally = s.base.left() < l.right() && s.base.right() > l.left();
      // bottom() is the last row inside the rectangle, and one more row of overlap is allowed. For
      // a list at top 24 with height 100, bottom() is 123, so a control whose top is 122 or more
      // counts as below. It must also share some width with the list to move.
      if (s.base.top() >= l.bottom() - 1 && besideHorizontally) s.moveY = true;
      if (s.base.left() >= l.right() - 1 && besideVertically) s.moveX = true;
    }
  }
}

// Every place is worked out from the base rectangle and not from the present one, so repeated
// resizing does not add up. With a natural width of 400 and a canvas of 460, dx is 60: a list
// becomes 60 wider and a control to its right moves by 60.
void WindowView::relayout() {
  if (!canvas_) return;
  const int dx = std::max(0, canvas_->width() - natural_.width());
  const int dy = std::max(0, canvas_->height() - natural_.height());
  for (Slot& s : slots_) {
    // Geometry is relative to the parent widget, so a control that sits in something other than
    // the canvas is not placed here.
    if (!s.widget || s.widget->parentWidget() != canvas_) continue;
    QRect r = s.base;
    if (s.growW) r.setWidth(r.width() + dx);
    if (s.growH) r.setHeight(r.height() + dy);
    if (s.moveX) r.translate(dx, 0);
    if (s.moveY) r.translate(0, dy);
    s.widget->setGeometry(r);
  }
  if (marker_) placeMarker();
}

bool WindowView::effectiveDisabled(int n) const {
  // A control counts as disabled when it or something that holds it is disabled. Parent 0 ends the
  // climb, and the guard ends it after 64 steps should the parents form a ring.
  for (int p = n, guard = 0; p != 0 && guard < 64; p = w_.control(p).parent, ++guard)
    if (w_.at(p).disabled) return true;
  return false;
}

// Carries the runtime's state into the widgets; collectInput() is the way back. While updating_ is
// set, post() and focusChanged() do nothing, so changes made here do not return to the runtime as
// the user's.
void WindowView::refresh() {
  updating_ = true;
  const QString title = qs(w_.title);
  if (windowTitle() != title) setWindowTitle(title);
  for (int n = 1; n <= w_.count(); ++n) showControl(n);
  // Status bar zones: the first one stretches, the others keep to their text.
  while (zones_.size() < w_.status.size()) {
    auto* l = new QLabel(status_);
    l->setObjectName(QStringLiteral("zone%1").arg(zones_.size() + 1));
    if (zones_.empty()) status_->addWidget(l, 1);
    else status_->addPermanentWidget(l);
    zones_.push_back(l);
  }
  // Zones are added but not removed: when the window has fewer texts than before, the labels left
  // over are emptied.
  for (std::size_t i = 0; i < zones_.size(); ++i) zones_[i]->setText(i < w_.status.size() ? qs(w_.status[i]) : QString());
  const int interval = w_.timer > 0 ? w_.timer * 10 : 0;
  // A running timer is left alone while its interval stays the same. start() begins the period
  // again, so calling it at every refresh could keep the timer from ever firing. The window's
  // value is in hundredths of a second: 2 gives 20 ms.
  if (interval == 0) timer_->stop();
  else if (!timer_->isActive() || timer_->interval() != interval) timer_->start(interval);
  updateToolBar();
  // Comes after the controls are shown, because the focus goes only to a widget that is visible
  // and enabled.
  showFocus();
  updating_ = false;
}

void WindowView::updateToolBar() {
  if (!toolbar_) return;
  const ui::ListState* list = nullptr;
  for (int n = 1; n <= w_.count(); ++n)
    if (w_.control(n).kind == Kind::List) {
      list = &w_.at(n).list;
      // The list with the focus decides; when no list has it, the loop runs to its end and the
      // last list is used.
      if (n == w_.focus) break;
    }
  // A button follows the list's popup menu: it is enabled when the first matching entry that
  // mirrors nothing is neither hidden nor disabled. Without a list or such an entry it is off.
  auto offered = [&](int popupAction) {
    if (!list) return false;
    for (const auto& p : list->popup)
      if (p.action == popupAction && p.mirrors == 0) return !p.hidden && !p.disabled;
    return false;
  };
  const bool rows = list && !list->cells.empty();
  for (auto& [a, action] : actions_) {
    switch (action) {
      case ui::ToolbarAction::Insert: a->setEnabled(offered(ui::PopupInsert)); break;
      case ui::ToolbarAction::Change: a->setEnabled(offered(ui::PopupChange)); break;
      case ui::ToolbarAction::Delete: a->setEnabled(offered(ui::PopupDelete)); break;
      case ui::ToolbarAction::View: a->setEnabled(offered(ui::PopupView)); break;
      case ui::ToolbarAction::Select: a->setEnabled(offered(ui::PopupSelect)); break;
      case ui::ToolbarAction::Help: a->setEnabled(true); break;
      // The buttons that move through the list need only a row to move on.
      default: a->setEnabled(rows); break;
    }
  }
}

QWidget* WindowView::controlWidget(int n) const {
  if (n < 1 || n > w_.count()) return nullptr;
  return slots_[static_cast<std::size_t>(n - 1)].widget;
}

QWidget* WindowView::focusWidgetOf(int n) const {
  if (n < 1 || n > w_.count()) return nullptr;
  const Slot& s = slots_[static_cast<std::size_t>(n - 1)];
  // An option group has no single widget for the focus. The checked radio button takes it, or the
  // first enabled one when none is checked; with all of them disabled the group cannot have it.
  if (s.radios) {
    if (QAbstractButton* b = s.radios->checkedButton()) return b;
    const auto buttons = s.radios->buttons();
    for (QAbstractButton* b : buttons)
      if (b->isEnabled()) return b;
    return nullptr;
  }
  return s.focus;
}

int WindowView::controlOf(const QWidget* w) const {
  // The focus or a key may belong to a widget deep inside a control, so the search climbs until a
  // widget carries the control's number. 0 means the widget belongs to no control.
  for (const QWidget* p = w; p && p != this; p = p->parentWidget()) {
    QVariant v = p->property(kControl);
    if (v.isValid()) return v.toInt();
  }
  return 0;
}

// Works in two parts. First the focus look and the marker move to the runtime's control, even if
// the keyboard focus cannot follow yet; then Qt's focus is brought there, if the window and the
// widget can take it.
void WindowView::showFocus() {
  const int f = w_.focus;
  const bool valid = f >= 1 && f <= w_.count() && w_.visible(f);
  if (lookOn_ != f || !valid) {
    const int previous = lookOn_;
    if (previous >= 1 && previous <= w_.count()) {
      Slot& p = slots_[static_cast<std::size_t>(previous - 1)];
      if (p.look) {
        QWidget* target = p.list ? static_cast<QWidget*>(p.list) : p.widget;
        applyFocusLook(target, w_.control(previous).kind, false, false);
        p.look = false;
      }
    }
    if (valid) {
      Slot& s = slots_[static_cast<std::size_t>(f - 1)];
      const ui::Control& c = w_.control(f);
      if (s.focus || s.radios) {
        QWidget* target = s.list ? static_cast<QWidget*>(s.list) : s.widget;
        applyFocusLook(target, c.kind, true, c.has(ui::Required));
        s.look = true;
      }
    }
    // Remembers where the look is, so the next call can take it off again; 0 stands for nowhere.
    lookOn_ = valid ? f : 0;
  }
  placeMarker();
  if (!valid || pending() || !isVisible()) return;
  QWidget* target = focusWidgetOf(f);
  if (!target || !target->isVisible() || !target->isEnabled()) return;
  QWidget* current = QApplication::focusWidget();
  // A list with a row in editing keeps the focus in that row, also after a message about it.
  QWidget* editor = slots_[static_cast<std::size_t>(f - 1)].list ? slots_[static_cast<std::size_t>(f - 1)].list->rowEditor() : nullptr;
  if (editor) {
    // The focus is left alone if it is on a widget inside the list, such as the row's editor. If
    // the list itself has it, it moves into the editor.
    if (current && current != target && target->isAncestorOf(current)) return;
    target = editor;
  } else if (current == target || (current && target->isAncestorOf(current))) {
    return;
  }
  // refresh() calls this with updating_ already set, so the old value is put back and not simply
  // cleared. Without the flag, setFocus() would make focusChanged() post a Selected event for a
  // move the runtime itself asked for.
  const bool wasUpdating = updating_;
  updating_ = true;
  target->setFocus(Qt::TabFocusReason);
  updating_ = wasUpdating;
}

void WindowView::placeMarker() {
  const int f = lookOn_;
  if (f < 1 || f > w_.count() || !slots_[static_cast<std::size_t>(f - 1)].look) {
    marker_->hide();
    return;
  }
  const QRect g = slots_[static_cast<std::size_t>(f - 1)].widget->geometry();
  // On a tall control the marker is centred on the first 10 units and not on the whole height, so
  // beside a list it stands at the top. With a top of 100, a line of 20 pixels and a marker 16
  // high, y is 102.
  const int line = std::min(g.height(), units_.py(10));
  const int y = g.top() + (line - marker_->height()) / 2;
  // The marker stands 8 units left of the control, or just right of it where a label or another
  // control is on the left or the window's edge is too near; where neither side is free it is left
  // out (the focus look still marks the control).
  auto freeAt = [&](int x) {
    const QRect r(x, y, marker_->width(), marker_->height());
    const int edge = units_.px(2);  // never on the window's very edge
    if (r.left() < edge || r.right() >= canvas_->width() - edge) return false;
    for (int n = 1; n <= w_.count(); ++n) {
      const Slot& s = slots_[static_cast<std::size_t>(n - 1)];
      if (n == f || !s.widget || !s.widget->isVisible() || isContainer(w_.control(n).kind)) continue;
      // A string with nothing to show does not block the marker.
      if (w_.control(n).kind == Kind::String && w_.at(n).screen.empty() && w_.at(n).text.empty()) continue;
      if (s.widget->geometry().intersects(r)) return false;
    }
    return true;
  };
  // The left side is tried first. right() is the last pixel inside the control, hence the 1 added
  // before the gap.
  for (int x : {g.left() - units_.px(8), g.right() + 1 + units_.px(2)})
    if (freeAt(x)) {
      marker_->move(x, y);
      marker_->show();
      marker_->raise();
      return;
    }
  marker_->hide();
}

void WindowView::focusChanged(QWidget* old, QWidget* now) {
  // now is null when the whole program loses the focus, so switching to another program accepts
  // nothing.
  if (updating_ || !now || now->window() != this) return;
  const int from = old && old->window() == this ? controlOf(old) : 0;
  const int to = controlOf(now);
  if (from >= 1 && from <= w_.count() && from != to) {
    // Leaving an entry that was typed into accepts it, as Tab would.
    if (auto* e = qobject_cast<QLineEdit*>(slots_[static_cast<std::size_t>(from - 1)].focus); e && e->isModified() && !e->isReadOnly()) {
      // The mark is cleared before posting, so the same typing is not accepted again at the next
      // change of focus. Accepted is queued ahead of the Selected event below: the runtime deals
      // with the old control first.
      e->setModified(false);
      post(makeEvent(EventType::Accepted, from));
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(slots_[static_cast<std::size_t>(from - 1)].focus);
               t && t->document()->isModified() && !t->isReadOnly()) {
      t->document()->setModified(false);
      post(makeEvent(EventType::Accepted, from));
    }
  }
  // A control the runtime already has as its focus is not reported again, nor is a tab or a
  // control that is hidden or disabled.
  if (to >= 1 && to <= w_.count() && to != w_.focus && w_.control(to).kind != Kind::Tab && w_.visible(to) &&
      !effectiveDisabled(to))
    post(makeEvent(EventType::Selected, to));
}

// Returns true when the key was turned into an event and the widget must not see it, and false
// when the widget is to handle it itself.
bool WindowView::keyOn(int n, QKeyEvent* e) {
  const ui::Control& c = w_.control(n);
  const bool keepsEnter = c.has(ui::NoEnterMove);
  auto key = [&](int code) {
    Event k = makeEvent(EventType::Key, n);
    k.key = code;
    post(k);
    return true;
  };
  auto settle = [&] {
    // The key accepts what was typed (the runtime does it while the focus is still here), so
    // leaving the entry afterwards must not accept it a second time.
    if (auto* le = qobject_cast<QLineEdit*>(slots_[static_cast<std::size_t>(n - 1)].focus)) le->setModified(false);
    if (auto* te = qobject_cast<QPlainTextEdit*>(slots_[static_cast<std::size_t>(n - 1)].focus))
      te->document()->setModified(false);
  };
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // In such a text Enter is left to the widget as a line break; in other controls it goes to
      // the runtime.
      if (c.kind == Kind::Text && keepsEnter) return false;
      settle();
      return key(EnterKey);
    case Qt::Key_Tab:
      settle();
      // Shift+Tab can come as Tab with the Shift modifier or as Backtab, and both give the same
      // key.
      return key(e->modifiers() & Qt::ShiftModifier ? ShiftTab : TabKey);
    case Qt::Key_Backtab:
      settle();
      return key(ShiftTab);
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (keepsEnter || c.kind == Kind::Text) return false;
      if (c.kind == Kind::DropList && (e->modifiers() & Qt::AltModifier)) return false;  // Alt+Down opens the list
      if (c.kind == Kind::DropList && static_cast<QComboBox*>(slots_[static_cast<std::size_t>(n - 1)].widget)->view()->isVisible())
        return false;  // in an open list the arrows choose
      settle();
      return key(e->key() == Qt::Key_Up ? UpKey : DownKey);
    case Qt::Key_Escape:
      // Escape asks for the window to close and, unlike the keys above, does not call settle()
      // first.
      post(makeEvent(EventType::CloseWindow, n));
      return true;
    default:
      break;
  }
  const int code = keyCode(*e);
  if (code == 0) return false;
  // Alert keys are looked up before the hot keys and function keys, so a key that is both is
  // reported as AlertKey.
  for (int k : w_.alertKeys)
    if (k == code) {
      Event a = makeEvent(EventType::AlertKey, n);
      a.key = code;
      post(a);
      return true;
    }
  // The tests for function keys look at the low byte alone, so bits above it do not stop a key
  // from counting as one of the 24. The F4 exception compares the whole code and so applies to the
  // bare key.
  const int plain = code & 0xFF;
  if (c.kind == Kind::DropList && code == F1Key + 3) return false;  // F4 opens the list, as Alt+Down does
  const bool functionKey = plain >= F1Key && plain <= F1Key + 23;
  bool pressesControl = false;
  for (int m = 1; m <= w_.count(); ++m)
    if (w_.control(m).key == code && code != 0) pressesControl = true;
  const bool history = std::find(w_.historyKeys.begin(), w_.historyKeys.end(), code) != w_.historyKeys.end();
  if (history || functionKey || pressesControl) {
    settle();
    return key(code);
  }
  return false;
}

bool WindowView::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
    // The event may be for a widget inside a control, so its number is looked up through the
    // parents. When keyOn() returns true, the filter stops the key from reaching the widget.
    const int n = controlOf(static_cast<QWidget*>(o));
    if (n >= 1 && n <= w_.count()) return keyOn(n, static_cast<QKeyEvent*>(e));
  }
  return QDialog::eventFilter(o, e);
}

void WindowView::showHelp() {
  if (updating_) return;
  fw::qt::showHelp(this, w_.title, helpOf(w_));
}

void WindowView::closeEvent(QCloseEvent* e) {
  // The runtime closes the window; the close box only asks it to.
  e->ignore();
  post(makeEvent(EventType::CloseWindow));
}

// QDialog calls this for Escape. The base version is not called, so the dialog stays open until
// the runtime closes it. While a list has a row in editing, that list gets the Escape key instead,
// so the row is left and not the window.
void WindowView::reject() {
  for (int n = 1; n <= w_.count(); ++n)
    if (w_.control(n).kind == Kind::List && w_.at(n).list.editRow >= 0) {
      Event k = makeEvent(EventType::Key, n);
      k.key = EscKey;
      post(k);
      return;
    }
  post(makeEvent(EventType::CloseWindow));
}

void WindowView::post(Event e) {
  // Events raised by the view's own updates are dropped here, before they reach the queue.
  if (updating_) return;
  queue_.push_back(std::move(e));
  // Ends the loop in wait(), if one is running, so that the event is handed over.
  if (loop_) loop_->quit();
}

// Copies what the widgets hold into the window's state, the opposite of refresh(). The text and
// choice of a read-only control are left as the runtime set them.
void WindowView::collectInput() {
  for (int n = 1; n <= w_.count(); ++n) {
    const ui::Control& c = w_.control(n);
    ui::ControlState& s = w_.at(n);
    Slot& slot = slots_[static_cast<std::size_t>(n - 1)];
    switch (c.kind) {
      case Kind::Entry:
        if (!s.readOnly) s.screen = utf8(static_cast<QLineEdit*>(slot.widget)->text());
        break;
      case Kind::Text:
        if (!s.readOnly) s.screen = utf8(static_cast<QPlainTextEdit*>(slot.widget)->toPlainText());
        break;
      case Kind::Check:
        if (!s.readOnly) s.choice = static_cast<QCheckBox*>(slot.widget)->isChecked() ? 1 : 0;
        break;
      case Kind::Option: {
        // The id of a radio button is its control number, and -1 means none is checked, which the
        // range test rejects. A checked button numbered 10 makes the choice 10 and the text that
        // button's value.
        const int id = slot.radios->checkedId();
        if (!s.readOnly && id >= 1 && id <= w_.count()) {
          s.choice = id;
          s.screen = w_.control(id).value;
        }
        break;
      }
      case Kind::DropList: {
        const int i = static_cast<QComboBox*>(slot.widget)->currentIndex();
        if (!s.readOnly && i >= 0 && i < static_cast<int>(s.items.size())) {
          // The combo box counts from 0 and the runtime from 1: index 1 becomes choice 2. With
          // nothing chosen the index is -1 and the old choice stays.
          s.choice = i + 1;
          s.screen = s.items[static_cast<std::size_t>(i)];
        }
        break;
      }
      case Kind::Sheet: {
        const int i = static_cast<QTabWidget*>(slot.widget)->currentIndex();
        if (i >= 0 && i < static_cast<int>(slot.tabs.size())) s.choice = slot.tabs[static_cast<std::size_t>(i)];
        break;
      }
      case Kind::List: slot.list->collect(s.list); break;
      default: break;
    }
  }
}

// Gives the next event, running a nested event loop only if none is queued. Events posted together
// are handed out one per call, in the order they came.
Event WindowView::wait() {
  if (queue_.empty()) {
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
  }
  // The input is read before the event is returned, so the runtime finds the widgets' present
  // contents in the window's state.
  collectInput();
  if (queue_.empty()) return makeEvent(EventType::CloseWindow);  // the loop was ended from outside: the program quits
  Event e = queue_.front();
  queue_.pop_front();
  return e;
}

// Position and size are stored in dialog units, so they do not depend on the font's pixel size.
// The size is the canvas's, without toolbar and status bar; applyPlacement() adds those back.
WindowPlacement WindowView::placement() const {
  WindowPlacement p;
  p.x = units_.dux(pos().x());
  p.y = units_.duy(pos().y());
  p.width = units_.dux(canvas_->width());
  p.height = units_.duy(canvas_->height());
  p.maximized = isMaximized();
  return p;
}

void WindowView::applyPlacement(const WindowPlacement& p) {
  if (p.width > 0 && p.height > 0) {
    const int extra = (toolbar_ ? toolbar_->sizeHint().height() : 0) + status_->sizeHint().height();
    // A saved size smaller than the natural one is raised to it, so no control is cut off.
    const int cw = std::max(natural_.width(), units_.px(p.width));
    const int ch = std::max(natural_.height(), units_.py(p.height));
    resize(cw, ch + extra);
    canvas_->resize(cw, ch);
  }
  // A position of 0, 0 counts as none saved, and the window stays where it is.
  if (p.x != 0 || p.y != 0) {
    QPoint at(units_.px(p.x), units_.py(p.y));
    if (QScreen* screen = QApplication::screenAt(at) ? QApplication::screenAt(at) : QApplication::primaryScreen()) {
      // A window saved on a screen that is gone opens where it can be seen.
      const QRect area = screen->availableGeometry();
      // Keeps about 40 pixels inside the screen. Where the area runs from 0 to 1919, x is at most
      // 1879. The inner max() keeps the upper limit from falling below the lower one, which
      // clamp() requires, on an area narrower than 40.
      at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - 40)));
      at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - 40)));
    }
    move(at);
  }
  // Comes last, after the normal size and place have been set.
  if (p.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

}  // namespace fw::qt
