// The e-bank export of a series of payment orders: the window that asks for the file's name, the
// export through a progress window, and the same export without windows for batch commands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "payorders/ebank_lines.h"

extern "C" {
// IzaberiDatotekuEbankVIR: asks for the export file's name in EXP_DAT, with its whole path,
// proposing the series' own name (the payroll's when a payroll is in the OBRACUNI buffer) in the
// folder of the last export. RESP_COMPLETED with the name taken, RESP_CANCELLED otherwise.
void IZABERIDATOTEKUEBANKVIR();
// ExportVir2Halcom and ExportVir2Office: the orders of the series in the SERIJE buffer, filtered by
// QUERYRESULT, into the file named in IzaberiDatotekuEbankVIR; a series exported before asks
// first. The number of orders the list shows and their total come from the list and are not
// needed here.
void EXPORTVIR2HALCOM(std::int32_t listed, double total);
void EXPORTVIR2OFFICE(std::int32_t listed, double total);

// An order left out of the file, or written with a doubt: its number, creditor, account and the
// reason (UTF-8).
typedef void (*PavrenLeftOut)(void* context, int rb, const char* creditor, const char* account, const char* reason);
// The export without windows. format: "halcom" or "office" (any case); query: filter language or
// null; again: a series exported before is exported again (else refused). Failures are reported
// through the module's error object. Returns 0 when the file is complete, 1 when it is not (or
// was not made), 2 for an unknown format name, 4 for a series exported before; *written (when not
// null) gets the number of orders written, leftOut (when not null) each order left out and
// doubtful each order written whose account fails its control number or that probably pays
// again what another order pays.
int PAVREN_EXPORTEBANK(std::int32_t series, const char* format, const char* file, const char* query, int again,
                       long* written, PavrenLeftOut leftOut, PavrenLeftOut doubtful, void* context);
}

namespace pavren {

// Orders the progress window writes per tick of its timer (ten ticks a second).
inline constexpr int kExportBatch = 200;

struct ExportRequest {
  EbankFormat format = EbankFormat::Halcom;
  std::int16_t series = 0;  // VIR:BROJ of the orders
  std::string file;         // a name without a folder is in the current folder
  std::string query;        // filter language over VIR: fields; blank for every order
};

struct ExportReport {
  enum class Outcome {
    Complete,   // every order of the range was composed, the file is written whole and in place
    Cancelled,  // stopped in the progress window; the file is as it was before
    Failed,     // a file operation, the query or the reading failed (reported); the file is as it was
  };
  Outcome outcome = Outcome::Failed;
  long written = 0;               // orders in the file (0 unless Complete)
  double total = 0;               // their amounts, to the hundredth as the file has them
  std::vector<LeftOut> leftOut;  // in the order of the orders
  // Orders written whose creditor account fails its control number: the bank decides on them.
  std::vector<LeftOut> doubtful;
  // Orders written that probably pay again what another order pays: the reason names those.
  std::vector<LeftOut> duplicates;
};

enum class Presentation { Window, Batch };

// The export of one series: the query is checked before the file is made (a bad query leaves a
// file of that name as it was), then every order of the series in VIR:PO_BROJU order is composed
// and its line appended. The file is written whole: it replaces a file of that name only when it
// is complete, and the export is then recorded with the series. Window: a progress window that
// Cancel stops; Batch: no window.
ExportReport exportOrders(const ExportRequest& request, Presentation presentation);

// The Serbian summary of an export: how many orders went into which file ("Izvezeno naloga: 5
// (ukupno 1.247,06) u datoteku „...“."), then the orders left out, those whose account fails its
// control number and those that probably pay again, one line per order. Of a cancelled one, what
// the file of that name holds, so it is not taken to the bank for this series.
std::string summaryMessage(const ExportReport& report, const std::string& file);

}  // namespace pavren
