// The import of the ledger's tables from the firm's program: each record read, checked by the
// ledger's rules and written in one transaction, a batch of records at a time; the first fault
// names its line and column, and nothing of the file stays in the books.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>

#include "framework/core/delimited.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/filemanager.h"
#include "host/dormat/control_number.h"
#include "host/dormat/database.h"
#include "host/dormat/ledger.h"

namespace dormat {

namespace {

// The shift is done in 64 bits because 2 << 30 is 2147483648, one more than a 32-bit int can hold.
constexpr std::uint64_t kLargestLedgerFile = std::uint64_t{2} << 30;  // a million postings take a tenth of it
constexpr std::size_t kLinesNamed = 10;  // of the postings left or shortened, the first few are named

// The columns each table's file may have; the first of each list the export writes.
enum PartnerColumn { PSifra, PNaziv, PNaziv2, PAdresa, PMesto, PPib, PRacun };
enum AccountColumn { AKonto, ANaziv };
// Each enumerator is the position of its column in the list columnsOf() gives for the same table:
// KDatum is 5, and Datum is the sixth entry there. A column added or moved in one has to be added
// or moved in the other, or values would be read from, and faults reported in, the wrong column.
enum PostingColumn { KKonto, KPartner, KNalog, KDokument, KVrsta, KDatum, KValuta, KOpis, KDuguje, KPotrazuje, KIznos, KStrana };

// The four amount columns of postings are marked false because a file brings one pair or the
// other; start() is what insists on a complete pair.
std::vector<fw::DelimitedColumn> columnsOf(LedgerTable t) {
  switch (t) {
    case LedgerTable::Partners:
      return {{"Šifra", true, {"Šifra komitenta", "Šifra partnera", "Analitika"}},
              {"Naziv", true, {"Naziv1", "Naziv komitenta", "Naziv partnera"}},
              {"Naziv2", false, {"Naziv 2"}},
              {"Adresa", false},
              {"Mesto", false, {"Sedište"}},
              {"PIB", false, {"Poreski broj"}},
              {"Račun", false, {"Računi", "Tekući račun", "Žiro račun"}}};
    case LedgerTable::Accounts:
      return {{"Konto", true, {"Sintetika", "Sintetički konto"}}, {"Naziv", true, {"Naziv konta"}}};
    case LedgerTable::Postings:
      return {{"Konto", true, {"Sintetika"}},
              {"Partner", true, {"Komitent", "Šifra partnera", "Šifra komitenta", "Analitika"}},
              {"Nalog", true, {"Broj naloga"}},
              {"Dokument", true, {"Broj dokumenta", "Veza"}},
              {"Vrsta veze", false},
              {"Datum", true, {"Datum knjiženja"}},
              {"Valuta", false, {"Datum valute"}},
              {"Opis", false},
              {"Duguje", false, {"Dug"}},
              {"Potražuje", false, {"Potražno", "Pot"}},
              {"Iznos", false},
              {"Strana", false, {"D/P"}}};
  }
  return {};
}

// A row identity of this run: nothing another run or a form makes.
std::string runTag() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  char tag[40];
  // Microseconds and the process id, both in hexadecimal, keep apart two runs begun at the same
  // moment by different processes. At most 2 + 16 + 8 + 1 = 27 characters, so the buffer of 40 is
  // enough. The closing "-" parts the tag from the sequence number writePosting() appends.
  std::snprintf(tag, sizeof tag, "UV%llx%x-", static_cast<unsigned long long>(
                                                   std::chrono::duration_cast<std::chrono::microseconds>(now).count()),
                static_cast<unsigned>(::getpid()));
  return tag;
}

// The accounts and partners of the books, read once for the checks of every posting.
class KnownOnce : public LedgerKnown {
 public:
  // Must run before the first question, since both sets start empty and every code would be
  // unknown. Codes are trimmed so that they match the padded form of accountCode() and
  // partnerCode(): "020", not "20". A stored value that storedField() refuses throws fw::DbError,
  // which start() turns into its error.
  void load() {
    auto st = database().prepare("SELECT SINTETIKA FROM SINTETIK");
    while (st->step()) accounts_.insert(fw::trim(fw::toText(storedField(SINTETIK_DEF(), "SINTETIKA", st->column(0)))));
    st = database().prepare("SELECT ANALITIKA FROM NAZIVI");
    while (st->step()) partners_.insert(fw::trim(fw::toText(storedField(NAZIVI_DEF(), "ANALITIKA", st->column(0)))));
  }
  bool account(const std::string& code) override { return accounts_.count(code) > 0; }
  bool partner(const std::string& code) override { return partners_.count(code) > 0; }

