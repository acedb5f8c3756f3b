/*
 * Carries the runtime's requests to the user through Qt and brings the answers back. Each open
 * window has an owned view in `views_`, while `stack_` holds plain pointers to the same views in
 * opening order; its top is the parent for new windows, message boxes, calendars and menus.
 * Dialogs and menus run their own event loop and return a plain value, whereas window events come
 * from the view's own wait. The free functions prepare the process: `prepareApplication` must run
 * before the QApplication is built, because Qt picks its input method at start, and
 * `setupApplication` needs the finished object.
 */
#include "framework/qt/qtfrontend.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCursor>
#include <QMenu>
#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/qt/windowview.h"

namespace fw::qt {

using ui::Event;
using ui::EventType;

QtFrontEnd::QtFrontEnd() : previous_(&ui::frontEnd()) { ui::setFrontEnd(this); }

// The installed front end is cleared only while it is still this object, so one that was set later
// stays in place.
QtFrontEnd::~QtFrontEnd() {
  notice_.reset();
  views_.clear();
  if (&ui::frontEnd() == this) ui::setFrontEnd(nullptr);
}

// The newest open window, or the main window when none is open; the result is null if there is no
// main window either.
QWidget* QtFrontEnd::parentWidget() const { return stack_.empty() ? main_ : stack_.back(); }

WindowView* QtFrontEnd::view(const ui::Window& w) const {
  auto it = views_.find(&w);
  return it == views_.end() ? nullptr : it->second.get();
}

// The view joins the stack only after it is built, so `parentWidget()` still names the window
// beneath and the new view gets that as its parent.
void QtFrontEnd::open(ui::Window& w) {
  auto v = std::make_unique<WindowView>(w, parentWidget());
  WindowView* raw = v.get();
  views_[&w] = std::move(v);
  raw->refresh();
  raw->applyPlacement(w.placement);
  raw->show();
  raw->raise();
  raw->activateWindow();
  stack_.push_back(raw);
  raw->refresh();
}

// Closing a window that has no view does nothing. The placement is read while the view still
// exists, and goes into the window for its next opening. The pointer must leave `stack_` before
// `views_.erase` destroys the view, or the stack would keep a dangling pointer. It is removed by
// value, so a window that isn't on top can close too.
void QtFrontEnd::close(ui::Window& w) {
  auto it = views_.find(&w);
  if (it == views_.end()) return;
  WindowView* v = it->second.get();
  w.placement = v->placement();
  v->hide();
  stack_.erase(std::remove(stack_.begin(), stack_.end(), v), stack_.end());
  views_.erase(it);
  // The window under it takes the keys again: the one before, or the main window.
  if (!stack_.empty()) stack_.back()->activateWindow();
  else if (main_) main_->activateWindow();
}

// A window without a view answers CloseWindow at once, so a caller looping on events doesn't block
// on something that can't deliver any.
Event QtFrontEnd::wait(ui::Window& w) {
  WindowView* v = view(w);
  return v ? v->wait() : makeEvent(EventType::CloseWindow);
}

void QtFrontEnd::refresh(ui::Window& w) {
  if (WindowView* v = view(w)) v->refresh();
}

// Qt stacks override cursors, so each call with `on` true needs exactly one with `on` false; an
// extra "on" leaves the wait cursor showing.
void QtFrontEnd::busy(ui::Window& w, bool on) {
  if (!on) {
    QApplication::restoreOverrideCursor();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The window is painted now, as it is: the work that follows keeps the event loop busy.
  if (WindowView* v = view(w)) v->repaint();
  // Paint and other system events are handled here, but keys and clicks stay queued until events
  // are next processed without this flag.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

unsigned QtFrontEnd::message(const ui::MessageBoxSpec& asked) {
  // Over the dialog the user is in: a window of the runtime, or one of the front end's own (the
  // print preview).
  QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parentWidget();
  QMessageBox box(owner);
  box.setObjectName(QStringLiteral("message"));
  box.setWindowTitle(qs(asked.caption));
  box.setText(qs(asked.text));
  switch (asked.icon) {
    case ui::MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case ui::MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case ui::MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case ui::MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case ui::MessageIcon::Hand: box.setIcon(QMessageBox::Critical); break;
  }
  struct Choice {
    unsigned flag;
    const char* text;
    const char* name;
    QMessageBox::ButtonRole role;
  };
  static const Choice kChoices[] = {
      {ui::BtnYes, "&Da", "yes", QMessageBox::YesRole},         {ui::BtnNo, "&Ne", "no", QMessageBox::NoRole},
      {ui::BtnOk, "&U redu", "ok", QMessageBox::AcceptRole},     {ui::BtnRetry, "&Ponovi", "retry", QMessageBox::AcceptRole},
      {ui::BtnCancel, "&Otkaži", "cancel", QMessageBox::RejectRole},
  };
  // A request that names no buttons gets a lone OK.
  const unsigned buttons = asked.buttons ? asked.buttons : ui::BtnOk;
  std::vector<std::pair<QAbstractButton*, unsigned>> made;
  // Buttons are added in table order, and `made` remembers which flag each stands for, since the
  // box reports a pointer and not a flag. For Yes and No, `made` holds two pairs, and Esc resolves
  // to No.
  for (const Choice& c : kChoices) {
    if (!(buttons & c.flag)) continue;
    QPushButton* b = box.addButton(QString::fromUtf8(c.text), c.role);
    b->setObjectName(QString::fromUtf8(c.name));
    made.push_back({b, c.flag});
    if (asked.defaultButton == c.flag) box.setDefaultButton(b);
  }
  // Esc and the close box answer Cancel, else No, else the only button there is.
  unsigned escape = buttons & ui::BtnCancel ? ui::BtnCancel : buttons & ui::BtnNo ? ui::BtnNo : asked.defaultButton;
  for (auto& [b, flag] : made)
    if (flag == escape) box.setEscapeButton(b);
  if (asked.beep) QApplication::beep();
  box.exec();
  // The window under the box takes the keys again.
  if (owner) owner->activateWindow();
  QAbstractButton* clicked = box.clickedButton();
  for (auto& [b, flag] : made)
    if (b == clicked) return flag;
  // Reached when the box reports none of the buttons made here; the answer is then the same as for
  // Esc.
  return escape;
}

void QtFrontEnd::beep() { QApplication::beep(); }

// Returns nothing when the user cancels or when the chosen date converts to day 0, which stands
// for no date here. A start of 0 or less opens the calendar on today.
std::optional<DayNumber> QtFrontEnd::pickDate(DayNumber start, const std::string& title) {
  QDialog d(parentWidget());
  d.setObjectName(QStringLiteral("calendar"));
  d.setWindowTitle(title.empty() ? QStringLiteral("Izbor datuma") : qs(title));
  auto* cal = new QCalendarWidget(&d);
  cal->setObjectName(QStringLiteral("calendarWidget"));
  cal->setFirstDayOfWeek(Qt::Monday);
  cal->setGridVisible(true);
  cal->setLocale(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
  const CivilDate s = dateFromDay(start > 0 ? start : today());
  cal->setSelectedDate(QDate(s.year, s.month, s.day));
  auto* buttons = new QDialogButtonBox(&d);
  buttons->addButton(QStringLiteral("U redu"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
  buttons->addButton(QStringLiteral("Otkaži"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  // Double-clicking a day or pressing Enter on it accepts the dialog, just like the OK button.
  QObject::connect(cal, &QCalendarWidget::activated, &d, &QDialog::accept);
  auto* box = new QVBoxLayout(&d);
  box->addWidget(cal);
  box->addWidget(buttons);
  const int result = d.exec();
  // Done before the result is looked at, so the window beneath becomes active after a cancel as
  // well.
  if (QWidget* back = parentWidget()) back->activateWindow();
  if (result != QDialog::Accepted) return std::nullopt;
  const QDate picked = cal->selectedDate();
  DayNumber day = dayFromDate(picked.year(), picked.month(), picked.day());
  if (day == 0) return std::nullopt;
  return day;
}

// A second call replaces the notice already showing. The notice appears without taking activation,
// so the keys stay with the current window.
void QtFrontEnd::showNotice(const std::string& title) {
  notice_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  notice_->setObjectName(QStringLiteral("notice"));
  notice_->setAttribute(Qt::WA_ShowWithoutActivating);
  auto* label = new QLabel(qs(title), notice_.get());
  label->setObjectName(QStringLiteral("noticeText"));
  label->setAlignment(Qt::AlignCenter);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  label->setFrameStyle(QFrame::Panel | QFrame::Raised);
  label->setLineWidth(2);
  label->setMargin(16);
  auto* box = new QVBoxLayout(notice_.get());
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(label);
  // The size must be settled before the centring below, which uses the notice's own rectangle.
  // Over an 800x600 window at (100, 100) the centre is (499, 399); a 200x50 notice has its centre
  // at (99, 24), so it moves to (400, 375).
  notice_->adjustSize();
  QWidget* over = parentWidget();
  QRect area = over ? over->frameGeometry()
                    : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect());
  if (area.isValid()) notice_->move(area.center() - notice_->rect().center());
  notice_->show();
  notice_->repaint();
  // The notice is painted now: the work it announces keeps the event loop busy.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtFrontEnd::hideNotice() { notice_.reset(); }

// Returns the chosen item's position in `items`, counted from 1, or 0 when the menu is dismissed.
// Hidden items and separators still count: in Open, "-", a hidden item, Print, choosing Print
// gives 4.
int QtFrontEnd::popupMenu(const std::vector<ui::MenuItem>& items) {
  QMenu menu(parentWidget());
  menu.setObjectName(QStringLiteral("popup"));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ui::MenuItem& m = items[i];
    if (m.hidden) continue;
    if (m.text == "-") {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(qs(m.text));
    a->setEnabled(!m.disabled);
    // Only a checked item is made checkable, so the others show no empty check box.
    a->setCheckable(m.checked);
    a->setChecked(m.checked);
    a->setData(static_cast<int>(i + 1));
  }
  QAction* chosen = menu.exec(QCursor::pos());
  return chosen ? chosen->data().toInt() : 0;
}

// ---- The application ----

bool hasTouchScreen(const std::string& sysInput) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error code, a folder that can't be opened gives an empty loop and the answer false
  // instead of an exception.
  for (const auto& entry : fs::directory_iterator(sysInput, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("input", 0) != 0) continue;
    std::ifstream props(entry.path() / "properties");
    std::ifstream abs(entry.path() / "capabilities" / "abs");
    std::string p, a;
    if (!(props >> p) || !(abs >> a)) continue;
    unsigned long bits = 0;
    try {
      // The text is hexadecimal: "2" has the tested bit set, "5" (binary 101) does not. Text that
      // isn't a number, or is too large, throws, and the device is skipped.
      bits = std::stoul(p, nullptr, 16);
    } catch (const std::exception&) {
      continue;
    }
    const bool direct = (bits & 0x2) != 0;  // INPUT_PROP_DIRECT: the device is the screen
    // A direct device must also report absolute axes; only the first word of `abs` is looked at,
    // and "0" there rules the device out.
    if (direct && a != "0") return true;
  }
  return false;
}

// A non-empty QT_IM_MODULE wins over everything else; an empty one counts as unset. The variable
// is changed only when a touch screen is found and the plugin folder has a file with the
// keyboard's name. A missing folder ends as NotInstalled.
TouchKeyboard prepareApplication() {
  if (const char* im = std::getenv("QT_IM_MODULE"); im && *im) return TouchKeyboard::ChosenByUser;
  if (!hasTouchScreen()) return TouchKeyboard::NoTouchScreen;
  const std::filesystem::path plugins =
      std::filesystem::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) / "platforminputcontexts";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(plugins, ec))
    if (entry.path().filename().string().find("qtvirtualkeyboard") != std::string::npos) {
      qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
      return TouchKeyboard::Enabled;
    }
  return TouchKeyboard::NotInstalled;
}

// Gives an empty string when there is nothing to tell: no touch screen, or an input method the
// user set.
std::string touchKeyboardNote(TouchKeyboard t) {
  switch (t) {
    case TouchKeyboard::Enabled: return "Ekran na dodir: tastatura na ekranu je uključena.";
    case TouchKeyboard::NotInstalled:
      return "Ekran na dodir je prepoznat, ali tastatura na ekranu nije instalirana (paket qt6-virtualkeyboard-plugin).";
    default: return {};
  }
}

// QT_STYLE_OVERRIDE keeps the user's style, even if the variable is empty. Liberation Sans has the
// same character widths as Arial, so text keeps its measure where Arial is missing.
void setupApplication(QApplication& app) {
  if (!std::getenv("QT_STYLE_OVERRIDE")) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  }
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont font(QStringLiteral("Arial"), 9);
  app.setFont(font);
  QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
  installTranslations(app);
}

// Returns the paths of the files that loaded, in the order Qt consults them: each new one goes to
// the front, so with both present `qt_sr_Latn.qm` comes before `qtbase_hr.qm`. For each name the
// first folder that loads wins, and the program's own folder is tried before the shared one. A
// translator that finds no file is deleted, and the others belong to `app`.
std::vector<std::string> installTranslations(QApplication& app) {
  std::vector<std::string> installed;
  // A translator installed later is asked first: the shipped one goes in first, behind the program's.
  auto add = [&](const QString& name, const QStringList& folders) {
    auto* t = new QTranslator(&app);
    for (const QString& folder : folders)
      if (t->load(name, folder)) {
        app.installTranslator(t);
        installed.insert(installed.begin(), (folder + QLatin1Char('/') + name + QStringLiteral(".qm")).toStdString());
        return;
      }
    delete t;
  };
  add(QStringLiteral("qtbase_hr"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
  const QString here = QCoreApplication::applicationDirPath();
  add(QStringLiteral("qt_sr_Latn"), {here, here + QStringLiteral("/../share/knjige")});
  return installed;
}

}  // namespace fw::qt
