// The controls of a window view, one builder a kind: the widget each kind of control is made of, the
// events it posts, and how each shows its state.
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include "framework/qt/listview.h"
#include "framework/qt/windowview.h"

namespace fw::qt {

using ui::EventType;
using ui::Kind;

namespace {

Qt::Alignment labelAlignment(const ui::Control& c) {
  Qt::Alignment h = c.has(ui::Centered) ? Qt::AlignHCenter : c.has(ui::Right) ? Qt::AlignRight : Qt::AlignLeft;
  return h | Qt::AlignVCenter;
}

QWidget* prompt(const ui::Control& c, const ui::ControlState& s, QWidget* canvas) {
  auto* l = new QLabel(qs(s.text), canvas);
  l->setAlignment(labelAlignment(c));
  l->setWordWrap(c.at.h > 12);  // a text given room for more than one line takes it
  return l;
}

QWidget* string(const ui::Control& c, QWidget* canvas) {
  auto* l = new QLabel(canvas);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(labelAlignment(c));
  if (c.has(ui::Bold)) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  return l;
}

QWidget* entry(const ui::Control& c, QWidget* canvas) {
  auto* e = new QLineEdit(canvas);
  if (!c.picture.empty()) e->setValidator(new PictureValidator(c.picture, e));
  e->setAlignment((c.has(ui::Right) ? Qt::AlignRight : c.has(ui::Centered) ? Qt::AlignHCenter : Qt::AlignLeft) |
                  Qt::AlignVCenter);
  e->setTextMargins(1, 0, 1, 0);
  return e;
}

QWidget* text(QWidget* canvas) {
  auto* e = new QPlainTextEdit(canvas);
  e->setTabChangesFocus(true);
  return e;
}

QWidget* group(const ui::ControlState& s, QWidget* canvas) {
  auto* g = new QGroupBox(qs(s.text), canvas);
  g->setFocusPolicy(Qt::NoFocus);
  return g;
}

QWidget* progress(QWidget* canvas) {
  auto* p = new QProgressBar(canvas);
  p->setRange(0, 100);
  return p;
}

QWidget* image(const ui::Control& c, const ui::ControlState& s, QSize size, QWidget* canvas) {
  auto* l = new QLabel(canvas);
  l->setScaledContents(true);
  QIcon icon = iconFor(s.icon.empty() ? c.icon : s.icon);
  if (!icon.isNull()) l->setPixmap(icon.pixmap(size.isEmpty() ? QSize(32, 32) : size));
  return l;
}

// A box, or a line along the longer side of its place.
QWidget* frame(const ui::Control& c, QWidget* canvas) {
  auto* f = new QFrame(canvas);
  if (c.kind == Kind::Box) f->setFrameStyle(QFrame::Box | QFrame::Plain);
  else f->setFrameStyle((c.at.w >= c.at.h ? QFrame::HLine : QFrame::VLine) | QFrame::Sunken);
  return f;
}

}  // namespace

void WindowView::buildControl(int n) {
  const ui::Control& c = w_.control(n);
  Slot& slot = slots_[static_cast<std::size_t>(n - 1)];
  slot.base = units_.rect(c.at);
  if (c.kind == Kind::Tab) return buildTab(n);
  if (c.kind == Kind::Radio) return buildRadio(n);
  const Built built = buildWidget(n);
  QWidget* widget = built.widget;
  QWidget* focus = built.focus;
  slot.widget = widget;
  slot.focus = focus;
  if (!widget) return;
  widget->setObjectName(c.equate.empty() ? QStringLiteral("c%1").arg(n) : qs(c.equate));
  widget->setProperty(kControl, n);
  if (!c.tip.empty()) widget->setToolTip(qs(c.tip));
  if (focus) {
    focus->setProperty(kControl, n);
    if (c.kind != Kind::List) focus->installEventFilter(this);
    if (c.has(ui::Skip)) focus->setFocusPolicy(Qt::ClickFocus);
  } else {
    widget->setFocusPolicy(Qt::NoFocus);
  }
}

WindowView::Built WindowView::buildWidget(int n) {
  const ui::Control& c = w_.control(n);
  const ui::ControlState& s = w_.at(n);
  switch (c.kind) {
    case Kind::Prompt: return {prompt(c, s, canvas_)};
    case Kind::String: return {string(c, canvas_)};
    case Kind::Entry: {
      QWidget* e = entry(c, canvas_);
      return {e, e};
    }
    case Kind::Text: {
      QWidget* e = text(canvas_);
      return {e, e};
    }
    case Kind::Button: return buildButton(n);
    case Kind::Check: return buildCheck(n);
    case Kind::Option: return buildOption(n);
    case Kind::List: return buildList(n);
    case Kind::DropList: return buildDropList(n);
    case Kind::Sheet: return buildSheet(n);
    case Kind::Group: return {group(s, canvas_)};
    case Kind::Progress: return {progress(canvas_)};
    case Kind::Image: return {image(c, s, slots_[static_cast<std::size_t>(n - 1)].base.size(), canvas_)};
    case Kind::Box:
    case Kind::Line: return {frame(c, canvas_)};
    default: return {};
  }
}

WindowView::Built WindowView::buildButton(int n) {
  const ui::Control& c = w_.control(n);
  const ui::ControlState& s = w_.at(n);
  auto* b = new QPushButton(qs(s.text), canvas_);
  b->setAutoDefault(false);
  b->setDefault(c.has(ui::Default));
  QIcon icon = iconFor(s.icon);
  if (!icon.isNull()) b->setIcon(icon);
  connect(b, &QPushButton::clicked, this, [this, n] { post(makeEvent(EventType::Accepted, n)); });
  return {b, b};
}

// A check box the user cannot change while it is read-only: a click puts its mark back.
WindowView::Built WindowView::buildCheck(int n) {
  auto* b = new QCheckBox(qs(w_.at(n).text), canvas_);
  connect(b, &QCheckBox::clicked, this, [this, n, b] {
    if (updating_) return;
    if (w_.at(n).readOnly) {
      b->setChecked(w_.at(n).choice != 0);
      return;
    }
    post(makeEvent(EventType::Accepted, n));
  });
  return {b, b};
}

WindowView::Built WindowView::buildOption(int n) {
  auto* g = new QGroupBox(qs(w_.at(n).text), canvas_);
  g->setFocusPolicy(Qt::NoFocus);
  Slot& slot = slots_[static_cast<std::size_t>(n - 1)];
  slot.radios = new QButtonGroup(this);
  slot.radios->setExclusive(true);
  return {g};
}

// A radio joins its option group's buttons; its property names the option group, whose choice it
// posts. While the group is read-only a click puts the group's choice back.
void WindowView::buildRadio(int n) {
  const ui::Control& c = w_.control(n);
  Slot& slot = slots_[static_cast<std::size_t>(n - 1)];
  auto* r = new QRadioButton(qs(w_.at(n).text), canvas_);
  r->setAutoExclusive(false);
  const int option = c.parent;
  if (option >= 1 && option <= w_.count() && w_.control(option).kind == Kind::Option) {
    Slot& o = slots_[static_cast<std::size_t>(option - 1)];
    if (o.radios) o.radios->addButton(r, n);
    r->setProperty(kControl, option);
    connect(r, &QRadioButton::clicked, this, [this, option, n] {
      if (updating_) return;
      Slot& o = slots_[static_cast<std::size_t>(option - 1)];
      if (w_.at(option).readOnly) {
        if (QAbstractButton* b = o.radios->button(w_.at(option).choice)) b->setChecked(true);
        else if (QAbstractButton* mine = o.radios->button(n)) {
          o.radios->setExclusive(false);
          mine->setChecked(false);
          o.radios->setExclusive(true);
        }
        return;
      }
      post(makeEvent(EventType::Accepted, option));
    });
  }
  r->installEventFilter(this);
  slot.widget = r;
  slot.focus = r;
  r->setObjectName(QStringLiteral("c%1").arg(n));
  if (!c.tip.empty()) r->setToolTip(qs(c.tip));
}

WindowView::Built WindowView::buildList(int n) {
  auto* l = new ListControl(n, [this](ui::Event e) { post(std::move(e)); }, canvas_);
  Slot& slot = slots_[static_cast<std::size_t>(n - 1)];
  slot.list = l->view();
  slot.list->nextFocus = [this, n](bool backward) { return w_.nextFocus(n, backward); };
  slot.list->resized = [this, n] { w_.at(n).list.pageSize = slots_[static_cast<std::size_t>(n - 1)].list->rowsPerPage(); };
  slot.list->setProperty(kControl, n);
  return {l, l->view()};
}

WindowView::Built WindowView::buildDropList(int n) {
  auto* b = new QComboBox(canvas_);
  connect(b, &QComboBox::activated, this, [this, n](int) { post(makeEvent(EventType::Accepted, n)); });
  return {b, b};
}

WindowView::Built WindowView::buildSheet(int n) {
  auto* t = new QTabWidget(canvas_);
  t->tabBar()->setFocusPolicy(Qt::NoFocus);
  t->setFocusPolicy(Qt::NoFocus);
  connect(t, &QTabWidget::currentChanged, this, [this, n](int) { post(makeEvent(EventType::Accepted, n)); });
  return {t};
}

// A tab is a page of its sheet; the controls of a tab lie on the canvas, the page only names it.
void WindowView::buildTab(int n) {
  const int sheet = w_.control(n).parent;
  if (sheet < 1 || sheet > w_.count() || w_.control(sheet).kind != Kind::Sheet) return;
  Slot& sh = slots_[static_cast<std::size_t>(sheet - 1)];
  auto* t = static_cast<QTabWidget*>(sh.widget);
  QSignalBlocker block(t);
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("c%1").arg(n));
  page->setProperty(kControl, n);
  t->addTab(page, qs(w_.at(n).text));
  sh.tabs.push_back(n);
}

