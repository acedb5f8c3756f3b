/*
 * Turns fonts, key presses, entry pictures, icon names and focus changes into the values that Qt
 * widgets or the runtime work with. The pieces share no mutable state: the event form of keyCode
 * forwards to the one taking a key and modifiers, and applyFocusLook takes its style sheet from
 * styleFor. PictureValidator alone holds data, the picture parsed once in its constructor and read
 * by validate. Font metrics, standard icons and widget calls need a running QApplication.
 */
#include "framework/qt/support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QStyle>
#include <QWidget>

#include "framework/core/keys.h"

namespace fw::qt {

Units unitsFor(const QFont& font) {
  QFontMetricsF fm(font);
  // The average width of the letters, as dialog units are measured, rather than the font's own
  // figure, which some fonts give for their widest glyphs.
  const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // The sample has 52 letters, so a total advance of 364 pixels gives an average of 7 and a
  // horizontal unit of 1.75.
  double avg = fm.horizontalAdvance(sample) / sample.size();
  Units u;
  // A font that reports no width or height gets the defaults of Units. Both factors thus stay
  // above zero, which dux and duy need because they divide by them.
  u.x = avg > 0 ? avg / 4.0 : 1.75;
  u.y = fm.height() > 0 ? fm.height() / 8.0 : 2.0;
  return u;
}

// The base code is chosen first and modifiers are added last: Ctrl+Shift+A gives 0x41 + 0x100 +
// 0x200 = 0x341. KeypadModifier splits the digits, so 5 gives 53 in the main row and 101 on the
// keypad.
int keyCode(int key, Qt::KeyboardModifiers m) {
  int code = 0;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) code = 'A' + (key - Qt::Key_A);
  else if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(m & Qt::KeypadModifier)) code = '0' + (key - Qt::Key_0);
  else if (key >= Qt::Key_0 && key <= Qt::Key_9) code = 96 + (key - Qt::Key_0);  // keypad digits
  else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) code = F1Key + (key - Qt::Key_F1);
  else {
    switch (key) {
      case Qt::Key_Return: case Qt::Key_Enter: code = EnterKey; break;
      case Qt::Key_Escape: code = EscKey; break;
      case Qt::Key_Tab: code = TabKey; break;
      // Qt reports Shift+Tab as a key of its own. Setting the flag with |= adds Shift exactly
      // once, whether or not the event carried it.
      case Qt::Key_Backtab: code = TabKey; m |= Qt::ShiftModifier; break;
      case Qt::Key_Backspace: code = 8; break;
      case Qt::Key_Space: code = SpaceKey; break;
      case Qt::Key_PageUp: code = PgUpKey; break;
      case Qt::Key_PageDown: code = PgDnKey; break;
      case Qt::Key_End: code = EndKey; break;
      case Qt::Key_Home: code = HomeKey; break;
      case Qt::Key_Left: code = LeftKey; break;
      case Qt::Key_Up: code = UpKey; break;
      case Qt::Key_Right: code = RightKey; break;
      case Qt::Key_Down: code = DownKey; break;
      case Qt::Key_Insert: code = InsertKey; break;
      case Qt::Key_Delete: code = DeleteKey; break;
      case Qt::Key_Plus: code = (m & Qt::KeypadModifier) ? KeypadPlus : 0xBB; break;
      case Qt::Key_Minus: code = (m & Qt::KeypadModifier) ? 109 : 0xBD; break;
      case Qt::Key_Asterisk: code = (m & Qt::KeypadModifier) ? 106 : 0; break;
      case Qt::Key_Slash: code = (m & Qt::KeypadModifier) ? 111 : 0xBF; break;
      case Qt::Key_Apostrophe: code = 0xDE; break;
      default: code = 0; break;
    }
  }
  // Must precede the additions, or an unmapped key pressed with Shift would return 0x100 instead
  // of 0.
  if (code == 0) return 0;
  if (m & Qt::ShiftModifier) code += ShiftKey;
  if (m & Qt::ControlModifier) code += CtrlKey;
  if (m & Qt::AltModifier) code += AltKey;
  return code;
}

int keyCode(const QKeyEvent& e) { return keyCode(e.key(), e.modifiers()); }

PictureValidator::PictureValidator(const std::string& picture, QObject* parent)
    : QValidator(parent), picture_(parsePicture(picture)) {}

