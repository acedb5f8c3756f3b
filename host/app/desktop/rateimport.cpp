// The rate table import dialog and its entry in the Kamate menu.
#include "host/app/desktop/rateimport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/core/picture.h"
#include "framework/data/view.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace host {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// TOLVEX_IMPORTRATES, as the module exports it.
using NoteFn = void (*)(void* context, int line, const char* text);
using ImportFn = int (*)(int type, const char* file, int replace, long* counts, NoteFn note, void* context);

constexpr std::size_t kNotesShown = 15;

}  // namespace

RateImportDialog::RateImportDialog(const Module& tolvex, QWidget* parent) : QDialog(parent), tolvex_(tolvex) {
  setObjectName(QStringLiteral("rateImport"));
  setWindowTitle(QStringLiteral("Uvoz tabele kamatnih stopa"));
  auto* form = new QFormLayout;
  type = new QComboBox(this);
  type->setObjectName(QStringLiteral("type"));
  // The types of the books; the one last highlighted in the rate types list comes first.
  const int highlighted = dormat::VKAM().VK;
  const dormat::VkamRecord keep = dormat::VKAM();
  if (dormat::connected()) {
    fw::View v(dormat::VKAM_FM());
    v.setOrder(dormat::VKAM_DEF().key("PO_VK"));
    v.scan([&](const fw::View::Row& row) {
      v.load(row);
      const auto& k = dormat::VKAM();
      type->addItem(qs(fw::format(std::int64_t{k.VK}, "n02") + "  " + k.OPIS.str()), int{k.VK});
      return true;
    });
  }
  dormat::VKAM() = keep;
  if (const int at = type->findData(highlighted); at >= 0) type->setCurrentIndex(at);
  form->addRow(QStringLiteral("&Vrsta kamatne stope:"), type);

  auto* row = new QHBoxLayout;
  file = new QLineEdit(this);
  file->setObjectName(QStringLiteral("file"));
  file->setMinimumWidth(320);
  auto* choose = new QPushButton(QStringLiteral("&Izaberi..."), this);
  connect(choose, &QPushButton::clicked, this, &RateImportDialog::chooseFile);
  row->addWidget(file, 1);
  row->addWidget(choose);
  auto* fileLabel = new QLabel(QStringLiteral("&Datoteka:"), this);
  fileLabel->setBuddy(file);
  form->addRow(fileLabel, row);

  replace = new QCheckBox(QStringLiteral("&Zameni stope koje za isti datum već postoje"), this);
  replace->setObjectName(QStringLiteral("replace"));
  form->addRow(QString(), replace);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("&Uvezi"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Odustani"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* box = new QVBoxLayout(this);
  box->addLayout(form);
  box->addWidget(buttons);
}

void RateImportDialog::chooseFile() {
  const QString start = file->text().isEmpty() ? QDir::homePath() : file->text();
  const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Tabela kamatnih stopa"), start,
                                                    QStringLiteral("Tabele stopa (*.csv *.txt);;Sve datoteke (*)"));
  if (!name.isEmpty()) file->setText(name);
}

bool RateImportDialog::import(std::string& summary) {
  if (type->currentIndex() < 0) {
    QMessageBox::warning(this, windowTitle(), QStringLiteral("U knjigama nema nijedne vrste kamatne stope: prvo je upišite."));
    return false;
  }
  const std::string path = file->text().trimmed().toStdString();
  if (path.empty()) {
    QMessageBox::warning(this, windowTitle(), QStringLiteral("Izaberite datoteku sa tabelom kamatnih stopa."));
    return false;
  }
  auto run = tolvex_.function<ImportFn>("TOLVEX_IMPORTRATES");
  if (!run) {
    QMessageBox::critical(this, windowTitle(), QStringLiteral("Modul TOLVEX nema uvoz kamatnih stopa."));
    return false;
  }
  long counts[3] = {0, 0, 0};
  std::vector<std::string> kept;
  auto collect = [](void* context, int line, const char* text) {
    static_cast<std::vector<std::string>*>(context)->push_back("red " + std::to_string(line) + ": " + text);
  };
  const int n = type->currentData().toInt();
  if (run(n, path.c_str(), replace->isChecked() ? 1 : 0, counts, collect, &kept) != 0) return false;  // said why
  summary = "Stope su uvezene u vrstu " + fw::format(std::int64_t{n}, "n02") + ": novih " + std::to_string(counts[0]) +
            ", zamenjenih " + std::to_string(counts[1]) + ".";
  if (!kept.empty()) {
    summary += "\n\nVeć postoje i nisu zamenjene (" + std::to_string(kept.size()) + "):";
    for (std::size_t i = 0; i < kept.size() && i < kNotesShown; ++i) summary += "\n" + kept[i];
    if (kept.size() > kNotesShown) summary += "\n... i još " + std::to_string(kept.size() - kNotesShown);
  }
  return true;
}

void RateImportDialog::accept() {
  std::string summary;
  if (!import(summary)) return;
  QMessageBox::information(this, windowTitle(), qs(summary));
  QDialog::accept();
}

void addRateImport(QMenu* menu, const Module& tolvex, QWidget* parent, std::function<void()> imported) {
  QAction* a = menu->addAction(QStringLiteral("&Uvoz tabele kamatnih stopa..."));
  a->setObjectName(QStringLiteral("TOLVEX_IMPORTRATES"));
  if (!tolvex.symbol("TOLVEX_IMPORTRATES")) {
    a->setEnabled(false);
    return;
  }
  const Module* m = &tolvex;
  QObject::connect(a, &QAction::triggered, parent, [m, parent, imported] {
    RateImportDialog d(*m, parent);
    if (d.exec() == QDialog::Accepted && imported) imported();
  });
}

}  // namespace host
