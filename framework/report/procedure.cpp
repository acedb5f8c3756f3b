#include "framework/report/procedure.h"

#include "framework/core/picture.h"
#include "framework/core/protocol.h"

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
  bool ok = startReport() && process_.runAll();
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
  pages_ = report_.close();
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
  switch (preview_.display(pages_, target_, errors())) {
    case PreviewChoice::Cancel:
      return RESP_CANCELLED;
    case PreviewChoice::Printer: {
      std::string error;
      if (!ui::frontEnd().print(pages_, error)) {
        errors().report("Izveštaj nije odštampan: " + error);
        return RESP_CANCELLED;
      }
      return RESP_COMPLETED;
    }
    case PreviewChoice::Pdf:
      return pdf_.generate(pages_, errors()) ? RESP_COMPLETED : RESP_CANCELLED;
  }
  return RESP_CANCELLED;
}

}  // namespace fw::report
