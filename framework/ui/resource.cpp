/*
 * Builds window descriptions and keeps them for lookup by group and name. The control functions
 * fill plain Control values, WindowBuilder collects them, and done() hands the result to one
 * registry shared by the whole program. A control's number is its position in the window, counted
 * from 1, so the order of the add() calls matters. Definers given to declareResources() wait in a
 * list until defineDeclaredResources() runs them, which both lookups do before they search.
 */
#include "framework/ui/resource.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "framework/core/picture.h"
#include "framework/ui/binding.h"
#include "framework/ui/registry.h"

namespace fw::ui {

std::string_view kindName(Kind k) {
  switch (k) {
    case Kind::Prompt: return "PROMPT";
    case Kind::Entry: return "ENTRY";
    case Kind::Text: return "TEXT";
    case Kind::String: return "STRING";
    case Kind::Button: return "BUTTON";
    case Kind::Check: return "CHECK";
    case Kind::Option: return "OPTION";
    case Kind::Radio: return "RADIO";
    case Kind::List: return "LIST";
    case Kind::DropList: return "DROPLIST";
    case Kind::Sheet: return "SHEET";
    case Kind::Tab: return "TAB";
    case Kind::Group: return "GROUP";
    case Kind::Progress: return "PROGRESS";
    case Kind::Image: return "IMAGE";
    case Kind::Box: return "BOX";
    case Kind::Line: return "LINE";
  }
  return "?";
}

// An empty result means the day is accepted. Day 0 is no date and passes, a bound of 0 leaves that
// side open, and the bounds themselves are allowed: with firstDate 0 and lastDate 80000, day 80000
// passes and 80001 is refused.
std::string dateRangeRefusal(const Control& c, DayNumber day) {
  if (day == 0 || !c.hasDateRange()) return {};
  if ((c.firstDate == 0 || day >= c.firstDate) && (c.lastDate == 0 || day <= c.lastDate)) return {};
  auto shown = [](DayNumber d) { return format(Value{std::int64_t{d}}, "D6"); };
  if (c.firstDate == 0) return "Datum mora biti najkasnije " + shown(c.lastDate) + ".";
  if (c.lastDate == 0) return "Datum mora biti najranije " + shown(c.firstDate) + ".";
  return "Datum mora biti između " + shown(c.firstDate) + " i " + shown(c.lastDate) + ".";
}

namespace {
Control make(Kind k, std::string equate, std::string text, std::string use = {}, std::string picture = {}) {
  Control c;
  c.kind = k;
  c.equate = std::move(equate);
  c.text = std::move(text);
  c.use = std::move(use);
  c.picture = std::move(picture);
  return c;
}
}  // namespace

Control prompt(std::string text) { return make(Kind::Prompt, "", std::move(text)); }
Control entry(std::string equate, std::string use, std::string picture) {
  return make(Kind::Entry, std::move(equate), "", std::move(use), std::move(picture));
}
Control textBox(std::string equate, std::string use) { return make(Kind::Text, std::move(equate), "", std::move(use)); }
Control string(std::string equate, std::string use, std::string picture) {
  return make(Kind::String, std::move(equate), "", std::move(use), std::move(picture));
}
Control label(std::string text) { return make(Kind::String, "", std::move(text)); }
Control button(std::string equate, std::string text) { return make(Kind::Button, std::move(equate), std::move(text)); }
Control check(std::string equate, std::string text, std::string use) {
  return make(Kind::Check, std::move(equate), std::move(text), std::move(use));
}
Control option(std::string equate, std::string text, std::string use) {
  return make(Kind::Option, std::move(equate), std::move(text), std::move(use));
}
Control radio(std::string text, std::string value) {
  Control c = make(Kind::Radio, "", std::move(text));
  // Reads c.text because text has already been moved from; a radio without a value of its own
  // takes its caption.
  c.value = value.empty() ? c.text : std::move(value);
  return c;
}
Control list(std::string equate, std::string format) {
  Control c = make(Kind::List, std::move(equate), "");
  c.format = std::move(format);
  return c;
}
Control dropList(std::string equate, std::string use, std::string format) {
  Control c = make(Kind::DropList, std::move(equate), "", std::move(use));
  c.format = std::move(format);
  return c;
}
Control sheet(std::string equate) { return make(Kind::Sheet, std::move(equate), ""); }
Control tab(std::string equate, std::string text) { return make(Kind::Tab, std::move(equate), std::move(text)); }
Control group(std::string text) { return make(Kind::Group, "", std::move(text)); }
Control progress(std::string equate) { return make(Kind::Progress, std::move(equate), ""); }
Control image(std::string equate, std::string icon) {
  Control c = make(Kind::Image, std::move(equate), "");
  c.icon = std::move(icon);
  return c;
}

namespace {
// The picture the table of a field declares for it.
std::string tablePicture(const std::string& field) {
  const std::optional<Binding> b = resolveVariable(field);
  // Both the table and the field index must be there before the declaration is read. A wrong name
  // is a mistake in the program, so it throws as soon as the control is built.
  if (!b || !b->table || b->field < 0) throw std::logic_error("polje " + field + " nije polje nijedne tabele");
  const std::string& picture = b->table->fields[static_cast<std::size_t>(b->field)].picture;
  if (picture.empty()) throw std::logic_error("polje " + field + " nema sliku u deklaraciji svoje tabele");
  return picture;
}
}  // namespace

// For "VIR:P1" the equate becomes "?VIR:P1" and the use stays "VIR:P1". The field is copied, not
// moved, because the arguments are evaluated in no fixed order and each of them reads it.
Control entry(std::string field) { return entry("?" + field, field, tablePicture(field)); }
Control string(std::string field) { return string("?" + field, field, tablePicture(field)); }
Control check(std::string field, std::string text) { return check("?" + field, std::move(text), field); }
Control option(std::string field, std::string text) { return option("?" + field, std::move(text), field); }

int WindowResource::number(std::string_view equate) const {
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].equate == equate) return static_cast<int>(i + 1);
  return 0;
}

