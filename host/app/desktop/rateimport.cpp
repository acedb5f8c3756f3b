// The rate table import's entry in the Kamate menu, with the desktop's file dialog.
#include "host/app/desktop/rateimport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>

#include <optional>
#include <string>

#include "framework/core/protocol.h"
#include "host/app/modules.h"
#include "host/app/rate_import_window.h"

namespace host {

// The menu owns the new action. `parent` is the context of the connection, so the action does
// nothing more once that widget is gone.
void addRateImport(QMenu* menu, const Module& tolvex, fw::ErrorClass& errors, fw::IniClass& settings, QWidget* parent,
                   std::function<void()> imported) {
  QAction* a = menu->addAction(QStringLiteral("&Uvoz tabele kamatnih stopa..."));
  a->setObjectName(QStringLiteral("TOLVEX_IMPORTRATES"));
  // Without the import the entry stays visible but grey, and nothing is connected to it.
  if (!tolvex.symbol("TOLVEX_IMPORTRATES")) {
    a->setEnabled(false);
    return;
  }
  // The lambda keeps addresses, so the module, the errors and the settings must live as long as
  // `parent`.
  const Module* m = &tolvex;
  fw::ErrorClass* e = &errors;
  fw::IniClass* s = &settings;
  QObject::connect(a, &QAction::triggered, parent, [m, e, s, imported] {
    auto chooser = [](const std::string& current) -> std::optional<std::string> {
      // With no file named yet, the dialog opens in the user's home folder.
      const QString start = current.empty() ? QDir::homePath() : QString::fromStdString(current);
      const QString name =
          QFileDialog::getOpenFileName(QApplication::activeModalWidget(), QStringLiteral("Tabela kamatnih stopa"), start,
                                       QStringLiteral("Tabele stopa (*.csv *.txt);;Sve datoteke (*)"));
      if (name.isEmpty()) return std::nullopt;
      return name.toStdString();
    };
    // `imported` may be empty; calling an empty std::function would throw, hence the test.
    if (uvozStopa(*m, *e, *s, chooser) == fw::RESP_COMPLETED && imported) imported();
  });
}

}  // namespace host
