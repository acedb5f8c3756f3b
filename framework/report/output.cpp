/*
 * Routes a finished report to its destination: a registered PDF writer or page stream, the front
 * end's target question, the preview, or a named PDF file. The writer and the stream maker sit in
 * process-wide slots behind one mutex and must be registered before they are of use; until then
 * writing fails with a reason and no stream is made. The generator settles the path, writes
 * through the slot and records or reports the result, while the preview wraps its display in
 * loading and saving settings.
 */
#include "framework/report/output.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

namespace fw::report {

namespace {
std::mutex gWriterMutex;
// Built on first call, so a registration made during another file's static initialisation finds a
// live slot. The reference is unguarded: callers hold gWriterMutex while they use it.
PdfWriter& writerSlot() {
  static PdfWriter w;
  return w;
}
}  // namespace

void setPdfWriter(PdfWriter writer) {
  std::lock_guard<std::mutex> lock(gWriterMutex);
  writerSlot() = std::move(writer);
}

bool hasPdfWriter() {
  std::lock_guard<std::mutex> lock(gWriterMutex);
  return static_cast<bool>(writerSlot());
}

bool writePdf(const Document& pages, const std::string& path, std::string& error) {
  // The writer is copied under the lock and called after its release, so a long write blocks no
  // one and a writer that calls back into these functions cannot deadlock on the non-recursive
  // mutex.
  PdfWriter w;
  {
    std::lock_guard<std::mutex> lock(gWriterMutex);
    w = writerSlot();
  }
  if (!w) {
    error = "ovaj program ne piše PDF datoteke";
    return false;
  }
  return w(pages, path, error);
}

namespace {
PdfStreamMaker& makerSlot() {
  static PdfStreamMaker m;
  return m;
}
}  // namespace

void setPdfStreamMaker(PdfStreamMaker maker) {
  std::lock_guard<std::mutex> lock(gWriterMutex);
  makerSlot() = std::move(maker);
}

std::unique_ptr<PdfStream> makePdfStream(const DocumentInfo& info, const std::string& path) {
  PdfStreamMaker m;
  {
    std::lock_guard<std::mutex> lock(gWriterMutex);
    m = makerSlot();
  }
  // On null, ReportProcedure keeps the laid-out pages and writes them at the end.
  return m ? m(info, path) : nullptr;
}

std::string pdfPathFor(const std::string& asked) {
  struct stat st;
  // lstat does not follow links, so even a dangling symbolic link counts as existing and keeps its
  // name.
  if (asked.empty() || ::lstat(asked.c_str(), &st) == 0) return asked;
  const auto slash = asked.find_last_of('/');
  // Dots in folder names must not count: in "/tmp/v1.2/kstope" the last dot is at 7 and base is
  // 10, so ".pdf" is added.
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = asked.find_last_of('.');
  // A dot that starts the name (".izvestaj") does not begin an extension.
  if (dot != std::string::npos && dot > base) return asked;
  return asked + ".pdf";
}

void ReportTargetSelectorClass::addTarget(ReportTarget t) {
  if (t != ReportTarget::None && std::find(targets_.begin(), targets_.end(), t) == targets_.end()) targets_.push_back(t);
}

ReportTarget ReportTargetSelectorClass::ask(ReportTarget current) const {
  ReportTarget t = ui::frontEnd().chooseTarget(targets_, current);
  // None is never in the list, so a refusal and an answer that was not offered both end here.
  if (std::find(targets_.begin(), targets_.end(), t) == targets_.end()) return ReportTarget::None;
  return t;
}

PreviewSettings PrintPreviewClass::load() const {
  PreviewSettings s;
  s.zoom = zoom_;
  s.maximized = maximize_;
  if (auto z = settings_.fetch(group_, keys::PreviewZoom)) {
    try {
      // stoi throws before the assignment, so zoom_ stays in place; "75abc" still gives 75.
      s.zoom = std::stoi(*z);
    } catch (const std::exception&) {
      // a hand-edited value that is no number: the report's own zoom
    }
  }
  if (auto p = settings_.fetchWindow(group_)) {
    s.placement = *p;
    s.maximized = p->maximized;
  }
  // Comes last because the stored placement has just overwritten the flag.
  if (maximize_) s.maximized = true;
  return s;
}

bool PrintPreviewClass::save(const PreviewSettings& s) {
  WindowPlacement p = s.placement;
  p.maximized = s.maximized;
  bool ok = settings_.update(group_, keys::PreviewZoom, std::to_string(s.zoom));
  // The window is updated first in this expression, so a failed zoom update does not stop the
  // placement from being saved.
  return settings_.updateWindow(group_, p) && ok;
}

PreviewChoice PrintPreviewClass::display(const Document& pages, ReportTarget target, ErrorClass& errors) {
  if (skip_) return target == ReportTarget::Pdf ? PreviewChoice::Pdf : PreviewChoice::Printer;
  PreviewSettings s = load();
  PreviewChoice c = ui::frontEnd().preview(pages, target, s);
  // A batch run shows no preview: there is nothing the user left to keep.
  if (ui::interactive() && !save(s)) errors.report("Podešavanja pregleda nisu sačuvana: " + settings_.lastError(), MsgLevel::Warning);
  return c;
}

PreviewChoice PrintPreviewClass::display(const Document& pages, ReportTarget target, ErrorClass& errors,
                                         const ui::PreviewOutput& output) {
  if (skip_) {
    const PreviewChoice c = target == ReportTarget::Pdf ? PreviewChoice::Pdf : PreviewChoice::Printer;
    // A missing or failed output becomes Cancel, meaning the pages went nowhere.
    return output && output(c) ? c : PreviewChoice::Cancel;
  }
  PreviewSettings s = load();
  PreviewChoice c = ui::frontEnd().previewWithOutput(pages, target, s, output);
  // A batch run shows no preview: there is nothing the user left to keep.
  if (ui::interactive() && !save(s)) errors.report("Podešavanja pregleda nisu sačuvana: " + settings_.lastError(), MsgLevel::Warning);
  return c;
}

std::optional<std::string> PdfReportGenerator::path() {
  cancelled_ = false;
  std::string path = file_;
  if (path.empty()) {
    auto asked = ui::frontEnd().askFileName("Snimanje izveštaja u PDF datoteku", proposed_, "PDF datoteke (*.pdf)");
    if (!asked || asked->empty()) {
      cancelled_ = true;
      return std::nullopt;
    }
    // The answer is not kept in file_, so the next call asks again.
    path = *asked;
  }
  return pdfPathFor(path);
}

bool PdfReportGenerator::wrote(const std::string& path, bool ok, std::string error, ErrorClass& errors) {
  if (!ok) {
    if (error.empty() || error.back() != '.') error += ".";
    errors.report("PDF datoteka " + path + " nije upisana: " + error);
    return false;
  }
  written_ = path;
  return true;
}

bool PdfReportGenerator::generate(const Document& pages, ErrorClass& errors) {
  const std::optional<std::string> target = path();
  if (!target) return false;
  std::string error;
  bool ok;
  // Copying every page is avoided when the information already matches, as it does for pages
  // ReportProcedure::finish has stamped.
  if (pages.info == info_) {
    ok = writePdf(pages, *target, error);
  } else {  // the pages carry other information: a copy with this generator's
    Document withInfo = pages;
    withInfo.info = info_;
    ok = writePdf(withInfo, *target, error);
  }
  return wrote(*target, ok, error, errors);
}

}  // namespace fw::report
