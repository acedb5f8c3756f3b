// The open-item list a new calculation takes a document from (PreuzmiStavkeKAM), the postings of
// one document (VidiStavkeOKAM), their scratch tables, and the numbers of their controls.
#pragma once
#include <string>

#include "framework/data/view.h"
#include "framework/ui/resource.h"
#include "host/dormat/open_items.h"

extern "C" {
// Called with REQ_SELECT: the chosen document is left in IZB_VRSTAVEZE, IZB_VEZA and IZB_OPIS.
void PREUZMISTAVKEKAM();
}

namespace tolvex {

// The open-item list, the progress window while it is built, and one document's postings.
const fw::ui::WindowResource& preuzmiStavkeWindow();
const fw::ui::WindowResource& queryProgressWindow();
const fw::ui::WindowResource& vidiStavkeWindow();

// The postings of the document in the OSTAVKE buffer, for the partner in the NAZIVI buffer.
void vidiStavkeOKAM();

// The scratch tables' names of one opening (the ledger's, host/dormat/open_items.h).
using dormat::namedScratchTables;
using dormat::scratchName;

class TakeoverSql;

// The open-item list's tables for the account and partner in the KAMOBR buffer, built a step at a
// time as its progress window shows it: step 0 makes the two scratch tables (false, reported, when
// they cannot be made), steps 1 to 8 run the statements. The balance and the documents report a
// failure and the build goes on with what the tables hold; a failed update leaves the values of
// the insert, and says so once.
class OpenItems {
 public:
  static constexpr int kSteps = 9;
  bool step(int n);
  // Closes and drops both tables.
  static void drop();

 private:
  const TakeoverSql* sql_ = nullptr;
  bool updateFailed_ = false;
};

// The open amount of a list's documents: debits less credits over every row of its range.
double openAmount(fw::View& documents);

namespace preuzmi_stavke {
enum : int { List = 1, Select, ButtonVidiStavke, UkOtvoreno, CurrentTab, Tab1, Sintetika, Analitika, Naziv, Close, Help };
}
// The progress window while the list is built.
namespace query_progress {
enum : int { Bar = 1 };
}
namespace vidi_stavke {
enum : int {
  Naziv = 1, PromptOd, List, CurrentTab, Tab1, Adresa, Sediste, PromptDo, Sintetika, Analitika, OdDatuma, Calendar,
  DoDatuma, Calendar2, Close, Help, TrStanje, UkDug, UkPot, PromptSaldo
};
}

}  // namespace tolvex
