// IzaberiDatotekuEbankVIR, ExportVir2Halcom, ExportVir2Office and the windowless export: the file
// name, the process over the orders of a series, and the file the e-banking client imports.
#include "payorders/ebank_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>

#include "framework/core/daynum.h"
#include "framework/core/filewriter.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/filter.h"
#include "framework/ui/process.h"
#include "framework/ui/windowmanager.h"
#include "host/dormat/control_number.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "payorders/checks.h"
#include "payorders/exports.h"
#include "payorders/module.h"

namespace pavren {

using namespace fw::ui;
using fw::Result;
namespace fs = std::filesystem;

namespace {

constexpr const char* kGroup = "pavren$pavren002";

// ---- Window resources ----

namespace file_window {
enum : int { Name = 1, Ok, Cancel, Folder };
}

const WindowResource& fileNameWindow() {
  using namespace file_window;
  static const WindowResource& w =
      defineWindow(kGroup, "P48$QUICKWINDOW", "IZABERI IME DATOTEKE ZA IZVOZ VIRMANA")
          .size(360, 56)
          .help("Datoteka u koju se upisuju virmani serije za uvoz u program e-bankinga, sa celom putanjom. Predlaže "
                "se ime serije (Serija_00001_2023-12-20.txt) u fascikli poslednjeg izvoza, a prvi put u fascikli "
                "dokumenata; „Fascikla...“ bira drugu. Ime bez fascikle ide u predloženu fasciklu.\n"
                "Enter prelazi na „OK“; Enter na „OK“ izvozi virmane, Esc odustaje bez izvoza.")
          .add(Name, entry("?EXP_DAT", "EXP_DAT", "s1000").place(8, 10, 344, 12))
          .add(Ok, button("?OK", "&OK")
                   .isDefault()
                   .withIcon("WAOK.ICO")
                   .withTip("Accept operation")
                   .noEnterMove()
                   .place(246, 32, 50, 16))
          .add(Cancel, button("?CANCEL", "&Cancel")
                   .withIcon("WACANCEL.ICO")
                   .withTip("Cancel Operation")
                   .noEnterMove()
                   .place(302, 32, 50, 16))
          .add(Folder, button("?FOLDER", "&Fascikla...").skip().withTip("Izbor fascikle za datoteku").place(8, 32, 64, 16))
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
// calculation in the OBRACUNI buffer, when the host left one there.
std::string payrollFileName() {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", static_cast<int>(dormat::G().RAD_GOD));
  const dormat::ObracuniRecord& o = dormat::OBRACUNI();
  return std::string("Plata_") + year + "_" + twoDigits(o.MESEC) + "_obr_" + twoDigits(o.BROJ) + ".txt";
}

// The series' own name, "Serija_00001_2023-12-20.txt", by its date (today when it has none).
std::string seriesFileName() {
  const dormat::SerijeRecord& s = dormat::SERIJE();
  const fw::CivilDate d = fw::dateFromDay(s.DATUM > 0 ? s.DATUM : fw::today());
  char name[64];
  std::snprintf(name, sizeof name, "Serija_%05d_%04d-%02d-%02d.txt", static_cast<int>(s.BROJ), d.year, d.month, d.day);
  return name;
}

std::string proposedFileName() {
  const dormat::ObracuniRecord& o = dormat::OBRACUNI();
  return o.BROJ != 0 || o.MESEC != 0 ? payrollFileName() : seriesFileName();
}

constexpr const char* kFolderSettings = "IzaberiDatotekuEbankVIR";
constexpr const char* kFolderKey = "Fascikla";

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentFolder() {
  char cwd[4096];
  return ::getcwd(cwd, sizeof cwd) ? cwd : ".";
}

// Where a name without a folder goes: the folder of the last export, else the user's documents
// folder, else the current one.
std::string exportFolder() {
  const std::string last = pavren::settings().fetch(kFolderSettings, kFolderKey, "");
  if (isFolder(last)) return last;
  const std::string documents = frontEnd().documentsFolder();
  if (isFolder(documents)) return documents;
  return currentFolder();
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string inFolder(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file a typed name stands for: a whole path as it is, a name without a folder (or with a
// folder under it) in the export folder.
std::string wholePath(const std::string& typed) {
  const std::string t = fw::trim(typed);
  if (t.empty() || t[0] == '/') return t;
  return inFolder(exportFolder(), t);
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
    dormat::G().EXP_DAT = inFolder(exportFolder(), proposedFileName());  // every export proposes it again
    return true;
  }
  bool takeEvent(const Event& e) override {
    // OK takes the name as it stands in the entry, accepted or not, with its whole path.
    if (e.type == EventType::Accepted && e.control == file_window::Ok) {
      if (!update(file_window::Name)) {
        select(file_window::Name);
        return true;
      }
      dormat::G().EXP_DAT = wholePath(dormat::G().EXP_DAT.str());
    }
    return WindowManager::takeEvent(e);
  }
  void takeAccepted(int control) override {
    if (control != file_window::Folder) return;
    // The name stays, the folder is the one chosen.
    update(file_window::Name);
    const std::string path = wholePath(dormat::G().EXP_DAT.str());
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string start = isFolder(folderOf(path)) ? folderOf(path) : exportFolder();
    if (const auto folder = frontEnd().askFolder("Fascikla za izvoz virmana", start)) {
      dormat::G().EXP_DAT = inFolder(*folder, name.empty() ? proposedFileName() : name);
      display(file_window::Name);
    }
    select(file_window::Name);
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
const char* formatName(EbankFormat f) { return f == EbankFormat::Halcom ? "HALCOM" : "OFFICE"; }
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
    // Without a window the orders are read with the fields a line, its checks and the report of
    // left-out orders take, and no others.
    std::vector<int> scanned;
    for (const char* f : {"RB", "S1", "P1", "P3", "SH", "IZNOS", "RACUNP", "MO", "POZIVO"})
      scanned.push_back(dormat::VIRMANI_DEF().fieldOf(f));
    process_.view().setScanned(std::move(scanned));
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
    suspects();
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
      report_.outcome = recordedInPlace() ? ExportReport::Outcome::Complete : ExportReport::Outcome::Failed;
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
    report_.total += static_cast<double>(composer_->cents()) / 100.0;
    if (auto fault = dormat::controlNumberFault(dormat::Checked::Account, v.RACUNP.str()))
      report_.doubtful.push_back({v.RB, v.P1.str(), v.RACUNP.str(), *fault});
    if (auto it = suspects_.find(v.RB); it != suspects_.end())
      report_.duplicates.push_back(LeftOut{v.RB, v.P1.str(), v.RACUNP.str(), otherOrdersText(it->second)});
    return true;
  }

  // The file takes its name and the series its export record together: a file in place is a
  // recorded export, and a failure of either leaves both as they were (reported).
  bool recordedInPlace() {
    fw::Database& db = fw::threadDatabase();
    bool inPlace = false;
    try {
      fw::Transaction tx(db);
      if (!recordExport(request_.series, formatName(request_.format), request_.file,
                        static_cast<std::int32_t>(report_.written), report_.total)) {
        file_.abandon("Izvoz nije zapamćen u knjigama.");
        return false;
      }
      if (!file_.finish()) return false;  // the record goes with the transaction
      inPlace = true;
      tx.commit();
      return true;
    } catch (const fw::DbError& e) {
      if (inPlace)
        errors().report("Datoteka „" + request_.file + "“ je upisana, ali izvoz nije zapamćen u knjigama (" + e.what() +
                        "), pa se serija ne vodi kao izvezena.");
      else
        file_.abandon(std::string("Izvoz nije zapamćen u knjigama (") + e.what() + ").");
      return false;
    }
  }

  // The orders of the series that probably pay again what another order pays, looked for in the
  // books before the orders are read: each one written is reported with those it repeats.
  void suspects() {
    suspects_.clear();
    const auto found = probableDuplicatesInSeries(request_.series, errors());
    if (!found) return;
    for (const auto& [rb, other] : *found) suspects_[rb].push_back(other);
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
  std::map<int, std::vector<OtherOrder>> suspects_;  // RB -> the orders it probably repeats
  ProcessClass process_{*this, dormat::VIRMANI_FM(), progress_window::Bar, progress_window::UserText, progress_window::Percent,
                        progress_window::Cancel};
};

// A series exported before is exported again only when the user says so: the file of the first
// export may already be with the bank. True when the export may go on.
bool exportAgainAsked(std::int16_t series, fw::ErrorClass& errors) {
  bool failed = false;
  const auto last = lastExportOf(series, errors, &failed);
  if (failed) return false;
  if (!last) return true;
  return fw::ui::message("Serija " + fw::format(std::int64_t{series}, "n05") + " je već izvezena: " + describeExport(*last) +
                             ".\n\nAko je ta datoteka predata banci, ponovni izvoz plaća iste naloge još jednom. Da li "
                             "ipak želite da izvezete seriju ponovo?",
                         MessageIcon::Question, BtnYes | BtnNo, BtnNo) == BtnYes;
}

// ExportVir2Halcom and ExportVir2Office: the question for a series exported before, the name, the
// export, and what went into which file with what was left out.
void exportProcedure(EbankFormat format) {
  dormat::Globals& g = dormat::G();
  fw::ErrorClass& errors = pavren::errors();
  errors.setProcedureName(procedureName(format));
  // The request is taken and not needed: the export has one mode.
  g.GLOBALREQUEST = fw::REQ_NONE;
  g.GLOBALRESPONSE = fw::RESP_NONE;
  const std::int16_t series = dormat::SERIJE().BROJ;
  if (!exportAgainAsked(series, errors)) {
    errors.setProcedureName("");
    g.GLOBALRESPONSE = fw::RESP_CANCELLED;
    return;
  }
  IZABERIDATOTEKUEBANKVIR();
  const std::string file = fw::trim(g.EXP_DAT.str());
  if (g.GLOBALRESPONSE == fw::RESP_CANCELLED || file.empty()) {
    errors.setProcedureName("");
    g.GLOBALRESPONSE = fw::RESP_CANCELLED;
    return;
  }
  const ExportReport report = exportOrders({format, series, file, g.QUERYRESULT.str()}, Presentation::Window);
  errors.setProcedureName(procedureName(format));
  if (report.outcome == ExportReport::Outcome::Complete) {
    pavren::settings().update(kFolderSettings, kFolderKey, folderOf(file));  // the next export starts there
    const bool lists = !report.leftOut.empty() || !report.doubtful.empty() || !report.duplicates.empty();
    errors.report(summaryMessage(report, file), lists ? fw::MsgLevel::Warning : fw::MsgLevel::Info);
  } else if (report.outcome == ExportReport::Outcome::Cancelled) {
    errors.report(summaryMessage(report, file), fw::MsgLevel::Warning);
  }
  errors.setProcedureName("");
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

namespace {

std::string cancelledMessage(const std::string& file) {
  std::string m = "Izvoz je prekinut: datoteka „" + file + "“ ";
  if (!fs::exists(fs::path(file))) return m + "nije napravljena.";
  m += "nije promenjena.";
  if (const auto before = lastExportTo(file, pavren::errors()))
    return m + " U njoj je ranije izvezena serija " + fw::format(std::int64_t{before->BROJ}, "n05") + " (" +
           fw::format(std::int64_t{before->DATUM}, "D5") + " u " + fw::format(std::int64_t{before->VREME}, "T7") + ", " +
           before->OBLIK.str() + ", " + counted(before->NALOGA, "nalog", "naloga") + "), ne ova.";
  return m + " U njoj nije izvoz iz ovih knjiga: proverite šta sadrži pre nego što je predate banci.";
}

}  // namespace

std::string summaryMessage(const ExportReport& report, const std::string& file) {
  if (report.outcome == ExportReport::Outcome::Cancelled) return cancelledMessage(file);
  std::string m = "Izvezeno naloga: " + std::to_string(report.written) + " (ukupno " +
                  fw::format(report.total, "n-17.2") + ") u datoteku „" + file + "“.";
  if (!report.leftOut.empty()) {
    m += " Izostavljeni nalozi:";
    for (const LeftOut& l : report.leftOut)
      m += "\nnalog " + std::to_string(l.rb) + ", " + l.creditor + ", račun " + l.account + ": " + l.reason;
  }
  if (!report.doubtful.empty()) {
    m += "\nUpisani su, ali račun primaoca ne prolazi kontrolni broj, pa banka može da ih odbije:";
    for (const LeftOut& l : report.doubtful) m += "\nnalog " + std::to_string(l.rb) + ", " + l.creditor + ": " + l.reason;
  }
  if (!report.duplicates.empty()) {
    m += "\nUpisani su, ali verovatno ponavljaju plaćanje (isti račun primaoca, iznos i poziv na broj u poslednjih " +
         std::to_string(kDuplicateDays) + " dana):";
    for (const LeftOut& l : report.duplicates)
      m += "\nnalog " + std::to_string(l.rb) + ", " + l.creditor + ": kao " + l.reason;
  }
  return m;
}

}  // namespace pavren

extern "C" void IZABERIDATOTEKUEBANKVIR() { pavren::IzaberiDatoteku().execute(); }
extern "C" void EXPORTVIR2HALCOM(std::int32_t, double) { pavren::exportProcedure(pavren::EbankFormat::Halcom); }
extern "C" void EXPORTVIR2OFFICE(std::int32_t, double) { pavren::exportProcedure(pavren::EbankFormat::Office); }

extern "C" int PAVREN_EXPORTEBANK(std::int32_t series, const char* format, const char* file, const char* query, int again,
                                  long* written, PavrenLeftOut leftOut, PavrenLeftOut doubtful, void* context) {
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
  const auto number = static_cast<std::int16_t>(series);
  bool failed = false;
  const auto last = pavren::lastExportOf(number, pavren::errors(), &failed);
  if (failed) return 1;
  if (last && !again) {
    pavren::errors().report("Serija " + fw::format(std::int64_t{number}, "n05") + " je već izvezena: " +
                            pavren::describeExport(*last) + ". Ponovni izvoz plaća iste naloge još jednom; ako je "
                            "to namera, navedite --again.");
    return 4;
  }
  const pavren::ExportReport report =
      pavren::exportOrders({*f, number, file ? file : "", query ? query : ""}, pavren::Presentation::Batch);
  if (written) *written = report.written;
  if (leftOut)
    for (const pavren::LeftOut& l : report.leftOut)
      leftOut(context, l.rb, l.creditor.c_str(), l.account.c_str(), l.reason.c_str());
  if (doubtful) {
    for (const pavren::LeftOut& l : report.doubtful)
      doubtful(context, l.rb, l.creditor.c_str(), l.account.c_str(), l.reason.c_str());
    for (const pavren::LeftOut& l : report.duplicates) {
      const std::string why = "verovatno ponavlja plaćanje: kao " + l.reason + ".";
      doubtful(context, l.rb, l.creditor.c_str(), l.account.c_str(), why.c_str());
    }
  }
  return report.outcome == pavren::ExportReport::Outcome::Complete ? 0 : 1;
}
