// The help dialog of F1 and the keys every list and form takes, for windows without a help of their own.
#include "framework/qt/help.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/qt/support.h"

namespace fw::qt {

// The dialog sits on the stack and owns its labels and buttons, and exec() runs until it is
// closed, so nothing of it outlives the call.
void showHelp(QWidget* parent, const std::string& title, const std::string& text) {
  QDialog d(parent);
  d.setObjectName(QStringLiteral("help"));
  d.setWindowTitle(QStringLiteral("Pomoć: ") + qs(title));
  auto* heading = new QLabel(qs(title), &d);
  heading->setObjectName(QStringLiteral("helpTitle"));
  heading->setTextFormat(Qt::PlainText);
  QFont f = heading->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.25);
  heading->setFont(f);
  // What the window is for, then its keys a line for each group.
  QString shown = qs(text);
  // Only the first line break is doubled: "A\nB\nC" becomes "A\n\nB\nC", which sets the first line
  // apart. The test leaves alone a text without a break (-1) and one that starts with a break (0).
  if (const qsizetype first = shown.indexOf(QLatin1Char('\n')); first > 0) shown.insert(first, QLatin1Char('\n'));
  auto* body = new QLabel(shown, &d);
  body->setObjectName(QStringLiteral("helpText"));
  // Plain text keeps characters such as < in the help from being read as markup.
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setMinimumWidth(420);
  body->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* buttons = new QDialogButtonBox(&d);
  QPushButton* ok = buttons->addButton(QStringLiteral("&U redu"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  auto* box = new QVBoxLayout(&d);
  box->addWidget(heading);
  box->addSpacing(6);
  box->addWidget(body, 1);
  box->addWidget(buttons);
  ok->setFocus();
  d.exec();
  // Activation is handed back to the window under the dialog; a null parent has none to hand it
  // to.
  if (parent) parent->activateWindow();
}

// The window's own help comes first, then the text for a list, then the one for entry fields, and
// last the Esc line alone.
std::string helpOf(const ui::Window& w) {
  // Keys every window of its kind takes, said wherever the window has such a control.
  bool drops = false;
  // Controls are numbered from 1, so the loop runs to count() inclusive.
  for (int n = 1; n <= w.count(); ++n) drops = drops || w.control(n).kind == ui::Kind::DropList;
  // Starts with a line break so that it can follow another text directly; without a drop list it
  // is empty and appending it changes nothing.
  const std::string dropKeys =
      drops ? "\nPadajuća lista se otvara sa Alt+strelica nadole ili F4; u otvorenoj listi strelice biraju, Enter "
              "prihvata, Esc je zatvara. Strelice na zatvorenoj listi prelaze na susedno polje."
            : "";
  if (!w.resource().help.empty()) return w.resource().help + dropKeys;
  bool list = false, entries = false;
  for (int n = 1; n <= w.count(); ++n) {
    const ui::Kind k = w.control(n).kind;
    list = list || k == ui::Kind::List;
    entries = entries || k == ui::Kind::Entry || k == ui::Kind::Text || k == ui::Kind::Option || k == ui::Kind::DropList;
  }
  // The list is asked about before the entry fields, so a window with both gets the list's keys.
  if (list)
    return "Insert: novi red; Enter: izmena izabranog reda; Delete: brisanje.\n"
           "Strelice, PgUp, PgDn, Home i End pomeraju izbor; upisana slova i cifre traže red po redosledu liste.\n"
           "Desni taster miša ili taster menija: meni liste, sa rasporedima kolona.\n"
           "Esc zatvara prozor.";
  if (entries)
    return "Enter i strelica nadole: sledeće polje, strelica nagore: prethodno (dugmad preskaču, osim OK).\n"
           "Tab i Shift+Tab obilaze i dugmad; Alt i podvučeno slovo pritiska dugme.\n"
           "Ctrl+H vraća vrednost polja iz poslednjeg sačuvanog zapisa.\n"
           "Enter na dugmetu ga pritiska; Esc odustaje." + dropKeys;
  return "Esc zatvara prozor.";
}

}  // namespace fw::qt
