#include "framework/qt/qtfrontend.h"
#include <unistd.h>
#include <filesystem>
#include <QElapsedTimer>
#include "framework/qt/testing/driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include "framework/qt/windowview.h"

namespace fw::qt::testing {

Driver::Driver(int timeoutMs) : timeoutMs_(timeoutMs) {
  poll_.setInterval(25);
  QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
  watchdog_.setSingleShot(true);
  QObject::connect(&watchdog_, &QTimer::timeout, [this] {
    timedOut_ = true;
    const std::size_t shown = next_ < steps_.size() ? next_ : steps_.size() - 1;
    failures << QStringLiteral("timed out after %1 ms at step %2 (\"%3\")")
                    .arg(timeoutMs_)
                    .arg(next_ + 1)
                    .arg(steps_.empty() ? QString() : steps_[shown].title);
  });
}

Driver::~Driver() = default;

Driver& Driver::on(const QString& title, std::function<void(QWidget*)> action) {
  steps_.push_back({title, false, std::move(action)});
  return *this;
}

Driver& Driver::onPopup(std::function<void(QWidget*)> action) {
  steps_.push_back({QStringLiteral("(popup)"), true, std::move(action)});
  return *this;
}

void Driver::start() {
  poll_.start();
  watchdog_.start(timeoutMs_);
}

void Driver::stop() {
  poll_.stop();
  watchdog_.stop();
}

void Driver::run(const std::function<void()>& procedure) {
  start();
  procedure();
  stop();
}

void Driver::rescue() {
  // Closes the innermost window; the procedures unwind one window at a time.
  if (QWidget* p = QApplication::activePopupWidget()) {
    p->close();
    return;
  }
  if (QWidget* m = QApplication::activeModalWidget()) {
    if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
    else m->close();
  }
}

namespace {
// While a step waits for the focus, the events it lets through must not start the next step: the
// steps would nest, and the keys of the outer ones would come last.
int gWaitingForFocus = 0;
}  // namespace

void Driver::poll() {
  if (gWaitingForFocus > 0) return;
  if (timedOut_) {
    rescue();
    return;
  }
  if (finished()) {
    watchdog_.stop();
    // Windows left open after the last step: the script is short; close them as a user would.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
      QWidget* open = QApplication::activeModalWidget();
      auto* box = qobject_cast<QMessageBox*>(open);
      failures << QStringLiteral("a window is still open after the last step: \"%1\"%2")
                      .arg(open ? open->windowTitle() : QString(), box ? QStringLiteral(" saying \"%1\"").arg(box->text()) : QString());
      timedOut_ = true;
    } else {
      poll_.stop();
    }
    return;
  }
  Step& s = steps_[next_];
  QWidget* target = nullptr;
  if (s.popup) {
    target = QApplication::activePopupWidget();
  } else if (!QApplication::activePopupWidget()) {
    QWidget* m = QApplication::activeModalWidget();
    // A window takes keys once it is the active one, as a user types only then.
    if (m && m->isVisible() && m->windowTitle() == s.title && m->isActiveWindow()) target = m;
  }
  if (!target || queued_) return;
  ++next_;
  // The action runs from the event loop rather than inside this timer's tick, which does not
  // tick again until it returns: a modal window the action opens at once (a key whose shortcut
  // shows a dialog, a button that asks for a printer) runs this timer too, and the next steps act
  // inside it.
  queued_ = true;
  QPointer<QWidget> window(target);
  QMetaObject::invokeMethod(
      target,
      [this, window, action = s.action, title = s.title] {
        queued_ = false;
        if (window) action(window);
        else failures << QStringLiteral("the window \"%1\" closed before its step").arg(title);
      },
      Qt::QueuedConnection);
}

std::string Driver::report() const {
  std::string r;
  for (const QString& f : failures) r += f.toStdString() + "\n";
  if (!finished()) r += std::to_string(steps_.size() - next_) + " step(s) not taken\n";
  return r;
}

QWidget* control(QWidget* window, int n) {
  auto* view = dynamic_cast<WindowView*>(window);
  if (!view) return nullptr;
  QWidget* w = view->focusWidgetOf(n);
  return w ? w : view->controlWidget(n);
}

void type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80 && c.isLetterOrNumber()) {
      QTest::keyClick(w, c.toLatin1());
    } else {
      // Letters beyond Latin-1 (č ć š đ ž) and signs: the key event carries the text.
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

int runInApplication(int& argc, char** argv, const std::string& folderName, const std::function<int()>& tests) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / (folderName + "-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  int rc;
  {
    QApplication app(argc, argv);
    fw::qt::setupApplication(app);
    rc = tests();
  }
  fs::current_path(fs::temp_directory_path());
  std::error_code ec;
  fs::remove_all(folder, ec);
  return rc;
}

bool focusArrives(QWidget* w, int ms) {
  ++gWaitingForFocus;
  struct Done {
    ~Done() { --gWaitingForFocus; }
  } done;
  QElapsedTimer clock;
  clock.start();
  while (QApplication::focusWidget() != w && clock.elapsed() < ms) {
    if (QWidget* top = w ? w->window() : nullptr) {
      top->activateWindow();
      QApplication::setActiveWindow(top);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return QApplication::focusWidget() == w;
}

void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(w, key, modifiers); }

void click(QWidget* w, Qt::MouseButton button, QPoint at) {
  QWidget* target = w;
  if (auto* table = qobject_cast<QTableView*>(w)) target = table->viewport();
  if (at.x() < 0) at = target->rect().center();
  QTest::mouseClick(target, button, Qt::NoModifier, at);
}

void doubleClick(QWidget* w, QPoint at) {
  QWidget* target = w;
  if (auto* table = qobject_cast<QTableView*>(w)) target = table->viewport();
  QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
}

void contextMenu(QWidget* table, QPoint at) {
  auto* t = qobject_cast<QTableView*>(table);
  QWidget* target = t ? t->viewport() : table;
  // Posted: the menu's own loop runs after the step, so the next step can act on it.
  QCoreApplication::postEvent(target, new QContextMenuEvent(QContextMenuEvent::Mouse, at, target->mapToGlobal(at)));
}

bool chooseMenuItem(QWidget* menu, const QString& text) {
  auto* m = qobject_cast<QMenu*>(menu);
  if (!m) return false;
  for (QAction* a : m->actions()) {
    if (a->isSeparator() || !a->isEnabled() || QString(a->text()).remove(QLatin1Char('&')) != QString(text).remove(QLatin1Char('&')))
      continue;
    m->setActiveAction(a);
    QTest::keyClick(m, Qt::Key_Return);
    return true;
  }
  return false;
}

QPoint rowPoint(QWidget* table, int row) {
  auto* t = qobject_cast<QTableView*>(table);
  if (!t || !t->model()) return {};
  return t->visualRect(t->model()->index(row, 0)).center();
}

void answer(QWidget* messageBox, const char* button) {
  if (auto* b = messageBox->findChild<QAbstractButton*>(QString::fromUtf8(button))) b->click();
}

}  // namespace fw::qt::testing
