// IzaberiDatotekuEbankVIR, ExportVir2Halcom, ExportVir2Office and the windowless export: the file
// name, the process over the orders of a series, and the file the e-banking client imports.
#include "payorders/ebank_export.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "framework/core/daynum.h"
#include "framework/core/filewriter.h"
#include "framework/core/text.h"
#include "framework/data/filter.h"
#include "framework/ui/process.h"
#include "framework/ui/windowmanager.h"
#include "host/dormat/control_number.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "payorders/module.h"

namespace pavren {

using namespace fw::ui;
using fw::Result;

namespace {

constexpr const char* kGroup = "pavren$pavren002";

// ---- Window resources ----

namespace file_window {
enum : int { Name = 1, Ok, Cancel };
}

const WindowResource& fileNameWindow() {
  using namespace file_window;
  static const WindowResource& w =
      defineWindow(kGroup, "P48$QUICKWINDOW", "IZABERI IME DATOTEKE ZA IZVOZ VIRMANA")
          .size(236, 56)
          .help("Ime datoteke u koju se upisuju virmani serije za uvoz u program e-bankinga. Predlaže se ime po radnoj "
                "godini, mesecu i broju obračuna (Plata_2023_03_obr_01.txt); može se upisati drugo. Ime bez "
                "fascikle je datoteka u radnoj fascikli programa (obično ~/.local/share/knjige).\n"
                "Enter prelazi na „OK“; Enter na „OK“ izvozi virmane, Esc odustaje bez izvoza.")
          .add(Name, entry("?EXP_DAT", "EXP_DAT", "s40").place(8, 10, 220, 12))
          .add(Ok, button("?OK", "&OK")
                   .isDefault()
                   .withIcon("WAOK.ICO")
                   .withTip("Accept operation")
                   .noEnterMove()
                   .place(122, 32, 50, 16))
          .add(Cancel, button("?CANCEL", "&Cancel")
                   .withIcon("WACANCEL.ICO")
                   .withTip("Cancel Operation")
                   .noEnterMove()
                   .place(178, 32, 50, 16))
          .done();
  return w;
}

const WindowResource& halcomProgress() {
  static const auto& w = defineProgressWindow(kGroup, "P36$PROGRESSWINDOW", "Progress...", "Cancel Process");
  return w;
}
const WindowResource& officeProgress() {
  static const auto& w = defineProgressWindow(kGroup, "P42$PROGRESSWINDOW", "Progress...", "Cancel Process");
  return w;
}

// Every window of this file is registered when the module loads.
[[maybe_unused]] const bool resources = fw::ui::declareResources([] {
  fileNameWindow();
  halcomProgress();
  officeProgress();
});

// ---- IzaberiDatotekuEbankVIR ----

std::string twoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// "Plata_2023_03_obr_01.txt": the working year, then the month and the number of the payroll
// calculation in the OBRACUNI buffer (00 and 00 when it holds none).
std::string defaultFileName() {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", static_cast<int>(dormat::G().RAD_GOD));
  const dormat::ObracuniRecord& o = dormat::OBRACUNI();
  return std::string("Plata_") + year + "_" + twoDigits(o.MESEC) + "_obr_" + twoDigits(o.BROJ) + ".txt";
}

class IzaberiDatoteku : public WindowManager {
 public:
  IzaberiDatoteku()
      : WindowManager("IzaberiDatotekuEbankVIR", fileNameWindow(), {dormat::OBRACUNI_FM()}, pavren::errors(),
                      pavren::settings()) {
    addItem(file_window::Ok, fw::RESP_COMPLETED);
    addItem(file_window::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  bool init() override {
    if (!WindowManager::init()) return false;
    dormat::G().EXP_DAT = defaultFileName();  // every export proposes it again
    return true;
  }
  bool takeEvent(const Event& e) override {
    // OK takes the name as it stands in the entry, accepted or not.
    if (e.type == EventType::Accepted && e.control == file_window::Ok && !update(file_window::Name)) {
      select(file_window::Name);
      return true;
    }
    return WindowManager::takeEvent(e);
  }
};

// ---- The export file ----

// The file the lines go to, written whole: the lines go to a temporary file that takes the
// target's name only when every order is in it, so a failure or a Cancel leaves the previous
// file as it was. The first failure is reported once, with the file's name, the system's reason
// and what became of the file.
class ExportFile {
 public:
  ExportFile(std::string name, fw::ErrorClass& errors) : out_(std::move(name)), errors_(errors) {}

  bool create() {
    if (out_.open()) return true;
    failed_ = true;
    errors_.report(out_.error() + " Nijedan nalog nije izvezen.");
    return false;
  }

  bool write(const std::string& bytes) {
    if (failed_) return false;
    if (out_.write(bytes)) return true;
    fail();
    return false;
  }

  // Puts the complete file in place; false (reported) when that or an earlier step failed.
  bool finish() {
    if (failed_) return false;
    if (out_.commit()) return true;
    fail();
    return false;
  }

  // The export ends without a complete file: the target stays as it was. `why`, when given, is
  // reported with what became of the file.
  void abandon(const std::string& why = {}) {
    const bool wasFailed = failed_;
    out_.abandon();
    if (!why.empty()) errors_.report(why + " " + out_.error());
    else if (!wasFailed && out_.failed() && reportUnchanged_) errors_.report(out_.error());
    failed_ = true;
  }
  // abandon() without a reason still says that the file was not changed (a failed read).
  void reportUnchanged(bool on) { reportUnchanged_ = on; }

  bool failed() const { return failed_; }

 private:
  void fail() {
    failed_ = true;
    errors_.report(out_.error());
  }

  fw::FileWriter out_;
  fw::ErrorClass& errors_;
  bool failed_ = false;
  bool reportUnchanged_ = false;
};

// ---- The process ----

const char* procedureName(EbankFormat f) { return f == EbankFormat::Halcom ? "ExportVir2Halcom" : "ExportVir2Office"; }
const WindowResource& progressOf(EbankFormat f) { return f == EbankFormat::Halcom ? halcomProgress() : officeProgress(); }

class ExportProcess : public WindowManager {
 public:
  explicit ExportProcess(const ExportRequest& request)
      : WindowManager(procedureName(request.format), progressOf(request.format), {dormat::VIRMANI_FM()},
                      pavren::errors(), pavren::settings()),
        request_(request),
        file_(request.file, pavren::errors()) {
    process_.setOrder(dormat::VIRMANI_DEF().key("PO_BROJU"));
    const std::int64_t series = request.series;
    process_.addRange([series] { return fw::Value{series}; });
    process_.setBatch(kExportBatch);
    process_.setTimer(10);
    process_.takeRecord = [this] { return takeOrder(); };
    process_.takeFaultyRecord = [this](const std::vector<fw::StoredFault>& f) { return leaveOut(f); };
  }

  ExportReport exportAll(Presentation presentation) {
    errors().setProcedureName(procedure());
    report_ = {};
    try {
      process_.setFilter(request_.query);
    } catch (const fw::FilterError& e) {
      errors().report(std::string("Upit nije ispravan: ") + e.what() + " Nijedan nalog nije izvezen.");
      errors().setProcedureName("");
      return report_;
    }
    exportDate_ = fw::today();
    if (!file_.create()) {
      errors().setProcedureName("");
      return report_;
    }
    bool finished = false;
    bool opened = false;
    if (presentation == Presentation::Window) {
      run();  // opens VIRMANI, runs the window a batch per tick, closes it
      opened = opened_;
      finished = process_.finished() && !process_.cancelled();
    } else if (tables().open() == Result::Ok) {
      finished = process_.runAll();
      tables().close();
    }
    errors().setProcedureName(procedure());
    if (finished && !file_.failed()) {
      report_.outcome = file_.finish() ? ExportReport::Outcome::Complete : ExportReport::Outcome::Failed;
    } else if (!file_.failed() && opened && !process_.finished() && !process_.failed()) {
      file_.abandon();  // Cancel: the previous file stays
      report_.outcome = ExportReport::Outcome::Cancelled;
    } else {
      // The table could not be opened or read (reported): the file stays as it was, and is said so.
      file_.reportUnchanged(true);
      file_.abandon();
      report_.outcome = ExportReport::Outcome::Failed;
    }
    if (report_.outcome != ExportReport::Outcome::Complete) report_.written = 0;  // none reached the file
    errors().setProcedureName("");
    return report_;
  }

 protected:
  bool init() override {
    if (!WindowManager::init()) return false;
    setTitle("Processing Records");
    opened_ = true;
    return true;
  }

 private:
  // The order in the VIRMANI buffer: its line goes to the file, or it is left out with its reason.
  bool takeOrder() {
    try {
      if (!composer_) composer_.emplace(request_.format, exportDate_);
    } catch (const std::invalid_argument& e) {
      file_.abandon(e.what());
      return false;
    }
    LeftOut why;
    if (!composer_->compose(dormat::VIRMANI(), line_, why)) {
      report_.leftOut.push_back(std::move(why));
      return true;
    }
    if (!file_.write(line_)) return false;
    ++report_.written;
    const dormat::VirmaniRecord& v = dormat::VIRMANI();
    if (auto fault = dormat::controlNumberFault(dormat::Checked::Account, v.RACUNP.str()))
      report_.doubtful.push_back({v.RB, v.P1.str(), v.RACUNP.str(), *fault});
    return true;
  }

  // An order with stored values no form would have written is left out with them.
  bool leaveOut(const std::vector<fw::StoredFault>& faults) {
    const dormat::VirmaniRecord& v = dormat::VIRMANI();
    std::string reason;
    for (const fw::StoredFault& f : faults)
      reason += (reason.empty() ? "" : " ") + ("Vrednost polja " + f.field + " u knjigama nije ispravna: " + f.reason +
                                               " (tabela " + f.table + ", red " + std::to_string(f.row) + ").");
    report_.leftOut.push_back(LeftOut{v.RB, v.P1.str(), v.RACUNP.str(), reason});
    return true;
  }

  ExportRequest request_;
  ExportFile file_;
  ExportReport report_;
  fw::DayNumber exportDate_ = 0;
  std::optional<LineComposer> composer_;  // made at the first order, with the export date
  std::string line_;                      // the bytes of the order's line, the buffer kept
  bool opened_ = false;  // the progress window opened
  ProcessClass process_{*this, dormat::VIRMANI_FM(), progress_window::Bar, progress_window::UserText, progress_window::Percent,
                        progress_window::Cancel};
};

// ExportVir2Halcom and ExportVir2Office: the name, then the export, then what was left out.
void exportProcedure(EbankFormat format) {
  dormat::Globals& g = dormat::G();
  fw::ErrorClass& errors = pavren::errors();
  errors.setProcedureName(procedureName(format));
  // The request is taken and not needed: the export has one mode.
  g.GLOBALREQUEST = fw::REQ_NONE;
  g.GLOBALRESPONSE = fw::RESP_NONE;
  IZABERIDATOTEKUEBANKVIR();
  const std::string file = fw::trim(g.EXP_DAT.str());
  if (g.GLOBALRESPONSE == fw::RESP_CANCELLED || file.empty()) {
    errors.setProcedureName("");
    g.GLOBALRESPONSE = fw::RESP_CANCELLED;
    return;
  }
  const ExportReport report =
      exportOrders({format, dormat::SERIJE().BROJ, file, g.QUERYRESULT.str()}, Presentation::Window);
  if (report.outcome != ExportReport::Outcome::Failed &&
      (report.outcome == ExportReport::Outcome::Cancelled || !report.leftOut.empty() || !report.doubtful.empty())) {
    errors.setProcedureName(procedureName(format));
    errors.report(summaryMessage(report, file), fw::MsgLevel::Warning);
    errors.setProcedureName("");
  }
  g.GLOBALRESPONSE = report.outcome == ExportReport::Outcome::Complete ? fw::RESP_COMPLETED : fw::RESP_CANCELLED;
}

std::optional<EbankFormat> formatNamed(std::string_view name) {
  const std::string n = fw::upper(fw::trim(name));
  if (n == "HALCOM") return EbankFormat::Halcom;
  if (n == "OFFICE") return EbankFormat::Office;
  return std::nullopt;
}

}  // namespace

ExportReport exportOrders(const ExportRequest& request, Presentation presentation) {
  return ExportProcess(request).exportAll(presentation);
}

std::string summaryMessage(const ExportReport& report, const std::string& file) {
  std::string m;
  if (report.outcome == ExportReport::Outcome::Cancelled) return "Izvoz je prekinut: datoteka „" + file + "“ nije promenjena.";
  m += "Izvezeno naloga: " + std::to_string(report.written) + ".";
  if (!report.leftOut.empty()) {
    m += " Izostavljeni nalozi:";
    for (const LeftOut& l : report.leftOut)
      m += "\nnalog " + std::to_string(l.rb) + ", " + l.creditor + ", račun " + l.account + ": " + l.reason;
  }
  if (!report.doubtful.empty()) {
    m += "\nUpisani su, ali račun primaoca ne prolazi kontrolni broj, pa banka može da ih odbije:";
    for (const LeftOut& l : report.doubtful) m += "\nnalog " + std::to_string(l.rb) + ", " + l.creditor + ": " + l.reason;
  }
  return m;
}

}  // namespace pavren

extern "C" void IZABERIDATOTEKUEBANKVIR() { pavren::IzaberiDatoteku().execute(); }
extern "C" void EXPORTVIR2HALCOM(std::int32_t, double) { pavren::exportProcedure(pavren::EbankFormat::Halcom); }
extern "C" void EXPORTVIR2OFFICE(std::int32_t, double) { pavren::exportProcedure(pavren::EbankFormat::Office); }

extern "C" int PAVREN_EXPORTEBANK(std::int32_t series, const char* format, const char* file, const char* query,
                                  long* written, PavrenLeftOut leftOut, void* context) {
  if (written) *written = 0;
  const std::optional<pavren::EbankFormat> f = pavren::formatNamed(format ? format : "");
  if (!f) {
    pavren::errors().report(std::string("Nepoznat oblik datoteke „") + (format ? format : "") +
                            "“: poznati su HALCOM i OFFICE.");
    return 2;
  }
  if (series < 0 || series > 32767) {
    pavren::errors().report("Serija " + std::to_string(series) + " ne postoji.");
    return 1;
  }
  const pavren::ExportReport report = pavren::exportOrders(
      {*f, static_cast<std::int16_t>(series), file ? file : "", query ? query : ""}, pavren::Presentation::Batch);
  if (written) *written = report.written;
  if (leftOut)
    for (const pavren::LeftOut& l : report.leftOut)
      leftOut(context, l.rb, l.creditor.c_str(), l.account.c_str(), l.reason.c_str());
  return report.outcome == pavren::ExportReport::Outcome::Complete ? 0 : 1;
}
