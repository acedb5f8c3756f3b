// The interest module's procedures, their windows and reports, and the entries of the main window
// that open its lists.
#include "interest/procedures.h"

#include "interest/calculation_form.h"
#include "interest/calculation_view.h"
#include "interest/calculations.h"
#include "interest/changes.h"
#include "interest/debit_note.h"
#include "interest/engine.h"
#include "interest/new_calculations.h"
#include "interest/posting.h"
#include "interest/rate_windows.h"
#include "interest/reports.h"
#include "interest/takeover.h"

namespace tolvex {

using dormat::Menu;

// A row gives, in order, the export's name, its function, its windows, its reports and its entries
// in the main window. Only the two browse rows with menu entries carry an empty report list: it
// keeps the entries in the fifth place, so it must stay even though those procedures print
// nothing.
const dormat::Procedures& procedures() {
  // Built on the first call and not at load, so the initializer of `resources` below can use the
  // table whatever order the program's static objects are set up in.
  static const dormat::Procedures table{
      {"BrowseVKAM", BROWSEVKAM, {browseVkamWindow}, {},
       {{Menu::Kamate, Menu::Kamate, "&Vrste kamatnih stopa", "F2",
         "Vrste kamata i njihove stope po datumima, ispis stopa."}}},
      {"UpdateVKAM", UPDATEVKAM, {updateVkamWindow}},
      {"BrowseKSTOPE", BROWSEKSTOPE, {browseKstopeWindow}},
      {"UpdateKSTOPE", UPDATEKSTOPE, {updateKstopeWindow}},
      {"IspisKSTOPA", ISPISKSTOPA, {kstopeProgress}, {kstopeReport}},
      {"BrowseKAMOBR", BROWSEKAMOBR, {browseKamobrWindow, noviObracuniWindow, izradaObracunaWindow}, {},
       {{Menu::Kamate, Menu::Kamate, "&Obračuni kamata", "F3", "Zatezna kamata na dugovanja partnera."}}},
      {"UpdateKAMOBR", UPDATEKAMOBR, {updateKamobrWindow}},
      {"PreuzmiStavkeKAM", PREUZMISTAVKEKAM, {preuzmiStavkeWindow, queryProgressWindow, vidiStavkeWindow}},
      {"BrowsePromeneKAM", BROWSEPROMENEKAM, {browsePromeneWindow}},
      {"UpdateKAMPRO", UPDATEKAMPRO, {updateKamproWindow}},
      // The engine shows its notice in a window of its own making.
      {"ObracunKAM", OBRACUNKAM},
      {"VidiObracunKAM", VIDIOBRACUNKAM, {vidiObracunWindow}},
      {"IspisObracunaKAM", ISPISOBRACUNAKAM, {kamstaProgress}, {kamstaReport}},
      {"IspisKamObr", ISPISKAMOBR, {kamproProgress}, {kamproReport}},
      {"IspisZaduzenjeKAM", ISPISZADUZENJEKAM, {noteProgress}, {noteReport}},
      {"KnjizenjeKAM", KNJIZENJEKAM},
  };
  return table;
}

namespace {
// Nothing reads this flag; it exists so that its initializer registers the module's resources when
// the module is loaded.
[[maybe_unused]] const bool resources = fw::ui::declareResources([] { dormat::defineResources(procedures()); });
}  // namespace

}  // namespace tolvex

// The caller gets the address of the one static table and must not free it.
extern "C" const dormat::Procedures* TOLVEX_PROCEDURES() { return &tolvex::procedures(); }
