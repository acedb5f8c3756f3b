// The creditors and their bank accounts: the partner list with each partner's accounts, the
// partner form and the account form, and the numbers of their controls (resource order).
#pragma once
#include "framework/ui/resource.h"

extern "C" {
// BrowsePoverioci: partners with their accounts, edited in place; with REQ_SELECT the lookup that
// leaves the chosen partner in the NAZIVI buffer.
void BROWSEPOVERIOCI();
// UnosPoverioca: one NAZIVI record (code, name, address, seat, tax number).
void UNOSPOVERIOCA();
// UpdateRPOVER: one RPOVER record (the account).
void UPDATERPOVER();
}

namespace pavren {

const fw::ui::WindowResource& browsePoveriociWindow();
const fw::ui::WindowResource& unosPoveriocaWindow();
const fw::ui::WindowResource& updateRpoverWindow();

namespace browse_poverioci {
enum : int {
  List = 1, Select, Insert, Change, Delete, Accounts, Panel, Naziv, AccInsert, AccChange, AccDelete, Adresa, Sediste,
  Pib, PibPrompt, CurrentTab, TabNaziv, TabSifra, Close, Help
};
}
namespace unos_poverioca {
enum : int {
  CurrentTab = 1, Tab1, PromptSifra, Sifra, PromptNaziv, Naziv, PromptAdresa, Adresa, PromptSediste, Sediste,
  PromptPib, Pib, Ok, Cancel, Help
};
}
namespace update_rpover {
enum : int { CurrentTab = 1, Tab1, PromptRacun, Racun, Ok, Cancel, Help };
}

}  // namespace pavren