void WindowView::showControl(int n) {
  const ui::Control& c = w_.control(n);
  const ui::ControlState& s = w_.at(n);
  Slot& slot = slots_[static_cast<std::size_t>(n - 1)];
  if (c.kind == Kind::Tab) return showTab(n);
  QWidget* widget = slot.widget;
  if (!widget) return;
  const bool visible = w_.visible(n);
  if (widget->isVisibleTo(this) != visible) widget->setVisible(visible);
  widget->setEnabled(!effectiveDisabled(n));
  switch (c.kind) {
    case Kind::Prompt: static_cast<QLabel*>(widget)->setText(qs(s.text)); break;
    case Kind::String: static_cast<QLabel*>(widget)->setText(qs(c.use.empty() ? s.text : s.screen)); break;
    case Kind::Entry:
    case Kind::Text: showEditor(n); break;
    case Kind::Button: {
      auto* b = static_cast<QPushButton*>(widget);
      b->setText(qs(s.text));
      if (s.icon != c.icon) b->setIcon(iconFor(s.icon));
      break;
    }
    case Kind::Check: {
      auto* b = static_cast<QCheckBox*>(widget);
      b->setText(qs(s.text));
      b->setChecked(s.choice != 0);
      break;
    }
    case Kind::Option: showOption(n); break;
    case Kind::Radio: static_cast<QRadioButton*>(widget)->setText(qs(s.text)); break;
    case Kind::List: slot.list->show(s.list, units_); break;
    case Kind::DropList: showDropList(n); break;
    case Kind::Sheet: {
      auto* t = static_cast<QTabWidget*>(widget);
      auto it = std::find(slot.tabs.begin(), slot.tabs.end(), s.choice);
      if (it != slot.tabs.end()) t->setCurrentIndex(static_cast<int>(it - slot.tabs.begin()));
      break;
    }
    case Kind::Group: static_cast<QGroupBox*>(widget)->setTitle(qs(s.text)); break;
    case Kind::Progress: static_cast<QProgressBar*>(widget)->setValue(std::clamp(s.progress, 0, 100)); break;
    default: break;
  }
}

