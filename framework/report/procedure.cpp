#include "framework/report/procedure.h"

#include <cctype>

#include "framework/core/picture.h"
#include "framework/core/protocol.h"
#include "framework/core/text.h"

namespace fw::report {

ReportProcedure::ReportProcedure(std::string procedure, const ui::WindowResource& progressWindow,
                                 const ReportResource& report, TableSet tables, ErrorClass& errors, IniClass& settings,
                                 FileManager& primary, Progress c)
    : WindowManager(procedure, progressWindow, std::move(tables), errors, settings),
      report_(report),
      process_(*this, primary, c.bar, c.userText, c.percent, c.cancel),
      preview_(settings, procedure) {
  process_.takeRecord = [this] { return takeRecord(); };
  process_.takeFaultyRecord = [this](const std::vector<StoredFault>& f) { return takeFaultyRecord(f); };
}

bool ReportProcedure::takeFaultyRecord(const std::vector<StoredFault>& faults) {
  std::vector<std::string> fields;
  for (const StoredFault& f : faults) fields.push_back(f.field);
  report_.markFaulty(std::move(fields));
  const bool go = takeRecord();
  report_.markFaulty({});
  faults_.insert(faults_.end(), faults.begin(), faults.end());
  return go;
}

bool ReportProcedure::startReport() {
  started_ = false;
  faults_.clear();
  std::string error;
  if (!report_.open(&error)) {
    errors().report(error);
    return false;
  }
  if (askFirst_) {
    target_ = targets_.ask(ReportTarget::Printer);
    if (target_ == ReportTarget::None) return false;
  }
  started_ = true;
  return true;
}

bool ReportProcedure::init() {
  if (!WindowManager::init()) return false;
  return startReport();
}

std::uint8_t ReportProcedure::runBatch() {
  errors().setProcedureName(procedure());
  if (tables().open() != Result::Ok) {
    errors().setProcedureName("");
    return RESP_CANCELLED;
  }
  if (!openTables()) {
    tables().close();
    errors().setProcedureName("");
    return RESP_CANCELLED;
  }
  bool ok = startReport();
  if (ok) {
    beginStream();
    ok = process_.runAll();
  }
  closeTables();
  tables().close();
  errors().setProcedureName("");
  return ok ? RESP_COMPLETED : RESP_CANCELLED;
}

std::uint8_t ReportProcedure::runReport() {
  request = globalRequest();
  globalRequest() = REQ_NONE;
  globalResponse() = RESP_NONE;
  std::uint8_t r = ui::interactive() ? run() : runBatch();
  if (r == RESP_COMPLETED && started_ && process_.finished() && !process_.cancelled()) r = finish();
  else r = RESP_CANCELLED;
  response = r;
  globalResponse() = r;
  return r;
}

std::uint8_t ReportProcedure::finish() {
  struct Name {
    ErrorClass& e;
    Name(ErrorClass& errors, const std::string& p) : e(errors) { e.setProcedureName(p); }
    ~Name() { e.setProcedureName(""); }
  } name(errors(), procedure());
  if (report_.details() > 0) afterLastRecord();
  pages_ = report_.close();
  report_.setPageSink({});
  pages_.name = procedure();
  pages_.info = pdf_.documentInfo();
  bool footers = false;
  for (const auto& g : report_.resource().groups) footers = footers || g.footer.has_value();
  if (report_.details() == 0 && !footers) {
    errors().report("Nema podataka za ispis.", MsgLevel::Info);
    return RESP_CANCELLED;
  }
  if (!faults_.empty()) {
    std::string text = std::string("Neke vrednosti u knjigama nisu ispravne; u izveštaju su odštampane kao „") + kNoNumber +
                       "“ (i zbirovi u kojima učestvuju):";
    for (const StoredFault& f : faults_) text += "\n" + f.message();
    errors().report(text, MsgLevel::Warning);
  }
  pdf_.setProposedName(proposedFileName());
  if (stream_) return finishStream() ? RESP_COMPLETED : RESP_CANCELLED;
  // A target chosen before the run is where the pages go: the printer dialog or the file dialog
  // opens at once. Cancelling it (or a failure it reported) brings the preview, so the pages are
  // one key away from the screen.
  if (askFirst_ && ui::interactive() && !preview_.skip()) {
    if (target_ == ReportTarget::Printer ? toPrinter() : target_ == ReportTarget::Pdf && toPdf()) return RESP_COMPLETED;
  }
  // The preview stays open while its pages go to the printer or a PDF file, as often as the user
  // asks; the report is done when they went out at least once.
  bool out = false;
  preview_.display(pages_, target_, errors(), [&](PreviewChoice c) {
    const bool sent = c == PreviewChoice::Printer ? toPrinter() : c == PreviewChoice::Pdf && toPdf();
    out = out || sent;
    return sent;
  });
  return out ? RESP_COMPLETED : RESP_CANCELLED;
}

bool ReportProcedure::streamsToPdf() const {
  if (ui::interactive()) return false;
  // Where a batch run's pages go: to the target chosen first when the preview is skipped, else
  // where the batch preview sends them, the batch PDF file.
  if (preview_.skip()) return target_ == ReportTarget::Pdf;
  return !ui::batchReportFileName().empty();
}

void ReportProcedure::beginStream() {
  stream_.reset();
  streamError_.clear();
  if (!streamsToPdf()) return;
  // A batch run is never asked for the name: it is the one set, or the batch PDF file.
  streamPath_ = pdf_.path();
  if (!streamPath_) return;
  stream_ = makePdfStream(pdf_.documentInfo(), *streamPath_);
  if (!stream_) return;  // no streaming writer: the pages are kept and written at the end
  report_.setPageSink([this](Page&& page) {
    if (!streamError_.empty()) return;
    std::string error;
    if (!stream_->add(page, error)) streamError_ = error.empty() ? "strana nije upisana" : error;
  });
}

bool ReportProcedure::finishStream() {
  std::unique_ptr<PdfStream> stream = std::move(stream_);
  std::string error = streamError_;
  const bool ok = error.empty() && stream->finish(error);
  stream.reset();  // an unfinished file goes before the failure is told
  return pdf_.wrote(*streamPath_, ok, error, errors());
}

bool ReportProcedure::toPrinter() {
  std::string error;
  if (ui::frontEnd().print(pages_, error)) return true;
  if (!error.empty()) errors().report("Izveštaj nije odštampan: " + error);  // empty: the user cancelled
  return false;
}

bool ReportProcedure::toPdf() {
  if (!pdf_.generate(pages_, errors())) return false;  // cancelled, or the failure was reported
  if (ui::interactive()) ui::message("Izveštaj je upisan u PDF datoteku " + pdf_.written() + ".", ui::MessageIcon::Information);
  return true;
}

std::string ReportProcedure::proposedFileName() {
  // The report's name and the number of what it prints: the values of its range (a rate type, a
  // calculation, a series and an order), each made safe for a file name.
  std::string name = procedure();
  for (const Value& v : process_.view().range()) {
    std::string part;
    for (char c : trim(toText(v))) part += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    if (!part.empty()) name += "-" + part;
  }
  return name + ".pdf";
}

}  // namespace fw::report
