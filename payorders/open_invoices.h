// Orders made from the suppliers' open invoices: the open documents of an account over every
// supplier at once (the ledger's open items), what each can become, the window that marks them
// (IzOtvorenihStavki, "IZ OTVORENIH STAVKI" of the order list) and the same without windows for
// knjige orders from-ledger. Each document becomes an order of the series: the creditor and its
// account, the open amount, "Plaćanje računa " and the supplier's invoice number, code 221.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/errors.h"
#include "framework/ui/resource.h"
#include "host/dormat/tables.h"

extern "C" {
// IzOtvorenihStavki: the open documents of an account (435 at first) to mark and make orders of, at
// the end of the series in the SERIJE buffer. RESP_COMPLETED when orders were made.
void IZOTVORENIHSTAVKI();

// A line of what knjige orders from-ledger did: kind 'N' an order made (rb its number), 'X' a
// document not taken (reason says why), 'R' a note on a document taken (the account chosen of
// several). Texts are UTF-8.
typedef void (*PavrenLedgerLine)(void* context, char kind, int rb, const char* partner, const char* creditor,
                                 const char* link, const char* invoice, double amount, const char* account,
                                 const char* reason);
// The orders of the open documents of `account` (partners: codes separated by commas or blanks,
// null or empty for every supplier; dueTo: a day number, 0 for every due date; a document without
// a due date is due) at the end of series `series`. Failures are reported through the module's
// error object. Returns 0 when every document became an order, 3 when some were not taken, 4 when
// the series was exported before, 1 for a failure.
int PAVREN_ORDERSFROMLEDGER(std::int32_t series, const char* account, const char* partners, std::int32_t dueTo,
                            PavrenLedgerLine line, void* context);
}

namespace pavren {

// The list of open invoices to pay and the form of one invoice's amount.
const fw::ui::WindowResource& izOtvorenihStavkiWindow();
const fw::ui::WindowResource& iznosPlacanjaWindow();

namespace iz_otvorenih_stavki {
enum : int {
  PromptKonto = 1, Konto, PromptDospece, Dospece, List, ButtonOznaci, ButtonSve, ButtonDospele, ButtonNijedan,
  ButtonIznos, PromptRacun, Racun, Oznaceno, ButtonNapravi, Close, Help
};
}
namespace iznos_placanja {
enum : int { PromptIznos = 1, Iznos, Ok, Cancel };
}

// The order's purpose for a document: "Plaćanje računa " and the supplier's invoice number, or the
// document's link where the ledger has no invoice number.
std::string purposeOf(const dormat::OstavkeRecord& document);
// The supplier's invoice number of a document; empty where the ledger has none.
std::string invoiceNumberOf(const dormat::OstavkeRecord& document);
// What the firm owes on a document, to the hundredth: its credits less its debits.
double openAmountOf(const dormat::OstavkeRecord& document);

// The open documents of an account, built into the scratch table OSTAVKE, with what each can
// become. The table goes with the object.
class OpenInvoices {
 public:
  explicit OpenInvoices(fw::ErrorClass& errors);
  ~OpenInvoices();
  OpenInvoices(const OpenInvoices&) = delete;
  OpenInvoices& operator=(const OpenInvoices&) = delete;

  // Builds the documents of `account` that the firm owes on (every supplier), each with its open
  // amount as the amount to pay (OST:IZNOS) and unmarked (OST:STATUS 0); false when the table
  // cannot be made or the documents read (reported).
  bool build(const std::string& account);
  void drop();
  const std::string& account() const { return account_; }

  // What a document can become.
  struct Standing {
    std::vector<std::string> accounts;  // the supplier's accounts, in their order
    std::string ordered;   // "nalog 3 serije 00005": an order of a series not yet exported pays it
    std::string exported;  // "nalog 2 serije 00003, izvezene 05.03.25": an order of an exported series pays it
    // "nalog 2 serije 00001": an order typed by hand, of a series not yet exported, pays the same
    // amount to an account of the supplier; perhaps this invoice.
    std::string similar;
    bool takeable() const { return !accounts.empty() && ordered.empty(); }
    // What marking every document takes: those no order pays or perhaps pays.
    bool takenByAll() const { return takeable() && exported.empty() && similar.empty(); }
    // Why it cannot be taken, or what to look at before it is: empty when nothing.
    std::string note() const;
  };
  Standing standing(const dormat::OstavkeRecord& document);
  // The account an order of the partner goes to: the one chosen, or of several the one its last
  // order paid, or the first; empty for a supplier without one.
  std::string accountFor(const std::string& partner);
  void choose(const std::string& partner, const std::string& account) { chosen_[partner] = account; }
  bool severalAccounts(const std::string& partner) { return standingAccounts(partner).size() > 1; }

  // The marked documents (OST:STATUS 1), in key order; nothing when they cannot be read (reported).
  std::optional<std::vector<dormat::OstavkeRecord>> marked();

 private:
  const std::vector<std::string>& standingAccounts(const std::string& partner);
  bool readOrders();
  bool exported(std::int16_t series);
  // The orders typed by hand (no document) of series not yet exported that pay `account`: their
  // series, number and amount in hundredths.
  const std::vector<std::tuple<std::int16_t, std::int16_t, std::int64_t>>& typedOrders(const std::string& account);

  fw::ErrorClass& errors_;
  fw::ErrorClass* tableErrors_ = nullptr;  // what OSTAVKE reported through before
  std::string account_;
  bool built_ = false;
  std::map<std::string, std::vector<std::string>> accounts_;  // partner -> accounts
  std::map<std::string, std::string> chosen_, lastPaid_;      // partner -> account
  // (partner, link kind, link) -> the orders that pay it: series and number.
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::pair<std::int16_t, std::int16_t>>> orders_;
  std::map<std::int16_t, std::optional<dormat::IzvoziRecord>> exports_;
  std::map<std::string, std::vector<std::tuple<std::int16_t, std::int16_t, std::int64_t>>> typed_;  // account -> orders
};

// A document chosen and what its order pays.
struct ChosenInvoice {
  dormat::OstavkeRecord document;
  std::string account;
  double amount = 0;
};
// The orders of the chosen documents at the end of series `series`, in one transaction, numbered
// after the highest of the series: the firm as debtor (its account `debtorAccount`), the supplier
// as creditor, `valueDate` (a new order's date: today inside the working period). The numbers given, in the order of `chosen`; nothing when one could not
// be written (reported), and then none is.
std::optional<std::vector<std::int16_t>> makeOrders(std::int16_t series, const std::vector<ChosenInvoice>& chosen,
                                                    const std::string& debtorAccount, fw::DayNumber valueDate,
                                                    fw::ErrorClass& errors);
// The firm's account an order of the series pays from: the one of its last order, else the first
// of the firm's accounts; empty when it has none.
std::string debtorAccountFor(std::int16_t series, fw::ErrorClass& errors);

}  // namespace pavren