 private:
  std::set<std::string> accounts_, partners_;
};

}  // namespace

// Lives for the whole import, while a Writer lasts for one batch: whatever has to be remembered
// from one step() to the next belongs here.
struct LedgerImport::State {
  LedgerTable table;
  std::string path;
  LedgerImportOptions options;
  // Built from the member `path`, so it has to stay declared after it.
  fw::DelimitedReader in;
  std::vector<fw::DelimitedColumn> columns;
  // Held from start() until the commit or the first fault. Destroying the State with it still held
  // is what rolls back an unfinished import.
  std::optional<fw::Transaction> tx;
  LedgerImportCounts counts;
  long records = 0;
  bool started = false, done = false;
  // Never longer than kLinesNamed; the totals are in `counts`, and summary() works out from the
  // two how many lines went unnamed.
  std::vector<int> alreadyLines, shortenedLines;
  std::vector<int> seenAt;  // a code's first line in the file (partners, accounts)
  // Postings
  KnownOnce known;
  bool amountsBySide = true;  // Duguje and Potražuje; else Iznos and Strana
  bool checkAlready = false;  // the books held postings before: each is looked for
  std::string tag;
  long sequence = 0;
  // An account enters here with its first posting in the file, which is also when its period is
  // deleted; later postings of it find it here and delete nothing.
  std::set<std::string> periodAccounts;  // accounts whose period has gone
  // Kept here rather than in the Writer so that a document whose postings fall into two batches is
  // still remembered.
  DocumentLinks links;

  // `in` is given the member `path`, not the parameter `p`, which has been moved from by then.
  State(LedgerTable t, std::string p, LedgerImportOptions o)
      : table(t), path(std::move(p)), options(o), in(path, kLargestLedgerFile), columns(columnsOf(t)) {}
};

LedgerImport::LedgerImport(LedgerTable table, std::string path, LedgerImportOptions options)
    : s_(std::make_unique<State>(table, std::move(path), options)) {}

// Defined here, where State is complete: the unique_ptr cannot delete it from the header, which
// merely declares it.
LedgerImport::~LedgerImport() = default;

const LedgerImportCounts& LedgerImport::counts() const { return s_->counts; }
long LedgerImport::records() const { return s_->records; }
// Gives 1 once the import is committed, whatever the byte count says, and 0 for a file of size
// zero instead of dividing by it.
double LedgerImport::progress() const {
  if (s_->done) return 1;
  return s_->in.size() ? static_cast<double>(s_->in.bytesRead()) / static_cast<double>(s_->in.size()) : 0;
}

namespace {

// What the check of one record found: the column it is in and what is wrong there.
struct Fault {
  // It is a PartnerColumn, AccountColumn or PostingColumn value, not the place in the file; step()
  // translates it with columnOf() before naming the place.
  int column;  // of the columns looked for
  std::string text;
};

// The code page is checked before the width, so a text with both faults is reported for its
// character. Width is measured in characters, not bytes: "Šifra" counts as 5 although it takes 6
// bytes in UTF-8. Empty text passes, so a required column needs its own check in the caller.
std::optional<Fault> textFault(int column, const std::string& text, std::size_t width, const char* what) {
  if (auto bad = fw::firstNonCp1250(text))
    return Fault{column, "znak „" + *bad + "“ ne može da se upiše u knjige (nije u kodnoj strani 1250)."};
  if (fw::charCount(text) > width)
    return Fault{column, std::string(what) + " „" + text + "“ ima " +
                             fw::counted(static_cast<long long>(fw::charCount(text)), "znak", "znaka", "znakova") +
                             ", a polje prima " + std::to_string(width) + "."};
  return std::nullopt;
}

std::string numberHint(char separator) {
  return separator == ';' ? " (polja su odvojena tačkom-zarezom, pa je decimalni znak zarez: 1234,56)"
                          : " (piše se 1234.56 ili 1234,56)";
}

}  // namespace

