// A front end shows windows and turns what the user does into events: the desktop one paints with
// Qt, the headless one follows a script.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/errors.h"
#include "framework/ui/event.h"
#include "framework/ui/window.h"

namespace fw::ui {

enum Button : unsigned { BtnOk = 1, BtnYes = 2, BtnNo = 4, BtnCancel = 8, BtnRetry = 16 };
enum class MessageIcon { None, Information, Question, Exclamation, Hand };

struct MessageBoxSpec {
  std::string caption;
  std::string text;
  MessageIcon icon = MessageIcon::Exclamation;
  unsigned buttons = BtnOk;
  unsigned defaultButton = BtnOk;
  bool beep = true;
};

// An item of a popup menu as the front end shows it.
struct MenuItem {
  std::string text;  // caption with its '&' hot key; "-" for a separator
  bool disabled = false;
  bool hidden = false;
  bool checked = false;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual void open(Window& w) = 0;
  virtual void close(Window& w) = 0;
  // The next event of a modal window (blocks until there is one).
  virtual Event wait(Window& w) = 0;
  virtual void refresh(Window& w) = 0;
  // Shows a message box and returns the button pressed.
  virtual unsigned message(const MessageBoxSpec& spec) = 0;
  virtual void beep() = 0;
  // The calendar lookup: a date chosen starting from `start`, nothing when cancelled.
  virtual std::optional<DayNumber> pickDate(DayNumber start, const std::string& title) = 0;
  // A short notice window without controls (work in progress).
  virtual void showNotice(const std::string& title) = 0;
  virtual void hideNotice() = 0;
  // A popup menu at the mouse pointer: the number of the chosen item (from 1), 0 when none was
  // chosen. Without a user (batch runs) nothing is chosen.
  virtual int popupMenu(const std::vector<MenuItem>& items);
};

// The front end windows open on. Without one, windows close as soon as they open and messages go to
// standard error: batch commands run procedures that way.
FrontEnd& frontEnd();
void setFrontEnd(FrontEnd* f);

// Shows messages of an error object as message boxes of the current front end.
class MessageBoxSink : public MessageSink {
 public:
  void show(const Message& m) override;
};

unsigned message(const std::string& text, const std::string& caption = "Poruka",
                 MessageIcon icon = MessageIcon::Exclamation, unsigned buttons = BtnOk, unsigned defaultButton = BtnOk);

}  // namespace fw::ui
