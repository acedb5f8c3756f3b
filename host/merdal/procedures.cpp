// The ledger module's procedures and the entries of the main window's ledger menu that open them.
#include "host/merdal/procedures.h"

#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"

namespace merdal {

using dormat::Menu;

const dormat::Procedures& procedures() {
  static const dormat::Procedures table{
      {"BrowseSintetikeSAL", BROWSESINTETIKESAL, {browseSintetikeWindow}},
      {"BrowseNAZIVI", BROWSENAZIVI, {browseNaziviWindow}},
      // The card prints itself (IspisKartice): its progress window and report come with it.
      {"BrowseKARTICA", BROWSEKARTICA, {browseKarticaWindow, karticaProgress}, {karticaReport},
       {{Menu::Knjigovodstvo, Menu::Knjigovodstvo, "&Kartica komitenta", "F4",
         "Knjiženja komitenta, sa saldom i zbirovima.",
         // From the menu the card starts at the chart's first account, not at a row left in the buffer.
         [] { dormat::SKPROMET_DEF().clear(); }}}},
      {"UpdateSKPROMET", UPDATESKPROMET, {updateSkprometWindow}},
      {"BrowseSINTETIK", BROWSESINTETIK, {browseSintetikWindow}, {},
       {{Menu::Knjigovodstvo, Menu::Knjigovodstvo, "Kontni &plan", "F12",
         "Sintetička konta na kojima se vode kartice."}}},
      {"UpdateSINTETIK", UPDATESINTETIK, {updateSintetikWindow}},
  };
  return table;
}

namespace {
[[maybe_unused]] const bool resources = fw::ui::declareResources([] { dormat::defineResources(procedures()); });
}  // namespace

}  // namespace merdal

extern "C" const dormat::Procedures* MERDAL_PROCEDURES() { return &merdal::procedures(); }
