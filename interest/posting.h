// The posting of a calculation's interest into the ledger (KnjizenjeKAM) and its reversal: the
// partner's account debited and the income account credited under the debit note, and the two
// reversing postings of a storno, each in one transaction, so the ledger always balances.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/dormat/tables.h"

extern "C" {
// Posts the calculation in the KAMOBR buffer, after asking.
void KNJIZENJEKAM();
// knjige post: posts calculation `broj` (or reverses its posting) without windows; 0 when it was
// done, 1 when it was refused or failed (said through the module's error object).
int TOLVEX_POSTCALCULATION(std::int32_t broj, int reverse);
}

namespace tolvex {

// Reverses the posting of the calculation in the KAMOBR buffer, after asking (STORNO KNJIŽENJA).
void stornoKnjizenja();

// What the calculation `h` lacks to be posted: posting allowed, an income account, interest; empty
// when it lacks nothing. Throws fw::DbError when its lines cannot be read.
std::string missingForPosting(const dormat::KamobrRecord& h);

// The posting of calculation `broj` that stands in the ledger (not reversed), when there is one.
struct LedgerPosting {
  int sequence = 0;          // 1 for the first posting, 2 for the one after its storno ...
  std::int32_t date = 0;     // the debit note's date
  double amount = 0;
  std::string voucher;       // "K00005"
};
std::optional<LedgerPosting> standingPosting(std::int32_t broj);

// Posts (or reverses the posting of) the calculation in the KAMOBR buffer in one transaction; the
// buffer gets the header as written. False, said, when it is refused or fails; nothing is written then.
bool post(bool reverse);

// Whether calculation `broj` is posted as the books hold it now (its flag).
bool postedNow(std::int32_t broj);

}  // namespace tolvex
