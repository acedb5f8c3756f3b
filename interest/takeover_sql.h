// The statements that take a partner's ledger over: the balance and the documents of the open-item
// list (the ledger's open items, host/dormat/open_items.h, which the payment orders read too), and
// the changes a new calculation takes from one document or from the whole card. The windows ask
// for the statements of their connection's dialect.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/value.h"
#include "host/dormat/open_items.h"

namespace tolvex {

class TakeoverSql {
 public:
  explicit TakeoverSql(const dormat::OpenItemsSql& openItems) : openItems_(openItems) {}

  // The open-item list of one partner, in the order it runs them (dormat::OpenItemsSql).
  std::string balance(const std::string& stanja) const { return openItems_.balance(stanja); }
  std::string documents(const std::string& ostavke) const { return openItems_.documents(ostavke); }
  std::vector<std::string> documentUpdates(const std::string& ostavke) const {
    return openItems_.documentUpdates(ostavke);
  }

  // A new calculation's changes: the postings of one document (parameters: account, partner, link
  // kind, link), and of the whole card the debits due (those without a due date by their posting
  // date) and the credits posted in a period (parameters: account, partner). The number and the
  // days are written into the text.
  std::string documentChanges(std::int32_t broj) const;
  std::string cardDebits(std::int32_t broj, std::int32_t from, std::int32_t to) const;
  std::string cardCredits(std::int32_t broj, std::int32_t from, std::int32_t to) const;

 private:
  const dormat::OpenItemsSql& openItems_;
};

// The statements for a dialect ("sqlserver", "sqlite", "postgresql"); null for a database without them.
const TakeoverSql* takeoverSql(const std::string& dialect);

using dormat::partnerParameters;

}  // namespace tolvex
