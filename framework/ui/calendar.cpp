/*
 * Turns a press of a button into a date chosen in the front end's picker. The button registers
 * itself with the window manager when constructed and from then on filters events for its own
 * Accepted. Its start date falls through three sources, the last of them inside the lookup, and a
 * chosen date leaves by way of the entry's binding and a posted event.
 */
#include "framework/ui/calendar.h"

#include "framework/core/picture.h"
#include "framework/ui/frontend.h"

namespace fw::ui {

std::optional<DayNumber> Calendar::ask(DayNumber start, const std::string& title) {
  if (start <= 0) start = today();
  std::optional<DayNumber> d = frontEnd().pickDate(start, title);
  if (d && *d <= 0) return std::nullopt;  // a front end that hands back "no date" chose nothing
  return d;
}

CalendarButton::CalendarButton(WindowManager& wm, int button, int dateEntry, std::string title)
    : wm_(wm), button_(button), entry_(dateEntry), title_(std::move(title)) {
  wm_.addHandler(this);
}

bool CalendarButton::takeEvent(const Event& e) {
  if (e.type != EventType::Accepted || e.control != button_ || !wm_.opened()) return false;
  Window& w = wm_.window();
  // True ends the handling of the press even though no calendar opens.
  if (w.at(button_).disabled || w.at(button_).hidden) return true;
  const ControlState& entry = w.at(entry_);
  if (entry.readOnly || entry.disabled || entry.hidden) return true;
  Binding* b = wm_.binding(entry_);
  if (!b) {
    wm_.errors().report("Polje " + std::to_string(entry_) + " za kalendar nema promenljivu.");
    return true;
  }
  // A date typed but not yet accepted counts: the calendar opens where the user looks.
  DayNumber start = 0;
  const std::string& picture = w.control(entry_).picture;
  // Text that does not parse to an integer leaves start at 0, so the next line falls back to the
  // variable.
  if (!picture.empty())
    if (auto typed = parse(entry.screen, picture); typed && isInt(*typed)) start = static_cast<DayNumber>(toInt(*typed));
  if (start <= 0) start = static_cast<DayNumber>(toInt(b->get()));
  std::optional<DayNumber> chosen = calendar_.ask(start, title_);
  if (!chosen) return true;
  b->set(Value{std::int64_t{*chosen}});
  wm_.display(entry_);
  wm_.select(entry_);
  wm_.post(Event{EventType::Accepted, entry_});
  return true;
}

}  // namespace fw::ui
