// "Uvoz tabele kamatnih stopa": a table of rates into a rate type, as a window of the runtime like
// every other form (the interest module does the import itself).
//
//   host::uvozStopa(tolvex, errors, settings);   // RESP_COMPLETED when rates were imported
#pragma once
#include <cstdint>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/ui/resource.h"
#include "host/app/settings_windows.h"

namespace host {

class Module;

namespace uvoz_stopa {
enum : int { PromptVrsta = 1, Vrsta, PromptDatoteka, Datoteka, Izaberi, Zameni, Ok, Cancel };
}

const fw::ui::WindowResource& uvozStopaWindow();

// The rate type (the one in the VKAM buffer, as the rate types list leaves its highlighted row,
// chosen first), the file (typed, or chosen through `chooser`), and whether rates the books hold for
// a date are replaced. OK imports through TOLVEX_IMPORTRATES and says what it did; a table the
// module refuses is said why and nothing changes.
std::uint8_t uvozStopa(const Module& tolvex, fw::ErrorClass& errors, fw::IniClass& settings,
                       DatabaseFileChooser chooser = {});

}  // namespace host
