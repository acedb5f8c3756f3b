// The headless front end: windows follow a script that reads like a user's steps.
//
//   fw::testing::Headless ui;
//   ui.on("VRSTE KAMATNIH STOPA").pick(1, 2).press(4);   // row 2 of list 1, then button 4
//   ui.on("KAMATNE STOPE").key(1, fw::InsertKey);
//   ui.on("Record Will Be Added").choose(3, 5).type(8, "15.3.23").type(10, "12").press(15);
//   ui.on("KAMATNE STOPE").check([](fw::ui::Window& w) { ... }).close();
//   ui.on("NALOG").chooseItem(6, "160-0000000123456-78").menu("&Štampa");  // a drop list, a popup menu
//   BROWSEVKAM();
//
// A window waiting for an event takes the next step; the step's window must be the one waiting
// (by title or by procedure name), else the script fails and the window closes, so a wrong script
// never hangs. Message boxes are recorded and answered by answer() steps or with their default.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/report/pages.h"
#include "framework/ui/frontend.h"

namespace fw::testing {

using ui::Window;

// A control of the window a step is for: by its number (the procedure's enum) or by its equate
// ("?BUTTONNORECORDS"), looked up when the step is taken.
struct Ctl {
  Ctl(int n) : number(n) {}                           // NOLINT: numbers read as controls
  Ctl(const char* e) : equate(e) {}                   // NOLINT
  Ctl(std::string e) : equate(std::move(e)) {}        // NOLINT
  int number = 0;
  std::string equate;
};

class Headless : public ui::FrontEnd {
 public:
  Headless();
  ~Headless() override;

  // Starts the steps of the window with this title or procedure name.
  Headless& on(std::string window);
  // Typing into an entry: the text as typed (cut at what the entry's picture takes), then accepted.
  Headless& type(Ctl control, std::string text);
  Headless& press(Ctl control);                    // a button, or any control's Accepted
  Headless& pick(Ctl list, int row);               // highlights row (from 1) of a list's page
  Headless& choose(Ctl option, Ctl radio);         // a radio of an option group
  Headless& toggle(Ctl checkControl);
  Headless& tab(Ctl sheet, Ctl tabControl);        // selects a tab of a sheet
  Headless& key(Ctl control, int code, std::string text = {});
  Headless& typeInList(Ctl list, std::string text);  // typed characters for the locator
  Headless& popup(Ctl list, std::string item, std::string text = {});  // by the item's caption
  Headless& toolbar(ui::ToolbarAction action);
  Headless& header(Ctl list, int column);
  Headless& editCell(Ctl list, int column, std::string text);  // typing into a cell of a row edited in place
  Headless& focus(Ctl control);                    // Selected
  Headless& tick();                                // a timer event
  Headless& close();                               // the close box
  Headless& check(std::function<void(Window&)> f); // looks at the window, produces no event
  Headless& answer(unsigned button);               // the next message box's answer
  Headless& date(std::optional<DayNumber> d);      // the calendar lookup's choice
  // Chooses an item of a drop list, by number (from 1) or by its text as shown (blanks at the end
  // aside), then accepts the control.
  Headless& chooseItem(Ctl dropList, int item);
  Headless& chooseItem(Ctl dropList, std::string item);
  // The next popup menu's answer: an item number as the front end would hand it over (0: the menu
  // is dismissed), or an item by its caption ('&' aside). A disabled item named by its caption
  // cannot be clicked: the menu is dismissed.
  Headless& menu(int item);
  Headless& menu(std::string item);
  // Reports. Timer events for the window until it closes (a progress window's whole run).
  Headless& tickToEnd();
  // The next output-target choice's answer (None refuses it), the next print preview's answer,
  // the next file name asked for (nothing: the dialog is cancelled).
  Headless& answerTarget(ui::ReportTarget t);
  Headless& answerPreview(ui::PreviewChoice c);
  Headless& answerFile(std::optional<std::string> path);

  // ui::FrontEnd
  void open(Window& w) override;
  void close(Window& w) override;
  ui::Event wait(Window& w) override;
  void refresh(Window& w) override {}
  unsigned message(const ui::MessageBoxSpec& box) override;
  void beep() override { ++beeps; }
  std::optional<DayNumber> pickDate(DayNumber start, const std::string& title) override;
  void showNotice(const std::string& title) override { notices.push_back(title); }
  void hideNotice() override {}
  int popupMenu(const std::vector<ui::MenuItem>& items) override;
  ui::ReportTarget chooseTarget(const std::vector<ui::ReportTarget>& offered, ui::ReportTarget current) override;
  ui::PreviewChoice preview(const report::Document& pages, ui::ReportTarget target, ui::PreviewSettings& settings) override;
  std::optional<std::string> askFileName(const std::string& title, const std::string& preset,
                                         const std::string& filter) override;
  bool print(const report::Document& pages, std::string& error) override;
  // A folder asked for is answered by the next answerFile() step; the documents folder is
  // `documents` (empty: the current folder).
  std::optional<std::string> askFolder(const std::string& title, const std::string& start) override;
  std::string documentsFolder() override { return documents; }
  std::string documents;

  // What happened.
  std::vector<std::string> opened;    // titles of the windows as they opened
  std::vector<ui::MessageBoxSpec> messages;
  std::vector<std::string> notices;
  std::vector<std::vector<ui::MenuItem>> menus;  // popup menus as they were shown
  std::vector<std::pair<DayNumber, std::string>> calendars;  // start and title of each calendar lookup
  std::vector<std::vector<ui::ReportTarget>> targetChoices;  // targets offered at each choice
  std::vector<report::Document> previews;      // pages as each preview showed them
  std::vector<ui::PreviewSettings> previewSettings;  // the settings each preview opened with
  std::vector<report::Document> printed;       // pages sent to the printer
  std::vector<std::string> fileQuestions;      // titles of the file names and folders asked for
  std::vector<std::string> failures;  // script faults: a step for another window, steps left over
  int beeps = 0;
  bool finished() const { return next_ >= steps_.size(); }
  // Every step was taken and nothing went wrong.
  bool ok() const { return failures.empty() && finished(); }
  std::string report() const;

 private:
  enum class Kind { Event, Check, Answer, Date, Type, Choose, Toggle, Tab, Pick, Popup, Item, Menu, Ticks, Target, Preview, File };
  struct Step {
    std::string window;
    Kind kind;
    ui::Event event = {};
    std::function<void(Window&)> check = {};
    unsigned answer = 0;
    std::optional<DayNumber> date = {};
    std::string text = {};
    int a = 0, b = 0;
    std::string equateA = {}, equateB = {};  // controls named by equate, resolved when the step is taken
  };
  Headless& add(Step s, const Ctl& a, const Ctl* b = nullptr);
  Headless& add(Step s);
  bool matches(const Window& w, const std::string& name) const;
  std::optional<ui::Event> take(Window& w, Step& s);
  static std::string typed(const Window& w, const Step& s);
  std::optional<ui::Event> chooseItem(Window& w, const Step& s);
  std::optional<ui::Event> choosePopup(Window& w, const Step& s);
  const Step* answerOf(Kind kind, const char* what);  // the next step when it answers `kind`
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::string current_;
  ui::FrontEnd* previous_;
  int guard_ = 0;
};

}  // namespace fw::testing
