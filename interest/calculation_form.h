// The form of one calculation header (UpdateKAMOBR): the next free number for a new calculation,
// and after it is saved the take-over of a document's postings or of the whole card; the numbers
// of its controls.
#pragma once
#include <cstdint>
#include <string>

#include "framework/data/database.h"
#include "framework/ui/resource.h"
#include "host/dormat/tables.h"

extern "C" {
void UPDATEKAMOBR();
}

namespace tolvex {

class TakeoverSql;

// The changes of the saved calculation in the KAMOBR buffer taken from the ledger, in one
// transaction: the postings of one document (its link kind and link), or of the whole card the
// debits due (by their posting date where they have no due date) and the credits posted from
// `from` to the calculation's date. False, with the failure reported and no change taken, when a
// statement fails or the range holds no day.
bool takeOverDocument(const std::string& vrstaVeze, const std::string& veza);
bool takeOverCard(std::int32_t from);
// The whole card's changes of the saved calculation `h` from `from` to its date, as takeOverCard
// takes them, inside the caller's transaction. Throws fw::DbError.
void insertCardChanges(fw::Database& db, const TakeoverSql& sql, const dormat::KamobrRecord& h, std::int32_t from);
// A code as the ledger keeps it: digits padded with leading zeros to the code's width.
std::string zeroPadded(const std::string& typed, std::size_t width);
// Why the card from `from` to `to` would take nothing (the first day after the last), or nothing
// when the range holds days.
std::string emptyCardRange(std::int32_t from, std::int32_t to);

const fw::ui::WindowResource& updateKamobrWindow();

namespace update_kamobr {
enum : int {
  CurrentTab = 1, TabGeneral, PromptBroj, Broj, PromptSintetika, Sintetika, ButtonSintetika, PromptAnalitika, Analitika,
  ButtonAnalitika, Naziv, PromptDatum, Datum, PromptValuta, Valuta, OdDatuma, ButtonPreuzmiRacun, ButtonPreuzmiKarticu,
  PromptOd, PromptOpis, Opis, PromptVk, Vk, ButtonVk, VkOpis, Konf, Knjizi, TabKontiranje, LabelKonto, PromptSinpri,
  Sinpri, ButtonSinpri, PromptAnapri, Anapri, Ok, Cancel, Help, ButtonKartica,
  // The methods of the option group Konf: simple, conformal, simple with payments to interest first.
  MetodProst, MetodKonformni, MetodUplate
};
}

}  // namespace tolvex
