// Window resources as data: a window lists its controls in resource order, numbered from 1.
//
//   namespace browse_vkam { enum : int { List = 1, Select, ... }; }  // beside the procedure
//   const fw::ui::WindowResource& w = fw::ui::defineWindow("tolvex$tolvex001", "P19$QUICKWINDOW",
//                                                          "VRSTE KAMATNIH STOPA")
//       .size(270, 190)
//       .add(List, fw::ui::list("?BROWSE:1", "39C|M~VRSTA~@n02@80L(2)|M~OPIS~@s40@")
//                      .orders({{"VKAM:PO_VK", Locator::Step}}).fields({"VKAM:VK", "VKAM:OPIS"}))
//       .add(Select, fw::ui::button("?SELECT:2", "&Select").hidden())
//       .done();
//
// The resource is the one place that says which control has which number: add(number, control)
// refuses a control that does not land at the number its enum gives it, so the procedure, its
// test and the resource cannot drift apart. The lists' sort orders and row fields are named here
// too, once.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/data/schema.h"

namespace fw::ui {

enum class Kind { Prompt, Entry, Text, String, Button, Check, Option, Radio, List, DropList, Sheet, Tab, Group, Progress, Image, Box, Line };
std::string_view kindName(Kind k);

enum Flag : unsigned {
  Hidden = 1u << 0,
  Disabled = 1u << 1,
  ReadOnly = 1u << 2,
  Skip = 1u << 3,      // outside the tab order
  Required = 1u << 4,
  Default = 1u << 5,   // the window's default button
  NoEnterMove = 1u << 6,  // Enter keeps its meaning here instead of moving the focus
  Centered = 1u << 7,
  Right = 1u << 8,
  Bold = 1u << 9,
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// How typing in a list moves it: a step locator goes to the first row at or after what was typed,
// an incremental one builds up the typed text key by key.
enum class Locator { None, Step, Incremental };

// A sort order of a list: a key of its table ("KST:PO_DATUMU") and the locator typing uses.
struct SortOrder {
  std::string key;
  Locator locator = Locator::Step;
};

// An item of a list's popup menu that mirrors a button of the window.
struct PopupMirror {
  std::string text;
  int control = 0;
};

struct Control {
  Kind kind = Kind::Prompt;
  std::string equate;   // "?BROWSE:1", "?KST:DATUM", "?OK"
  std::string text;     // caption with its '&' hot key
  std::string use;      // variable shown or edited: "KST:DATUM", "EXP_DAT", a local
  std::string picture;  // display picture of an entry or string
  std::string format;   // list format string
  std::string value;    // a radio's value (its caption when empty) or a check's "on" value
  std::vector<std::string> items;  // fixed entries of a drop list
  std::vector<PopupMirror> popup;  // a list's popup items that mirror buttons
  std::vector<SortOrder> sortOrders;  // a list's sort orders, numbered from 1
  std::vector<std::string> rowFields; // a list's row: the values of its columns first, in order
  unsigned flags = 0;
  int key = 0;          // key code that presses the control
  std::string tip;
  std::string icon;
  int parent = 0;       // the tab or option group the control sits in (0: the window)
  Rect at;
  // The dates a date entry accepts, both included (0: no bound on that side); an empty date is
  // left to the procedure.
  DayNumber firstDate = 0, lastDate = 0;

  bool has(Flag f) const { return (flags & f) != 0; }

