/*
 * Runs one window from request to response: execute takes the request from a global, run opens the
 * tables and the window and handles events until closing_ is set, and kill undoes what init did.
 * Events come from posted_ first and then from the front end; dispatch offers them to the handlers
 * before the window's own takeEvent. bindControls ties controls to variables, after which display
 * carries values to the screen state and update checks them and carries them back. Most methods
 * change only the Window model, which refresh hands to the front end.
 */
#include "framework/ui/windowmanager.h"

#include <stdexcept>

#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"

namespace fw::ui {

// Counts the runs in progress on this thread; init copies it to the window, so the first window of
// a chain gets 1 and one opened from it gets 2.
thread_local int WindowManager::depth_ = 0;

WindowManager::WindowManager(std::string procedure, const WindowResource& window, TableSet tables, ErrorClass& errors,
                             IniClass& settings)
    : procedure_(std::move(procedure)),
      resource_(window),
      tables_(std::move(tables)),
      errors_(errors),
      settings_(settings) {}

WindowManager::~WindowManager() = default;

// The global request is taken over and cleared at once, so that it is not still there for a
// procedure called from this one. The response is written after run, because nested calls use the
// same global.
std::uint8_t WindowManager::execute() {
  request = globalRequest();
  globalRequest() = REQ_NONE;
  globalResponse() = RESP_NONE;
  std::uint8_t r = run();
  globalResponse() = r;
  return r;
}

// Calls a procedure by its number in calls_ and returns the response it leaves in the global.
// While viewing, nothing is called and the answer is cancelled. A number out of range calls
// nothing either, and RESP_NONE comes back.
std::uint8_t WindowManager::run(int procedureNumber, std::uint8_t procedureRequest) {
  if (request == REQ_VIEW) return RESP_CANCELLED;
  globalRequest() = procedureRequest;
  globalResponse() = RESP_NONE;
  callProcedure(procedureNumber);
  globalRequest() = REQ_NONE;
  return globalResponse();
}

// The inverse of callProcedure: the first entry of calls_ has number 1. A procedure that is not
// listed throws, so 0 is never returned.
int WindowManager::callNumber(Export procedure) const {
  for (std::size_t i = 0; i < calls_.size(); ++i)
    if (calls_[i] == procedure) return static_cast<int>(i + 1);
  throw std::logic_error("prozor " + procedure_ + " ne poziva tu proceduru (nije među njegovim pozivima)");
}

void WindowManager::callProcedure(int number) {
  if (number >= 1 && static_cast<std::size_t>(number) <= calls_.size()) calls_[static_cast<std::size_t>(number - 1)]();
}

std::uint8_t WindowManager::run() {
  struct Depth {
    Depth() { ++depth_; }
    // The destructor keeps the count right on the early return below and when an exception leaves
    // run.
    ~Depth() { --depth_; }
  } depth;
  closing_ = false;
  if (!init()) {
    // A failed init may already have changed the procedure name or pushed the title, so kill runs
    // here too; its flags tell it what there is to undo.
    kill();
    if (response == RESP_NONE) response = RESP_CANCELLED;
    return response;
  }
  reset(false);
  if (window_->focus == 0) window_->focus = window_->nextField(0);
  frontEnd().open(*window_);
  shown_ = true;
  while (!closing_) {
    Event e;
    if (!posted_.empty()) {
      e = posted_.front();
      posted_.pop_front();
    } else {
      // Reached only when no posted event waits, so a chain of posted events is handled in full
      // before the window is shown again.
      refresh();
      followUp();
      e = frontEnd().wait(*window_);
    }
    dispatch(e);
  }
  kill();
  if (response == RESP_NONE) response = RESP_CANCELLED;
  return response;
}

bool WindowManager::init() {
  // Saved before the first step that can fail, because kill puts this name back in every case.
  callerProcedure_ = errors_.procedureName();
  errors_.setProcedureName(procedure_);
  if (tables_.open() != Result::Ok) return false;
  if (!openTables()) {
    // tablesOpen_ is still false here, so kill would not close these tables.
    tables_.close();
    return false;
  }
  tablesOpen_ = true;
  window_ = std::make_unique<Window>(resource_);
  window_->title = resource_.title;
  // What is pushed is the address of the title, so a later setTitle changes the same string; the
  // window has to exist until kill pops it.
  pushWindowTitle(&window_->title);
  titlePushed_ = true;
  window_->setProcedure(procedure_);
  window_->depth = depth_;
  bindControls();
  if (auto p = settings_.fetchWindow(procedure_)) window_->placement = *p;
  ask();
  return true;
}

void WindowManager::kill() {
  // Handlers are told first, while the tables are still open and the window is still on the
  // screen.
  for (auto* h : handlers_) h->closing();
  if (tablesOpen_) {
    closeTables();
    tables_.close();
    tablesOpen_ = false;
  }
  if (window_) {
    // A window that was never opened has no placement worth saving. A failed save is only a
    // warning and leaves the response as it is.
    if (shown_) {
      frontEnd().close(*window_);
      if (!settings_.updateWindow(procedure_, window_->placement))
        errors_.report("Položaj prozora nije sačuvan: " + settings_.lastError(), MsgLevel::Warning);
    }
  }
  shown_ = false;
  if (titlePushed_) {
    popWindowTitle();
    titlePushed_ = false;
  }
  errors_.setProcedureName(callerProcedure_);  // a nested procedure gives its caller's name back
}

void WindowManager::bindControls() {
  const WindowResource& res = window_->resource();
  for (const auto& l : res.locals) {
    Value init = l.type == FieldType::Text ? Value{std::string()}
                 : l.type == FieldType::Real ? Value{0.0} : Value{std::int64_t{0}};
    // emplace keeps a value that is already there under this name.
    locals_.emplace(l.name, init);
  }
  for (int n = 1; n <= res.count(); ++n) {
    const Control& c = res.control(n);
    if (c.use.empty()) continue;
    auto it = locals_.find(c.use);
    if (it != locals_.end()) {
      Binding b;
      for (const auto& l : res.locals)
        if (l.name == c.use) { b.type = l.type; b.capacity = l.capacity; }
      // The binding reads and writes the entry in locals_ through this pointer, so the entry must
      // stay in place as long as the binding is used. A local is found before resolveVariable is
      // asked, and so hides an outside variable of the same name.
      Value* v = &it->second;
      b.get = [v] { return *v; };
      b.set = [v](const Value& x) { *v = x; };
      bindings_[n] = std::move(b);
    } else if (auto b = resolveVariable(c.use)) {
      bindings_[n] = std::move(*b);
    }
    // Typing stops where the entry's text would no longer fit: its text picture's width, and the
    // capacity of the text it goes into (a code under a number's picture too).
    if (c.kind == Kind::Entry) {
      int most = 0;
      const Picture p = c.picture.empty() ? Picture{} : parsePicture(c.picture);
      if (p.kind == Picture::Kind::Text && p.width > 0) most = p.width;
      const auto bound = bindings_.find(n);
      const bool text = bound != bindings_.end() && bound->second.type == FieldType::Text && bound->second.capacity > 0;
      // The smaller limit wins: a text picture 20 wide over a text of capacity 15 gives 15. Under
      // other kinds of picture maxChars stays 0, and update checks the capacity once the value is
      // parsed.
      if (text && (c.picture.empty() || p.kind == Picture::Kind::Text || p.kind == Picture::Kind::Number))
        most = most > 0 ? std::min(most, bound->second.capacity) : bound->second.capacity;
      window_->at(n).maxChars = most;
    }
  }
}

Binding* WindowManager::binding(int control) {
  auto it = bindings_.find(control);
  return it == bindings_.end() ? nullptr : &it->second;
}

Value& WindowManager::local(const std::string& name) { return locals_[name]; }

// Makes a button end the window: when it is accepted, takeEvent closes with this response instead
// of calling takeAccepted.
void WindowManager::addItem(int button, std::uint8_t itemResponse) { items_[button] = itemResponse; }

void WindowManager::alertKey(int key) {
  if (window_) window_->alertKeys.push_back(key);
}

// Only marks the end. The current event is handled to its end, then the loop in run stops, without
// taking up events still posted.
void WindowManager::close(std::uint8_t closeResponse) {
  response = closeResponse;
  closing_ = true;
}

void WindowManager::display(int n) {
  Binding* b = binding(n);
  if (!b) return;
  const Control& c = window_->control(n);
  ControlState& s = window_->at(n);
  Value v = b->get();
  switch (c.kind) {
    case Kind::Entry:
    case Kind::String:
    case Kind::Text:
      s.screen = c.picture.empty() ? toText(v) : format(v, c.picture);
      break;
    case Kind::Option: {
      s.screen = toText(v);
      s.choice = 0;
      // The choice is the number of the radio, not its position: with radio 5 holding "1" and
      // radio 6 holding "2", the value "2" gives 6. No match leaves 0.
      for (int r = n + 1; r <= window_->count(); ++r)
        if (window_->control(r).kind == Kind::Radio && window_->control(r).parent == n && window_->control(r).value == s.screen)
          s.choice = r;
      break;
    }
    case Kind::Check:
      s.screen = toText(v);
      s.choice = toInt(v) != 0 || (!c.value.empty() && s.screen == c.value) ? 1 : 0;
      break;
    case Kind::DropList:
      s.screen = toText(v);
      s.choice = 0;
      // Trailing spaces are ignored on both sides, so a padded field still finds its item. Items
      // count from 1, and the last of several equal ones is chosen.
      for (std::size_t i = 0; i < s.items.size(); ++i)
        if (trimRight(s.items[i]) == trimRight(s.screen)) s.choice = static_cast<int>(i + 1);
      break;
    default:
      break;
  }
}

void WindowManager::display() {
  if (!window_) return;
  for (auto& [n, b] : bindings_) display(n);
}

// Carries one control's screen state back to its variable. False means the value was refused: the
// user has been told and the variable is unchanged. A control without a binding has nothing to
// check and passes.
bool WindowManager::update(int n) {
  Binding* b = binding(n);
  if (!b) return true;
  const Control& c = window_->control(n);
  ControlState& s = window_->at(n);
  switch (c.kind) {
    case Kind::Entry:
    case Kind::Text: {
      // What the user cannot edit is not read back: a disabled entry shows its field as it is.
      if (s.readOnly || s.disabled) return true;
      if (c.picture.empty()) {
        b->set(s.screen);
        return true;
      }
      auto v = parse(s.screen, c.picture);
      if (!v) {
        frontEnd().beep();
        message("Vrednost „" + s.screen + "“ nije ispravna: polje prima " + pictureInWords(c.picture) + ".");
        return false;
      }
      if (c.hasDateRange()) {
        if (const std::string refusal = dateRangeRefusal(c, static_cast<DayNumber>(toInt(*v))); !refusal.empty()) {
          frontEnd().beep();
          message(refusal);
          return false;
        }
      }
      if (b->type == FieldType::Text) {
        // A code kept as text under a number's picture (an account "001") is stored as typed:
        // read as a number it would lose its leading zeros.
        std::string text = parsePicture(c.picture).kind == Picture::Kind::Number ? trim(s.screen) : toText(*v);
        if (auto bad = firstNonCp1250(text)) {
          message("Znak „" + *bad + "“ ne može da se upiše u ovo polje.");
          return false;
        }
        if (b->capacity > 0 && charCount(text) > static_cast<std::size_t>(b->capacity)) {
          message("Polje prima najviše " + std::to_string(b->capacity) + " znakova.");
          return false;
        }
        v = Value{text};
      }
      b->set(*v);
      // Shown again from the variable, so the entry takes on its picture's form whatever way the
      // value was typed.
      display(n);
      return true;
    }
    case Kind::Option:
    case Kind::DropList:
      // The text is what is stored, not choice, so whoever changes the selection must set screen
      // as well.
      b->set(s.screen);
      return true;
    case Kind::Check:
      // A ticked box stores its own value, or 1 when it has none; an unticked one stores the
      // number 0 in both cases.
      b->set(s.choice ? (c.value.empty() ? Value{std::int64_t{1}} : Value{c.value}) : Value{std::int64_t{0}});
      return true;
    default:
      return true;
  }
}

bool WindowManager::update() {
  bool ok = true;
  // update(n) stands before ok so that it runs for each binding even after one has failed.
  for (auto& [n, b] : bindings_) ok = update(n) && ok;
  return ok;
}

void WindowManager::reset(bool force) {
  // Handlers go first, so that display shows the values they have just brought in.
  for (auto* h : handlers_) h->refresh(force);
  display();
}

void WindowManager::followUp() {
  // The window has been shown as it is; the wait cursor stands while the rest is done, and the
  // window is shown again with it.
  struct Busy {
    Window* w = nullptr;
    // Runs when followUp ends, after the last refresh, and also when a handler throws, so the wait
    // cursor cannot stay on.
    ~Busy() {
      if (w) frontEnd().busy(*w, false);
    }
  } busy;
  bool followed = false;
  for (auto* h : handlers_) {
    if (!h->followUpPending()) continue;
    if (!busy.w && shown_ && h->followUpSlow()) {
      busy.w = window_.get();
      frontEnd().busy(*busy.w, true);
    }
    h->followUp();
    followed = true;
  }
  if (followed) refresh();
}

void WindowManager::refresh() {
  if (window_ && shown_) frontEnd().refresh(*window_);
}

void WindowManager::select(int control) {
  if (!window_) return;
  window_->focus = control;
  // Selecting a control on a tab selects the tab.
  for (int p = window_->control(control).parent; p; p = window_->control(p).parent) {
    const Control& pc = window_->control(p);
    if (pc.kind == Kind::Tab && pc.parent) window_->at(pc.parent).choice = p;
  }
}

// These setters need the window that init creates. They change the model only; the screen follows
// at the next refresh.
void WindowManager::hide(int control, bool on) { window_->at(control).hidden = on; }
void WindowManager::enable(int control, bool on) { window_->at(control).disabled = !on; }
void WindowManager::setReadOnly(int control, bool on) { window_->at(control).readOnly = on; }
void WindowManager::setText(int control, std::string text) { window_->at(control).text = std::move(text); }
void WindowManager::setTitle(std::string t) {
  if (window_) window_->title = std::move(t);
}

void WindowManager::setStatus(std::size_t zone, std::string text) {
  // Zones in between are created empty: setting zone 2 of an empty status bar gives three zones.
  if (window_->status.size() <= zone) window_->status.resize(zone + 1);
  window_->status[zone] = std::move(text);
}

bool WindowManager::dispatch(const Event& e) {
  // The first handler that returns true keeps the event from the later ones and from the window
  // itself.
  for (auto* h : handlers_)
    if (h->takeEvent(e)) return true;
  return takeEvent(e);
}

bool WindowManager::takeEvent(const Event& e) {
  switch (e.type) {
    case EventType::Accepted: {
      int n = e.control;
      if (n < 1 || n > window_->count()) return false;
      const ControlState& s = window_->at(n);
      if (s.disabled || s.hidden) return true;  // a disabled control does nothing
      if (!update(n)) {
        // The focus goes back to the refused control, and select also brings its tab to the front.
        select(n);
        return true;
      }
      auto item = items_.find(n);
      if (item != items_.end()) {
        close(item->second);
        return true;
      }
      takeAccepted(n);
      return true;
    }
    case EventType::Selected:
      if (e.control >= 1 && e.control <= window_->count()) window_->focus = e.control;
      takeSelected(e.control);
      return true;
    case EventType::NewSelection:
      takeNewSelection(e.control);
      return true;
    case EventType::AlertKey:
      takeAlertKey(e.key);
      return true;
    case EventType::Timer:
      takeTimer();
      return true;
    case EventType::CloseWindow:
      takeCloseEvent();
      return true;
    case EventType::Key:
      takeKey(e);
      return true;
    case EventType::Toolbar:
      if (toolbarTarget_) return toolbarTarget_->takeEvent(e);
      return false;
    default:
      return false;
  }
}

void WindowManager::takeCloseEvent() {
  if (response == RESP_NONE) response = RESP_CANCELLED;
  closing_ = true;
}

void WindowManager::takeKey(const Event& e) {
  // Enter, Up and Down move the focus from field to field as Tab and Shift+Tab do, passing over
  // every button but the default one (nextField); Enter on a button presses it, and controls
  // marked so keep Enter's usual meaning.
  int n = e.control ? e.control : window_->focus;
  const bool known = n >= 1 && n <= window_->count();
  const bool onButton = known && window_->control(n).kind == Kind::Button;
  const bool onList = known && window_->control(n).kind == Kind::List;
  const bool keepsEnter = known && window_->control(n).has(NoEnterMove);
  // An entry's value is accepted while it still has the focus; then the focus moves on, unless
  // the procedure moved it elsewhere meanwhile.
  auto acceptThenMove = [&](bool backward, bool fieldsOnly) {
    if (known && !onButton && !onList) {
      // A refused value keeps the focus where it is. Accepted is dispatched at once, not posted,
      // because the move depends on what it does: focus is set to n first, so any other value
      // afterwards means the procedure chose its own target. With no known control n, the move
      // starts from the first or last field.
      if (!update(n)) return;
      window_->focus = n;
      dispatch(Event{EventType::Accepted, n});
      if (closing_ || window_->focus != n) return;
    }
    window_->focus = fieldsOnly ? window_->nextField(n, backward) : window_->nextFocus(n, backward);
  };
  switch (e.key) {
    case EnterKey:
      if (onButton || keepsEnter) {
        // Posted, so the button is pressed on the next turn of the loop, before any new input is
        // awaited.
        post(Event{EventType::Accepted, n});
        return;
      }
      acceptThenMove(false, true);
      break;
    case DownKey:
      acceptThenMove(false, true);
      break;
    case UpKey:
      acceptThenMove(true, true);
      break;
    case TabKey:
      acceptThenMove(false, false);
      break;
    case ShiftTab:
      acceptThenMove(true, false);
      break;
    case EscKey:
      takeCloseEvent();
      break;
    default:
      // Keys handled above never get this far, even when they are in alertKeys. An alert key goes
      // before a control's own key, and among controls sharing a key the lowest number gets it.
      for (const int k : window_->alertKeys)
        if (k == e.key) {
          takeAlertKey(e.key);
          return;
        }
      for (int c = 1; c <= window_->count(); ++c)
        if (window_->control(c).key == e.key && window_->control(c).key != 0) {
          post(Event{EventType::Accepted, c});
          return;
        }
      break;
  }
}

}  // namespace fw::ui
