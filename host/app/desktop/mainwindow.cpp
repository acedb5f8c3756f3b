// The main window: the firm at the top, the start panel under it and the menus, built from one
// table of entries so that a menu item and its button cannot differ.
#include "host/app/desktop/mainwindow.h"

#include <QAction>
#include <QApplication>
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

#include <functional>
#include <optional>

#include "framework/core/picture.h"
#include "framework/qt/help.h"
#include "host/app/desktop/rateimport.h"
#include "framework/ui/frontend.h"
#include "host/app/modules.h"
#include "host/app/ledger_windows.h"
#include "host/app/settings_windows.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"

namespace host {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Up and Down move between the start panel's buttons, Enter presses the one with the focus.
class StartKeys : public QObject {
 public:
  StartKeys(QObject* parent, std::function<void(QPushButton*, int)> move) : QObject(parent), move_(std::move(move)) {}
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

const char* MainWindow::helpText() {
  return "Glavni prozor: firma čije se knjige vode, njena adresa, radna godina i period, i početni spisak "
         "poslova oba modula. Svaki posao se otvara svojim tasterom, klikom ili iz menija.\n"
         "F2: vrste kamatnih stopa; F3: obračuni kamata.\n"
         "F5: serije virmana; F6: poverioci; F7: računi dužnika.\n"
         "F4: kartica komitenta; F11: komitenti; F12: kontni plan.\n"
         "F8: podaci o firmi; F9: baza podataka; F10: podešavanja virmana; Ctrl+U: uvoz iz knjigovodstva; "
         "Ctrl+B: rezervna kopija knjiga; Ctrl+R: vraćanje knjiga iz kopije.\n"
         "Tab i strelice prelaze sa posla na posao, Enter otvara izabrani; Alt i podvučeno slovo otvaraju "
         "meni; F1 u svakom prozoru daje njegovu pomoć; Ctrl+Q završava rad.";
}

MainWindow::MainWindow(Module& tolvex, Module& pavren, fw::ErrorClass& errors, fw::IniClass& settings)
    : errors_(errors), settings_(settings) {
  setObjectName(QStringLiteral("main"));
  auto* center = new QWidget(this);
  center->setObjectName(QStringLiteral("home"));
  center->setStyleSheet(QStringLiteral(
      "QPushButton#start { text-align: left; padding: 5px 10px; font-weight: bold; }"
      "QPushButton#start:focus { background-color: #ffff80; border: 2px solid #1c3f94; border-radius: 3px; }"
      "QPushButton#start[available=\"false\"] { color: #808080; font-weight: normal; }"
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

  QGroupBox* interest = panelGroup(center, QStringLiteral("Kamate"));
  QGroupBox* orders = panelGroup(center, QStringLiteral("Virmani"));
  QGroupBox* setup = panelGroup(center, QStringLiteral("Podešavanja"));
  QGroupBox* ledger = panelGroup(center, QStringLiteral("Knjigovodstvo"));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(12);
  grid->addWidget(interest, 0, 0);
  grid->addWidget(orders, 0, 1);
  grid->addWidget(ledger, 1, 0);
  grid->addWidget(setup, 1, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  column->addStretch(1);
  setCentralWidget(center);

  QMenu* program = menuBar()->addMenu(QStringLiteral("&Program"));
  QMenu* interestMenu = menuBar()->addMenu(QStringLiteral("&Kamate"));
  QMenu* ordersMenu = menuBar()->addMenu(QStringLiteral("&Virmani"));
  QMenu* ledgerMenu = menuBar()->addMenu(QStringLiteral("K&njigovodstvo"));
  QMenu* setupMenu = menuBar()->addMenu(QStringLiteral("P&odešavanja"));
  QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("Po&moć"));

  auto procedure = [this](Module& m, const std::string& name) {
    Module* module = &m;
    return std::function<void()>([this, module, name] {
      module->call(name);
      showBooks();
    });
  };
  struct Item {
    QMenu* menu;
    QGroupBox* panel;
    const char* text;
    const char* key;
    const char* about;
    const char* name;
    Module* module;  // null: a settings form of the program
  };
  const Item items[] = {
      {interestMenu, interest, "&Vrste kamatnih stopa", "F2", "Vrste kamata i njihove stope po datumima, ispis stopa.",
       "BROWSEVKAM", &tolvex},
      {interestMenu, interest, "&Obračuni kamata", "F3", "Zatezna kamata na dugovanja partnera.", "BROWSEKAMOBR", &tolvex},
      {ordersMenu, orders, "&Serije virmana", "F5", "Nalozi za plaćanje po serijama, ispis i izvoz za e-banking.",
       "BROWSEVIRSERIJE", &pavren},
      {ordersMenu, orders, "&Poverioci", "F6", "Poverioci i njihovi računi.", "BROWSEPOVERIOCI", &pavren},
      {ordersMenu, orders, "&Računi dužnika", "F7", "Računi firme sa kojih se plaća.", "BROWSEDUZRACUNI", &pavren},
      // The ledger's windows come with the interest module, which starts the ledger module.
      {ledgerMenu, ledger, "&Kartica komitenta", "F4", "Knjiženja komitenta, sa saldom i zbirovima.",
       "BROWSEKARTICA", &tolvex},
      {ledgerMenu, ledger, "Ko&mitenti", "F11", "Komitenti knjigovodstva i njihovi računi.", "BROWSEPOVERIOCI", &pavren},
      {ledgerMenu, ledger, "Kontni &plan", "F12", "Sintetička konta na kojima se vode kartice.", "BROWSESINTETIK", &tolvex},
      {setupMenu, setup, "Podaci o &firmi...", "F8", "Naziv, adresa, PIB, radna godina i period.", "UpdateFirma", nullptr},
      {setupMenu, setup, "&Baza podataka...", "F9", "Gde se nalaze knjige; važi od sledećeg pokretanja.", "UpdateBaza",
       nullptr},
      {setupMenu, setup, "&Podešavanja virmana...", "F10", "IPS QR kod na štampanim nalozima.", "PODESAVANJAVIRMANA",
       &pavren},
      // In the settings' menu, and on the panel beside the ledger it brings in.
      {setupMenu, ledger, "&Uvoz iz knjigovodstva...", "Ctrl+U", "Komitenti, konta i knjiženja iz programa firme.",
       "UvozKnjigovodstva", nullptr},
      {setupMenu, setup, "&Rezervna kopija knjiga...", "Ctrl+B", "Kopija knjiga dok drugi rade u njima.",
       "RezervnaKopija", nullptr},
      {setupMenu, setup, "&Vraćanje knjiga iz kopije...", "Ctrl+R", "Knjige iz proverene kopije; sadašnje se čuvaju.",
       "VracanjeIzKopije", nullptr},
  };
  for (const Item& it : items) {
    std::function<void()> run;
    bool available = true;
    const std::string name = it.name;
    // A file the import, the copy or the return reads or writes: chosen in the desktop's dialogs.
    auto existingFile = [this](const QString& title, const QString& filter) {
      return DatabaseFileChooser([this, title, filter](const std::string& current) -> std::optional<std::string> {
        const QString f = QFileDialog::getOpenFileName(QApplication::activeModalWidget(), title, qs(current), filter);
        if (f.isEmpty()) return std::nullopt;
        return f.toStdString();
      });
    };
    if (it.module) {
      available = it.module->symbol(it.name) != nullptr;
      run = procedure(*it.module, it.name);
      // The card from here starts at the first account of the chart, not at a row left in the buffer.
      if (name == "BROWSEKARTICA")
        run = [this, inner = std::move(run)] {
          dormat::SKPROMET_DEF().clear();
          inner();
        };
    } else if (name == "UvozKnjigovodstva") {
      run = [this, existingFile] {
        uvozKnjigovodstva(errors_, settings_,
                          existingFile(QStringLiteral("Tabela iz knjigovodstva"), QStringLiteral("Tabele (*.csv *.txt);;Sve datoteke (*)")));
        showBooks();
      };
    } else if (name == "RezervnaKopija") {
      run = [this] {
        rezervnaKopija(errors_, settings_, [](const std::string& current) -> std::optional<std::string> {
          const QString f = QFileDialog::getSaveFileName(QApplication::activeModalWidget(), QStringLiteral("Kopija knjiga"),
                                                         qs(current), QStringLiteral("Kopije (*.db);;Sve datoteke (*)"));
          if (f.isEmpty()) return std::nullopt;
          return f.toStdString();
        });
      };
    } else if (name == "VracanjeIzKopije") {
      run = [this, existingFile] {
        vracanjeIzKopije(errors_, settings_, existingFile(QStringLiteral("Kopija knjiga"), QStringLiteral("Kopije (*.db);;Sve datoteke (*)")));
        showBooks();
      };
    } else if (name == "UpdateFirma") {
      run = [this] {
        if (updateFirma(errors_, settings_) == fw::RESP_COMPLETED) showBooks();
      };
    } else {
      run = [this] {
        updateBaza(errors_, settings_, [this](const std::string& current) -> std::optional<std::string> {
          // An existing file of books is chosen, not replaced: no question about overwriting it.
          const QString f = QFileDialog::getSaveFileName(QApplication::activeModalWidget(), QStringLiteral("Datoteka baze"),
                                                         qs(current), QStringLiteral("Baze (*.db);;Sve datoteke (*)"),
                                                         nullptr, QFileDialog::DontConfirmOverwrite);
          if (f.isEmpty()) return std::nullopt;
          return f.toStdString();
        });
      };
    }
    addEntry(it.menu, it.panel, QString::fromUtf8(it.text), QString::fromUtf8(it.key), QString::fromUtf8(it.about),
             it.name, std::move(run), available);
  }

  addRateImport(interestMenu, tolvex, errors_, settings_, this, [this] { showBooks(); });

  for (QGroupBox* g : {interest, orders, ledger, setup}) static_cast<QVBoxLayout*>(g->layout())->addStretch(1);

  QAction* quit = program->addAction(QStringLiteral("&Kraj rada"));
  quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  connect(quit, &QAction::triggered, this, &QWidget::close);
  QAction* help = helpMenu->addAction(QStringLiteral("&Pomoć za ovaj prozor"));
  help->setObjectName(QStringLiteral("help"));
  help->setShortcut(QKeySequence(Qt::Key_F1));
  addAction(help);
  connect(help, &QAction::triggered, this, [this] { showHelp(); });

  // Up and Down go through the start panel's buttons in the order of the table above.
  auto* keys = new StartKeys(this, [this](QPushButton* from, int step) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].button == from) {
        const std::size_t n = entries_.size();
        entries_[(i + n + static_cast<std::size_t>(step + static_cast<int>(n))) % n].button->setFocus(Qt::TabFocusReason);
        return;
      }
  });
  for (const Entry& e : entries_) e.button->installEventFilter(keys);

