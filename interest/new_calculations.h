// New calculations of whole cards in one run (NOVI OBRAČUNI in the calculations list, knjige
// calculate): for each partner a header numbered as the header form numbers it, the whole card
// taken over as PREUZMI CELU KARTICU takes it, and computed, all in one transaction per calculation.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/ui/resource.h"

extern "C" {
// The batch command's way in: a run begun and ended, one partner's
// calculation at a time (its number, 0 when none was made, said through the module's error
// object; the header is left in the KAMOBR buffer), and the partners with a debt on a day (each
// handed to `each`; the number of the account's other partners, or -1 when the ledger cannot be
// read). An account, a partner or an income account is given as the ledger writes it.
void* TOLVEX_BEGINCARDS();
std::int32_t TOLVEX_CALCULATECARD(void* run, const char* account, const char* partner, std::int32_t from,
                                  std::int32_t to, int rateType, int method, const char* incomeAccount);
void TOLVEX_ENDCARDS(void* run);
int TOLVEX_DEBTORS(const char* account, std::int32_t to, void (*each)(void* context, const char* partner), void* context);
}

namespace tolvex {

struct CardRequest {
  std::string account;
  std::int32_t from = 0;    // the card's first day; 0: each partner's first posting
  std::int32_t to = 0;      // the calculation's date, the card's last day
  std::uint8_t vk = 0;      // the rate type; 0: the first one, as the header form offers it
  std::uint8_t method = 0;  // KAMOBR:KONF
  std::string income;       // when given, posting is allowed to this income account
};

// The partners of the account whose card has a debit balance on `to` (postings up to that day),
// and how many of its other partners were left out. Throws fw::DbError.
struct Debtors {
  std::vector<std::string> partners;
  int skipped = 0;
};
Debtors debtorsOn(const std::string& account, std::int32_t to);

// A run of new calculations.
class CardRun {
 public:
  CardRun();
  ~CardRun();
  CardRun(const CardRun&) = delete;
  CardRun& operator=(const CardRun&) = delete;
  // One partner's calculation, made, taken over and computed in one transaction: its number, with
  // the header in the KAMOBR buffer; 0 when none was made (said, and nothing is left of it).
  std::int32_t calculate(const CardRequest& request, const std::string& partner);
};

// NOVI OBRAČUNI's window and the progress window of its run.
const fw::ui::WindowResource& noviObracuniWindow();
const fw::ui::WindowResource& izradaObracunaWindow();

// What a run of NOVI OBRAČUNI made.
struct NewCalculations {
  std::int32_t first = 0, last = 0;
  int count = 0;
};
// NOVI OBRAČUNI: asks for the account, the date, the rate type and the method, then makes a
// calculation for each partner with a debt, in a progress window. Nothing when none was made.
std::optional<NewCalculations> newCalculations();

namespace novi_obracuni {
enum : int {
  PromptKonto = 1, Konto, ButtonKonto, KontoNaziv, PromptDatum, Datum, PromptOd, Od, PromptVk, Vk, ButtonVk, VkOpis,
  Metod, MetodProst, MetodKonformni, MetodUplate, PromptPrihod, Prihod, Napomena, Ok, Cancel
};
}
// The progress window of the run.
namespace izrada_obracuna {
enum : int { Bar = 1, Cancel };
}

}  // namespace tolvex
