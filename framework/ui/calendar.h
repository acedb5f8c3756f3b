// CALENDARCLASS: the calendar lookup, and a calendar button beside a date entry.
//
//   fw::ui::Calendar cal;
//   if (auto d = cal.ask(dormat::VIR().DATUM)) dormat::VIR().DATUM = *d;
//
//   CalendarButton datum_{*this, ButtonKalendar, EntryDatum};  // in a procedure class
#pragma once
#include <optional>
#include <string>

#include "framework/core/daynum.h"
#include "framework/ui/windowmanager.h"

namespace fw::ui {

class Calendar {
 public:
  // The date chosen in the front end's calendar, opened at `start` (today when 0); nothing when
  // the user cancels.
  std::optional<DayNumber> ask(DayNumber start, const std::string& title = "Izaberite datum");
};

// Pressing `button` opens the calendar at the date of `dateEntry` (as typed, else its variable,
// else today). A chosen date goes into the entry's variable, is shown, and the entry is accepted
// as if it had been typed, so the procedure reacts as it does to typing. Nothing happens while the
// entry is read-only, disabled or hidden, nor when the calendar is cancelled.
class CalendarButton : public EventHandler {
 public:
  CalendarButton(WindowManager& wm, int button, int dateEntry, std::string title = "Izaberite datum");
  bool takeEvent(const Event& e) override;

 private:
  WindowManager& wm_;
  int button_, entry_;
  std::string title_;
  Calendar calendar_;
};

}  // namespace fw::ui
