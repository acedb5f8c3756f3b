// The form of one calculation header (UpdateKAMOBR): the next free number for a new calculation,
// and after it is saved the take-over of a document's postings or of the whole card; the numbers
// of its controls.
#pragma once

extern "C" {
void UPDATEKAMOBR();
}

namespace tolvex {

namespace update_kamobr {
enum : int {
  CurrentTab = 1, TabGeneral, PromptBroj, Broj, PromptSintetika, Sintetika, ButtonSintetika, PromptAnalitika, Analitika,
  ButtonAnalitika, Naziv, PromptDatum, Datum, PromptValuta, Valuta, OdDatuma, ButtonPreuzmiRacun, ButtonPreuzmiKarticu,
  PromptOd, PromptOpis, Opis, PromptVk, Vk, ButtonVk, VkOpis, Konf, Knjizi, TabKontiranje, LabelKonto, PromptSinpri,
  Sinpri, ButtonSinpri, PromptAnapri, Anapri, Ok, Cancel, Help
};
// The procedures the form calls through RUN: the account list, the partner list, the rate types.
enum : int { ListSintetike = 1, ListNazivi, ListVrste };
}

}  // namespace tolvex