  database_ = new QLabel(this);
  database_->setObjectName(QStringLiteral("database"));
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("note"));
  statusBar()->addWidget(note_, 1);
  statusBar()->addPermanentWidget(database_);
  resize(780, 660);
  showBooks();
  if (!entries_.empty()) entries_.front().button->setFocus();
}

void MainWindow::addEntry(QMenu* menu, QWidget* panel, const QString& text, const QString& key, const QString& about,
                          const std::string& name, std::function<void()> run, bool available) {
  QString plain = text;
  plain.remove(QLatin1Char('&'));
  if (plain.endsWith(QStringLiteral("..."))) plain.chop(3);
  // A procedure the modules do not have yet is still offered, and says so when it is chosen.
  std::function<void()> act = available ? std::move(run) : [plain] {
    fw::ui::message("„" + plain.toStdString() + "“ još nije dostupno u ovoj verziji programa.",
                    fw::ui::MessageIcon::Information);
  };
  QAction* a = menu->addAction(text);
  a->setObjectName(qs(name));
  a->setShortcut(QKeySequence(key));
  addAction(a);  // the key works wherever the focus is in this window
  connect(a, &QAction::triggered, this, [act] { act(); });

  auto* row = new QWidget(panel);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* cap = new QLabel(key, row);
  cap->setObjectName(QStringLiteral("key"));
  cap->setAlignment(Qt::AlignCenter);
  cap->setFixedWidth(cap->fontMetrics().horizontalAdvance(QStringLiteral("Ctrl+U")) + 14);  // the widest key
  cap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* button = new QPushButton(plain, row);
  button->setObjectName(QStringLiteral("start"));
  button->setProperty("entry", qs(name));
  button->setProperty("available", available);
  button->setToolTip(plain + " (" + key + ")");
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(button, &QPushButton::clicked, this, [a] { a->trigger(); });
  line->addWidget(cap);
  line->addWidget(button, 1);
  auto* note = new QLabel(available ? about : about + QStringLiteral(" Još nije dostupno."), panel);
  note->setObjectName(QStringLiteral("about"));
  note->setWordWrap(true);
  note->setContentsMargins(cap->width() + 8, 0, 0, 6);
  QFont f = note->font();
  f.setBold(false);
  note->setFont(f);
  QFont bf = button->font();
  bf.setBold(available);
  button->setFont(bf);
  panel->layout()->addWidget(row);
  panel->layout()->addWidget(note);
  entries_.push_back({name, a, button});
}

