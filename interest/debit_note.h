// The debit note of a calculation (IspisZaduzenjeKAM): the interest charged to the partner, as the
// document that is sent and as the facts its posting takes over (number, dates, reference).
#pragma once
#include <cstdint>
#include <string>

#include "framework/report/resource.h"
#include "framework/ui/resource.h"
#include "host/dormat/tables.h"

extern "C" {
// Prints the debit note of the calculation in the KAMOBR buffer, for the partner in NAZIVI.
void ISPISZADUZENJEKAM();
}

namespace tolvex {

// The debit note's report and its progress window.
const fw::report::ReportResource& noteReport();
const fw::ui::WindowResource& noteProgress();

// The payment code the note asks for (promet robe i usluga).
inline constexpr int kPaymentCode = 221;

struct DebitNote {
  std::string number;       // the calculation's number, "00005"
  std::int32_t date = 0;    // the calculation's date
  std::int32_t due = 0;     // its due date when later, else the date and the firm's days to pay
  std::string reference;    // under model 97: the number with its control digits in front
  std::string purpose;      // "Kamata po knj. zaduženju 00005"
  std::string link;         // the link of its postings in the ledger: "K00005KAM"
};
DebitNote debitNote(const dormat::KamobrRecord& h);

// The interest of calculation `broj` as its lines give it, rounded to the para. Throws
// fw::DbError when the lines cannot be read.
std::int64_t interestInPara(std::int32_t broj);

// The firm's account the note asks to be paid to: the first of its own accounts; empty when it has
// none. Throws fw::DbError when they cannot be read.
std::string firmAccount();

}  // namespace tolvex
