// The program's settings forms, windows of the runtime like every other: the firm's data (kept in
// the books) and where the books are (group "Database" of the settings file).
//
//   host::updateFirma(errors, settings);   // RESP_COMPLETED when the firm's data were saved
//   host::updateBaza(errors, settings);    // RESP_COMPLETED when the settings file was written
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/core/errors.h"
#include "framework/core/settings.h"
#include "framework/ui/resource.h"

namespace host {

namespace update_firma {
enum : int {
  PromptNaziv = 1, Naziv, PromptAdresa, Adresa, PromptMesto, Mesto, PromptPib, Pib, PromptMb, Mb, PromptGodina, Godina,
  PromptOd, Od, PromptDo, Do, PromptSistem, Sistem, PromptRok, Rok, Ok, Cancel
};
}
namespace update_baza {
enum : int {
  PromptVrsta = 1, Vrsta, PromptDatoteka, Datoteka, Izaberi, PromptJezik, Jezik, PromptVeza, Veza, PromptLozinka, Lozinka,
  Ok, Cancel, Proveri
};
// The drivers and dialects as the drop lists show them.
inline constexpr const char* kSqlite = "Ugrađena baza (SQLite datoteka)";
inline constexpr const char* kOdbc = "Zajednička baza na serveru (ODBC)";
inline constexpr const char* kSqlServer = "SQL Server";
inline constexpr const char* kPostgres = "PostgreSQL";
}  // namespace update_baza

const fw::ui::WindowResource& updateFirmaWindow();
const fw::ui::WindowResource& noveKnjigeWindow();
const fw::ui::WindowResource& updateBazaWindow();

// "Podaci o firmi": the firm's name, address, tax and registration numbers (checked by their
// control digits), working year and period, and the days a debit note gives to pay, into the
// globals and the books on OK; nothing changes
// on Cancel or when the books refuse them (said in a message).
std::uint8_t updateFirma(fw::ErrorClass& errors, fw::IniClass& settings);

// The firm of new books, as the form takes it.
struct FirmData {
  std::string name, address, place, pib, mb, system;
  std::int32_t year = 0, from = 0, to = 0;  // the working year and period (day numbers)
  std::int32_t dueDays = 8;                  // the days a debit note gives the partner to pay
};
// What keeps the firm's data out of the books, as a sentence, with the form's control to mend;
// nothing when they can be saved.
struct FirmFault {
  std::string text;
  int control = 0;
};
std::optional<FirmFault> firmFault(const FirmData& firm);
// The firm's data into the globals (saved with dormat::saveFirmSettings).
void putFirm(const FirmData& firm);

// "Nove knjige": the same form for the firm of books not yet made, primed with the current year;
// OK leaves the data in `firm` (RESP_COMPLETED) and the caller makes the books.
std::uint8_t noveKnjige(fw::ErrorClass& errors, fw::IniClass& settings, FirmData& firm);

// Asks for the file of the books, starting from the one written in the form; nothing when the user
// cancels. The default asks the front end for a file name.
using DatabaseFileChooser = std::function<std::optional<std::string>(const std::string& current)>;

// "Baza podataka": the driver (an SQLite file, or ODBC with the SQL Server or PostgreSQL dialect),
// the connection string and the name of the environment variable that holds the password (never
// the password itself), into the settings file on OK. They take effect at the next start;
// "Proveri vezu" connects with them at once and says what it found, saving nothing.
std::uint8_t updateBaza(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser = {});

}  // namespace host
