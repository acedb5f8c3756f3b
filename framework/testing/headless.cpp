/*
 * Stands in for the front end and plays a queue of scripted steps into whatever window is waiting.
 * The builder methods append steps for the window last named. During the run, wait() applies steps
 * in order to the window's state and hands back the event they make, while the dialog methods that
 * code calls between waits take their answers from the same queue. One shared position, next_,
 * ties both sides together, so an answer must stand in the script exactly where its dialog opens.
 * Faults are collected in failures instead of thrown, and the run continues with a closing or
 * refusing reply.
 */
#include "framework/testing/headless.h"

#include "framework/core/picture.h"
#include "framework/core/text.h"

namespace fw::testing {

using ui::Event;
using ui::EventType;

// The front end in place is read before this one replaces it, so nested instances have to be
// destroyed in reverse order to restore the right one.
Headless::Headless() : previous_(&ui::frontEnd()) { ui::setFrontEnd(this); }
Headless::~Headless() { ui::setFrontEnd(previous_ == this ? nullptr : previous_); }

Headless& Headless::on(std::string window) {
  current_ = std::move(window);
  return *this;
}

// The step takes the window named by the last on(). Before the first on() that name is empty,
// which matches() accepts for any window.
Headless& Headless::add(Step s) {
  s.window = current_;
  steps_.push_back(std::move(s));
  return *this;
}

// Numbers are stored at once, but an equate can only be looked up in the waiting window's
// resource, so it is kept until wait() reaches the step.
Headless& Headless::add(Step s, const Ctl& a, const Ctl* b) {
  if (a.equate.empty()) {
    s.a = a.number;
    // An Event step is returned as it stands, so its control must be in the event itself and not
    // only in a.
    if (s.kind == Kind::Event) s.event.control = a.number;
  }
  s.equateA = a.equate;
  if (b) {
    if (b->equate.empty()) s.b = b->number;
    s.equateB = b->equate;
  }
  return add(std::move(s));
}

Headless& Headless::type(Ctl control, std::string text) {
  Step s{"", Kind::Type};
  s.text = std::move(text);
  return add(std::move(s), control);
}
Headless& Headless::press(Ctl control) { return add({"", Kind::Event, Event{EventType::Accepted}}, control); }
Headless& Headless::pick(Ctl list, int row) {
  Step s{"", Kind::Pick};
  // Row counts from 1 here; take() subtracts 1 when it builds the event, so pick(1, 2) arrives as
  // row 1.
  s.b = row;
  return add(std::move(s), list);
}
// The option group goes into a and the radio into b; take() stores the radio's control number as
// the group's choice.
Headless& Headless::choose(Ctl option, Ctl radio) { return add({"", Kind::Choose}, option, &radio); }
Headless& Headless::toggle(Ctl checkControl) { return add({"", Kind::Toggle}, checkControl); }
Headless& Headless::tab(Ctl sheet, Ctl tabControl) { return add({"", Kind::Tab}, sheet, &tabControl); }
Headless& Headless::key(Ctl control, int code, std::string text) {
  Event e{EventType::Key};
  e.key = code;
  e.text = std::move(text);
  return add({"", Kind::Event, e}, control);
}
Headless& Headless::typeInList(Ctl list, std::string text) { return key(std::move(list), 0, std::move(text)); }
Headless& Headless::popup(Ctl list, std::string item, std::string text) {
  Step s{"", Kind::Popup};
  // The caption to look for travels in text, while the event's own text carries the extra string
  // through to the PopupChoice event.
  s.text = std::move(item);
  s.event.text = std::move(text);
  return add(std::move(s), list);
}
Headless& Headless::toolbar(ui::ToolbarAction action) {
  Event e{EventType::Toolbar};
  e.action = action;
  return add({"", Kind::Event, e});
}
Headless& Headless::header(Ctl list, int column) {
  Event e{EventType::HeaderClick};
  e.item = column;
  return add({"", Kind::Event, e}, list);
}
Headless& Headless::editCell(Ctl list, int column, std::string text) {
  Event e{EventType::EditCell};
  e.item = column;
  e.text = std::move(text);
  return add({"", Kind::Event, e}, list);
}
Headless& Headless::focus(Ctl control) { return add({"", Kind::Event, Event{EventType::Selected}}, control); }
Headless& Headless::tick() { return add({"", Kind::Event, Event{EventType::Timer}}); }
Headless& Headless::close() { return add({"", Kind::Event, Event{EventType::CloseWindow}}); }
Headless& Headless::check(std::function<void(Window&)> f) {
  Step s{"", Kind::Check};
  s.check = std::move(f);
  return add(std::move(s));
}
Headless& Headless::answer(unsigned button) {
  Step s{"", Kind::Answer};
  s.answer = button;
  return add(std::move(s));
}
Headless& Headless::date(std::optional<DayNumber> d) {
  Step s{"", Kind::Date};
  s.date = d;
  return add(std::move(s));
}

Headless& Headless::chooseItem(Ctl dropList, int item) {
  Step s{"", Kind::Item};
  s.b = item;
  return add(std::move(s), dropList);
}
Headless& Headless::chooseItem(Ctl dropList, std::string item) {
  Step s{"", Kind::Item};
  s.text = std::move(item);
  return add(std::move(s), dropList);
}
Headless& Headless::menu(int item) {
  Step s{"", Kind::Menu};
  s.b = item;
  return add(std::move(s));
}
Headless& Headless::menu(std::string item) {
  Step s{"", Kind::Menu};
  s.text = std::move(item);
  // Marks an item named by caption, since 0 already means a dismissed menu.
  s.b = -1;
  return add(std::move(s));
}

Headless& Headless::tickToEnd() { return add({"", Kind::Ticks}); }
Headless& Headless::answerTarget(ui::ReportTarget t) {
  Step s{"", Kind::Target};
  s.a = static_cast<int>(t);
  return add(std::move(s));
}
Headless& Headless::answerPreview(ui::PreviewChoice c) {
  Step s{"", Kind::Preview};
  s.a = static_cast<int>(c);
  return add(std::move(s));
}
Headless& Headless::answerFile(std::optional<std::string> path) {
  Step s{"", Kind::File};
  // Keeps a cancelled dialog (0) apart from an answered one (1) whose path is empty.
  s.b = path.has_value();
  s.text = path.value_or("");
  return add(std::move(s));
}

void Headless::open(Window& w) { opened.push_back(w.title); }
// A window that ticked to its end has taken its ticks, whatever opens after it.
void Headless::close(Window& w) {
  // Only a ticks step that names its window ends here; an empty name would match whichever window
  // happened to close.
  if (next_ < steps_.size() && steps_[next_].kind == Kind::Ticks && !steps_[next_].window.empty() &&
      matches(w, steps_[next_].window))
    ++next_;
}

// Names are compared exactly. The resource's title is tried besides the current one, so a script
// still finds a window whose title changed while it ran.
bool Headless::matches(const Window& w, const std::string& name) const {
  return name.empty() || w.title == name || w.procedure() == name || w.resource().title == name;
}

namespace {
std::string withoutAmpersand(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '&') out += c;
  return out;
}
}  // namespace