  // Chained modifiers, so resources read as a list of controls.
  Control& hidden() { flags |= Hidden; return *this; }
  Control& disabled() { flags |= Disabled; return *this; }
  Control& readOnly() { flags |= ReadOnly; return *this; }
  Control& skip() { flags |= Skip; return *this; }
  Control& required() { flags |= Required; return *this; }
  Control& isDefault() { flags |= Default; return *this; }
  Control& noEnterMove() { flags |= NoEnterMove; return *this; }
  Control& flag(unsigned f) { flags |= f; return *this; }
  Control& withKey(int k) { key = k; return *this; }
  Control& withTip(std::string t) { tip = std::move(t); return *this; }
  Control& withIcon(std::string i) { icon = std::move(i); return *this; }
  Control& in(int parentControl) { parent = parentControl; return *this; }
  Control& place(int x, int y, int w, int h) { at = {x, y, w, h}; return *this; }
  Control& withItems(std::vector<std::string> i) { items = std::move(i); return *this; }
  Control& withValue(std::string v) { value = std::move(v); return *this; }
  Control& withPopup(std::vector<PopupMirror> p) { popup = std::move(p); return *this; }
  Control& orders(std::vector<SortOrder> o) { sortOrders = std::move(o); return *this; }
  Control& fields(std::vector<std::string> f) { rowFields = std::move(f); return *this; }
  // A date entry refuses a date outside first..last with a message naming the range.
  Control& dates(DayNumber first, DayNumber last) { firstDate = first; lastDate = last; return *this; }
  // A field shown with a picture of the window's own rather than its table's ("D6" for a date
  // the table shows as "D5").
  Control& shown(std::string p) { picture = std::move(p); return *this; }
  bool hasDateRange() const { return firstDate != 0 || lastDate != 0; }
};

// What a date entry says of a date outside its range ("Datum mora biti između 02.01.1980 i
// 30.12.2039."); empty when the date is in it or empty.
std::string dateRangeRefusal(const Control& c, DayNumber day);

Control prompt(std::string text);
Control entry(std::string equate, std::string use, std::string picture);
Control textBox(std::string equate, std::string use);
Control string(std::string equate, std::string use, std::string picture);  // shows a variable, read-only
Control label(std::string text);                                         // fixed text
Control button(std::string equate, std::string text);
Control check(std::string equate, std::string text, std::string use);
Control option(std::string equate, std::string text, std::string use);
// A control of a field of a table, named once ("KAMPRO:DUGUJE"): its equate is the field's name
// after "?" and its picture the one its table declares for it. A field no table declares, or one
// declared without a picture, is a program fault (std::logic_error).
Control entry(std::string field);
Control string(std::string field);
Control check(std::string field, std::string text);
Control option(std::string field, std::string text);
Control radio(std::string text, std::string value = {});
Control list(std::string equate, std::string format);
Control dropList(std::string equate, std::string use, std::string format = {});
Control sheet(std::string equate);
Control tab(std::string equate, std::string text);
Control group(std::string text);
Control progress(std::string equate);
Control image(std::string equate, std::string icon);

// A variable of the procedure itself that controls may use.
struct LocalVariable {
  std::string name;
  FieldType type = FieldType::Text;
  int capacity = 0;
};

struct WindowResource {
  std::string group;  // "tolvex$tolvex001"
  std::string name;   // "P19$QUICKWINDOW"
  std::string title;
  Rect at;
  std::vector<Control> controls;
  std::vector<LocalVariable> locals;
  bool progress = false;  // a progress window of a process or report
  // The window's short help (F1): what it is for and its keys, as the user reads it.
  std::string help;

  const Control& control(int number) const { return controls.at(static_cast<std::size_t>(number - 1)); }
  int count() const { return static_cast<int>(controls.size()); }
  int number(std::string_view equate) const;  // 0 when no control has it
};

class WindowBuilder {
 public:
  WindowBuilder(std::string group, std::string name, std::string title);
  WindowBuilder& size(int w, int h);
  // The control that the procedure's enum calls `number`; a control that lands elsewhere is a
  // program fault (std::logic_error naming the window, the control and both numbers).
  WindowBuilder& add(int number, Control c);
  // A control no code names (a caption, a frame).
  WindowBuilder& add(Control c);
  WindowBuilder& local(std::string name, FieldType type, int capacity = 0);
  WindowBuilder& asProgress();
  WindowBuilder& help(std::string text);
  // Registers the window under its group and name and returns it; it lives as long as the program.
  const WindowResource& done();

 private:
  WindowResource w_;
};

inline WindowBuilder defineWindow(std::string group, std::string name, std::string title) {
  return WindowBuilder(std::move(group), std::move(name), std::move(title));
}

// A library declares at load what defines its windows and reports; each window is defined when it
// is first shown, and all at once when all are wanted: when the desktop starts, so a fault in any
// resource stops the program there, and when a test lists them. A batch command so defines only the
// windows it uses. Each definer runs once.
using ResourceDefiner = void (*)();
bool declareResources(ResourceDefiner definer);
void defineDeclaredResources();

// Every registered window (the declared ones defined first); a window by group and name (null when
// there is none).
std::vector<const WindowResource*> allWindows();
const WindowResource* findWindow(std::string_view group, std::string_view name);

}  // namespace fw::ui
