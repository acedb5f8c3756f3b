#include "host/app/desktop/mainwindow.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/core/picture.h"
#include "framework/data/database.h"
#include "host/app/desktop/rateimport.h"
#include "host/app/desktop/settingsdialogs.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"

namespace host {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

MainWindow::MainWindow(Module& tolvex, Module& pavren, fw::IniClass& settings) : settings_(settings) {
  setObjectName(QStringLiteral("main"));

  QMenu* program = menuBar()->addMenu(QStringLiteral("&Program"));
  QAction* quit = program->addAction(QStringLiteral("&Kraj rada"));
  quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* interest = menuBar()->addMenu(QStringLiteral("&Kamate"));
  addProcedure(interest, QStringLiteral("&Vrste kamatnih stopa"), tolvex, "BROWSEVKAM");
  addProcedure(interest, QStringLiteral("&Obračuni kamata"), tolvex, "BROWSEKAMOBR");
  addRateImport(interest, tolvex, this, [this] { showBooks(); });

  QMenu* orders = menuBar()->addMenu(QStringLiteral("&Virmani"));
  addProcedure(orders, QStringLiteral("&Serije virmana"), pavren, "BROWSEVIRSERIJE");
  addProcedure(orders, QStringLiteral("&Poverioci"), pavren, "BROWSEPOVERIOCI");
  addProcedure(orders, QStringLiteral("&Računi dužnika"), pavren, "BROWSEDUZRACUNI");

  QMenu* setup = menuBar()->addMenu(QStringLiteral("P&odešavanja"));
  QAction* firm = setup->addAction(QStringLiteral("Podaci o &firmi..."));
  connect(firm, &QAction::triggered, this, [this] {
    FirmSettingsDialog d(this);
    if (d.exec() == QDialog::Accepted) showBooks();
  });
  QAction* db = setup->addAction(QStringLiteral("&Baza podataka..."));
  connect(db, &QAction::triggered, this, [this] {
    DatabaseSettingsDialog d(settings_, this);
    d.exec();
  });

  auto* center = new QWidget(this);
  auto* box = new QVBoxLayout(center);
  box->setContentsMargins(24, 18, 24, 18);
  firm_ = new QLabel(center);
  firm_->setObjectName(QStringLiteral("firm"));
  QFont big = firm_->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  firm_->setFont(big);
  details_ = new QLabel(center);
  details_->setObjectName(QStringLiteral("details"));
  tables_ = new QTableWidget(0, 2, center);
  tables_->setObjectName(QStringLiteral("tables"));
  tables_->setHorizontalHeaderLabels({QStringLiteral("Tabela"), QStringLiteral("Redova")});
  tables_->verticalHeader()->hide();
  tables_->verticalHeader()->setDefaultSectionSize(tables_->fontMetrics().height() + 6);
  tables_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tables_->setSelectionMode(QAbstractItemView::NoSelection);
  tables_->setFocusPolicy(Qt::NoFocus);
  tables_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  tables_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  tables_->setMaximumWidth(360);
  auto* caption = new QLabel(QStringLiteral("Stanje knjiga"), center);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  box->addWidget(firm_);
  box->addWidget(details_);
  box->addSpacing(12);
  box->addWidget(caption);
  box->addWidget(tables_, 1);
  setCentralWidget(center);

  database_ = new QLabel(this);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("note"));
  statusBar()->addWidget(note_, 1);
  statusBar()->addPermanentWidget(database_);
  resize(720, 520);
  showBooks();
}

void MainWindow::addProcedure(QMenu* menu, const QString& text, Module& module, const std::string& exportName) {
  QAction* a = menu->addAction(text);
  a->setObjectName(qs(exportName));
  if (!module.symbol(exportName)) {
    a->setEnabled(false);
    a->setToolTip(QStringLiteral("Još nije dostupno"));
  } else {
    Module* m = &module;
    connect(a, &QAction::triggered, this, [this, m, exportName] {
      m->call(exportName);
      showBooks();
    });
  }
  entries_.push_back({exportName, a});
}

QAction* MainWindow::entry(const std::string& exportName) const {
  for (const auto& [name, a] : entries_)
    if (name == exportName) return a;
  return nullptr;
}

void MainWindow::setNote(const std::string& text) { note_->setText(qs(text)); }

void MainWindow::showBooks() {
  const dormat::Globals& g = dormat::G();
  const std::string name = g.NAZIVFIRME.str();
  setWindowTitle(name.empty() ? QStringLiteral("Knjige") : QStringLiteral("Knjige – ") + qs(name));
  firm_->setText(name.empty() ? QStringLiteral("(naziv firme nije upisan)") : qs(name));
  QString place = qs(g.ADRESA.str());
  if (!g.MESTO.str().empty()) place += (place.isEmpty() ? QString() : QStringLiteral(", ")) + qs(g.MESTO.str());
  details_->setText(QStringLiteral("%1\nRadna godina %2, period %3 – %4")
                        .arg(place)
                        .arg(g.RAD_GOD)
                        .arg(qs(fw::format(static_cast<std::int64_t>(g.ODDATUMA), "D6")),
                             qs(fw::format(static_cast<std::int64_t>(g.DODATUMA), "D6"))));
  tables_->setRowCount(0);
  if (!dormat::connected()) return;
  database_->setText(qs(dormat::database().description()));
  for (const fw::TableDef* t : dormat::schema().tables()) {
    auto n = fw::queryValue(dormat::database(), "SELECT COUNT(*) FROM " + dormat::database().dialect().quote(t->name));
    const int row = tables_->rowCount();
    tables_->insertRow(row);
    tables_->setItem(row, 0, new QTableWidgetItem(qs(t->name)));
    auto* count = new QTableWidgetItem(QString::number(fw::toInt(n)));
    count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tables_->setItem(row, 1, count);
  }
}

}  // namespace host
