// New books for a firm, and what the program says about the rates they start with.
#include "host/app/books.h"

#include <stdexcept>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/data/database.h"
#include "framework/data/filemanager.h"
#include "host/app/modules.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/ledger.h"
#include "host/dormat/tables.h"

namespace host {

using namespace dormat;

void statutoryRates(const Module& tolvex, const std::string& csv) {
  VKAM_DEF().clear();
  // The number 1 is repeated in the import call below and in the query of newBooksNote; the three
  // must stay the same.
  VKAM().VK = 1;
  VKAM().OPIS = "Zakonska zatezna kamata";
  if (VKAM_FM().insert() != fw::Result::Ok)
    throw fw::DbError(0, "", "Vrsta kamatne stope „Zakonska zatezna kamata“ nije upisana.");
  // The rates come in through the rate-table import, as a firm loads its own.
  using ImportFn = int (*)(int, const char*, int, long*, void (*)(void*, int, const char*), void*);
  auto import = tolvex.function<ImportFn>("TOLVEX_IMPORTRATES");
  // The import is looked up by name in the module, so its absence shows only here, at run time.
  if (!import) throw std::runtime_error("Modul TOLVEX nema uvoz kamatnih stopa.");
  // A result other than 0 becomes an exception, which in seedNewBooks leaves before the commit, so
  // the rate type inserted above is not kept without its rates.
  if (import(1, csv.c_str(), 0, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("Zakonske kamatne stope nisu uvezene iz " + csv + ".");
}

void seedNewBooks(const Module& tolvex, const std::string& ratesCsv, const FirmData& firm) {
  // Every step runs inside the one transaction and reports failure by throwing, so commit() is
  // reached only when the firm, its settings and the rates are all written.
  fw::Transaction tx(database());
  putFirm(firm);
  saveFirmSettings();
  statutoryRates(tolvex, ratesCsv);
  tx.commit();
}

std::string newBooksNote(const std::string& ratesCsv) {
  // The last rate of the statutory type, the engine's boundary row of 2039 aside.
  const fw::Value stored = fw::queryValue(database(), "SELECT MAX(DATUM) FROM KSTOPE WHERE VK=1 AND DATUM<?",
                                          {std::int64_t{fw::dayFromDate(2039, 12, 31)}});
  // MAX over no rows is NULL, and the raw column value has to pass through the definition of DATUM
  // before it can be treated as a day number.
  const fw::Value last = storedField(KSTOPE_DEF(), "DATUM", stored);
  std::string out = "Zakonska zatezna kamata (vrsta kamatne stope 01) ima stope iz tabele koja ide uz program";
  // With no rate found the sentence simply ends without a date, instead of showing an empty or
  // zero one.
  if (!fw::isNull(last) && fw::toInt(last) > 0) out += "; poslednja stopa u njoj važi od " + fw::format(fw::toInt(last), "D6");
  out += ". Tabela nije potpuna (šta u njoj nedostaje piše na njenom početku: " + ratesCsv +
         "), pa stope koje nedostaju firma uvozi sama: „knjige rates import --type 1 DATOTEKA“, ili u glavnom "
         "prozoru Kamate, Uvoz tabele kamatnih stopa.\n"
         "Komitente, kontni plan i knjiženja firma prenosi iz svog knjigovodstva: „knjige import partners|accounts|"
         "postings DATOTEKA“, ili u glavnom prozoru Podešavanja, Uvoz iz knjigovodstva.";
  return out;
}

std::string howToStartBooks(const std::string& dbOption) {
  // The leading space belongs to the option, so both commands below read correctly with or without
  // it: knjige.db gives „knjige new --db knjige.db --firm ...“, and an empty option gives „knjige
  // new --firm ...“.
  const std::string db = dbOption.empty() ? "" : " --db " + dbOption;
  return "Knjige svoje firme pravi „knjige new" + db +
         " --firm \"NAZIV FIRME\" [--pib PIB] [--mb MB] [--year GODINA]“; knjige demo firme, za isprobavanje "
         "programa, pravi „knjige demo" + db + "“.";
}

}  // namespace host
