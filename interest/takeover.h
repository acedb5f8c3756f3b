// The open-item list a new calculation takes a document from (PreuzmiStavkeKAM), the postings of
// one document (VidiStavkeOKAM), their scratch tables, and the numbers of their controls.
#pragma once
#include <string>

extern "C" {
// Called with REQ_SELECT: the chosen document is left in IZB_VRSTAVEZE, IZB_VEZA and IZB_OPIS.
void PREUZMISTAVKEKAM();
}

namespace tolvex {

// The postings of the document in the OSTAVKE buffer, for the partner in the NAZIVI buffer.
void vidiStavkeOKAM();

// The scratch tables' names of one opening: the connection-local "#zzz_tmp_sban" and
// "#zzz_tmp_oban", or, when the eighth character of OP_SISTEM is "X", tables of names drawn for
// this opening (today's day number, the time of day in hundredths, a random number).
bool namedScratchTables();
std::string scratchName(const std::string& stem);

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
