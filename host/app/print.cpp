// knjige print: one of the printed reports of the modules, run without windows into a PDF file,
// with the record the report needs loaded into the buffers as its list would leave it; a report
// that is a list also into a spreadsheet (--xlsx), with the columns of its list.
#include <sys/stat.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/picture.h"
#include "framework/data/view.h"
#include "framework/report/output.h"
#include "framework/sheet/sheet.h"
#include "framework/ui/frontend.h"
#include "framework/ui/listexport.h"
#include "framework/ui/resource.h"
#include "host/app/commands.h"
#include "host/app/desktop_loader.h"
#include "host/app/modules.h"
#include "host/app/output.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"

namespace host {

namespace {

enum class Needs { RateType, Calculation, Series, Order };

// A report that is a list: the list window whose columns its spreadsheet takes, the table and
// order of its rows (ranged by what the report prints) and the columns the list totals.
struct ListOfReport {
  const char* group;
  const char* window;
  const char* table;
  const char* order;
  std::vector<int> totals;
};

struct ReportEntry {
  const char* name;    // the procedure's name, as given on the command line
  const char* module;  // "tolvex" or "pavren"
  Needs needs;
  std::optional<ListOfReport> list = std::nullopt;
};

const ReportEntry kReports[] = {
    {"IspisKSTOPA", "tolvex", Needs::RateType, ListOfReport{"tolvex$tolvex001", "P60$QUICKWINDOW", "KSTOPE", "PO_DATUMU", {}}},
    {"IspisObracunaKAM", "tolvex", Needs::Calculation,
     ListOfReport{"tolvex$tolvex002", "P21$QUICKWINDOW", "KAMSTA", "PO_BROJU", {7}}},
    {"IspisKamObr", "tolvex", Needs::Calculation},   {"IspisZaduzenjeKAM", "tolvex", Needs::Calculation},
    {"IspisVirmanav", "pavren", Needs::Series},      {"IspisVirmana1v", "pavren", Needs::Order},
    {"IspisTrake", "pavren", Needs::Series, ListOfReport{"pavren$pavren001", "P68$QUICKWINDOW", "VIRMANI", "PO_RB", {5}}},
};

// The rows of a report that is a list into a spreadsheet, with its list's columns; the buffers
// hold the record the report prints (load). 0 when written, 1 with the reason printed.
int writeList(const ReportEntry& r, const std::string& path, std::int64_t key, std::ostream& out) {
  const fw::ui::WindowResource* w = fw::ui::findWindow(r.list->group, r.list->window);
  fw::FileManager* table = dormat::fileManager(r.list->table);
  if (!w || !table) {
    std::cerr << "Lista izveštaja " << r.name << " nije u programu.\n";
    return 1;
  }
  const fw::ui::Control& list = w->control(1);
  fw::ui::ListExport e;
  e.title = w->title;
  e.format = fw::ui::parseListFormat(list.format);
  e.totals = r.list->totals;
  fw::View view(*table);
  view.setOrder(table->def().key(r.list->order));
  view.setRange({fw::Value{key}});
  e.columns = fw::ui::bindingsOf(list.rowFields, view);
  std::string error;
  int rows = 0;
  if (table->open() != fw::Result::Ok) return 1;  // said by the file manager
  struct Closing {
    fw::FileManager& fm;
    ~Closing() { fm.close(); }
  } closing{*table};
  try {
    const fw::sheet::Table t = fw::ui::listTable(view, e);
    rows = static_cast<int>(t.rows.size());
    if (!fw::sheet::write(t, path, error)) {
      std::cerr << "Tabela " << path << " nije upisana: " << error << (error.empty() || error.back() != '.' ? "." : "") << "\n";
      return 1;
    }
  } catch (const std::exception& ex) {
    std::cerr << "Tabela " << path << " nije upisana: " << ex.what() << "\n";
    return 1;
  }
  out << "Lista izveštaja " << r.name << " je upisana u tabelu " << path << " (redova: " << rows << ").\n";
  return 0;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string n5(std::int64_t n) { return fw::format(n, "n05"); }

// The buffers as the report's list leaves them; false (with the reason printed) when the record
// does not exist.
bool load(const ReportEntry& r, std::int64_t key, std::optional<std::int64_t> order) {
  switch (r.needs) {
    case Needs::RateType:
      dormat::VKAM_DEF().clear();
      dormat::VKAM().VK = static_cast<std::uint8_t>(key);
      if (const fw::Result r = dormat::VKAM_FM().tryFetch("PO_VK"); r != fw::Result::Ok) {
        if (r == fw::Result::NotFound) std::cerr << "Vrsta kamatne stope " << key << " ne postoji.\n";
        return false;  // otherwise reported
      }
      dormat::KSTOPE_DEF().clear();
      dormat::KSTOPE().VK = static_cast<std::uint8_t>(key);
      return true;
    case Needs::Calculation:
      dormat::KAMOBR_DEF().clear();
      dormat::KAMOBR().BROJ = static_cast<std::int32_t>(key);
      if (const fw::Result r = dormat::KAMOBR_FM().tryFetch("PO_BROJU"); r != fw::Result::Ok) {
        if (r == fw::Result::NotFound) std::cerr << "Obračun " << n5(key) << " ne postoji.\n";
        return false;  // otherwise reported
      }
      // The calculation's partner, with address and seat, is the current partner.
      dormat::NAZIVI_DEF().clear();
      dormat::NAZIVI().ANALITIKA = dormat::KAMOBR().ANALITIKA.str();
      if (dormat::NAZIVI_FM().tryFetch("PO_KONTU") != fw::Result::Ok) {
        dormat::NAZIVI_DEF().clear();
        std::cerr << "Upozorenje: partner " << shown(dormat::KAMOBR().ANALITIKA.str()) << " obračuna ne postoji u šifarniku.\n";
      }
      return true;
    case Needs::Series:
    case Needs::Order:
      dormat::SERIJE_DEF().clear();
      dormat::SERIJE().BROJ = static_cast<std::int16_t>(key);
      if (const fw::Result r = key > 32767 ? fw::Result::NotFound : dormat::SERIJE_FM().tryFetch("PO_BROJU"); r != fw::Result::Ok) {
        if (r == fw::Result::NotFound) std::cerr << "Serija naloga " << n5(key) << " ne postoji.\n";
        return false;  // otherwise reported
      }
      dormat::VIRMANI_DEF().clear();
      dormat::VIRMANI().BROJ = static_cast<std::int16_t>(key);
      if (order) {
        dormat::VIRMANI().RB = static_cast<std::int16_t>(*order);
        const fw::Result r = *order > 32767 ? fw::Result::NotFound : dormat::VIRMANI_FM().tryFetch("PO_RB");
        if (r != fw::Result::Ok) {
          if (r == fw::Result::NotFound) std::cerr << "Nalog " << *order << " serije " << n5(key) << " ne postoji.\n";
          return false;  // otherwise reported
        }
      }
      return true;
  }
  return false;
}

// Whether the report is given the selection it takes, and nothing else; a fault is said on standard
// error. The option that selects its record comes back in option.
bool selectionGiven(const ReportEntry& report, const Arguments& args, const char*& option) {
  const std::optional<std::string> rateType = args.value("--rate-type"), calculation = args.value("--calculation"),
                                   series = args.value("--series"), order = args.value("--order");
  option = report.needs == Needs::RateType ? "--rate-type" : report.needs == Needs::Calculation ? "--calculation" : "--series";
  const std::optional<std::string>& selection =
      report.needs == Needs::RateType ? rateType : report.needs == Needs::Calculation ? calculation : series;
  for (auto [given, name] : {std::pair{&rateType, "--rate-type"}, std::pair{&calculation, "--calculation"}, std::pair{&series, "--series"}})
    if (*given && std::string(name) != option) {
      std::cerr << "Izveštaj " << report.name << " ne uzima " << name << ".\n";
      return false;
    }
  if (!selection) {
    std::cerr << "Izveštaj " << report.name << " traži " << option << " BROJ.\n";
    return false;
  }
  if (order && report.needs != Needs::Order) {
    std::cerr << "Izveštaj " << report.name << " ne uzima --order.\n";
    return false;
  }
  if (report.needs == Needs::Order && !order) {
    std::cerr << "Izveštaj " << report.name << " traži --series BROJ i --order RB.\n";
    return false;
  }
  return true;
}

// The report run by its module into the PDF file; the buffers hold the record it prints.
int writeReport(const Module& module, const ReportEntry& report, const std::string& path, std::ostream& out) {
  fw::ui::setBatchReportFile(path);
  dormat::G().GLOBALREQUEST = dormat::REQ_NONE;
  dormat::G().GLOBALRESPONSE = dormat::RESP_NONE;
  const bool called = module.call(upper(report.name));
  fw::ui::setBatchReportFile("");
  if (!called) {
    std::cerr << "Modul " << module.name() << " nema ulaz " << upper(report.name) << ".\n";
    return 1;
  }
  if (dormat::G().GLOBALRESPONSE != dormat::RESP_COMPLETED) {
    std::cerr << "Izveštaj " << report.name << " nije upisan u " << path << ".\n";
    return 1;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    std::cerr << "Izveštaj " << report.name << " nije upisan u " << path << ".\n";
    return 1;
  }
  out << "Izveštaj " << report.name << " je upisan u " << path << ".\n";
  return 0;
}

}  // namespace

int printCommand(const Module& tolvex, const Module& pavren, const Arguments& args, const std::string& callerFolder,
                 std::ostream& out) {
  if (args.operands().size() != 1) {
    std::cerr << "Navedite izveštaj: IspisKSTOPA, IspisObracunaKAM, IspisKamObr, IspisZaduzenjeKAM, IspisVirmanav, "
                 "IspisVirmana1v ili IspisTrake.\n";
    return 2;
  }
  const ReportEntry* report = nullptr;
  for (const ReportEntry& r : kReports)
    if (upper(r.name) == upper(args.operands()[0])) report = &r;
  if (!report) {
    std::cerr << "Nepoznat izveštaj „" << args.operands()[0] << "“.\n";
    return 2;
  }
  const std::optional<std::string> pdf = args.value("--pdf"), xlsx = args.value("--xlsx");
  if (pdf && xlsx) {
    std::cerr << "Navedite jedno: --pdf ili --xlsx.\n";
    return 2;
  }
  if (xlsx && !report->list) {
    std::cerr << "Izveštaj " << report->name << " nije lista: --xlsx uzimaju IspisKSTOPA, IspisObracunaKAM i IspisTrake.\n";
    return 2;
  }
  if (!xlsx && (!pdf || pdf->empty())) {
    std::cerr << "Navedite PDF datoteku: --pdf DATOTEKA.\n";
    return 2;
  }
  const char* option = nullptr;
  if (!selectionGiven(*report, args, option)) return 2;
  // The numbers are read and checked by the command line's reader.
  const std::optional<std::int64_t> key = args.number(option);
  const std::optional<std::int64_t> rb = args.number("--order");
  if (xlsx) {
    std::string sheet = *xlsx;
    if (sheet[0] != '/' && !callerFolder.empty()) sheet = callerFolder + "/" + sheet;
    if (!load(*report, *key, rb)) return 1;
    return writeList(*report, sheet, *key, out);
  }
  std::string path = *pdf;
  if (path[0] != '/' && !callerFolder.empty()) path = callerFolder + "/" + path;
  // The name as given, or with ".pdf" when it has no extension and names nothing that exists.
  path = fw::report::pdfPathFor(path);

  // The painter of the PDF files comes with the desktop toolkit, loaded for this command only.
  if (std::string why; !fw::report::hasPdfWriter() && !loadReportPainter(why)) {
    std::cerr << "PDF izlaz ne može da se učita (" << why << ").\n";
    return 1;
  }
  if (!fw::report::hasPdfWriter()) {
    std::cerr << "Ovaj program je preveden bez PDF izlaza.\n";
    return 1;
  }
  if (!load(*report, *key, rb)) return 1;
  return writeReport(std::string(report->module) == "tolvex" ? tolvex : pavren, *report, path, out);
}

}  // namespace host