// The file, its header and the options are checked before the transaction begins, so a file of the
// wrong shape is refused without touching the books. `started` is set last, and step() does
// nothing without it.
bool LedgerImport::start() {
  State& s = *s_;
  auto fail = [&](const std::string& text) {
    error_ = text + " Ništa nije uvezeno.";
    s.tx.reset();
    return false;
  };
  if (!s.in.open() || !s.in.findHeader(s.columns)) return fail(s.in.error());
  if (s.table == LedgerTable::Postings) {
    // columnOf() is negative for a column the file lacks. One of Duguje and Potražuje is enough to
    // choose the two-column form, and then the other is required; Iznos and Strana are not read in
    // that case even if the file has them.
    const bool bySide = s.in.columnOf(KDuguje) >= 0 || s.in.columnOf(KPotrazuje) >= 0;
    if (bySide && (s.in.columnOf(KDuguje) < 0 || s.in.columnOf(KPotrazuje) < 0))
      return fail("Datoteka „" + s.path + "“ ima samo jednu od kolona Duguje i Potražuje; treba obe.");
    if (!bySide && (s.in.columnOf(KIznos) < 0 || s.in.columnOf(KStrana) < 0))
      return fail("Datoteka „" + s.path + "“ nema kolone Duguje i Potražuje (ili Iznos i Strana sa D ili P).");
    s.amountsBySide = bySide;
  }
  // Equal dates are accepted and mean a period of one day, since both ends are inclusive.
  if (s.options.replacePeriod && s.options.replacePeriod->first > s.options.replacePeriod->second)
    return fail("Period koji se zamenjuje počinje posle svog kraja.");
  try {
    // Begun before the reads below, so the codes the checks rely on and the rows written later
    // belong to one transaction.
    s.tx.emplace(database());
    if (s.table == LedgerTable::Postings) {
      s.known.load();
      // Counted before the import deletes or writes anything. When the table is empty no posting
      // can be there already, and the lookup for each record is spared.
      s.checkAlready = fw::toInt(fw::queryValue(database(), "SELECT COUNT(*) FROM SKPROMET")) > 0;
      s.tag = runTag();
    } else {
      // One place for each possible code: 00000 to 99999 for partners, 000 to 999 for accounts.
      s.seenAt.assign(s.table == LedgerTable::Partners ? 100000 : 1000, 0);
    }
  } catch (const fw::DbError& e) {
    return fail(std::string("Knjige ne mogu da se pripreme za uvoz: ") + e.what() + ".");
  }
  s.started = true;
  return true;
}

namespace {

// One record of each table into the books; a fault of the record, or nothing.
class Writer {
 public:
  // Holds nothing but the reference, so step() can make a new one for each batch.
  explicit Writer(LedgerImport::State& s) : s_(s) {}
  std::optional<Fault> record();

 private:
  std::string value(int c) const { return s_.in.value(static_cast<std::size_t>(c)); }
  std::optional<Fault> partner();
  std::optional<Fault> account();
  std::optional<Fault> posting();
  // The posting's columns read into `p` and checked by the ledger's rules; the amounts' columns,
  // which a fault of an amount names, in `amountColumn` and `creditColumn`.
  std::optional<Fault> readPosting(SkprometRecord& p, int& amountColumn, int& creditColumn);
  std::optional<Fault> readAmounts(SkprometRecord& p, int& amountColumn, int& creditColumn);
  // Writes the checked posting of document `dokument`, unless the books have it already.
  void writePosting(SkprometRecord& p, const std::string& dokument);

