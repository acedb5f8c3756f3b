// The ledger the firm keeps in its own bookkeeping program, in the books: partners (NAZIVI with
// their bank accounts in RPOVER), the chart of accounts (SINTETIK) and the postings (SKPROMET).
// The rules a partner, an account and a posting keep, shared by the import and the forms; the
// import of each from a table of its own, every line or none; and the export of each in the same
// form, so books move between programs and a round trip is exact.
//
// A document number the link field (SKP:VEZA, nine characters) cannot hold gets a link of its own,
// "U" + five digits + "U" + two digits, and the number the user knows is kept where the open-item
// list reads suppliers' invoice numbers: a goods-receipt row (ULKALKUL) of warehouse "Uxx", kind
// "U" and that number, whose supplier's invoice number is the document's. The open-item list and
// the exports show the document's own number, never the made-up link.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/daynum.h"
#include "host/dormat/tables.h"

namespace dormat {

// ---- Values read by statements ----

// A value a statement read from a field of a table, through the one check of stored values: empty
// for NULL (a sum or a least of no rows); throws fw::DbError naming the table and the field for a
// value no form would have written.
fw::Value storedField(const fw::TableDef& table, const char* field, const fw::Value& read);

// ---- Codes as the forms keep them ----

// A partner code of up to five digits as the ledger keeps it: 42 is "00042"; nothing otherwise.
std::optional<std::string> partnerCode(std::string_view typed);
// An account of up to three digits: 20 is "020"; nothing otherwise.
std::optional<std::string> accountCode(std::string_view typed);

// ---- Document links ----

// The link field's width, and the longest document number the books keep (ULKALKUL:BROJ_RN_DOB).
inline constexpr std::size_t kLinkWidth = 9, kDocumentWidth = 20;
// Whether a link is one the import made for a document number too long for it.
bool isOwnLink(std::string_view veza);
// The document number a link stands for: the number kept for a link of its own, else the link.
// Reads the goods-receipt table for a link of its own (a failure throws fw::DbError).
std::string documentOf(std::string_view veza);

// The links of documents as postings are written: a document number the link field holds is its
// own link; a longer one gets a link of its own, the same for every posting of the document, made
// once with its goods-receipt row (written on the current connection: the caller's transaction).
class DocumentLinks {
 public:
  // Throws fw::DbError when the books cannot be read or written, or every link of its own is taken.
  std::string link(const std::string& document, std::int32_t date);

 private:
  std::string lastDocument_, lastLink_;
  std::string warehouse_;  // of the next link of its own ("" until read)
  int next_ = 0;
};

// ---- A posting's rules ----

// What is wrong with the posting in the SKPROMET buffer, as a sentence, with the field to mend
// ("SKP:DATUM"); nothing when it keeps the ledger's rules: an account of the chart, a partner of
// the ledger, a date, a document, exactly one side with an amount.
struct LedgerFault {
  std::string text;
  std::string field;
};
std::optional<LedgerFault> postingFault(const SkprometRecord& posting);
// Which accounts and partners there are, as a posting's rules ask: the books' by default; the
// import answers from what it read of them once.
class LedgerKnown {
 public:
  virtual ~LedgerKnown() = default;
  virtual bool account(const std::string& code);
  virtual bool partner(const std::string& code);
};
std::optional<LedgerFault> postingFault(const SkprometRecord& posting, LedgerKnown& known);
// What is wrong with an account or a partner in its buffer, the same way.
std::optional<LedgerFault> accountFault(const SintetikRecord& account);
std::optional<LedgerFault> partnerFault(const NaziviRecord& partner);

// ---- Import and export ----

enum class LedgerTable { Partners, Accounts, Postings };
// "partners", "accounts", "postings" as the command line names them; nothing for another word.
std::optional<LedgerTable> ledgerTableNamed(std::string_view name);
// "komitenti", "konta", "knjiženja"
std::string ledgerTableWords(LedgerTable t);
// The columns of a table's file, as the export writes them and the import reads them first.
std::vector<std::string> ledgerColumns(LedgerTable t);

struct LedgerImportOptions {
  // Postings: every posting of the file's accounts dated from..to (inclusive) goes first, in the
  // same transaction (the month-end refresh from the firm's program).
  std::optional<std::pair<fw::DayNumber, fw::DayNumber>> replacePeriod;
};

struct LedgerImportCounts {
  long added = 0;        // rows new to the books
  long changed = 0;      // partners and accounts whose data the file changed
  long same = 0;         // partners and accounts the books hold as the file has them
  long already = 0;      // postings already in the books, left as they were
  long replaced = 0;     // postings of the period that went first
  long accounts = 0;     // bank accounts of partners added
  long shortened = 0;    // descriptions cut to the field's width
};

// An import of one table, a batch of records at a time (for a progress window), in one transaction
// from start() to the last step: a fault anywhere leaves the books as they were.
//
//   dormat::LedgerImport in(dormat::LedgerTable::Postings, "promet.csv", {});
//   if (!in.start()) fail(in.error());
//   while (in.step(5000) == dormat::LedgerImport::More) show(in.progress());
//   if (in.failed()) fail(in.error()); else say(in.summary());
class LedgerImport {
 public:
  LedgerImport(LedgerTable table, std::string path, LedgerImportOptions options = {});
  ~LedgerImport();  // an unfinished import is rolled back
  LedgerImport(const LedgerImport&) = delete;
  LedgerImport& operator=(const LedgerImport&) = delete;

  // Opens the file, finds its header, reads what the checks need and begins the transaction.
  bool start();
  enum Step { More, Done, Failed };
  // Up to `records` records read, checked and written; Done commits.
  Step step(int records);
  double progress() const;  // 0 to 1, by the bytes read
  long records() const;     // read so far
  bool failed() const { return !error_.empty(); }
  // "Datoteka „promet.csv“, red 12, kolona 5 (Datum): „15.13.2024“ nije datum ... Ništa nije uvezeno."
  const std::string& error() const { return error_; }
  const LedgerImportCounts& counts() const;
  // What was done, in lines for the user; postings already in the books and shortened
  // descriptions are named with their lines (the first few).
  std::vector<std::string> summary() const;

  struct State;  // what the import keeps between its steps

 private:
  std::unique_ptr<State> s_;
  std::string error_;
};

// Writes a table of the ledger in the import's own form (';' with decimal commas, UTF-8 with its
// mark, CR LF) through `out`, a line at a time with its line end: postings in account, partner and
// date order, from `from` to `to` when given (0: open). Stops when `out` says false. Returns the
// rows written; throws fw::DbError.
long exportLedger(LedgerTable table, fw::DayNumber from, fw::DayNumber to,
                  const std::function<bool(std::string_view)>& out);
// A number as the export writes it: two decimals where they hold it exactly, else as many as it
// takes, with a decimal comma ("184500,00", "0,125").
std::string ledgerAmount(double v);

}  // namespace dormat
