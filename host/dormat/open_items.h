// The open items of the ledger, as both modules read them: a partner's balance (STANJA) and the
// documents of an account with their invoice data and open amounts (OSTAVKE), built in scratch
// tables by set-based statements, one class of statements per database. The interest module's
// take-over lists the documents of one partner; the payment orders those of every supplier of an
// account at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/value.h"
#include "framework/data/filemanager.h"

namespace dormat {

// Which documents the statement takes: those of one partner of the account (parameters: account,
// partner) or those of every partner of it (parameter: account).
enum class OpenItemsScope { Partner, Account };

class OpenItemsSql {
 public:
  virtual ~OpenItemsSql() = default;
  // `stanja` and `ostavke` are the scratch tables' names as the globals hold them
  // ("#zzz_tmp_oban" is connection-local). Account and partner are compared as numbers
  // (partnerParameters, accountParameters).
  virtual std::string balance(const std::string& stanja) const = 0;
  virtual std::string documents(const std::string& ostavke, OpenItemsScope scope = OpenItemsScope::Partner) const = 0;
  // The updates of the documents: invoice amounts of suppliers and of the others, the
  // descriptions of both, the suppliers' invoice numbers from the two goods-receipt tables, and the
  // numbers of customers' documents too long for their link (kept by the ledger's import).
  virtual std::vector<std::string> documentUpdates(const std::string& ostavke) const = 0;
};

// The statements for a dialect ("sqlserver", "sqlite", "postgresql"); null for a database without them.
const OpenItemsSql* openItemsSql(const std::string& dialect);

// An account and a partner code as the statements compare them: as numbers. A code that is not a
// number (an empty partner) matches no posting.
std::vector<fw::Value> partnerParameters(const std::string& account, const std::string& partner);
std::vector<fw::Value> accountParameters(const std::string& account);

// The invoice number the documents statement leaves where no goods-receipt calculation gives one.
inline constexpr const char* kNoInvoiceNumber = "BRRAC";

// ---- Scratch tables of the open items ----

// The scratch table names of one opening: the connection-local "#zzz_tmp_sban" and "#zzz_tmp_oban",
// or, when the eighth character of OP_SISTEM is "X", tables of names drawn for this opening
// (today's day number, the time of day in hundredths, a random number).
bool namedScratchTables();
std::string scratchName(const std::string& stem);

// Creates a scratch table of `fm`'s layout (columns that take NULL) under a name of its own and
// opens it; the name in `name`. A named table never takes over one another opening made: a name
// that exists is drawn again. False, reported through `errors`, when it cannot be made.
bool createScratch(fw::FileManager& fm, const std::string& stem, std::string& name, fw::ErrorClass& errors);
// Closes a scratch table however often it was opened and drops it.
void dropScratch(fw::FileManager& fm);

}  // namespace dormat