  LedgerImport::State& s_;
};

std::optional<Fault> Writer::record() {
  switch (s_.table) {
    case LedgerTable::Partners: return partner();
    case LedgerTable::Accounts: return account();
    case LedgerTable::Postings: return posting();
  }
  return std::nullopt;
}

// Every check of the record comes before the first write. What the user can mend in the file is
// returned as a Fault with its column; a failure of the books is thrown as fw::DbError, and step()
// turns both into the error and a rollback.
std::optional<Fault> Writer::partner() {
  const std::string typed = value(PSifra);
  const auto code = partnerCode(typed);
  if (!code) return Fault{PSifra, "„" + typed + "“ nije šifra komitenta (broj od najviše pet cifara)."};
  // "42" and "00042" both become "00042" and so place 42: two spellings of one code are caught as
  // a duplicate. The reference lets the line number be stored in the same place below.
  int& first = s_.seenAt[static_cast<std::size_t>(std::stoi(*code))];
  if (first) return Fault{PSifra, "šifra " + *code + " je već u redu " + std::to_string(first) + "."};
  first = s_.in.line();
  const std::string naziv = value(PNaziv);
  if (naziv.empty()) return Fault{PNaziv, "naziv komitenta je obavezan."};
  // Called when a bad character is already known, so textFault() reports that one and its width
  // check is not reached. The width is tested separately below because a name that is too long
  // gets advice about the column Naziv2.
  if (auto bad = fw::firstNonCp1250(naziv)) return textFault(PNaziv, naziv, 30, "naziv");
  if (fw::charCount(naziv) > 30)
    return Fault{PNaziv, "naziv ima " + fw::counted(static_cast<long long>(fw::charCount(naziv)), "znak", "znaka", "znakova") +
                             ", a polje prima 30: ostatak naziva upišite u kolonu Naziv2."};
  const struct {
    int column;
    std::size_t width;
    const char* what;
  } texts[] = {{PNaziv2, 30, "naziv2"}, {PAdresa, 30, "adresa"}, {PMesto, 30, "mesto"}, {PPib, 22, "PIB"}};
  for (const auto& t : texts)
    if (auto f = textFault(t.column, value(t.column), t.width, t.what)) return f;
  std::vector<std::string> accounts;
  for (const std::string& a : [&] {
         std::vector<std::string> out;
         std::string cur;
         // The added space closes the last account, which would otherwise never be pushed. For
         // "A1, B2" the comma pushes "A1", the space after it finds `cur` empty and pushes
         // nothing, and the added space pushes "B2".
         for (char c : value(PRacun) + " ") {
           if (c == ' ' || c == '\t' || c == ',') {
             if (!cur.empty()) out.push_back(cur);
             cur.clear();
           } else {
             cur.push_back(c);
           }
         }
         return out;
       }()) {
    if (a.size() > 20) return Fault{PRacun, "račun „" + a + "“ ima više od 20 znakova."};
    if (auto why = controlNumberFault(Checked::Account, a)) return Fault{PRacun, "račun „" + a + "“: " + *why};
    accounts.push_back(a);
  }

  // The partner as the books hold it, with what the file gives over it.
  NAZIVI_DEF().clear();
  // The buffer is shared by all records, hence cleared before the key is set: a new partner would
  // otherwise be inserted with the previous partner's address or place when the file has no such
  // column.
  NAZIVI().ANALITIKA = *code;
  const fw::Result found = NAZIVI_FM().tryFetch("PO_KONTU");
  if (found == fw::Result::Failed) throw fw::DbError(0, "", "komitent " + *code + " ne može da se pročita");
  // A copy, taken before `n` is changed: `n` refers to the buffer itself, and comparing it with
  // `before` is how a change is recognised.
  const NaziviRecord before = NAZIVI();
  NaziviRecord& n = NAZIVI();
  n.NAZIV1 = naziv;
  // A column missing from the file leaves the books' value alone; a column that is present but
  // empty clears it.
  auto given = [&](int c, auto& field) {
    if (s_.in.columnOf(static_cast<std::size_t>(c)) >= 0) field = value(c);
  };
  given(PNaziv2, n.NAZIV2);
  given(PAdresa, n.ADRESA);
  given(PMesto, n.SEDISTE);
  // The PIB column is kept in ZIRORACUN, hence the width of 22 checked above; bank accounts go to
  // rows of RPOVER instead.
  given(PPib, n.ZIRORACUN);
  if (found == fw::Result::NotFound) {
    if (NAZIVI_FM().insert() != fw::Result::Ok) throw fw::DbError(0, "", "komitent " + *code + " nije upisan");
    ++s_.counts.added;
  } else if (n == before) {
    // Nothing is written for an unchanged partner. Bank accounts are not part of the comparison,
    // so a partner who merely gains an account still counts as the same.
    ++s_.counts.same;
  } else {
    if (NAZIVI_FM().update() != fw::Result::Ok) throw fw::DbError(0, "", "komitent " + *code + " nije izmenjen");
    ++s_.counts.changed;
  }
  // Accounts are only ever added: one the books hold and the file omits stays. An account repeated
  // within the cell is found by the query the second time and skipped.
  for (const std::string& a : accounts) {
    if (fw::toInt(fw::queryValue(database(), "SELECT COUNT(*) FROM RPOVER WHERE ANALITIKA=? AND RACUN=?", {*code, a})) > 0)
      continue;
    RPOVER_DEF().clear();
    RPOVER().ANALITIKA = *code;
    RPOVER().RACUN = a;
    if (RPOVER_FM().insert() != fw::Result::Ok) throw fw::DbError(0, "", "račun " + a + " nije upisan");
    ++s_.counts.accounts;
  }
  return std::nullopt;
}

// Follows the same course as partner(): code, duplicate, name, then the row fetched by its key and
// inserted, updated or left alone.
std::optional<Fault> Writer::account() {
  const std::string typed = value(AKonto);
  const auto code = accountCode(typed);
  if (!code) return Fault{AKonto, "„" + typed + "“ nije konto (broj od najviše tri cifre)."};
  int& first = s_.seenAt[static_cast<std::size_t>(std::stoi(*code))];
  if (first) return Fault{AKonto, "konto " + *code + " je već u redu " + std::to_string(first) + "."};
  first = s_.in.line();
  const std::string naziv = value(ANaziv);
  if (naziv.empty()) return Fault{ANaziv, "naziv konta je obavezan."};
  if (auto f = textFault(ANaziv, naziv, 40, "naziv")) return f;
  SINTETIK_DEF().clear();
  SINTETIK().SINTETIKA = *code;
  const fw::Result found = SINTETIK_FM().tryFetch("PO_SINT");
  if (found == fw::Result::Failed) throw fw::DbError(0, "", "konto " + *code + " ne može da se pročita");
  // The name is all the file brings besides the code, so comparing it settles whether anything
  // changes. Past this return the account is either new or has another name.
  if (found == fw::Result::Ok && SINTETIK().NAZIV.str() == naziv) {
    ++s_.counts.same;
    return std::nullopt;
  }
  SINTETIK().NAZIV = naziv;
  if (found == fw::Result::NotFound) {
    if (SINTETIK_FM().insert() != fw::Result::Ok) throw fw::DbError(0, "", "konto " + *code + " nije upisan");
    ++s_.counts.added;
  } else {
    if (SINTETIK_FM().update() != fw::Result::Ok) throw fw::DbError(0, "", "konto " + *code + " nije izmenjen");
    ++s_.counts.changed;
  }
  return std::nullopt;
}

// Reads the columns, applies the ledger's rules, derives the side and the amount, then writes. The
// record is a local one, not the shared SKPROMET buffer.
std::optional<Fault> Writer::posting() {
  SkprometRecord p;
  int amountColumn = KDuguje, creditColumn = KPotrazuje;
  if (auto f = readPosting(p, amountColumn, creditColumn)) return f;
  const std::string dokument = value(KDokument);
  p.VEZA = dokument.size() <= kLinkWidth ? dokument : dokument.substr(0, kLinkWidth);  // checked below by its rules
  if (auto f = postingFault(p, s_.known)) {
    // The rules name a field of the ledger, the user needs a column of the file. A field not
    // listed falls to the credit column, and in a file with Iznos both amount columns are KIznos.
    const int c = f->field == "SKP:SINTETIKA" ? KKonto
                  : f->field == "SKP:ANALITIKA" ? KPartner
                  : f->field == "SKP:VEZA"      ? KDokument
                  : f->field == "SKP:DATUM"     ? KDatum
                  : f->field == "SKP:DUGUJE"    ? amountColumn
                                                : creditColumn;
    std::string text = f->text;
    // The sentence follows "red ..., ...: " in the final message, hence the small first letter.
    // The cast is needed because std::tolower is undefined for a negative char.
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return Fault{c, text};
  }
  // postingFault() has ensured that exactly one side has an amount, so testing the debit decides.
  // With DUGUJE 0 and POTRAZUJE 184500 the posting gets "P" and IZNOS 184500.
  p.DUGPOT = p.DUGUJE != 0 ? "D" : "P";
  p.IZNOS = p.DUGUJE != 0 ? p.DUGUJE : p.POTRAZUJE;
  writePosting(p, dokument);
  return std::nullopt;
}

std::optional<Fault> Writer::readPosting(SkprometRecord& p, int& amountColumn, int& creditColumn) {
  const std::string konto = value(KKonto), partner = value(KPartner);
  const auto k = accountCode(konto);
  if (!k) return Fault{KKonto, "„" + konto + "“ nije konto (broj od najviše tri cifre)."};
  const auto a = partnerCode(partner);
  if (!a) return Fault{KPartner, "„" + partner + "“ nije šifra komitenta (broj od najviše pet cifara)."};
  p.SINTETIKA = *k;
  p.ANALITIKA = *a;
  const std::string nalog = value(KNalog), dokument = value(KDokument), opis = value(KOpis), vrsta = value(KVrsta);
  if (auto f = textFault(KNalog, nalog, 6, "nalog")) return f;
  if (dokument.empty()) return Fault{KDokument, "dokument je obavezan."};
  // Up to 20 characters are accepted here, though the link field holds 9; writePosting() asks for
  // a link that fits.
  if (auto f = textFault(KDokument, dokument, kDocumentWidth, "broj dokumenta")) return f;
  if (auto f = textFault(KVrsta, vrsta, 1, "vrsta veze")) return f;
  // A description is checked for its characters alone; excess length is cut and reported further
  // down, not refused.
  if (auto bad = fw::firstNonCp1250(opis)) return textFault(KOpis, opis, 15, "opis");
  p.NALOG = nalog;
  p.VRSTAVEZE = vrsta.empty() ? "1" : vrsta;
  const auto datum = fw::readTableDate(value(KDatum));
  if (!datum) return Fault{KDatum, "„" + value(KDatum) + "“ nije datum (piše se 15.03.2024, 15.03.2024. ili 2024-03-15)."};
  p.DATUM = static_cast<std::int32_t>(*datum);
  // An empty value date is no fault; VALUTA then stays as a new record has it.
  if (!value(KValuta).empty()) {
    const auto valuta = fw::readTableDate(value(KValuta));
    if (!valuta) return Fault{KValuta, "„" + value(KValuta) + "“ nije datum (piše se 15.03.2024, 15.03.2024. ili 2024-03-15)."};
    p.VALUTA = static_cast<std::int32_t>(*valuta);
  }
  if (fw::charCount(opis) > 15) {
    ++s_.counts.shortened;
    if (s_.shortenedLines.size() < kLinesNamed) s_.shortenedLines.push_back(s_.in.line());
  }
  p.OPIS = opis;  // a field keeps its first 15 characters
  return readAmounts(p, amountColumn, creditColumn);
}

// Two empty amounts, or amounts on both sides, get through here; postingFault() refuses them
// afterwards, in posting().
std::optional<Fault> Writer::readAmounts(SkprometRecord& p, int& amountColumn, int& creditColumn) {
  const char sep = s_.in.separator();
  auto amount = [&](int c, double& out) -> std::optional<Fault> {
    const std::string t = value(c);
    if (t.empty()) {
      out = 0;
      return std::nullopt;
    }
    // The file's separator goes along because it decides how a comma in the number is read: in a
    // file split by ';' it is the decimal sign.
    const auto v = fw::readTableNumber(t, sep);
    if (!v) return Fault{c, "„" + t + "“ nije iznos" + numberHint(sep) + "."};
    out = *v;
    return std::nullopt;
  };
  if (s_.amountsBySide) {
    if (auto f = amount(KDuguje, p.DUGUJE)) return f;
    return amount(KPotrazuje, p.POTRAZUJE);
  }
  // Both point to Iznos, so that a rule broken on either side is reported at the column the user
  // actually filled in.
  amountColumn = creditColumn = KIznos;
  double v = 0;
  if (auto f = amount(KIznos, v)) return f;
  // Compared in folded form, which is why the literal below is POTRAZUJE, without the ž of the
  // column's name.
  const std::string side = fw::foldedName(value(KStrana));
  if (side == "D" || side == "DUGUJE") p.DUGUJE = v;
  else if (side == "P" || side == "POTRAZUJE") p.POTRAZUJE = v;
  else return Fault{KStrana, "„" + value(KStrana) + "“ nije strana knjiženja (D ili P)."};
  return std::nullopt;
}

// The order matters: the old period goes first, then the link is set because the lookup compares
// it, then the lookup, then the insert.
void Writer::writePosting(SkprometRecord& p, const std::string& dokument) {
  fw::Database& db = database();
  // insert().second is true the first time an account is met, so its period is deleted once,
  // before any of its new rows is written; a later delete would take those rows too. With a period
  // of 1 to 31 March and a file holding accounts 020 and 120, the March postings of those two go,
  // and those of 201 stay.
  if (s_.options.replacePeriod && s_.periodAccounts.insert(p.SINTETIKA.str()).second) {
    s_.counts.replaced += fw::execute(db, "DELETE FROM SKPROMET WHERE SINTETIKA=? AND DATUM>=? AND DATUM<=?",
                                      {p.SINTETIKA.str(), std::int64_t{s_.options.replacePeriod->first},
                                       std::int64_t{s_.options.replacePeriod->second}});
  }
  p.VEZA = s_.links.link(dokument, p.DATUM);
  if (s_.checkAlready) {
    // A posting counts as already there when these eight fields agree; description and value date
    // are not compared. The RECNO condition leaves out rows written by this run, so two identical
    // lines in one file are both entered, while importing the file again finds both. The tag
    // contains neither % nor _, so LIKE takes it literally.
    auto st = db.cached(
        "SELECT COUNT(*) FROM SKPROMET WHERE SINTETIKA=? AND ANALITIKA=? AND VRSTAVEZE=? AND VEZA=? AND NALOG=? AND "
        "DATUM=? AND DUGUJE=? AND POTRAZUJE=? AND RECNO NOT LIKE ?");
    const std::vector<fw::Value> params{p.SINTETIKA.str(), p.ANALITIKA.str(), p.VRSTAVEZE.str(), p.VEZA.str(),
                                        p.NALOG.str(),     std::int64_t{p.DATUM}, p.DUGUJE, p.POTRAZUJE,
                                        s_.tag + "%"};
    for (std::size_t i = 0; i < params.size(); ++i) st->bind(static_cast<int>(i + 1), params[i]);
    const bool there = st->step() && fw::toInt(st->column(0)) > 0;
    if (there) {
      ++s_.counts.already;
      if (s_.alreadyLines.size() < kLinesNamed) s_.alreadyLines.push_back(s_.in.line());
      return;
    }
  }
  char recno[40];
  // The sequence runs through the whole import, not one batch, so the tag followed by 1, 2, 3 and
  // so on gives each row its own RECNO.
  std::snprintf(recno, sizeof recno, "%s%ld", s_.tag.c_str(), ++s_.sequence);
  p.RECNO = recno;
  auto ins = db.cached(
      "INSERT INTO SKPROMET (LASTUSER, SINTETIKA, ANALITIKA, NALOG, VRSTAVEZE, VEZA, DATUM, VALUTA, SIMBOL, OPIS, DUGPOT, "
      "IZNOS, RECNO, DUGUJE, POTRAZUJE) VALUES (0, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?)");
  // The order must match the 13 placeholders: of the 15 columns listed, LASTUSER and SIMBOL are
  // the literal zeros and have no value here.
  const std::vector<fw::Value> values{p.SINTETIKA.str(), p.ANALITIKA.str(), p.NALOG.str(),    p.VRSTAVEZE.str(),
                                      p.VEZA.str(),      std::int64_t{p.DATUM}, std::int64_t{p.VALUTA}, p.OPIS.str(),
                                      p.DUGPOT.str(),    p.IZNOS,           p.RECNO.str(),    p.DUGUJE,
                                      p.POTRAZUJE};
  for (std::size_t i = 0; i < values.size(); ++i) ins->bind(static_cast<int>(i + 1), values[i]);
  ins->step();
  ++s_.counts.added;
}

}  // namespace

