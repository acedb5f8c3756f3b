// The payment-order module's procedures, their windows and reports, and the entries of the main
// window that open its lists and its settings.
#include "payorders/procedures.h"

#include "payorders/creditors.h"
#include "payorders/debtor_accounts.h"
#include "payorders/ebank_export.h"
#include "payorders/open_invoices.h"
#include "payorders/order_form.h"
#include "payorders/orders.h"
#include "payorders/reports.h"
#include "payorders/series.h"
#include "payorders/settings_window.h"

namespace pavren {

using dormat::Menu;

const dormat::Procedures& procedures() {
  static const dormat::Procedures table{
      {"BrowseVirSerije", BROWSEVIRSERIJE, {browseVirSerijeWindow}, {},
       {{Menu::Virmani, Menu::Virmani, "&Serije virmana", "F5",
         "Nalozi za plaćanje po serijama, ispis i izvoz za e-banking."}}},
      {"UnosSerijeVir", UNOSSERIJEVIR, {unosSerijeVirWindow}},
      {"KopirajSerijuVir", KOPIRAJSERIJUVIR, {kopirajSerijuVirWindow}},
      {"Izrada", IZRADA, {izradaWindow}},
      {"UnosVirmana", UNOSVIRMANA, {unosVirmanaWindow}},
      {"IzOtvorenihStavki", IZOTVORENIHSTAVKI, {izOtvorenihStavkiWindow, iznosPlacanjaWindow}},
      // The file's window and the export's progress windows are the export's own making.
      {"IzaberiDatotekuEbankVIR", IZABERIDATOTEKUEBANKVIR},
      {"IspisVirmanav", ISPISVIRMANAV, {ispisVirmanavProgress}, {ispisVirmanavReport}},
      {"IspisVirmana1v", ISPISVIRMANA1V, {ispisVirmana1vProgress}, {ispisVirmana1vReport}},
      {"IspisTrake", ISPISTRAKE, {ispisTrakeProgress}, {ispisTrakeReport}},
      // The creditors are the ledger's partners: the list stands in both menus.
      {"BrowsePoverioci", BROWSEPOVERIOCI, {browsePoveriociWindow}, {},
       {{Menu::Virmani, Menu::Virmani, "&Poverioci", "F6", "Poverioci i njihovi računi."},
        {Menu::Knjigovodstvo, Menu::Knjigovodstvo, "Ko&mitenti", "F11", "Komitenti knjigovodstva i njihovi računi."}}},
      {"UnosPoverioca", UNOSPOVERIOCA, {unosPoveriocaWindow}},
      {"UpdateRPOVER", UPDATERPOVER, {updateRpoverWindow}},
      {"BrowseDuzRacuni", BROWSEDUZRACUNI, {browseDuzRacuniWindow}, {},
       {{Menu::Virmani, Menu::Virmani, "&Računi dužnika", "F7", "Računi firme sa kojih se plaća."}}},
      {"UnosDuzRacuna", UNOSDUZRACUNA, {unosDuzRacunaWindow}},
      {"PodesavanjaVirmana", PODESAVANJAVIRMANA, {podesavanjaVirmanaWindow}, {},
       {{Menu::Podesavanja, Menu::Podesavanja, "&Podešavanja virmana...", "F10", "IPS QR kod na štampanim nalozima."}}},
  };
  return table;
}

namespace {
[[maybe_unused]] const bool resources = fw::ui::declareResources([] { dormat::defineResources(procedures()); });
}  // namespace

}  // namespace pavren

extern "C" const dormat::Procedures* PAVREN_PROCEDURES() { return &pavren::procedures(); }
