// The tables of procedures of the modules and of the program: each export spelt as its name, every
// window and report of the program shown by a procedure of the tables, exactly the ones reviewed
// below, every procedure reached from the main window, and the main window's entries in their order.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/report/resource.h"
#include "framework/ui/resource.h"
#include "framework/ui/windowmanager.h"
#include "host/app/procedures.h"
#include "host/merdal/merdal.h"
#include "host/merdal/procedures.h"
#include "interest/posting.h"
#include "interest/procedures.h"
#include "interest/rate_windows.h"
#include "payorders/procedures.h"

namespace {

std::vector<const dormat::Procedures*> moduleTables() {
  return {&tolvex::procedures(), &merdal::procedures(), &pavren::procedures()};
}

// Every row of every table, the program's own included.
std::map<std::string, const dormat::Procedure*> everyRow() {
  std::map<std::string, const dormat::Procedure*> rows;
  for (const dormat::Procedures* t : moduleTables())
    for (const dormat::Procedure& p : *t) EXPECT_TRUE(rows.emplace(p.name, &p).second) << p.name << " twice";
  for (const host::HostProcedure& h : host::hostProcedures())
    EXPECT_TRUE(rows.emplace(h.procedure.name, &h.procedure).second) << h.procedure.name << " twice";
  return rows;
}

// How the user reaches each procedure: from the main window's menus and start panel, at the first
// start, through the window of another procedure, or not at all from this program: an export the
// modules offer a host that edits one record in a form, where this program's list edits it in place.
constexpr const char* kMenu = "meni";
constexpr const char* kFirstStart = "prvo pokretanje";
constexpr const char* kExportOnly = "samo izvoz";
struct Reached {
  const char* procedure;
  const char* from;
};
const Reached kReached[] = {
    {"BrowseVKAM", kMenu},
    {"UpdateVKAM", "BrowseVKAM"},
    {"BrowseKSTOPE", "BrowseVKAM"},
    {"UpdateKSTOPE", "BrowseKSTOPE"},
    {"IspisKSTOPA", "BrowseKSTOPE"},
    {"BrowseKAMOBR", kMenu},
    {"UpdateKAMOBR", "BrowseKAMOBR"},
    {"PreuzmiStavkeKAM", "UpdateKAMOBR"},
    {"BrowsePromeneKAM", "BrowseKAMOBR"},
    {"UpdateKAMPRO", "BrowsePromeneKAM"},
    {"ObracunKAM", "BrowsePromeneKAM"},
    {"VidiObracunKAM", "BrowseKAMOBR"},
    {"IspisObracunaKAM", "BrowseKAMOBR"},
    {"IspisKamObr", "BrowsePromeneKAM"},
    {"IspisZaduzenjeKAM", "BrowseKAMOBR"},
    {"KnjizenjeKAM", "BrowseKAMOBR"},
    {"BrowseSintetikeSAL", "UpdateKAMOBR"},
    {"BrowseNAZIVI", "UpdateKAMOBR"},
    {"BrowseKARTICA", kMenu},
    {"UpdateSKPROMET", "BrowseKARTICA"},
    {"BrowseSINTETIK", kMenu},
    {"UpdateSINTETIK", "BrowseSINTETIK"},
    {"BrowseVirSerije", kMenu},
    {"UnosSerijeVir", "BrowseVirSerije"},
    {"KopirajSerijuVir", "BrowseVirSerije"},
    {"Izrada", "BrowseVirSerije"},
    {"UnosVirmana", "Izrada"},
    {"IzOtvorenihStavki", "Izrada"},
    {"IzaberiDatotekuEbankVIR", "Izrada"},
    {"IspisVirmanav", "Izrada"},
    {"IspisVirmana1v", "Izrada"},
    {"IspisTrake", "Izrada"},
    {"BrowsePoverioci", kMenu},
    {"UnosPoverioca", "BrowsePoverioci"},
    {"UpdateRPOVER", kExportOnly},
    {"BrowseDuzRacuni", kMenu},
    {"UnosDuzRacuna", kExportOnly},
    {"PodesavanjaVirmana", kMenu},
    {"UpdateFirma", kMenu},
    {"NoveKnjige", kFirstStart},
    {"UpdateBaza", kMenu},
    {"UvozKnjigovodstva", kMenu},
    {"RezervnaKopija", kMenu},
    {"VracanjeIzKopije", kMenu},
    {"UvozStopa", kMenu},
};

// Every window and report of the program, and the procedure through whose window the user gets to it.
struct Shown {
  const char* group;
  const char* name;
  const char* procedure;
};
const Shown kWindows[] = {
    {"framework$query", "UPIT$QUERYWINDOW", "Izrada"},  // the query of the orders' list
    {"knjige$knjige001", "BAZA$FORM", "UpdateBaza"},
    {"knjige$knjige001", "FIRMA$FORM", "UpdateFirma"},
    {"knjige$knjige001", "NOVEKNJIGE$FORM", "NoveKnjige"},
    {"knjige$knjige001", "REZERVNAKOPIJA$FORM", "RezervnaKopija"},
    {"knjige$knjige001", "UVOZKNJIGOVODSTVA$FORM", "UvozKnjigovodstva"},
    {"knjige$knjige001", "UVOZSTOPA$FORM", "UvozStopa"},
    {"knjige$knjige001", "UVOZUTOKU$WINDOW", "UvozKnjigovodstva"},
    {"knjige$knjige001", "VRACANJEKOPIJE$FORM", "VracanjeIzKopije"},
    {"merdal$merdal001", "NAZIVI$QUICKWINDOW", "BrowseNAZIVI"},
    {"merdal$merdal001", "SINTETIKE$QUICKWINDOW", "BrowseSintetikeSAL"},
    {"merdal$merdal002", "FSINTETIK$QUICKWINDOW", "UpdateSINTETIK"},
    {"merdal$merdal002", "KARTICA$PROGRESSWINDOW", "BrowseKARTICA"},
    {"merdal$merdal002", "KARTICA$QUICKWINDOW", "BrowseKARTICA"},
    {"merdal$merdal002", "SINTETIK$QUICKWINDOW", "BrowseSINTETIK"},
    {"merdal$merdal002", "SKPROMET$QUICKWINDOW", "UpdateSKPROMET"},
    {"pavren$pavren001", "OTVORENE$QUICKWINDOW", "IzOtvorenihStavki"},
    {"pavren$pavren001", "P105$PROGRESSWINDOW", "IspisTrake"},
    {"pavren$pavren001", "P21$QUICKWINDOW", "BrowseDuzRacuni"},
    {"pavren$pavren001", "P31$QUICKWINDOW", "BrowsePoverioci"},
    {"pavren$pavren001", "P46$QUICKWINDOW", "BrowseVirSerije"},
    {"pavren$pavren001", "P68$QUICKWINDOW", "Izrada"},
    {"pavren$pavren002", "IZNOS$FORM", "IzOtvorenihStavki"},
    {"pavren$pavren002", "KOPIRAJ$FORM", "KopirajSerijuVir"},
    {"pavren$pavren002", "P1$QUICKWINDOW", "UnosSerijeVir"},
    {"pavren$pavren002", "P11$QUICKWINDOW", "UnosDuzRacuna"},
    {"pavren$pavren002", "P20$PROGRESSWINDOW", "IspisVirmana1v"},
    {"pavren$pavren002", "P28$PROGRESSWINDOW", "IspisVirmanav"},
    {"pavren$pavren002", "P36$PROGRESSWINDOW", "Izrada"},  // the export of a series, two layouts
    {"pavren$pavren002", "P42$PROGRESSWINDOW", "Izrada"},
    {"pavren$pavren002", "P48$QUICKWINDOW", "IzaberiDatotekuEbankVIR"},
    {"pavren$pavren002", "P59$QUICKWINDOW", "UpdateRPOVER"},
    {"pavren$pavren002", "P83$QUICKWINDOW", "UnosVirmana"},
    {"pavren$pavren002", "P96$QUICKWINDOW", "UnosPoverioca"},
    {"pavren$pavren002", "PODESAVANJA$FORM", "PodesavanjaVirmana"},
    {"tolvex$tolvex001", "P19$QUICKWINDOW", "BrowseVKAM"},
    {"tolvex$tolvex001", "P33$QUICKWINDOW", "BrowseKAMOBR"},
    {"tolvex$tolvex001", "P36$QUICKWINDOW", "BrowseKAMOBR"},  // its new calculations, and their progress
    {"tolvex$tolvex001", "P36$WINDOWP", "BrowseKAMOBR"},
    {"tolvex$tolvex001", "P51$QUICKWINDOW", "UpdateVKAM"},
    {"tolvex$tolvex001", "P60$QUICKWINDOW", "BrowseKSTOPE"},
    {"tolvex$tolvex001", "P74$QUICKWINDOW", "UpdateKSTOPE"},
    {"tolvex$tolvex001", "P85$PROGRESSWINDOW", "IspisKSTOPA"},
    {"tolvex$tolvex002", "P1$QUICKWINDOW", "UpdateKAMOBR"},
    {"tolvex$tolvex002", "P13$PROGRESSWINDOW", "IspisObracunaKAM"},
    {"tolvex$tolvex002", "P21$QUICKWINDOW", "VidiObracunKAM"},
    {"tolvex$tolvex002", "P34$QUICKWINDOW", "BrowsePromeneKAM"},
    {"tolvex$tolvex002", "P49$QUICKWINDOW", "UpdateKAMPRO"},
    {"tolvex$tolvex002", "P58$WINDOWP", "ObracunKAM"},
    {"tolvex$tolvex002", "P64$QUICKWINDOW", "PreuzmiStavkeKAM"},
    {"tolvex$tolvex002", "P64$WINDOWP", "PreuzmiStavkeKAM"},
    {"tolvex$tolvex002", "P80$QUICKWINDOW", "PreuzmiStavkeKAM"},  // one document's postings
    {"tolvex$tolvex003", "P1$PROGRESSWINDOW", "IspisKamObr"},
    {"tolvex$tolvex003", "P7$PROGRESSWINDOW", "IspisZaduzenjeKAM"},
};
const Shown kReports[] = {
    {"merdal$merdal002", "KARTICA$REPORT", "BrowseKARTICA"},
    {"pavren$pavren001", "P105$REPORT", "IspisTrake"},
    {"pavren$pavren002", "P20$REPORT", "IspisVirmana1v"},
    {"pavren$pavren002", "P28$REPORT", "IspisVirmanav"},
    {"tolvex$tolvex001", "P85$REPORT", "IspisKSTOPA"},
    {"tolvex$tolvex002", "P13$REPORT", "IspisObracunaKAM"},
    {"tolvex$tolvex003", "P1$REPORT", "IspisKamObr"},
    {"tolvex$tolvex003", "P7$REPORT", "IspisZaduzenjeKAM"},
};

using Place = std::pair<std::string, std::string>;

TEST(Procedures, EachExportIsItsProceduresNameInCapitals) {
  for (const dormat::Procedures* t : moduleTables())
    for (const dormat::Procedure& p : *t) {
      SCOPED_TRACE(p.name);
      ASSERT_NE(p.function, nullptr);
      EXPECT_EQ(dlsym(RTLD_DEFAULT, dormat::exportName(p.name).c_str()), reinterpret_cast<void*>(p.function));
    }
  EXPECT_EQ(dormat::exportName("IspisVirmana1v"), "ISPISVIRMANA1V");
}

TEST(Procedures, EveryProcedureIsReachedFromTheMainWindow) {
  const auto rows = everyRow();
  std::map<std::string, std::string> reached;
  for (const Reached& r : kReached) EXPECT_TRUE(reached.emplace(r.procedure, r.from).second) << r.procedure;
  for (const auto& [name, row] : rows) EXPECT_EQ(reached.count(name), 1u) << name << " is in a table, not reviewed";
  for (const auto& [name, from] : reached) {
    SCOPED_TRACE(name);
    ASSERT_EQ(rows.count(name), 1u) << "reviewed, in no table";
    // The menu's procedures are those with a menu place, and only they.
    EXPECT_EQ(from == kMenu, !rows.at(name)->menu.empty());
    // A chain of windows leads back to the menu.
    std::string at = name;
    for (int steps = 0; reached.count(at) && reached.at(at) != kMenu && steps < 10; ++steps) {
      const std::string& before = reached.at(at);
      if (before == kFirstStart || before == kExportOnly) break;
      ASSERT_EQ(reached.count(before), 1u) << "reached from " << before << ", which is no procedure";
      at = before;
    }
    const std::string& last = reached.at(at);
    EXPECT_TRUE(last == kMenu || last == kFirstStart || last == kExportOnly) << "no way from the menu to " << name;
  }
}

TEST(Procedures, TheWindowsAndReportsOfTheProgramAreExactlyTheReviewedOnes) {
  const auto rows = everyRow();
  std::map<Place, std::string> windows, reports;
  for (const Shown& s : kWindows) EXPECT_TRUE(windows.emplace(Place{s.group, s.name}, s.procedure).second) << s.name;
  for (const Shown& s : kReports) EXPECT_TRUE(reports.emplace(Place{s.group, s.name}, s.procedure).second) << s.name;
  std::set<Place> defined, printed;
  for (const fw::ui::WindowResource* w : fw::ui::allWindows())
    if (w->group.rfind("test$", 0) != 0) defined.insert({w->group, w->name});
  for (const fw::report::ReportResource* r : fw::report::allReports())
    if (r->group.rfind("test$", 0) != 0) printed.insert({r->group, r->name});
  // A window nobody reaches fails, as a reviewed window that is not there.
  for (const Place& p : defined) EXPECT_EQ(windows.count(p), 1u) << p.first << " " << p.second << " is reached by nobody";
  for (const auto& [p, procedure] : windows) EXPECT_EQ(defined.count(p), 1u) << p.first << " " << p.second << " is not there";
  for (const Place& p : printed) EXPECT_EQ(reports.count(p), 1u) << p.first << " " << p.second << " is printed by nobody";
  for (const auto& [p, procedure] : reports) EXPECT_EQ(printed.count(p), 1u) << p.first << " " << p.second << " is not there";
  // Each table's windows and reports are reviewed under their own procedure.
  for (const auto& [name, row] : rows) {
    SCOPED_TRACE(name);
    for (dormat::WindowDefiner w : row->windows) {
      const fw::ui::WindowResource& r = w();
      const auto it = windows.find({r.group, r.name});
      ASSERT_NE(it, windows.end()) << r.name;
      EXPECT_EQ(it->second, name) << r.name;
    }
    for (dormat::ReportDefiner d : row->reports) {
      const fw::report::ReportResource& r = d();
      const auto it = reports.find({r.group, r.name});
      ASSERT_NE(it, reports.end()) << r.name;
      EXPECT_EQ(it->second, name) << r.name;
    }
    // A menu entry opens a window that is there.
    if (!row->menu.empty()) {
      EXPECT_FALSE(row->windows.empty());
    }
  }
  for (const auto& [p, procedure] : windows) EXPECT_EQ(rows.count(procedure), 1u) << procedure;
  for (const auto& [p, procedure] : reports) EXPECT_EQ(rows.count(procedure), 1u) << procedure;
}

// The order of the entries and their keys, as the main window's help says them.
TEST(Procedures, TheMainWindowsEntriesStandInTheirMenusInTheOrderOfTheirKeys) {
  const std::vector<host::MenuEntry> entries = host::menuEntries(moduleTables());
  EXPECT_EQ(host::keysHelp(entries),
            "F2: vrste kamatnih stopa; F3: obračuni kamata.\n"
            "F5: serije virmana; F6: poverioci; F7: računi dužnika.\n"
            "F4: kartica komitenta; F11: komitenti; F12: kontni plan.\n"
            "F8: podaci o firmi; F9: baza podataka; F10: podešavanja virmana; Ctrl+U: uvoz iz knjigovodstva; "
            "Ctrl+B: rezervna kopija knjiga; Ctrl+R: vraćanje knjiga iz kopije.\n");
  std::vector<std::string> names;
  for (const host::MenuEntry& e : entries) names.push_back(e.procedure->name);
  const std::vector<std::string> expected{"BrowseVKAM",      "BrowseKAMOBR",  "UvozStopa",         "BrowseVirSerije",
                                          "BrowsePoverioci", "BrowseDuzRacuni", "BrowseKARTICA",   "BrowsePoverioci",
                                          "BrowseSINTETIK",  "UpdateFirma",   "UpdateBaza",        "PodesavanjaVirmana",
                                          "UvozKnjigovodstva", "RezervnaKopija", "VracanjeIzKopije"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(host::plainText("&Podešavanja virmana..."), "Podešavanja virmana");
}

// A procedure a table lacks, and a call a window does not make, are program faults found at once.
TEST(Procedures, AProcedureOutsideItsTableOrItsWindowsCallsIsAProgramFault) {
  EXPECT_THROW(dormat::procedureOf(pavren::procedures(), BROWSEVKAM), std::logic_error);
  EXPECT_THROW(host::declaredWith(tolvex::browseVkamWindow), std::logic_error);
  const dormat::Procedure& row = tolvex::declared(BROWSEVKAM);
  fw::ErrorClass errors;
  fw::IniClass settings;
  fw::ui::WindowManager wm(row.window(), {}, errors, settings);
  wm.setCalls({UPDATEVKAM, BROWSEKSTOPE});
  EXPECT_EQ(wm.callNumber(BROWSEKSTOPE), 2);
  EXPECT_THROW(wm.callNumber(UPDATEKSTOPE), std::logic_error);
  EXPECT_THROW(tolvex::declared(KNJIZENJEKAM).window(), std::logic_error);  // it has no window
}

}  // namespace
