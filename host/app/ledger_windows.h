// The program's windows for the firm's own ledger and the safety of the books: the import of a
// table from the firm's bookkeeping program with its progress, and the copy of the books and
// their return from one. Windows of the runtime like every other form; the desktop gives them its
// file dialogs.
//
//   host::uvozKnjigovodstva(errors, settings);   // RESP_COMPLETED when a table was imported
//   host::rezervnaKopija(errors, settings);      // RESP_COMPLETED when a copy was made
//   host::vracanjeIzKopije(errors, settings);    // RESP_COMPLETED when the books came back from one
#pragma once
#include <cstdint>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/ui/resource.h"
#include "host/app/settings_windows.h"

namespace host {

namespace uvoz_knjigovodstva {
enum : int { PromptVrsta = 1, Vrsta, PromptDatoteka, Datoteka, Izaberi, Zameni, PromptOd, Od, PromptDo, Do, Ok, Cancel };
// The tables as the drop list names them.
inline constexpr const char* kKomitenti = "Komitenti";
inline constexpr const char* kKonta = "Kontni plan";
inline constexpr const char* kKnjizenja = "Knjiženja";
}
namespace uvoz_u_toku {
enum : int { Bar = 1, Tekst, Cancel };
}
namespace rezervna_kopija {
enum : int { PromptDatoteka = 1, Datoteka, Izaberi, Ok, Cancel };
}
namespace vracanje_kopije {
enum : int { PromptKopija = 1, Kopija, Izaberi, Ok, Cancel };
}

const fw::ui::WindowResource& uvozKnjigovodstvaWindow();
const fw::ui::WindowResource& uvozUTokuWindow();
const fw::ui::WindowResource& rezervnaKopijaWindow();
const fw::ui::WindowResource& vracanjeKopijeWindow();

// "Uvoz iz knjigovodstva": the table (partners, the chart of accounts or postings), its file and,
// for postings, the period they replace; a copy of the books is proposed before a period is
// replaced. The import runs in a progress window that can stop it (then nothing is imported) and
// says what it did, or why nothing was imported.
std::uint8_t uvozKnjigovodstva(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser = {});

// "Rezervna kopija knjiga": a copy of the books open in a file of its own, named beside them.
std::uint8_t rezervnaKopija(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser = {});

// "Vraćanje knjiga iz kopije": the books open replaced by a checked copy, after a question; the
// books replaced are kept beside them, and the program goes on with the books brought back (or
// with its own when they could not be).
std::uint8_t vracanjeIzKopije(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser = {});

}  // namespace host
