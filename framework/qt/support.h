// Pieces of the desktop front end that stand alone: dialog units, key codes, the entry validator
// by picture, icons by file name, the focused control's look.
#pragma once
#include <QIcon>
#include <QRect>
#include <QString>
#include <QValidator>

#include <string>
#include <string_view>

#include "framework/core/picture.h"
#include "framework/ui/event.h"
#include "framework/ui/resource.h"

class QFont;
class QKeyEvent;
class QWidget;

namespace fw::qt {

inline QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string utf8(const QString& s) { return s.toStdString(); }

inline ui::Event makeEvent(ui::EventType type, int control = 0) {
  ui::Event e;
  e.type = type;
  e.control = control;
  return e;
}

// Dialog units of a font: a quarter of the average character width across, an eighth of the line
// height down.
struct Units {
  double x = 1.75, y = 2.0;
  int px(double du) const { return static_cast<int>(du * x + 0.5); }
  int py(double du) const { return static_cast<int>(du * y + 0.5); }
  int dux(int px) const { return static_cast<int>(px / x + 0.5); }
  int duy(int px) const { return static_cast<int>(px / y + 0.5); }
  QRect rect(const ui::Rect& r) const { return QRect(px(r.x), py(r.y), px(r.w), py(r.h)); }
};
Units unitsFor(const QFont& font);

// The key code of a key press as the runtime numbers keys (framework/core/keys.h): the key with
// Shift 0x100, Ctrl 0x200, Alt 0x400 added; 0 for a key the runtime has no number for (plain
// characters, which travel as text).
int keyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int keyCode(const QKeyEvent& e);

// What an entry accepts while it is typed into, by its picture: no more characters than a text
// picture holds, no letters in number, date and time pictures.
class PictureValidator : public QValidator {
 public:
  PictureValidator(const std::string& picture, QObject* parent);
  State validate(QString& input, int& pos) const override;
  const Picture& picture() const { return picture_; }

 private:
  Picture picture_;
};

// The icon of a resource's icon name: the file when it exists (beside the program or in the
// current folder), else a standard icon for the names the program uses, else none.
QIcon iconFor(const std::string& name);

// The look of the control with the focus: yellow background, bold text, a 2-pixel frame (red for
// a required control). `on` false gives the control its usual look back.
void applyFocusLook(QWidget* w, ui::Kind kind, bool on, bool required);
inline constexpr const char* kFocusColor = "#ffff80";

}  // namespace fw::qt
