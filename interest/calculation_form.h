// The form of one calculation header (UpdateKAMOBR): the next free number for a new calculation,
// and after it is saved the take-over of a document's postings or of the whole card; the numbers
// of its controls.
#pragma once
#include <cstdint>
#include <string>

extern "C" {
void UPDATEKAMOBR();
}

namespace tolvex {

// The changes of the saved calculation in the KAMOBR buffer taken from the ledger, in one
// transaction: the postings of one document (its link kind and link), or of the whole card the
// debits due and the credits posted from `from` to the calculation's date. False, with the
// failure reported and no change taken, when a statement fails.
bool takeOverDocument(const std::string& vrstaVeze, const std::string& veza);
bool takeOverCard(std::int32_t from);

namespace update_kamobr {
enum : int {
  CurrentTab = 1, TabGeneral, PromptBroj, Broj, PromptSintetika, Sintetika, ButtonSintetika, PromptAnalitika, Analitika,
  ButtonAnalitika, Naziv, PromptDatum, Datum, PromptValuta, Valuta, OdDatuma, ButtonPreuzmiRacun, ButtonPreuzmiKarticu,
  PromptOd, PromptOpis, Opis, PromptVk, Vk, ButtonVk, VkOpis, Konf, Knjizi, TabKontiranje, LabelKonto, PromptSinpri,
  Sinpri, ButtonSinpri, PromptAnapri, Anapri, Ok, Cancel, Help, ButtonKartica
};
// The procedures the form calls through RUN: the account list, the partner list, the rate types.
enum : int { ListSintetike = 1, ListNazivi, ListVrste };
}

}  // namespace tolvex
