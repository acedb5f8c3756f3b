// A report procedure: a progress window whose process reads the rows, a report whose bands the
// rows print, then the print preview and the output to the printer or a PDF file.
//
//   class IspisKstopa : public fw::report::ReportProcedure {
//    public:
//     IspisKstopa() : ReportProcedure("IspisKSTOPA", kstopeProgress(), kstopeReport(),
//                                     {dormat::KSTOPE_FM(), dormat::VKAM_FM()}, errors(), settings(),
//                                     dormat::KSTOPE_FM()) {
//       process().setOrder(dormat::KSTOPE_DEF().key("PO_DATUMU"));
//       targetSelector().addTarget(ReportTarget::Pdf);
//     }
//   };
//   extern "C" void ISPISKSTOPA() { IspisKstopa().runReport(); }
//
// Without a front end (batch runs) the same report runs without any window: the rows are read in
// one go and the pages go where the batch front end sends them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/report/output.h"
#include "framework/report/reportmanager.h"
#include "framework/ui/process.h"
#include "framework/ui/windowmanager.h"

namespace fw::report {

using ui::defineProgressWindow;  // the progress window of a report (framework/ui/process.h)

// The progress window's controls: bar, user text, percentage, Cancel (0: none).
struct ReportProgress {
  int bar = ui::progress_window::Bar, userText = ui::progress_window::UserText, percent = ui::progress_window::Percent,
      cancel = ui::progress_window::Cancel;
};

// A report procedure as its module's table names it: the name it reports, its progress window and
// its report (host/dormat/procedures.h).
struct ProcedureReport {
  std::string name;
  const ui::WindowResource& progress;
  const ReportResource& report;
};

class ReportProcedure : public ui::WindowManager {
 public:
  using Progress = ReportProgress;
  ReportProcedure(std::string procedure, const ui::WindowResource& progressWindow, const ReportResource& report,
                  TableSet tables, ErrorClass& errors, IniClass& settings, FileManager& primary,
                  ReportProgress controls = ReportProgress());
  ReportProcedure(const ProcedureReport& procedure, TableSet tables, ErrorClass& errors, IniClass& settings,
                  FileManager& primary, ReportProgress controls = ReportProgress())
      : ReportProcedure(procedure.name, procedure.progress, procedure.report, std::move(tables), errors, settings,
                        primary, controls) {}

  // The whole call of the procedure: GLOBALREQUEST is taken and both globals cleared, the report
  // runs, and its response (RESP_COMPLETED when the pages went out) is left in GLOBALRESPONSE.
  std::uint8_t runReport();

  ui::ProcessClass& process() { return process_; }
  ReportManager& report() { return report_; }
  ReportTargetSelectorClass& targetSelector() { return targets_; }
  PrintPreviewClass& preview() { return preview_; }
  PdfReportGenerator& pdf() { return pdf_; }
  // The output-target choice is offered before any row is read; refusing it ends the report, and
  // the pages then go straight to the printer dialog or the file dialog of the target chosen, the
  // preview coming only when that dialog is cancelled. Otherwise the preview offers the targets.
  void askTargetFirst(bool on) { askFirst_ = on; }
  ReportTarget target() const { return target_; }
  // As laid out by the last run; a batch run that streams its PDF keeps none of them.
  const Document& pages() const { return pages_; }

 protected:
  // Each row read; the default prints detail band 0. False stops the report.
  virtual bool takeRecord() {
    report_.print();
    return true;
  }
  // After the last row, before the pages are closed: bands that end the report (notes on what was
  // printed). The default prints nothing.
  virtual void afterLastRecord() {}
  // A row with values its fields cannot hold: printed by takeRecord with those values marked
  // (kNoNumber); the report says which they were before its pages go out.
  virtual bool takeFaultyRecord(const std::vector<StoredFault>& faults);
  bool init() override;

 private:
  bool startReport();       // the layout opened, the target chosen
  std::uint8_t runBatch();  // no window: every row at once
  std::uint8_t finish();    // preview and output
  bool toPrinter();         // the pages on the printer; false when they were not printed
  bool toPdf();             // the pages in a PDF file; false when none was written
  // Without a window, pages that go to a PDF file are painted as they are laid out and let go.
  bool streamsToPdf() const;
  void beginStream();
  bool finishStream();      // the streamed PDF written; false when it was not (reported)
  std::string proposedFileName();

  ReportManager report_;
  ui::ProcessClass process_;
  ReportTargetSelectorClass targets_;
  PrintPreviewClass preview_;
  PdfReportGenerator pdf_;
  bool askFirst_ = false;
  bool started_ = false;
  ReportTarget target_ = ReportTarget::Printer;
  Document pages_;  // in a streamed run, only its name and information
  std::vector<StoredFault> faults_;  // of the rows printed with marks
  std::unique_ptr<PdfStream> stream_;
  std::optional<std::string> streamPath_;  // the file the stream writes
  std::string streamError_;  // the first page the stream could not take, and why
};

}  // namespace fw::report