QAction* MainWindow::entry(const std::string& name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return e.action;
  return nullptr;
}

QPushButton* MainWindow::startButton(const std::string& name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return e.button;
  return nullptr;
}

void MainWindow::setNote(const std::string& text) { note_->setText(qs(text)); }

void MainWindow::showHelp() {
  fw::qt::showHelp(this, windowTitle().toStdString(), helpText());
}

void MainWindow::showBooks() {
  const dormat::Globals& g = dormat::G();
  const std::string name = g.NAZIVFIRME.str();
  setWindowTitle(name.empty() ? QStringLiteral("Knjige") : QStringLiteral("Knjige – ") + qs(name));
  firm_->setText(name.empty() ? QStringLiteral("Naziv firme nije upisan (Podešavanja, F8)") : qs(name));
  QString place = qs(g.ADRESA.str());
  if (!g.MESTO.str().empty()) place += (place.isEmpty() ? QString() : QStringLiteral(", ")) + qs(g.MESTO.str());
  address_->setText(place);
  address_->setVisible(!place.isEmpty());
  period_->setText(QStringLiteral("Radna godina %1, period od %2 do %3")
                       .arg(g.RAD_GOD)
                       .arg(qs(fw::format(static_cast<std::int64_t>(g.ODDATUMA), "D6")),
                            qs(fw::format(static_cast<std::int64_t>(g.DODATUMA), "D6"))));
  database_->setText(dormat::connected() ? qs(dormat::database().description()) : QString());
}

}  // namespace host
