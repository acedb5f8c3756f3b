/*
 * Routes windows, message boxes and report output to the front end that is set, or to a built-in
 * batch one when none is. The report methods of FrontEnd share one order: the desktop layer's
 * dialog if it gave one and this is not the batch front end, then the batch PDF file, then a
 * refusal. The front end pointer, the dialogs and the PDF name are shared by the whole process,
 * while window titles are stacked per thread and supply the captions of message boxes.
 */
#include "framework/ui/frontend.h"

#include <cstdio>
#include <vector>


namespace fw::ui {

namespace {
// Without a front end: windows close at once, messages go to standard error.
class BatchFrontEnd : public FrontEnd {
 public:
  void open(Window&) override {}
  void close(Window&) override {}
  // Answering with CloseWindow at once ends a window's event loop, which would otherwise wait for
  // a user who is not there.
  Event wait(Window&) override { return Event{EventType::CloseWindow}; }
  void refresh(Window&) override {}
  unsigned message(const MessageBoxSpec& box) override {
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
    // The default button stands for the user's answer, so a caller's choice of default decides
    // what a batch run does.
    return box.defaultButton;
  }
  void beep() override {}
  std::optional<DayNumber> pickDate(DayNumber, const std::string&) override { return std::nullopt; }
  void showNotice(const std::string&) override {}
  void hideNotice() override {}
};

BatchFrontEnd& batch() {
  static BatchFrontEnd b;
  return b;
}
// Not owned: the object must live for as long as it is set. Null means a batch run.
FrontEnd* gFrontEnd = nullptr;
}  // namespace

int FrontEnd::popupMenu(const std::vector<MenuItem>&) { return 0; }

// Reports: through the desktop layer's dialogs when it gave some; without a user, to the batch
// PDF file when one is set, else nowhere.
namespace {
std::string& batchReportFile() {
  static std::string f;
  return f;
}
ReportDialogs& dialogs() {
  static ReportDialogs d;
  return d;
}
}  // namespace
void setBatchReportFile(std::string pdfPath) { batchReportFile() = std::move(pdfPath); }
const std::string& batchReportFileName() { return batchReportFile(); }
void setReportDialogs(ReportDialogs d) { dialogs() = std::move(d); }
ReportTarget FrontEnd::chooseTarget(const std::vector<ReportTarget>& offered, ReportTarget current) {
  // The batch object is left out by address, so it skips the dialogs even after setReportDialogs
  // was called. An empty std::function counts as a dialog not given.
  if (this != &batch() && dialogs().chooseTarget) return dialogs().chooseTarget(offered, current);
  if (batchReportFile().empty()) return ReportTarget::None;
  // PDF is chosen only if the caller offers it; a report offering just the printer gets None even
  // with a batch file set.
  for (ReportTarget t : offered)
    if (t == ReportTarget::Pdf) return t;
  return ReportTarget::None;
}
PreviewChoice FrontEnd::preview(const report::Document& pages, ReportTarget target, PreviewSettings& settings) {
  if (this != &batch() && dialogs().preview) return dialogs().preview(pages, target, settings);
  return batchReportFile().empty() ? PreviewChoice::Cancel : PreviewChoice::Pdf;
}
PreviewChoice FrontEnd::previewWithOutput(const report::Document& pages, ReportTarget target, PreviewSettings& settings,
                                          const PreviewOutput& output) {
  if (this != &batch() && dialogs().previewWithOutput) return dialogs().previewWithOutput(pages, target, settings, output);
  // preview() is virtual, so a front end that overrides only that one is still used here. Its
  // choice goes through `output` once, and a missing or failed output is reported as Cancel,
  // because no pages went out.
  const PreviewChoice c = preview(pages, target, settings);
  if (c == PreviewChoice::Cancel || !output || !output(c)) return PreviewChoice::Cancel;
  return c;
}
std::optional<std::string> FrontEnd::askFileName(const std::string& title, const std::string& preset,
                                                const std::string& filter) {
  if (this != &batch() && dialogs().askFileName) return dialogs().askFileName(title, preset, filter);
  if (batchReportFile().empty()) return std::nullopt;
  return batchReportFile();
}
std::optional<std::string> FrontEnd::askFolder(const std::string& title, const std::string& start) {
  if (this != &batch() && dialogs().askFolder) return dialogs().askFolder(title, start);
  return std::nullopt;
}
std::string FrontEnd::documentsFolder() {
  if (this != &batch() && dialogs().documentsFolder) return dialogs().documentsFolder();
  return {};
}
bool FrontEnd::print(const report::Document& pages, std::string& error) {
  if (this != &batch() && dialogs().print) return dialogs().print(pages, error);
  error = "Štampač nije dostupan: ispis može da ide samo u PDF datoteku.";
  return false;
}

FrontEnd& frontEnd() { return gFrontEnd ? *gFrontEnd : batch(); }
bool interactive() { return gFrontEnd != nullptr; }
void setFrontEnd(FrontEnd* f) { gFrontEnd = f; }

namespace {
// Holds pointers, not copies: a pushed title must outlive its place on the stack, and a change to
// the string shows in later captions.
thread_local std::vector<const std::string*> tTitles;
}

const std::string& currentWindowTitle() {
  static const std::string program = "Knjige";
  // Searched from the innermost window outwards, passing over null and empty titles: with "A", "B"
  // and "" pushed, the result is "B".
  for (auto it = tTitles.rbegin(); it != tTitles.rend(); ++it)
    if (*it && !(*it)->empty()) return **it;
  return program;
}
void pushWindowTitle(const std::string* title) { tTitles.push_back(title); }
void popWindowTitle() {
  if (!tTitles.empty()) tTitles.pop_back();
}

void MessageBoxSink::show(const Message& m) {
  MessageBoxSpec box;
  box.caption = currentWindowTitle();
  box.text = m.text;
  // A level other than Info and Warning gets the Hand icon.
  box.icon = m.level == MsgLevel::Info ? MessageIcon::Information
              : m.level == MsgLevel::Warning ? MessageIcon::Exclamation : MessageIcon::Hand;
  frontEnd().message(box);
}

unsigned message(const std::string& text, MessageIcon icon, unsigned buttons, unsigned defaultButton) {
  MessageBoxSpec box;
  box.caption = currentWindowTitle();
  box.text = text;
  box.icon = icon;
  box.buttons = buttons;
  box.defaultButton = defaultButton;
  return frontEnd().message(box);
}

}  // namespace fw::ui

namespace fw::ui {

// The constructor and destructor each ask for the current front end, so it should stay the same
// while a notice is shown.
NoticeWindow::NoticeWindow(const WindowResource& w) { frontEnd().showNotice(w.title); }
NoticeWindow::~NoticeWindow() { frontEnd().hideNotice(); }

}  // namespace fw::ui
