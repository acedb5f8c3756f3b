// MERDAL: the ledger module beside the interest module: its lookup lists of accounts and partners,
// the partner's card with its postings, and the chart of accounts; here are its start and release.
#pragma once
#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/report/resource.h"
#include "framework/ui/resource.h"

extern "C" {
void MERDAL_INIT(fw::ErrorClass* errors, fw::IniClass* settings);
void MERDAL_KILL();
// Lookup lists, called with REQ_SELECT: the pick is left in the SINTETIK or NAZIVI buffer.
void BROWSESINTETIKESAL();
void BROWSENAZIVI();
// BrowseKARTICA: one account's and partner's postings in date order with the balance after each,
// the account and partner taken from the SKPROMET buffer (the first of the books when empty);
// UpdateSKPROMET: one posting, checked by the ledger's rules.
void BROWSEKARTICA();
void UPDATESKPROMET();
// BrowseSINTETIK and UpdateSINTETIK: the chart of accounts and one account.
void BROWSESINTETIK();
void UPDATESINTETIK();
}

namespace merdal {

// The windows of the lookup lists, the card and its posting form, the chart of accounts and its
// form, and the card's print.
const fw::ui::WindowResource& browseSintetikeWindow();
const fw::ui::WindowResource& browseNaziviWindow();
const fw::ui::WindowResource& browseKarticaWindow();
const fw::ui::WindowResource& updateSkprometWindow();
const fw::ui::WindowResource& browseSintetikWindow();
const fw::ui::WindowResource& updateSintetikWindow();
const fw::ui::WindowResource& karticaProgress();
const fw::report::ReportResource& karticaReport();

// The lookup lists' controls, in resource order.
namespace browse_sintetike {
enum : int { List = 1, Select, Close, CurrentTab, Tab1 };
}
namespace browse_nazivi {
enum : int { List = 1, Select, Close, CurrentTab, TabSifra, TabNaziv };
}
namespace browse_kartica {
enum : int {
  PromptKonto = 1, Konto, ButtonKonto, KontoNaziv, PromptPartner, Partner, ButtonPartner, PartnerNaziv, PromptOd, Od,
  PromptDo, Do, List, Select, View, Insert, Change, Delete, ButtonIspis, PromptDonos, Donos, PromptUkupno, UkDuguje,
  UkPotrazuje, PromptSaldo, Saldo, Close, Help
};
}
namespace update_skpromet {
enum : int {
  CurrentTab = 1, Tab1, PromptKonto, Konto, PromptPartner, Partner, PromptNalog, Nalog, PromptDokument, Dokument,
  PromptVrsta, Vrsta, PromptDatum, Datum, PromptValuta, Valuta, PromptOpis, Opis, PromptDuguje, Duguje, PromptPotrazuje,
  Potrazuje, Ok, Cancel, Help
};
}
namespace browse_sintetik {
enum : int { List = 1, Select, View, Insert, Change, Delete, CurrentTab, Tab1, Close, Help };
}
namespace update_sintetik {
enum : int { CurrentTab = 1, Tab1, PromptKonto, Konto, PromptNaziv, Naziv, Ok, Cancel, Help };
}

struct State {
  int initCalls = 0;
  int killCalls = 0;
  fw::ErrorClass* lastErrors = nullptr;  // the arguments of the last MERDAL_INIT, as received
  fw::IniClass* lastSettings = nullptr;
  fw::ErrorClass* errors = nullptr;      // current objects: the host's where given
  fw::IniClass* settings = nullptr;
};

State& state();

// The objects the ledger module's windows report and keep their settings through: the host's
// once MERDAL_INIT has handed them over, the module's own before.
fw::ErrorClass& errors();
fw::IniClass& settings();

}  // namespace merdal