Event Headless::wait(Window& w) {
  // The count runs over the whole life of the object, not per window: the 10001st wait closes the
  // window instead of delivering a step.
  if (++guard_ > 10000) {
    failures.push_back("too many events: the script loops");
    return Event{EventType::CloseWindow};
  }
  while (next_ < steps_.size()) {
    Step& s = steps_[next_];
    if (s.kind == Kind::Ticks) {  // ticks until its window is no longer the one waiting
      // The position does not move, so this one step serves wait after wait.
      if (matches(w, s.window)) return Event{EventType::Timer};
      ++next_;
      continue;
    }
    // The step is not consumed: after this window closes, an outer one that matches can still take
    // it.
    if (!matches(w, s.window)) {
      failures.push_back("step " + std::to_string(next_ + 1) + " is for window \"" + s.window + "\", but \"" +
                         w.title + "\" (" + w.procedure() + ") is waiting");
      return Event{EventType::CloseWindow};
    }
    // Advanced before the step runs, so a dialog opened from inside a check finds the following
    // step as its answer. It also makes next_ the step's number counted from 1 in the messages
    // below.
    ++next_;
    auto resolve = [&](const std::string& equate, int& into) {
      if (equate.empty()) return true;
      into = w.resource().number(equate);
      if (into == 0) failures.push_back("step " + std::to_string(next_) + ": window \"" + w.title + "\" has no control " + equate);
      return into != 0;
    };
    // A step whose control is not found is dropped, and the loop goes on to the next one.
    if (!resolve(s.equateA, s.a) || !resolve(s.equateB, s.b)) continue;
    // add() left the event's control unset for an equate, so it is filled in here.
    if (!s.equateA.empty() && s.kind == Kind::Event) s.event.control = s.a;
    if (std::optional<Event> e = take(w, s)) return *e;
  }
  failures.push_back("the script ended while \"" + w.title + "\" (" + w.procedure() + ") was waiting");
  return Event{EventType::CloseWindow};
}

