// The main window: the firm at the top, the start panel under it and the menus, built from the
// tables of procedures of the modules and of the program, so that a menu item and its button
// cannot differ and every entry opens a window that is there.
#include "host/app/desktop/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

#include "framework/core/picture.h"
#include "framework/qt/help.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"

namespace host {

using dormat::Menu;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Up and Down move between the start panel's buttons, Enter presses the one with the focus.
class StartKeys : public QObject {
 public:
  // move gets the button that has the focus and a step, 1 for down and -1 for up. The parent owns
  // the filter and deletes it.
  StartKeys(QObject* parent, std::function<void(QPushButton*, int)> move) : QObject(parent), move_(std::move(move)) {}
  // Returning true consumes the key, so the button does not handle it a second time; all other
  // keys and events go on as usual.
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* b = qobject_cast<QPushButton*>(o);
    if (!b || e->type() != QEvent::KeyPress) return false;
    switch (static_cast<QKeyEvent*>(e)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: b->click(); return true;
      case Qt::Key_Down: move_(b, 1); return true;
      case Qt::Key_Up: move_(b, -1); return true;
      default: return false;
    }
  }

 private:
  std::function<void(QPushButton*, int)> move_;
};

// The bold font is meant for the title but passes on to child widgets, which is why addStartButton
// takes it off the line under a button. The layout must stay a QVBoxLayout, since the constructor
// casts it back to one.
QGroupBox* panelGroup(QWidget* parent, const QString& title) {
  auto* g = new QGroupBox(title, parent);
  QFont f = g->font();
  f.setBold(true);
  g->setFont(f);
  auto* box = new QVBoxLayout(g);
  box->setSpacing(2);
  box->setContentsMargins(10, 12, 10, 10);
  return g;
}

}  // namespace

namespace {
// The constructor puts the list of the entries' keys between these two halves of the help.
constexpr const char* kHelpStart =
    "Glavni prozor: firma čije se knjige vode, njena adresa, radna godina i period, i početni spisak "
    "poslova oba modula. Svaki posao se otvara svojim tasterom, klikom ili iz menija.\n";
constexpr const char* kHelpEnd =
    "Tab i strelice prelaze sa posla na posao, Enter otvara izabrani; Alt i podvučeno slovo otvaraju "
    "meni; F1 u svakom prozoru daje njegovu pomoć; Ctrl+Q završava rad.";
}  // namespace

// The order of the steps matters. Menus and panels must exist before addEntry looks them up, the
// buttons before addProgramActions gives them their key filter, and all labels, the status bar's
// too, before showBooks writes into them.
MainWindow::MainWindow(Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings)
    : errors_(errors), settings_(settings), tolvex_(tolvex) {
  setObjectName(QStringLiteral("main"));
  buildHome();
  buildMenus();
  const std::vector<MenuEntry> entries =
      menuEntries({&tolvex.procedures(), &tolvex.procedures("MERDAL"), &pavren.procedures()});
  for (const MenuEntry& e : entries) addEntry(e);
  help_ = kHelpStart + keysHelp(entries) + kHelpEnd;
  // The stretch is added after the last entry, so that it stays at the bottom and pushes the rows
  // to the top of their group.
  for (QGroupBox* g : panels_) static_cast<QVBoxLayout*>(g->layout())->addStretch(1);
  addProgramActions();
  buildStatusBar();
  resize(780, 660);
  showBooks();
  // With the focus on a button from the start, the arrows and Enter work at once.
  if (!buttons_.empty()) buttons_.front()->setFocus();
}

