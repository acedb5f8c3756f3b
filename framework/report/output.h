// Where a report's pages go: the output-target choice (REPORTTARGETSELECTORCLASS), the print
// preview (PRINTPREVIEWCLASS) and the PDF file (PDFREPORTGENERATOR). All three go through the
// front end; the PDF itself is written by the writer the desktop layer or the host registers, so
// this layer needs no toolkit.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/report/pages.h"
#include "framework/ui/frontend.h"

namespace fw::report {

using ui::PreviewChoice;
using ui::PreviewSettings;
using ui::ReportTarget;

// The file a report goes to when the user names `asked`: the name as given, with ".pdf" added
// only when the name has no extension and nothing of that name exists (a file, a device or a
// pipe that exists is taken as given: "/dev/full" never becomes "/dev/full.pdf").
std::string pdfPathFor(const std::string& asked);

// Writes pages to a PDF file, whole or not at all; false with the reason in `error`.
using PdfWriter = std::function<bool(const Document& pages, const std::string& path, std::string& error)>;
void setPdfWriter(PdfWriter writer);
bool hasPdfWriter();
// Through the registered writer; false with a reason when none is registered or it failed.
bool writePdf(const Document& pages, const std::string& path, std::string& error);

// A PDF made page by page as a report lays its pages out, each page painted and let go, its bytes
// going out to a temporary file beside the target as they are made: memory stays flat however long
// the report. finish() gives the file the target's name once it is whole; a stream dropped
// unfinished leaves the target as it was.
class PdfStream {
 public:
  virtual ~PdfStream() = default;
  // Paints the next page; false with the reason in `error` (later pages then fail too).
  virtual bool add(const Page& page, std::string& error) = 0;
  // The document with its information completed under the target's name, whole or not at all.
  virtual bool finish(std::string& error) = 0;
};
// Makes the streams (the desktop layer registers one beside its writer); a document's information
// and the file it goes to are known when it begins.
using PdfStreamMaker = std::function<std::unique_ptr<PdfStream>(const DocumentInfo& info, const std::string& path)>;
void setPdfStreamMaker(PdfStreamMaker maker);
// A new stream into `path`, or null when no maker is registered.
std::unique_ptr<PdfStream> makePdfStream(const DocumentInfo& info, const std::string& path);

class ReportTargetSelectorClass {
 public:
  ReportTargetSelectorClass() : targets_{ReportTarget::Printer} {}
  // Offers another target beside the printer.
  void addTarget(ReportTarget t);
  const std::vector<ReportTarget>& targets() const { return targets_; }
  // Asks the user; None when the choice is refused.
  ReportTarget ask(ReportTarget current = ReportTarget::Printer) const;

 private:
  std::vector<ReportTarget> targets_;
};

class PrintPreviewClass {
 public:
  // The preview keeps its settings under "<procedure>.Preview" in the settings file.
  PrintPreviewClass(IniClass& settings, std::string procedure) : settings_(settings), group_(std::move(procedure) + ".Preview") {}
  // The zoom when the settings file has none (percent; 0 the whole page, -1 the page's width).
  void setZoom(int zoom) { zoom_ = zoom; }
  // The preview always opens maximised; otherwise as the user left it.
  void setMaximize(bool on) { maximize_ = on; }
  // The preview is not shown: the pages go straight to the target.
  void setSkip(bool on) { skip_ = on; }
  bool skip() const { return skip_; }
  // Shows the pages; the user's choice. Saves the settings as the user left them (a settings file
  // that cannot be written is reported through `errors` as a warning).
  PreviewChoice display(const Document& pages, ReportTarget target, ErrorClass& errors);
  // Shows the pages and sends them through `output` each time the user asks for the printer or a
  // PDF file, the preview staying open, until the user closes it; the last target the pages went
  // to (Cancel: none). Without the preview the pages go once to the target.
  PreviewChoice display(const Document& pages, ReportTarget target, ErrorClass& errors, const ui::PreviewOutput& output);
  PreviewSettings load() const;
  bool save(const PreviewSettings& s);
  const std::string& group() const { return group_; }

 private:
  IniClass& settings_;
  std::string group_;
  int zoom_ = 0;
  bool maximize_ = false;
  bool skip_ = false;
};

class PdfReportGenerator {
 public:
  // Empty: the user is asked for the file name.
  void setFileName(std::string path) { file_ = std::move(path); }
  const std::string& fileName() const { return file_; }
  // The name the question proposes ("IspisKSTOPA-1.pdf"); the front end puts a name without a
  // folder in the user's documents folder.
  void setProposedName(std::string name) { proposed_ = std::move(name); }
  const std::string& proposedName() const { return proposed_; }
  void setDocumentInfo(DocumentInfo info) { info_ = std::move(info); }
  const DocumentInfo& documentInfo() const { return info_; }
  // Writes the pages with this generator's document information. False when nothing was written:
  // the user cancelled the file name (cancelled() is set) or the writing failed (reported).
  bool generate(const Document& pages, ErrorClass& errors);
  // The file the pages go to: the one set, or the one the user names; nothing when cancelled
  // (cancelled() is set).
  std::optional<std::string> path();
  // After a write to `path` (written() set), or its failure reported with the file's name.
  bool wrote(const std::string& path, bool ok, std::string error, ErrorClass& errors);
  bool cancelled() const { return cancelled_; }
  const std::string& written() const { return written_; }  // the file last written

 private:
  std::string file_;
  std::string proposed_;
  DocumentInfo info_;
  bool cancelled_ = false;
  std::string written_;
};

}  // namespace fw::report