// A tab's text, and whether its sheet shows it and lets it be chosen.
void WindowView::showTab(int n) {
  const ui::ControlState& s = w_.at(n);
  const int sheet = w_.control(n).parent;
  if (sheet < 1 || sheet > w_.count()) return;
  const Slot& sh = slots_[static_cast<std::size_t>(sheet - 1)];
  auto* t = static_cast<QTabWidget*>(sh.widget);
  auto it = std::find(sh.tabs.begin(), sh.tabs.end(), n);
  if (!t || it == sh.tabs.end()) return;
  const int index = static_cast<int>(it - sh.tabs.begin());
  t->setTabText(index, qs(s.text));
  t->setTabVisible(index, !s.hidden);
  t->setTabEnabled(index, !s.disabled);
}

// An entry or a text: the model's text, and whether it may be typed into.
void WindowView::showEditor(int n) {
  const ui::ControlState& s = w_.at(n);
  Slot& slot = slots_[static_cast<std::size_t>(n - 1)];
  const QString text = qs(s.screen);
  if (w_.control(n).kind == Kind::Entry) {
    auto* e = static_cast<QLineEdit*>(slot.widget);
    // Typing stops where the field's text would no longer fit.
    const int most = s.maxChars > 0 ? s.maxChars : 32767;
    if (e->maxLength() != most) e->setMaxLength(most);
    if (e->text() != text) e->setText(text);
    e->setModified(false);
    e->setReadOnly(s.readOnly);
  } else {
    auto* e = static_cast<QPlainTextEdit*>(slot.widget);
    if (e->toPlainText() != text) e->setPlainText(text);
    e->document()->setModified(false);
    e->setReadOnly(s.readOnly);
  }
  slot.shown = text;
}

// An option group's title and its chosen radio; a choice no radio has leaves none chosen.
void WindowView::showOption(int n) {
  const ui::ControlState& s = w_.at(n);
  Slot& slot = slots_[static_cast<std::size_t>(n - 1)];
  static_cast<QGroupBox*>(slot.widget)->setTitle(qs(s.text));
  if (QAbstractButton* b = slot.radios->button(s.choice)) {
    b->setChecked(true);
  } else if (QAbstractButton* on = slot.radios->checkedButton()) {
    slot.radios->setExclusive(false);
    on->setChecked(false);
    slot.radios->setExclusive(true);
  }
}

// A drop list's items, put in again only when they changed, and its choice.
void WindowView::showDropList(int n) {
  const ui::ControlState& s = w_.at(n);
  Slot& slot = slots_[static_cast<std::size_t>(n - 1)];
  auto* b = static_cast<QComboBox*>(slot.widget);
  std::string items;
  for (const auto& i : s.items) items += i + '\n';
  if (items != slot.shownItems) {
    b->clear();
    for (const auto& i : s.items) b->addItem(qs(i));
    slot.shownItems = items;
  }
  b->setCurrentIndex(s.choice >= 1 && s.choice <= b->count() ? s.choice - 1 : -1);
  b->setEnabled(!effectiveDisabled(n) && !s.readOnly);
}

}  // namespace fw::qt