// The firm, its address and period at the top, and the start panel's four groups under them.
void MainWindow::buildHome() {
  auto* center = new QWidget(this);
  center->setObjectName(QStringLiteral("home"));
  // The rules select by object name: "start", "key" and "about" are set in addStartButton, and a
  // change there must be made here too.
  center->setStyleSheet(QStringLiteral(
      "QPushButton#start { text-align: left; padding: 5px 10px; font-weight: bold; }"
      "QPushButton#start:focus { background-color: #ffff80; border: 2px solid #1c3f94; border-radius: 3px; }"
      "QLabel#key { border: 1px solid #8c8c8c; border-radius: 3px; background: #f2f2f2; padding: 1px 4px;"
      " font-weight: bold; }"
      "QLabel#about { color: #505050; }"));
  auto* column = new QVBoxLayout(center);
  column->setContentsMargins(24, 16, 24, 16);
  firm_ = new QLabel(center);
  firm_->setObjectName(QStringLiteral("firm"));
  QFont big = firm_->font();
  big.setPointSizeF(big.pointSizeF() + 7);
  big.setBold(true);
  firm_->setFont(big);
  address_ = new QLabel(center);
  address_->setObjectName(QStringLiteral("address"));
  period_ = new QLabel(center);
  period_->setObjectName(QStringLiteral("period"));
  column->addWidget(firm_);
  column->addWidget(address_);
  column->addWidget(period_);
  column->addSpacing(14);

  // The groups stand in the same order as the menus in buildMenus, because menu() and panel() use
  // the same index for both.
  panels_ = {panelGroup(center, QStringLiteral("Kamate")), panelGroup(center, QStringLiteral("Virmani")),
             panelGroup(center, QStringLiteral("Knjigovodstvo")), panelGroup(center, QStringLiteral("Podešavanja"))};
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(12);
  grid->addWidget(panel(Menu::Kamate), 0, 0);
  grid->addWidget(panel(Menu::Virmani), 0, 1);
  grid->addWidget(panel(Menu::Knjigovodstvo), 1, 0);
  grid->addWidget(panel(Menu::Podesavanja), 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  column->addStretch(1);
  setCentralWidget(center);
}

void MainWindow::buildMenus() {
  program_ = menuBar()->addMenu(QStringLiteral("&Program"));
  menus_ = {menuBar()->addMenu(QStringLiteral("&Kamate")), menuBar()->addMenu(QStringLiteral("&Virmani")),
            menuBar()->addMenu(QStringLiteral("K&njigovodstvo")), menuBar()->addMenu(QStringLiteral("P&odešavanja"))};
  helpMenu_ = menuBar()->addMenu(QStringLiteral("Po&moć"));
}

// The index is the enum value less one, so the value 1 takes the first element. A value outside
// the list, also 0, which wraps to a huge index, makes at() throw std::out_of_range.
QMenu* MainWindow::menu(Menu m) const { return menus_.at(static_cast<std::size_t>(m) - 1); }
QGroupBox* MainWindow::panel(Menu m) const { return panels_.at(static_cast<std::size_t>(m) - 1); }

// The end of the program, the help, and Up and Down through the start panel's buttons.
void MainWindow::addProgramActions() {
  QAction* quit = program_->addAction(QStringLiteral("&Kraj rada"));
  quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  connect(quit, &QAction::triggered, this, &QWidget::close);
  QAction* help = helpMenu_->addAction(QStringLiteral("&Pomoć za ovaj prozor"));
  help->setObjectName(QStringLiteral("help"));
  help->setShortcut(QKeySequence(Qt::Key_F1));
  addAction(help);
  connect(help, &QAction::triggered, this, [this] { showHelp(); });

  // Up and Down go through the buttons in the order of the entries.
  auto* keys = new StartKeys(this, [this](QPushButton* from, int step) {
    const auto at = std::find(buttons_.begin(), buttons_.end(), from);
    if (at == buttons_.end()) return;
    const auto n = static_cast<std::ptrdiff_t>(buttons_.size());
    // Adding n keeps the sum from going negative, as % would keep the minus sign. With 12 buttons,
    // Up from the first gives (0 - 1 + 12) % 12 = 11, the last, and Down from the last gives (11 +
    // 1 + 12) % 12 = 0.
    const std::ptrdiff_t next = ((at - buttons_.begin()) + step + n) % n;
    buttons_[static_cast<std::size_t>(next)]->setFocus(Qt::TabFocusReason);
  });
  // One filter serves all buttons; a button added after this point would not get it.
  for (QPushButton* b : buttons_) b->installEventFilter(keys);
}

void MainWindow::buildStatusBar() {
  database_ = new QLabel(this);
  database_->setObjectName(QStringLiteral("database"));
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("note"));
  // The note takes all the free width, and the database stays at the right as a permanent widget,
  // which temporary status messages do not cover.
  statusBar()->addWidget(note_, 1);
  statusBar()->addPermanentWidget(database_);
}