// The event a step of the waiting window makes, or nothing when the step makes none (a check, a
// step that failed).
std::optional<Event> Headless::take(Window& w, Step& s) {
  switch (s.kind) {
    case Kind::Check:
      s.check(w);
      return std::nullopt;
    case Kind::Answer:
    case Kind::Date:
    case Kind::Menu:
    case Kind::Target:
    case Kind::Preview:
    case Kind::File:
      // The dialog methods consume these kinds themselves; one that gets this far was met by a
      // waiting window instead.
      failures.push_back("step " + std::to_string(next_) + " answers a message, calendar or popup menu that did not open");
      return std::nullopt;
    case Kind::Event:
      return s.event;
    case Kind::Type:
      // The window's state is changed before the event is returned, so the code handling Accepted
      // already sees the new text; the cases below keep the same order.
      w.at(s.a).screen = typed(w, s);
      w.focus = s.a;
      return Event{EventType::Accepted, s.a};
    case Kind::Choose:
      w.at(s.a).choice = s.b;
      w.at(s.a).screen = w.control(s.b).value;
      return Event{EventType::Accepted, s.a};
    case Kind::Toggle:
      w.at(s.a).choice = w.at(s.a).choice ? 0 : 1;
      return Event{EventType::Accepted, s.a};
    case Kind::Tab:
      w.at(s.a).choice = s.b;
      return Event{EventType::Accepted, s.a};
    case Kind::Pick: {
      Event e{EventType::NewSelection, s.a};
      e.row = s.b - 1;
      w.focus = s.a;
      return e;
    }
    case Kind::Item: return chooseItem(w, s);
    case Kind::Popup: return choosePopup(w, s);
    case Kind::Ticks:  // taken before the window is matched
      return std::nullopt;
  }
  return std::nullopt;
}

// What typing the step's text leaves in its entry: no more characters than its picture and its
// field hold, as typing stops there.
std::string Headless::typed(const Window& w, const Step& s) {
  // Both limits count characters, not bytes, and apply in turn: 12 letters with a text picture of
  // width 10 and maxChars 8 become 10, then 8. A limit of 0 cuts nothing.
  const ui::Control& c = w.control(s.a);
  std::string text = s.text;
  if (!c.picture.empty()) {
    ::fw::Picture p = ::fw::parsePicture(c.picture);
    if (p.kind == ::fw::Picture::Kind::Text && p.width > 0 && charCount(text) > static_cast<std::size_t>(p.width))
      text = firstChars(text, static_cast<std::size_t>(p.width));
  }
  if (const int most = w.at(s.a).maxChars; most > 0 && charCount(text) > static_cast<std::size_t>(most))
    text = firstChars(text, static_cast<std::size_t>(most));
  return text;
}

// A drop list's item, by its number or its text.
std::optional<Event> Headless::chooseItem(Window& w, const Step& s) {
  ui::ControlState& c = w.at(s.a);
  int item = s.b;
  // Zero means the item was given by text. The first match wins and is numbered from 1.
  if (item == 0)
    for (std::size_t i = 0; i < c.items.size() && item == 0; ++i)
      if (trimRight(c.items[i]) == trimRight(s.text)) item = static_cast<int>(i + 1);
  // Checked before the control is touched, so a failed choice leaves its state as it was.
  if (item < 1 || item > static_cast<int>(c.items.size())) {
    failures.push_back("drop list " + std::to_string(s.a) + " has no item " +
                       (s.b ? std::to_string(s.b) : "\"" + s.text + "\""));
    return std::nullopt;
  }
  c.choice = item;
  c.screen = c.items[static_cast<std::size_t>(item - 1)];
  w.focus = s.a;
  return Event{EventType::Accepted, s.a};
}

// An item of a list's popup menu, by its text.
std::optional<Event> Headless::choosePopup(Window& w, const Step& s) {
  const auto& items = w.at(s.a).list.popup;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (withoutAmpersand(items[i].text) == withoutAmpersand(s.text)) {
      Event e{EventType::PopupChoice, s.a};
      // Positions count from 1 over the whole popup list, whatever stands before the match.
      e.item = static_cast<int>(i + 1);
      e.text = s.event.text;
      return e;
    }
  failures.push_back("popup of control " + std::to_string(s.a) + " has no item \"" + s.text + "\"");
  return std::nullopt;
}