// Can be called again after the end: a failed import keeps answering Failed and a committed one
// Done, without reading further. With `records` of 0 or less nothing is read and the answer is
// More.
LedgerImport::Step LedgerImport::step(int records) {
  State& s = *s_;
  if (failed()) return Failed;
  if (s.done) return Done;
  if (!s.started) {
    error_ = "Uvoz nije započet.";
    return Failed;
  }
  auto fail = [&](const std::string& text) {
    error_ = text + " Ništa nije uvezeno.";
    s.tx.reset();  // rolled back
    return Failed;
  };
  try {
    Writer w(s);
    for (int n = 0; n < records; ++n) {
      // next() is false both at the end of the file and when reading fails. Asking failed() first
      // keeps a file that was read only in part from being committed as if it were whole.
      if (!s.in.next()) {
        if (s.in.failed()) return fail(s.in.error());
        if (s.records == 0) return fail("Datoteka „" + s.path + "“ nema nijedan red posle reda sa nazivima kolona.");
        // `done` is set after the commit, so a commit that throws fw::DbError lands in the catch
        // below and the import counts as failed.
        s.tx->commit();
        s.tx.reset();
        s.done = true;
        return Done;
      }
      ++s.records;
      if (auto f = w.record()) {
        // From the position in columnsOf() back to the column of this file; when the file has no
        // such column, the line alone is named.
        const int column = s.in.columnOf(static_cast<std::size_t>(f->column));
        const std::string where = column >= 0 ? s.in.where(static_cast<std::size_t>(column))
                                              : "red " + std::to_string(s.in.line());
        return fail("Datoteka „" + s.path + "“, " + where + ": " + f->text);
      }
    }
  } catch (const fw::DbError& e) {
    return fail("Datoteka „" + s.path + "“, red " + std::to_string(s.in.line()) + ": upis u knjige nije uspeo (" + e.what() + ").");
  }
  // Returned even when the batch took the last record, since the end is noticed by the next read.
  // A file of 5000 records with step(5000) answers More, and the commit comes in the second call.
  return More;
}

