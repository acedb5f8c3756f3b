// The events a window's accept loop takes.
#pragma once
#include <string>

namespace fw::ui {

enum class EventType {
  Accepted,      // an entry's value was accepted, a button pressed, a choice made
  Selected,      // a control got the input focus
  NewSelection,  // another row of a list was highlighted (row = page row)
  Key,           // a key on a control (lists: Insert, Delete, Enter, arrows, pages, typed text)
  AlertKey,      // an alerted key of the window
  Timer,
  HeaderClick,   // a list's column header was clicked (column from 1)
  PopupChoice,   // an item of a list's popup menu (item from 1)
  Toolbar,       // an action of the application toolbar (ToolbarAction)
  CloseWindow,   // the window's close box or Esc
  EditCell,      // a cell of a list row edited in place got new text (item = column from 1)
};

enum class ToolbarAction { Insert = 1, Change, Delete, View, Select, Help, Top, Bottom, PageUp, PageDown, Up, Down };

struct Event {
  EventType type = EventType::Accepted;
  int control = 0;
  int key = 0;
  int row = -1;
  int item = 0;
  std::string text = {};  // typed text of a Key event
  ToolbarAction action = ToolbarAction::Insert;
};

}  // namespace fw::ui
