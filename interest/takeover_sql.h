// The statements that take a partner's ledger over, one class per database: the balance and the
// documents of the open-item list, and the changes a new calculation takes from one document or
// from the whole card. The windows ask for the class of their connection's dialect; a database
// is added by writing its class beside the others.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/value.h"

namespace tolvex {

class TakeoverSql {
 public:
  virtual ~TakeoverSql() = default;

  // The open-item list, in the order it runs them. `stanja` and `ostavke` are the scratch tables'
  // names as the globals hold them ("#zzz_tmp_oban" is connection-local). The balance and the
  // documents take the account and the partner as parameters, compared as numbers
  // (partnerParameters).
  virtual std::string balance(const std::string& stanja) const = 0;
  virtual std::string documents(const std::string& ostavke) const = 0;
  // The updates of the documents: invoice amounts of suppliers and of the others, the
  // descriptions of both, the suppliers' invoice numbers from the two goods-receipt tables, and the
  // numbers of customers' documents too long for their link (kept by the ledger's import).
  virtual std::vector<std::string> documentUpdates(const std::string& ostavke) const = 0;

  // A new calculation's changes: the postings of one document (parameters: account, partner, link
  // kind, link), and of the whole card the debits due (those without a due date by their posting
  // date) and the credits posted in a period (parameters: account, partner). The number and the
  // days are written into the text.
  virtual std::string documentChanges(std::int32_t broj) const;
  virtual std::string cardDebits(std::int32_t broj, std::int32_t from, std::int32_t to) const;
  virtual std::string cardCredits(std::int32_t broj, std::int32_t from, std::int32_t to) const;
};

// The statements for a dialect ("sqlserver", "sqlite", "postgresql"); null for a database without them.
const TakeoverSql* takeoverSql(const std::string& dialect);

// An account and a partner code as the open-item statements compare them: as numbers. A code that
// is not a number (an empty partner) matches no posting.
std::vector<fw::Value> partnerParameters(const std::string& account, const std::string& partner);

}  // namespace tolvex
