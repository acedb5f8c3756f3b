// A front end shows windows and turns what the user does into events: the desktop one paints with
// Qt, the headless one follows a script.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/ui/event.h"
#include "framework/ui/window.h"

namespace fw::report {
struct Document;
}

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

// Where the pages of a report go.
enum class ReportTarget { None, Printer, Pdf };
// What the user did in a report's print preview: where the pages go now, or nowhere.
enum class PreviewChoice { Cancel, Printer, Pdf };
// The print preview's settings, kept per report in the module's settings file.
struct PreviewSettings {
  int zoom = 0;            // percent; 0 the whole page, -1 the page's width
  bool maximized = true;   // the preview opens maximised
  WindowPlacement placement;
};
// What a preview's print and PDF buttons do while the preview stays open: the pages go to that
// target; true when they went out. A printer or file dialog the user cancelled is no failure.
using PreviewOutput = std::function<bool(PreviewChoice)>;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual void open(Window& w) = 0;
  virtual void close(Window& w) = 0;
  // The next event of a modal window (blocks until there is one).
  virtual Event wait(Window& w) = 0;
  virtual void refresh(Window& w) = 0;
  // Work the user waits for follows (a list's totals): the window is shown as it is now, with a
  // wait cursor until busy(w, false).
  virtual void busy(Window& w, bool on) {}
  // Shows a message box and returns the button pressed.
  virtual unsigned message(const MessageBoxSpec& box) = 0;
  virtual void beep() = 0;
  // The calendar lookup: a date chosen starting from `start`, nothing when cancelled.
  virtual std::optional<DayNumber> pickDate(DayNumber start, const std::string& title) = 0;
  // A short notice window without controls (work in progress).
  virtual void showNotice(const std::string& title) = 0;
  virtual void hideNotice() = 0;
  // A popup menu at the mouse pointer: the number of the chosen item (from 1), 0 when none was
  // chosen. Without a user (batch runs) nothing is chosen.
  virtual int popupMenu(const std::vector<MenuItem>& items);
  // Reports. The output-target choice: one of `offered`, starting at `current`; None when the
  // user refuses the choice.
  virtual ReportTarget chooseTarget(const std::vector<ReportTarget>& offered, ReportTarget current);
  // The print preview of a report's pages; `target` is where its print button sends them. The
  // front end may change the settings (zoom, placement) as the user leaves them.
  virtual PreviewChoice preview(const report::Document& pages, ReportTarget target, PreviewSettings& settings);
  // The print preview that stays open while its pages go out through `output`, as often as the
  // user asks, until the user closes it: the last target the pages went to, Cancel when none. A
  // front end without such a preview shows preview() once and sends its choice through `output`.
  virtual PreviewChoice previewWithOutput(const report::Document& pages, ReportTarget target, PreviewSettings& settings,
                                          const PreviewOutput& output);
  // The name of a file to write (a report's PDF); nothing when the user cancels.
  virtual std::optional<std::string> askFileName(const std::string& title, const std::string& preset,
                                                 const std::string& filter);
  // Prints the pages; false, with the reason in `error`, when they were not printed, and with an
  // empty reason when the user cancelled the printer dialog.
  virtual bool print(const report::Document& pages, std::string& error);
  // Files the user hands on (an export for the e-banking client). A folder chosen starting from
  // `start`; nothing when the user cancels. The user's documents folder, where such files go
  // unless the user chose another; empty where there is none (a batch run), which means the
  // current folder.
  virtual std::optional<std::string> askFolder(const std::string& title, const std::string& start);
  virtual std::string documentsFolder();
};

// The front end windows open on. Without one, windows close as soon as they open and messages go to
// standard error: batch commands run procedures that way.
FrontEnd& frontEnd();
void setFrontEnd(FrontEnd* f);
// The report dialogs a desktop layer gives every front end that has none of its own: the defaults
// of chooseTarget, preview, askFileName and print call them (batch runs never do).
struct ReportDialogs {
  std::function<ReportTarget(const std::vector<ReportTarget>& offered, ReportTarget current)> chooseTarget;
  std::function<PreviewChoice(const report::Document& pages, ReportTarget target, PreviewSettings& settings)> preview;
  std::function<std::optional<std::string>(const std::string& title, const std::string& preset, const std::string& filter)>
      askFileName;
  std::function<bool(const report::Document& pages, std::string& error)> print;
  std::function<PreviewChoice(const report::Document& pages, ReportTarget target, PreviewSettings& settings,
                              const PreviewOutput& output)>
      previewWithOutput;
  // And the folders of the files the user hands on (FrontEnd::askFolder, documentsFolder).
  std::function<std::optional<std::string>(const std::string& title, const std::string& start)> askFolder;
  std::function<std::string()> documentsFolder;
};
void setReportDialogs(ReportDialogs dialogs);

// Whether a front end is set (someone to show windows to); batch runs have none.
bool interactive();
// Reports of batch runs go to this PDF file (the target choice and the preview answer PDF, the
// file name asked for is this one); without it they go nowhere.
void setBatchReportFile(std::string pdfPath);
const std::string& batchReportFileName();  // empty when none is set

// A short notice window without controls ("work in progress") for the lifetime of the object,
// titled as its resource; without a front end it shows nothing.
class NoticeWindow {
 public:
  explicit NoticeWindow(const WindowResource& w);
  ~NoticeWindow();
  NoticeWindow(const NoticeWindow&) = delete;
  NoticeWindow& operator=(const NoticeWindow&) = delete;
};

// Shows messages of an error object as message boxes of the current front end.
class MessageBoxSink : public MessageSink {
 public:
  void show(const Message& m) override;
};

// A message box over the window the user is in: its caption is that window's title ("Knjige" when
// no window is open), never a procedure's name.
unsigned message(const std::string& text, MessageIcon icon = MessageIcon::Exclamation, unsigned buttons = BtnOk,
                 unsigned defaultButton = BtnOk);
// The title of the innermost open window of this thread; the window manager keeps it.
const std::string& currentWindowTitle();
void pushWindowTitle(const std::string* title);
void popWindowTitle();

}  // namespace fw::ui