// An unanswered box is no failure, and a step of another kind stays in the queue. The window named
// by the answer step is not compared.
unsigned Headless::message(const ui::MessageBoxSpec& box) {
  messages.push_back(box);
  if (next_ < steps_.size() && steps_[next_].kind == Kind::Answer) return steps_[next_++].answer;
  return box.defaultButton;
}

std::optional<DayNumber> Headless::pickDate(DayNumber start, const std::string& title) {
  calendars.emplace_back(start, title);
  // Without a date step the lookup counts as cancelled, with no failure recorded.
  if (next_ < steps_.size() && steps_[next_].kind == Kind::Date) return steps_[next_++].date;
  return std::nullopt;
}

int Headless::popupMenu(const std::vector<ui::MenuItem>& items) {
  menus.push_back(items);
  if (next_ >= steps_.size() || steps_[next_].kind != Kind::Menu) {
    failures.push_back("a popup menu opened, but step " + std::to_string(next_ + 1) + " does not answer it");
    return 0;
  }
  const Step& s = steps_[next_++];
  // A number is returned unchecked, even for a disabled item or one beyond the end.
  if (s.b >= 0) return s.b;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ui::MenuItem& m = items[i];
    // Skipped entries still count towards the position: in "Otvori", "-", "Štampa" the last one is
    // item 3.
    if (m.hidden || m.text == "-" || withoutAmpersand(m.text) != withoutAmpersand(s.text)) continue;
    return m.disabled ? 0 : static_cast<int>(i + 1);
  }
  failures.push_back("the popup menu has no item \"" + s.text + "\"");
  return 0;
}

// A step of another kind is reported but not consumed, and the caller falls back to its refusing
// reply. The pointer leads into steps_, so it holds only until another step is added.
const Headless::Step* Headless::answerOf(Kind kind, const char* what) {
  while (next_ < steps_.size() && steps_[next_].kind == Kind::Ticks) ++next_;  // its window has closed
  if (next_ >= steps_.size() || steps_[next_].kind != kind) {
    failures.push_back(std::string("a ") + what + " opened, but step " + std::to_string(next_ + 1) + " does not answer it");
    return nullptr;
  }
  return &steps_[next_++];
}

ui::ReportTarget Headless::chooseTarget(const std::vector<ui::ReportTarget>& offered, ui::ReportTarget) {
  // The answer is not compared with the offer, which is recorded here so that a test can do so.
  targetChoices.push_back(offered);
  const Step* s = answerOf(Kind::Target, "target choice");
  return s ? static_cast<ui::ReportTarget>(s->a) : ui::ReportTarget::None;
}

ui::PreviewChoice Headless::preview(const report::Document& pages, ui::ReportTarget, ui::PreviewSettings& settings) {
  previews.push_back(pages);
  // Copied as the preview opens; the caller's settings are left unchanged.
  previewSettings.push_back(settings);
  const Step* s = answerOf(Kind::Preview, "print preview");
  return s ? static_cast<ui::PreviewChoice>(s->a) : ui::PreviewChoice::Cancel;
}

std::optional<std::string> Headless::askFileName(const std::string& title, const std::string&, const std::string&) {
  fileQuestions.push_back(title);
  const Step* s = answerOf(Kind::File, "file name question");
  if (!s || !s->b) return std::nullopt;
  return s->text;
}

std::optional<std::string> Headless::askFolder(const std::string& title, const std::string&) {
  fileQuestions.push_back(title);
  // Folders and file names draw on the same kind of step, so their answers must follow the order
  // in which the questions come.
  const Step* s = answerOf(Kind::File, "folder question");
  if (!s || !s->b) return std::nullopt;
  return s->text;
}

// Printing takes no answer step: the pages are recorded and success is returned, with the error
// text untouched.
bool Headless::print(const report::Document& pages, std::string&) {
  while (next_ < steps_.size() && steps_[next_].kind == Kind::Ticks) ++next_;  // the report's window has closed
  printed.push_back(pages);
  return true;
}

// Message boxes are listed after a good run too, so a text that is not empty does not mean
// failure; ok() decides that.
std::string Headless::report() const {
  std::string r;
  for (const auto& f : failures) r += f + "\n";
  if (!finished()) r += std::to_string(steps_.size() - next_) + " step(s) not taken\n";
  for (const auto& m : messages) r += "message: " + m.text + "\n";
  return r;
}

}  // namespace fw::testing