// Meant for an import that ended with Done: after a fault the counts still include rows that were
// rolled back.
std::vector<std::string> LedgerImport::summary() const {
  const State& s = *s_;
  const LedgerImportCounts& c = s.counts;
  // With 12 postings already in the books, the first ten lines are listed and " i još 2" follows.
  auto lines = [](const std::vector<int>& at, long all) {
    std::string t;
    for (int l : at) t += (t.empty() ? "" : ", ") + std::to_string(l);
    if (all > static_cast<long>(at.size())) t += " i još " + std::to_string(all - static_cast<long>(at.size()));
    return t;
  };
  std::vector<std::string> out;
  switch (s.table) {
    case LedgerTable::Partners:
      out.push_back("Komitenti iz " + s.path + ": novih " + std::to_string(c.added) + ", izmenjenih " + std::to_string(c.changed) +
                    ", istih kao u knjigama " + std::to_string(c.same) + "; novih računa " + std::to_string(c.accounts) + ".");
      break;
    case LedgerTable::Accounts:
      out.push_back("Konta iz " + s.path + ": novih " + std::to_string(c.added) + ", izmenjenih " + std::to_string(c.changed) +
                    ", istih kao u knjigama " + std::to_string(c.same) + ".");
      break;
    case LedgerTable::Postings:
      out.push_back("Knjiženja iz " + s.path + ": uvezeno " + std::to_string(c.added) + ".");
      if (s.options.replacePeriod)
        out.push_back("Zamenjena su knjiženja njenih konta od " + fw::format(std::int64_t{s.options.replacePeriod->first}, "D6") +
                      " do " + fw::format(std::int64_t{s.options.replacePeriod->second}, "D6") + ": " +
                      std::to_string(c.replaced) + ".");
      if (c.already)
        out.push_back("Već su u knjigama i nisu ponovo upisana: " + std::to_string(c.already) + " (redovi " +
                      lines(s.alreadyLines, c.already) + ").");
      if (c.shortened)
        out.push_back("Opis je skraćen na 15 znakova: " + std::to_string(c.shortened) + " (redovi " +
                      lines(s.shortenedLines, c.shortened) + ").");
      break;
  }
  return out;
}

}  // namespace dormat
