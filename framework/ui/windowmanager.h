// WINDOWMANAGER: one procedure's window, its accept loop and the procedure protocol.
//
// A procedure derives from it, hands it its window resource and the tables it opens, and overrides
// a few operations:
//
//   class BrowseKstope : public fw::ui::WindowManager {
//    public:
//     BrowseKstope() : WindowManager("BrowseKSTOPE", browseKstopeWindow(),
//                                    {dormat::KSTOPE_FM(), dormat::VKAM_FM()}, errors(), settings()) {}
//     void takeAccepted(int control) override;  // a button pressed, an entry accepted
//     void callProcedure(int number) override;  // the procedures RUN(n, request) calls
//   };
//   extern "C" void BROWSEKSTOPE() { BrowseKstope().execute(); }
//
// The declared tables are opened all or none before the window opens and closed in reverse order
// after it closes; a table that does not open ends the procedure (the file manager has said why).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/protocol.h"
#include "framework/core/settings.h"
#include "framework/data/filemanager.h"
#include "framework/ui/binding.h"
#include "framework/ui/event.h"
#include "framework/ui/frontend.h"
#include "framework/ui/window.h"

namespace fw::ui {

class WindowManager;

// A procedure as its module's table names it: the name it reports and its window
// (host/dormat/procedures.h).
struct ProcedureWindow {
  std::string name;
  const WindowResource& window;
};

// An exported procedure another window calls through RUN(n, request).
using Export = void (*)();

// Helpers of a window (lists, forms' history, lookups) that see every event before the procedure.
class EventHandler {
 public:
  virtual ~EventHandler() = default;
  // True when the event was handled and goes no further.
  virtual bool takeEvent(const Event& e) = 0;
  // Called before the window is shown and whenever it is refreshed.
  virtual void refresh(bool force) {}
  virtual void closing() {}
  // Work that waits until the window shows what it holds (a list's totals): true when some is
  // left; followUp() does it, under the front end's wait cursor when it may take a while.
  virtual bool followUpPending() const { return false; }
  virtual bool followUpSlow() const { return false; }
  virtual void followUp() {}
};

class WindowManager {
 public:
  WindowManager(std::string procedure, const WindowResource& window, TableSet tables, ErrorClass& errors,
                IniClass& settings);
  WindowManager(const ProcedureWindow& procedure, TableSet tables, ErrorClass& errors, IniClass& settings)
      : WindowManager(procedure.name, procedure.window, std::move(tables), errors, settings) {}
  virtual ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // The whole call of the procedure: takes GLOBALREQUEST (both globals cleared), runs the window
  // and leaves its response in GLOBALRESPONSE.
  std::uint8_t execute();
  // RUN: init, the accept loop, kill; the response.
  std::uint8_t run();
  // RUN(n, request): procedure n of this window with a request; a window opened to view refuses.
  std::uint8_t run(int procedureNumber, std::uint8_t request);
  // The procedures this window calls through RUN: the first is procedure 1, and so on. Each is
  // named once, here; the list and the toolbar's buttons find its number by it.
  void setCalls(std::vector<Export> procedures) { calls_ = std::move(procedures); }
  // The number of a procedure of setCalls; one the window does not call is a program fault
  // (std::logic_error naming the window).
  int callNumber(Export procedure) const;
  std::uint8_t run(Export procedure, std::uint8_t request) { return run(callNumber(procedure), request); }

  std::uint8_t request = REQ_NONE;
  std::uint8_t response = RESP_NONE;

  const WindowResource& resource() const { return resource_; }
  Window& window() { return *window_; }
  bool opened() const { return window_ != nullptr; }
  ErrorClass& errors() { return errors_; }
  IniClass& settings() { return settings_; }
  const std::string& procedure() const { return procedure_; }

  // A button that closes the window with a response.
  void addItem(int button, std::uint8_t itemResponse);
  void addHandler(EventHandler* h) { handlers_.push_back(h); }
  void alertKey(int key);
  void post(Event e) { posted_.push_back(std::move(e)); }
  // Ends the accept loop once the current event is handled.
  void close(std::uint8_t closeResponse);
  bool closing() const { return closing_; }

  // Record -> screen and screen -> record for the bound controls.
  void display();
  void display(int control);
  bool update();             // false when a control's text does not fit its picture (reported)
  bool update(int control);
  // Re-reads the lists and shows everything again.
  void reset(bool force = false);
  void refresh();            // the front end shows the model as it is
  void followUp();           // the handlers' work that waits until the window is shown

  void select(int control);  // moves the focus
  void hide(int control, bool on = true);
  void unhide(int control) { hide(control, false); }
  void enable(int control, bool on = true);
  void disable(int control) { enable(control, false); }
  void setReadOnly(int control, bool on = true);
  void setText(int control, std::string text);
  void setStatus(std::size_t zone, std::string text);

  Binding* binding(int control);
  // A local variable declared by the resource.
  Value& local(const std::string& name);
  // The toolbar is aimed at a list's helper.
  void setToolbarTarget(EventHandler* h) { toolbarTarget_ = h; }
  EventHandler* toolbarTarget() const { return toolbarTarget_; }

  // Texts a window shows for requests: "View Record", "Record Will Be Added" ...
  void setTitle(std::string t);

 protected:
  // Opening: tables, the window, its bindings and saved placement. False ends the procedure at once.
  virtual bool init();
  virtual void kill();
  // Work of a procedure's own around the declared tables (scratch tables it makes): after they
  // are open, and before they close.
  virtual bool openTables() { return true; }
  virtual void closeTables() {}
  TableSet& tables() { return tables_; }
  virtual void ask() {}
  // Every event goes here first (after the helpers); the default dispatches to the ones below.
  virtual bool takeEvent(const Event& e);
  virtual void takeAccepted(int control) {}
  virtual void takeSelected(int control) {}
  virtual void takeNewSelection(int control) {}
  virtual void takeAlertKey(int key) {}
  virtual void takeTimer() {}
  virtual void takeCloseEvent();
  virtual void takeKey(const Event& e);
  // The procedure that RUN(n, request) stands for in this window; its GLOBALRESPONSE is the answer.
  // The default calls procedure n of setCalls.
  virtual void callProcedure(int number);

  std::vector<EventHandler*>& handlers() { return handlers_; }

 private:
  void bindControls();
  bool dispatch(const Event& e);

  std::string procedure_;
  const WindowResource& resource_;
  TableSet tables_;
  std::string callerProcedure_;  // the name the error object carried before this window, put back at the end
  ErrorClass& errors_;
  IniClass& settings_;
  std::unique_ptr<Window> window_;
  std::map<int, Binding> bindings_;
  std::map<std::string, Value> locals_;
  std::map<int, std::uint8_t> items_;
  std::vector<EventHandler*> handlers_;
  std::vector<Export> calls_;
  EventHandler* toolbarTarget_ = nullptr;
  std::deque<Event> posted_;
  bool closing_ = false;
  bool shown_ = false;
  bool tablesOpen_ = false;
  bool titlePushed_ = false;
  static thread_local int depth_;
};

}  // namespace fw::ui
