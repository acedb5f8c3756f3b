// The ledger's rules for partners, accounts and postings, the links of documents, and the export
// of the three tables.
#include "host/dormat/ledger.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/filemanager.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"

namespace dormat {

namespace {

bool digitsOnly(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Trims the typed code and fills it with zeros on the left: “42” in width 5 gives “00042”. One
// that is empty, too long or not all digits gives nothing; it is not cut to fit.
std::optional<std::string> padded(std::string_view typed, std::size_t width) {
  const std::string t = fw::trim(typed);
  if (!digitsOnly(t) || t.size() > width) return std::nullopt;
  return std::string(width - t.size(), '0') + t;
}

std::string storedText(const fw::TableDef& table, const char* field, const fw::Value& v) {
  return fw::toText(storedField(table, field, v));
}

// Null counts as 0, which DocumentLinks::link() relies on for the MAX of a warehouse with no rows
// yet.
std::int64_t storedNumber(const fw::TableDef& table, const char* field, const fw::Value& v) {
  const fw::Value n = storedField(table, field, v);
  return fw::isNull(n) ? 0 : fw::toInt(n);
}

bool exists(const char* sql, const std::string& code) {
  return fw::toInt(fw::queryValue(database(), sql, {code})) > 0;
}

}  // namespace

// Passes null through and checks a value read by plain SQL against the field's definition; one
// that does not fit throws, naming the table and field. `field` must be a name the table defines,
// as the pointer is used at once.
fw::Value storedField(const fw::TableDef& table, const char* field, const fw::Value& v) {
  if (fw::isNull(v)) return v;
  std::string why;
  const auto checked = fw::storedValue(*table.field(field), v, why);
  if (!checked) throw fw::DbError(0, "", table.name + ":" + field + ": " + why);
  return *checked;
}

std::optional<std::string> partnerCode(std::string_view typed) { return padded(typed, 5); }
std::optional<std::string> accountCode(std::string_view typed) { return padded(typed, 3); }

// The form is U, five digits for the number, then U and two digits for the warehouse, as in
// U00042U01. The length is tested first, so the fixed positions exist.
bool isOwnLink(std::string_view v) {
  return v.size() == kLinkWidth && v[0] == 'U' && digitsOnly(v.substr(1, 5)) && v[6] == 'U' && digitsOnly(v.substr(7, 2));
}

// Reverses DocumentLinks::link(): U00042U01 is looked up as number 42 in warehouse U01. Text that
// is not of that form is itself the document number and comes back unchanged, without a query.
std::string documentOf(std::string_view veza) {
  if (!isOwnLink(veza)) return std::string(veza);
  int broj = 0;
  std::from_chars(veza.data() + 1, veza.data() + 6, broj);
  const fw::Value v =
      fw::queryValue(database(), "SELECT BROJ_RN_DOB FROM ULKALKUL WHERE MAGACIN=? AND VRSTAKNJIZ='U' AND BROJ=?",
                     {std::string(veza.substr(6, 3)), std::int64_t{broj}});
  if (fw::isNull(v)) return std::string(veza);  // its number is gone: the link is all there is
  return storedText(ULKALKUL_DEF(), "BROJ_RN_DOB", v);
}

// The link of a document: its number where the link field takes it, else a link of its own whose
// number the goods-receipt table keeps (the same for every posting of the document).
std::string DocumentLinks::link(const std::string& document, std::int32_t date) {
  // A short document number that happens to look like an own link also goes through the table;
  // stored as it stands, documentOf() would take it for a link and look up another document.
  if (fw::charCount(document) <= kLinkWidth && !isOwnLink(document)) return document;
  if (document == lastDocument_) return lastLink_;
  fw::Database& db = database();
  std::string link;
  {
    // First looks for a link given earlier, so that a document keeps it across runs. The row for
    // number 7 in warehouse U05 makes U00007U05.
    auto st = db.cached(
        "SELECT MAGACIN, BROJ FROM ULKALKUL WHERE BROJ_RN_DOB=? AND VRSTAKNJIZ='U' AND MAGACIN>='U00' AND MAGACIN<='U99'");
    st->bind(1, document);
    while (link.empty() && st->step()) {
      const std::string warehouse = storedText(ULKALKUL_DEF(), "MAGACIN", st->column(0));
      const std::int64_t number = storedNumber(ULKALKUL_DEF(), "BROJ", st->column(1));
      char made[32];
      std::snprintf(made, sizeof made, "U%05lld%s", static_cast<long long>(number), warehouse.c_str());
      if (isOwnLink(made)) link = made;  // a real warehouse of such a name is not the import's
    }
  }
  if (link.empty()) {
    // The warehouse and its next number are read from the table once, at the first new link, and
    // then counted on in memory.
    if (warehouse_.empty()) {
      // The import's warehouses are "U00" to "U99"; the last of them takes the next number.
      warehouse_ = "U00";
      auto st = db.cached("SELECT DISTINCT MAGACIN FROM ULKALKUL WHERE MAGACIN>='U00' AND MAGACIN<='U99' AND VRSTAKNJIZ='U'");
      while (st->step()) {
        const std::string w = storedText(ULKALKUL_DEF(), "MAGACIN", st->column(0));
        // The SQL range compares text and can let through a name such as U1A, so both digits are
        // tested here; at three characters each, text order is number order.
        if (w.size() == 3 && std::isdigit(static_cast<unsigned char>(w[1])) && std::isdigit(static_cast<unsigned char>(w[2])) &&
            w > warehouse_)
          warehouse_ = w;
      }
      next_ = static_cast<int>(storedNumber(
                              ULKALKUL_DEF(), "BROJ",
                              fw::queryValue(db, "SELECT MAX(BROJ) FROM ULKALKUL WHERE MAGACIN=? AND VRSTAKNJIZ='U'",
                                             {warehouse_}))) + 1;
    }
    // Five digits are the most a link holds, so after 99999 the numbering goes on at 1 in the next
    // warehouse: U09 is followed by U10. Past U99 nothing is left and the call throws.
    if (next_ > 99999) {
      const int w = std::stoi(warehouse_.substr(1)) + 1;
      if (w > 99) throw fw::DbError(0, "", "ponestalo je veza za dokumente duže od devet znakova");
      warehouse_ = std::string("U") + static_cast<char>('0' + w / 10) + static_cast<char>('0' + w % 10);
      next_ = 1;
    }
    // This row is what lets documentOf() find the number again. It keeps the date of the posting
    // that first needed the link.
    auto ins = db.cached("INSERT INTO ULKALKUL (MAGACIN, VRSTAKNJIZ, BROJ, BROJ_RN_DOB, DATUM) VALUES (?, 'U', ?, ?, ?)");
    ins->bind(1, warehouse_);
    ins->bind(2, std::int64_t{next_});
    ins->bind(3, document);
    ins->bind(4, std::int64_t{date});
    ins->step();
    char made[16];
    std::snprintf(made, sizeof made, "U%05dU%s", next_, warehouse_.substr(1, 2).c_str());
    link = made;
    ++next_;
  }
  lastDocument_ = document;
  lastLink_ = link;
  return link;
}

// ---- Rules ----

bool LedgerKnown::account(const std::string& code) {
  return exists("SELECT COUNT(*) FROM SINTETIK WHERE SINTETIKA=?", code);
}
bool LedgerKnown::partner(const std::string& code) {
  return exists("SELECT COUNT(*) FROM NAZIVI WHERE ANALITIKA=?", code);
}

// Returns the first fault found, with the field it concerns. A blank code is refused before the
// lookup, so it gets its own message and `known` is not asked about it.
std::optional<LedgerFault> postingFault(const SkprometRecord& p, LedgerKnown& known) {
  const std::string konto = fw::trim(p.SINTETIKA.str()), partner = fw::trim(p.ANALITIKA.str());
  if (konto.empty()) return LedgerFault{"Konto je obavezan.", "SKP:SINTETIKA"};
  if (!known.account(konto)) return LedgerFault{"Konto " + konto + " nije u kontnom planu.", "SKP:SINTETIKA"};
  if (partner.empty()) return LedgerFault{"Šifra komitenta je obavezna.", "SKP:ANALITIKA"};
  if (!known.partner(partner)) return LedgerFault{"Komitent " + partner + " nije u knjigama.", "SKP:ANALITIKA"};
  if (fw::trim(p.VEZA.str()).empty()) return LedgerFault{"Dokument je obavezan.", "SKP:VEZA"};
  if (p.DATUM == 0) return LedgerFault{"Datum knjiženja je obavezan.", "SKP:DATUM"};
  // Both amounts have to be finite before they are compared with 0: NaN is unequal to 0, so beside
  // a zero it would pass the two tests below as an amount.
  if (!std::isfinite(p.DUGUJE)) return LedgerFault{"Duguje nije broj.", "SKP:DUGUJE"};
  if (!std::isfinite(p.POTRAZUJE)) return LedgerFault{"Potražuje nije broj.", "SKP:POTRAZUJE"};
  // Just one side may carry an amount; its sign is not tested, so a negative one passes.
  if (p.DUGUJE == 0 && p.POTRAZUJE == 0)
    return LedgerFault{"Knjiženje nema iznos: upišite iznos koji duguje ili koji potražuje.", "SKP:DUGUJE"};
  if (p.DUGUJE != 0 && p.POTRAZUJE != 0)
    return LedgerFault{"Knjiženje ima i duguje i potražuje: jedno od njih mora biti 0.", "SKP:POTRAZUJE"};
  return std::nullopt;
}

std::optional<LedgerFault> postingFault(const SkprometRecord& posting) {
  LedgerKnown books;
  return postingFault(posting, books);
}

// Checks the code's form and the name, not whether the code is taken. “12” passes because
// accountCode() can fill it to 012; the record itself keeps what was typed.
std::optional<LedgerFault> accountFault(const SintetikRecord& a) {
  if (!accountCode(a.SINTETIKA.str()))
    return LedgerFault{"Konto „" + a.SINTETIKA.str() + "“ nije broj od najviše tri cifre.", "SIN:SINTETIKA"};
  if (fw::trim(a.NAZIV.str()).empty()) return LedgerFault{"Naziv konta je obavezan.", "SIN:NAZIV"};
  return std::nullopt;
}

std::optional<LedgerFault> partnerFault(const NaziviRecord& p) {
  if (!partnerCode(p.ANALITIKA.str()))
    return LedgerFault{"Šifra komitenta „" + p.ANALITIKA.str() + "“ nije broj od najviše pet cifara.", "NAZ:ANALITIKA"};
  if (fw::trim(p.NAZIV1.str()).empty()) return LedgerFault{"Naziv komitenta je obavezan.", "NAZ:NAZIV1"};
  return std::nullopt;
}

// ---- Tables ----

std::optional<LedgerTable> ledgerTableNamed(std::string_view name) {
  if (name == "partners") return LedgerTable::Partners;
  if (name == "accounts") return LedgerTable::Accounts;
  if (name == "postings") return LedgerTable::Postings;
  return std::nullopt;
}

std::string ledgerTableWords(LedgerTable t) {
  switch (t) {
    case LedgerTable::Partners: return "komitenti";
    case LedgerTable::Accounts: return "konta";
    case LedgerTable::Postings: return "knjiženja";
  }
  return "";
}

// The order has to match the cells that exportLedger() writes for the same table.
std::vector<std::string> ledgerColumns(LedgerTable t) {
  switch (t) {
    case LedgerTable::Partners: return {"Šifra", "Naziv", "Naziv2", "Adresa", "Mesto", "PIB", "Račun"};
    case LedgerTable::Accounts: return {"Konto", "Naziv"};
    case LedgerTable::Postings:
      return {"Konto", "Partner", "Nalog", "Dokument", "Vrsta veze", "Datum", "Valuta", "Opis", "Duguje", "Potražuje"};
  }
  return {};
}

// Two decimals are used when they read back as the same number: 12.5 gives 12,50. Otherwise the
// shortest digits that do are written, so 0.125 gives 0,125 and not 0,12.
std::string ledgerAmount(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  double back = 0;
  std::from_chars(s.data(), s.data() + s.size(), back);
  if (back != v) {
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    s = ec == std::errc() ? std::string(buf, end) : s;
  }
  if (s == "-0.00") s = "0.00";
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

namespace {

// A field of the export: quoted where it holds the separator, a quote or a line end.
std::string cell(const std::string& s) {
  if (s.find_first_of(";\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  // A quote inside is doubled: a"b becomes "a""b".
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string row(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? ";" : "") + cell(cells[i]);
  return out + "\r\n";
}

std::string dateCell(std::int32_t day) { return day ? fw::format(std::int64_t{day}, "D6") : std::string(); }

}  // namespace

// Writes a header line, then one line per record, through `out`, and takes false from `out` as the
// sign to stop. The result counts the rows handed to `out`, including one it refused, but not the
// header.
long exportLedger(LedgerTable table, fw::DayNumber from, fw::DayNumber to,
                  const std::function<bool(std::string_view)>& out) {
  long rows = 0;
  const std::string mark = "\xEF\xBB\xBF";  // spreadsheets read the letters right with it
  switch (table) {
    case LedgerTable::Accounts: {
      if (!out(mark + row(ledgerColumns(table)))) return rows;
      fw::View v(SINTETIK_FM());
      v.setOrder(SINTETIK_DEF().key("PO_SINT"));
      v.scanInto({}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
        const auto& a = SINTETIK();
        ++rows;
        return out(row({a.SINTETIKA.str(), a.NAZIV.str()}));
      });
      return rows;
    }
    case LedgerTable::Partners: {
      if (!out(mark + row(ledgerColumns(table)))) return rows;
      fw::View v(NAZIVI_FM());
      v.setOrder(NAZIVI_DEF().key("PO_KONTU"));
      // A partner's bank accounts are read for it, so the partners are read a page at a time.
      std::vector<fw::View::Row> rowsOf = v.first(500);
      while (!rowsOf.empty()) {
        for (const fw::View::Row& r : rowsOf) {
          v.load(r);
          // A copy, so that the row does not depend on the shared buffer while the accounts are
          // read.
          const NaziviRecord p = NAZIVI();
          std::string accounts;
          fw::View acc(RPOVER_FM());
          acc.setOrder(RPOVER_DEF().key("PO_KONTU"));
          acc.setRange({p.ANALITIKA.str()});
          acc.scanInto({}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
            accounts += (accounts.empty() ? "" : " ") + RPOVER().RACUN.str();
            return true;
          });
          ++rows;
          if (!out(row({p.ANALITIKA.str(), p.NAZIV1.str(), p.NAZIV2.str(), p.ADRESA.str(), p.SEDISTE.str(),
                        p.ZIRORACUN.str(), accounts})))
            return rows;
        }
        // Goes on after the last row of this page. With exactly 500 partners the second page is
        // empty, which ends the loop.
        rowsOf = v.after(rowsOf.back(), 500);
      }
      return rows;
    }
    case LedgerTable::Postings: {
      if (!out(mark + row(ledgerColumns(table)))) return rows;
      fw::View v(SKPROMET_FM());
      v.setOrder(SKPROMET_DEF().key("PO_KONTU_GR"));
      std::string filter;
      // A bound of 0 is open, and both given bounds are included. The filter's DATE takes the
      // month first: 5 March 2024 gives SKP:DATUM>=DATE(3,5,2024).
      if (from) {
        const fw::CivilDate d = fw::dateFromDay(from);
        filter = "SKP:DATUM>=DATE(" + std::to_string(d.month) + "," + std::to_string(d.day) + "," + std::to_string(d.year) + ")";
      }
      if (to) {
        const fw::CivilDate d = fw::dateFromDay(to);
        filter += (filter.empty() ? "" : " AND ") + std::string("SKP:DATUM<=DATE(") + std::to_string(d.month) + "," +
                  std::to_string(d.day) + "," + std::to_string(d.year) + ")";
      }
      if (!filter.empty()) v.setFilter(filter);
      std::string lastLink, lastDocument;
      v.scanInto({}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
        const auto& p = SKPROMET();
        // Postings with the same link in a row need documentOf() just once, sparing a query for an
        // own link.
        if (p.VEZA.str() != lastLink) {
          lastLink = p.VEZA.str();
          lastDocument = documentOf(lastLink);
        }
        ++rows;
        return out(row({p.SINTETIKA.str(), p.ANALITIKA.str(), p.NALOG.str(), lastDocument, p.VRSTAVEZE.str(),
                        dateCell(p.DATUM), dateCell(p.VALUTA), p.OPIS.str(), ledgerAmount(p.DUGUJE),
                        ledgerAmount(p.POTRAZUJE)}));
      });
      return rows;
    }
  }
  return rows;
}

}  // namespace dormat