WindowBuilder::WindowBuilder(std::string group, std::string name, std::string title) {
  w_.group = std::move(group);
  w_.name = std::move(name);
  w_.title = std::move(title);
  w_.at = {0, 0, 300, 200};
}

WindowBuilder& WindowBuilder::size(int w, int h) {
  w_.at.w = w;
  w_.at.h = h;
  return *this;
}

WindowBuilder& WindowBuilder::add(Control c) {
  w_.controls.push_back(std::move(c));
  return *this;
}

WindowBuilder& WindowBuilder::add(int number, Control c) {
  // With two controls already added the next one lands at 3, so a caller that passes 4 gets the
  // exception.
  const int lands = static_cast<int>(w_.controls.size()) + 1;
  if (number != lands)
    throw std::logic_error("prozor " + w_.group + " " + w_.name + ": kontrola " +
                           (c.equate.empty() ? std::string(kindName(c.kind)) + " „" + c.text + "“" : c.equate) +
                           " je u resursu na mestu " + std::to_string(lands) + ", a procedura je zove " +
                           std::to_string(number));
  return add(std::move(c));
}

WindowBuilder& WindowBuilder::help(std::string text) {
  w_.help = std::move(text);
  return *this;
}

WindowBuilder& WindowBuilder::local(std::string name, FieldType type, int capacity) {
  w_.locals.push_back({std::move(name), type, capacity});
  return *this;
}

WindowBuilder& WindowBuilder::asProgress() {
  w_.progress = true;
  return *this;
}

namespace {
Registry<WindowResource>& registry() {
  // A function-local static is built on the first call, so windows can be registered from static
  // initialisers of other source files, whatever order those run in.
  static Registry<WindowResource> r;
  return r;
}
}  // namespace

// The description is moved out, so a builder is good for one done(). The returned reference stays
// valid while the registry lives, since each resource sits behind its own pointer and the registry
// has no removal. A repeated group and name throws.
const WindowResource& WindowBuilder::done() { return registry().add(std::move(w_), "window"); }

namespace {
struct Declared {
  std::mutex m;
  std::vector<ResourceDefiner> pending;
};
Declared& declared() {
  static Declared d;
  return d;
}
}  // namespace

// The constant result lets a namespace-scope bool be initialised with this call, which queues the
// definer without running it.
bool declareResources(ResourceDefiner definer) {
  Declared& d = declared();
  std::lock_guard<std::mutex> lock(d.m);
  d.pending.push_back(definer);
  return true;
}

void defineDeclaredResources() {
  // Taken out before they run: a definer defines its resources under the registry's own lock.
  std::vector<ResourceDefiner> run;
  {
    Declared& d = declared();
    std::lock_guard<std::mutex> lock(d.m);
    // The swap empties the list, so a queued definer is not run again by the next lookup. The lock
    // ends with this block, which lets a definer call declareResources() or findWindow() itself
    // without deadlock.
    run.swap(d.pending);
  }
  for (ResourceDefiner definer : run) definer();
}

std::vector<const WindowResource*> allWindows() {
  // Windows still waiting in the pending list must enter the registry first, or they would be
  // missing from the result.
  defineDeclaredResources();
  return registry().all();
}

const WindowResource* findWindow(std::string_view group, std::string_view name) {
  defineDeclaredResources();
  return registry().find(group, name);
}

}  // namespace fw::ui