// What the file dialog of one of the program's windows asks for.
DatabaseFileChooser MainWindow::chooser(const FileDialog& f) {
  // A window without a file dialog gets an empty chooser, not one that answers with no file.
  if (f.kind == FileDialog::Kind::None) return {};
  // f is captured by value, so the chooser does not depend on how long the caller's FileDialog
  // lives.
  return [f](const std::string& current) -> std::optional<std::string> {
    // Looked up at the moment of asking, so the dialog opens over the modal window then active;
    // with none it has no parent.
    QWidget* parent = QApplication::activeModalWidget();
    // A current path always wins. The home folder is used only when there is none and the window
    // asks for it; otherwise the start stays empty and Qt chooses the folder.
    const QString start = current.empty() && f.fromHome ? QDir::homePath() : qs(current);
    QString file;
    if (f.kind == FileDialog::Kind::Existing) file = QFileDialog::getOpenFileName(parent, qs(f.title), start, qs(f.filter));
    else if (f.kind == FileDialog::Kind::New) file = QFileDialog::getSaveFileName(parent, qs(f.title), start, qs(f.filter));
    else  // an existing file of books is chosen, not replaced: no question about overwriting it
      file = QFileDialog::getSaveFileName(parent, qs(f.title), start, qs(f.filter), nullptr, QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog returns an empty name, which becomes "no choice" here.
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
  };
}

// The entry in its menu, with its key, and its button on the start panel with its line under it.
void MainWindow::addEntry(const MenuEntry& e) {
  // The entry keeps this pointer, so the tables of procedures must outlive the window.
  const dormat::MenuPlace& place = *e.place;
  std::function<void()> act;
  if (e.own) {
    // Both lambdas copy what they need out of e: it belongs to a vector local to the constructor,
    // which is gone when the user picks the entry.
    act = [this, own = e.own] {
      own->run(HostCall{errors_, settings_, tolvex_, chooser(own->file)});
      showBooks();
    };
  } else {
    // prepare, when the place has one, runs before the procedure. showBooks comes last, so the
    // window shows what the procedure left in the globals.
    act = [this, function = e.procedure->function, prepare = place.prepare] {
      if (prepare) prepare();
      function();
      showBooks();
    };
  }
  const QString text = qs(place.text), key = qs(place.key);
  QAction* a = menu(place.menu)->addAction(text);
  a->setObjectName(qs(e.procedure->name));
  a->setShortcut(QKeySequence(key));
  addAction(a);  // the key works wherever the focus is in this window
  connect(a, &QAction::triggered, this, [act] { act(); });
  // A place without a panel gets no button, and the entry then holds a null pointer that
  // startButton passes over.
  QPushButton* button = place.panel == Menu::None ? nullptr : addStartButton(place, a);
  entries_.push_back({e.procedure->name, &place, a, button});
}

QPushButton* MainWindow::addStartButton(const dormat::MenuPlace& place, QAction* action) {
  // The menu text may mark its access key, so the button and its tooltip take the plain form.
  const QString plain = qs(plainText(place.text)), key = qs(place.key);
  QGroupBox* group = panel(place.panel);
  auto* row = new QWidget(group);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* cap = new QLabel(key, row);
  cap->setObjectName(QStringLiteral("key"));
  cap->setAlignment(Qt::AlignCenter);
  // The same fixed width for every key makes the buttons line up below each other, however short
  // the key is.
  cap->setFixedWidth(cap->fontMetrics().horizontalAdvance(QStringLiteral("Ctrl+U")) + 14);  // the widest key
  cap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* button = new QPushButton(plain, row);
  button->setObjectName(QStringLiteral("start"));
  button->setToolTip(plain + " (" + key + ")");
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont bold = button->font();
  bold.setBold(true);
  button->setFont(bold);
  // The click goes through the menu's action, so there is one place where the work is started.
  connect(button, &QPushButton::clicked, this, [action] { action->trigger(); });
  line->addWidget(cap);
  line->addWidget(button, 1);
  auto* note = new QLabel(qs(place.about), group);
  note->setObjectName(QStringLiteral("about"));
  note->setWordWrap(true);
  // The left margin is the key's width plus 8, which brings the line under the button and not
  // under the key.
  note->setContentsMargins(cap->width() + 8, 0, 0, 6);
  QFont f = note->font();
  f.setBold(false);
  note->setFont(f);
  group->layout()->addWidget(row);
  group->layout()->addWidget(note);
  // The order of these calls is the order in which Up and Down move.
  buttons_.push_back(button);
  return button;
}

QAction* MainWindow::entry(const std::string& name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return e.action;
  return nullptr;
}

QPushButton* MainWindow::startButton(const std::string& name) const {
  // Entries without a button are skipped, so for a procedure listed twice the button may belong to
  // a later entry than the action entry() returns.
  for (const Entry& e : entries_)
    if (e.name == name && e.button) return e.button;
  return nullptr;
}

void MainWindow::setNote(const std::string& text) { note_->setText(qs(text)); }

void MainWindow::showHelp() { fw::qt::showHelp(this, windowTitle().toStdString(), help_); }

// The firm and period come from the globals, not from a new read of the books, so a procedure must
// have updated the globals for a change to show.
void MainWindow::showBooks() {
  const dormat::Globals& g = dormat::G();
  const std::string name = g.NAZIVFIRME.str();
  setWindowTitle(name.empty() ? QStringLiteral("Knjige") : QStringLiteral("Knjige – ") + qs(name));
  firm_->setText(name.empty() ? QStringLiteral("Naziv firme nije upisan (Podešavanja, F8)") : qs(name));
  QString place = qs(g.ADRESA.str());
  // The comma comes only between two parts: "Glavna 1" and "Novi Sad" give "Glavna 1, Novi Sad",
  // and without an address just "Novi Sad".
  if (!g.MESTO.str().empty()) place += (place.isEmpty() ? QString() : QStringLiteral(", ")) + qs(g.MESTO.str());
  address_->setText(place);
  // A hidden label takes no room, so a firm without an address leaves no empty line.
  address_->setVisible(!place.isEmpty());
  period_->setText(QStringLiteral("Radna godina %1, period od %2 do %3")
                       .arg(g.RAD_GOD)
                       .arg(qs(fw::format(static_cast<std::int64_t>(g.ODDATUMA), "D6")),
                            qs(fw::format(static_cast<std::int64_t>(g.DODATUMA), "D6"))));
  // The database is asked for its description only while connected; otherwise the label is
  // cleared.
  database_->setText(dormat::connected() ? qs(dormat::database().description()) : QString());
}

}  // namespace host