// Never answers Intermediate: a half-typed date such as "31." is already Acceptable, since
// characters and length are checked but not the value. Empty input passes for every kind.
QValidator::State PictureValidator::validate(QString& input, int&) const {
  auto only = [&](const QString& allowed) {
    for (QChar c : input)
      if (!c.isDigit() && !allowed.contains(c)) return Invalid;
    return Acceptable;
  };
  switch (picture_.kind) {
    case Picture::Kind::Text:
      // Counts code points rather than UTF-16 units, so a character stored as a surrogate pair
      // takes one place. A width of 0 sets no limit.
      if (picture_.width > 0 && input.toUcs4().size() > picture_.width) return Invalid;
      return Acceptable;
    case Picture::Kind::Number: return only(QStringLiteral(".,-+ "));
    // Ten characters hold a full date such as 31.12.2024.
    case Picture::Kind::Date: return input.size() > 10 ? Invalid : only(QStringLiteral("./- "));
    case Picture::Kind::Time: return input.size() > 11 ? Invalid : only(QStringLiteral(":. "));
    default: return Acceptable;
  }
}

QIcon iconFor(const std::string& name) {
  if (name.empty()) return {};
  const QString n = qs(name);
  // The program's folder comes first, so its file wins over one of the same name in the current
  // folder.
  for (const QString& dir : {QCoreApplication::applicationDirPath(), QStringLiteral(".")}) {
    QString path = dir + "/" + n;
    if (QFile::exists(path)) return QIcon(path);
  }
  QString base = n.toUpper();
  // With no file found, "waok.ico" becomes "WAOK" and matches the table below; a name without the
  // extension matches too.
  if (base.endsWith(QStringLiteral(".ICO"))) base.chop(4);
  struct Standard {
    const char* name;
    QStyle::StandardPixmap pixmap;
  };
  static const Standard kStandard[] = {
      {"WAOK", QStyle::SP_DialogOkButton},       {"WACANCEL", QStyle::SP_DialogCancelButton},
      {"WAHELP", QStyle::SP_DialogHelpButton},   {"WACLOSE", QStyle::SP_DialogCloseButton},
      {"WAINSERT", QStyle::SP_FileDialogNewFolder}, {"WADELETE", QStyle::SP_TrashIcon},
      {"WAPRINT", QStyle::SP_FileDialogDetailedView}, {"WAVIEW", QStyle::SP_FileDialogContentsView},
      {"WASELECT", QStyle::SP_DialogApplyButton},
  };
  for (const auto& s : kStandard)
    if (base == QLatin1String(s.name)) return QApplication::style()->standardIcon(s.pixmap);
  return {};
}

namespace {
// Each rule names its widget class, so the look does not spread to children of other classes, such
// as buttons inside a QGroupBox.
QString styleFor(ui::Kind kind, bool required) {
  const QString frame = required ? QStringLiteral("#d00000") : QStringLiteral("#1c3f94");
  const QString look = QStringLiteral("background-color: %1; font-weight: bold; border: 2px solid %2;").arg(kFocusColor, frame);
  switch (kind) {
    case ui::Kind::Entry: return "QLineEdit { " + look + " padding: 0px 1px; }";
    case ui::Kind::Text: return "QPlainTextEdit { " + look + " }";
    case ui::Kind::Button: return "QPushButton { " + look + " border-radius: 3px; padding: 1px 4px; }";
    case ui::Kind::Check: return "QCheckBox { " + look + " }";
    case ui::Kind::Option:
      // The top margin leaves room for the title, which is placed relative to the margin and so
      // sits at the frame's edge.
      return "QGroupBox { " + look + " margin-top: 1.3ex; padding-top: 0.6ex; }"
             " QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 3px; }";
    // The items of an open drop list and a list's highlighted row keep a dark highlight with light
    // text over the yellow, so the highlighted one stays readable.
    case ui::Kind::DropList:
      return "QComboBox { " + look + " padding: 0px 4px; }"
             " QComboBox QAbstractItemView { background-color: white; color: black; font-weight: normal;"
             " selection-background-color: #1c3f94; selection-color: white; }";
    case ui::Kind::List:
      return "QTableView { " + look + " selection-background-color: #1c3f94; selection-color: white; }";
    default: return {};
  }
}
}  // namespace

void applyFocusLook(QWidget* w, ui::Kind kind, bool on, bool required) {
  if (!w) return;
  if (on) {
    w->setStyleSheet(styleFor(kind, required));
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
  } else {
    // Nothing is saved when the focus look goes on, so the usual look must come from the parent or
    // the application: clearing the sheet and the font lets both be inherited again.
    w->setStyleSheet(QString());
    w->setFont(QFont());
  }
  w->setProperty("knjFocus", on);
}

}  // namespace fw::qt
