// IzOtvorenihStavki and the windowless orders from the ledger: the open documents of an account in
// the ledger's scratch table OSTAVKE, what each can become (the supplier's accounts, an order that
// already pays it), the marks, and the orders made of the marked documents in one transaction.
#include "payorders/open_invoices.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/view.h"
#include "framework/ui/browse.h"
#include "framework/ui/filedrop.h"
#include "framework/ui/windowmanager.h"
#include "host/dormat/globals.h"
#include "host/dormat/open_items.h"
#include "payorders/checks.h"
#include "payorders/exports.h"
#include "payorders/module.h"
#include "payorders/numbering.h"
#include "payorders/procedures.h"

namespace pavren {

using namespace fw::ui;

namespace {

// Ends in a blank because purposeOf() puts the number straight after it.
constexpr const char* kPurpose = "Plaćanje računa ";
constexpr std::int16_t kPaymentCode = 221;  // promet robe i usluga
// Compared with credit minus debit in build(): a balance of 0.004 is dropped, one of 0.01 stays.
constexpr double kNothing = 0.005;          // less than a para owed is nothing owed

std::string seriesText(std::int64_t n) { return fw::format(n, "n05"); }
std::string amountText(double a) { return fw::format(a, "n-17.2"); }

// Rounds through whole hundredths and back, so two amounts that show the same also compare equal:
// 2.675 becomes 268 units and then 2.68. A value roundedUnits() cannot give comes out as 0.
double cents(double amount) { return static_cast<double>(fw::roundedUnits(amount, 2).value_or(0)) / 100.0; }

}  // namespace

// The ledger marks a missing supplier's number with kNoInvoiceNumber; that mark becomes an empty
// text here, so callers need to test only for empty.
std::string invoiceNumberOf(const dormat::OstavkeRecord& d) {
  const std::string n = fw::trim(d.BRRACUNA.str());
  return n == dormat::kNoInvoiceNumber ? std::string() : n;
}

// Falls back to the document's own VEZA when there is no supplier's number, so the creditor still
// has something to match the payment by. The whole text is cut to 30, so a very long number loses
// its end, not the fixed words.
std::string purposeOf(const dormat::OstavkeRecord& d) {
  const std::string number = invoiceNumberOf(d);
  return fw::firstChars(kPurpose + (number.empty() ? fw::trim(d.VEZA.str()) : number), 30);
}

// Credit less debit: 100.00 invoiced and 40.00 already paid leaves 60.00. This is the balance in
// the ledger; the amount the user wants to pay is kept apart, in IZNOS.
double openAmountOf(const dormat::OstavkeRecord& d) { return cents(d.POTRAZUJE - d.DUGUJE); }

// ---- OpenInvoices ----

OpenInvoices::OpenInvoices(fw::ErrorClass& errors) : errors_(errors) {}
OpenInvoices::~OpenInvoices() { drop(); }

// Can be called at any time and more than once: built_ is set only while a scratch table exists.
// The table manager is shared, so the error object it had before build() is put back here; left as
// it was, it would point at errors_ after this object's caller is done with it.
void OpenInvoices::drop() {
  if (!built_) return;
  dormat::dropScratch(dormat::OSTAVKE_FM());
  dormat::OSTAVKE_FM().setErrors(tableErrors_);
  built_ = false;
}

// Makes the scratch table for one account and fills it in steps: the documents, their invoice
// data, the amounts to pay, then the orders that already pay them. Once the table exists, each
// failing exit goes through drop(), so false leaves no table behind. Marks live in that table, so
// a new build starts with none.
bool OpenInvoices::build(const std::string& account) {
  // Must come before tableErrors_ is saved below: with an earlier table still in place,
  // fm.errors() would be this object's own errors_, and the manager's original would be lost.
  drop();
  account_ = fw::trim(account);
  accounts_.clear();
  lastPaid_.clear();
  orders_.clear();
  exports_.clear();
  fw::FileManager& fm = dormat::OSTAVKE_FM();
  tableErrors_ = fm.errors();
  fm.setErrors(&errors_);  // the ledger's table reports as this procedure
  std::string name;
  if (!dormat::createScratch(fm, "zzz_tmp_oban", name, errors_)) {
    // drop() would do nothing here, as built_ is still false, so the error object is put back by
    // hand.
    fm.setErrors(tableErrors_);
    return false;
  }
  // From here on drop() has a table to remove, also when a later step fails.
  built_ = true;
  dormat::G().OSTAVKE_DAT = name;
  fw::Database& db = fw::threadDatabase();
  // Null when there are no statements for this kind of database; that is reported as an error
  // before anything is read.
  const dormat::OpenItemsSql* sql = dormat::openItemsSql(db.dialect().name());
  if (!sql) {
    errors_.report("Otvorene stavke ne mogu da se pročitaju iz baze " + db.description() + ".");
    drop();
    return false;
  }
  try {
    fw::execute(db, sql->documents(name, dormat::OpenItemsScope::Account), dormat::accountParameters(account_));
  } catch (const fw::DbError& e) {
    errors_.report("Otvorene stavke konta " + account_ + " ne mogu da se pročitaju: " + e.what());
    drop();
    return false;
  }
  try {
    for (const std::string& s : sql->documentUpdates(name)) fw::execute(db, s);
  } catch (const fw::DbError& e) {
    // As in the take-over: the documents stay, without the invoice data the update would add.
    errors_.report("Podaci računa (iznos, opis, broj računa dobavljača) nisu dopunjeni: " + std::string(e.what()),
                   fw::MsgLevel::Warning);
  }
  try {
    // What is owed is the amount to pay; a document that owes nothing is not an open one.
    const std::string t = fm.sqlName();
    // std::to_string writes the limit as 0.005000. Balances below zero, where more was paid than
    // invoiced, go with the settled ones, so each row that stays has something to pay.
    fw::execute(db, "DELETE FROM " + t + " WHERE POTRAZUJE-DUGUJE<" + std::to_string(kNothing));
    // Runs after documentUpdates(), so IZNOS starts as the open balance whatever that step put
    // there. STATUS 0 is unmarked and 1 is marked; changeAmount() may later replace IZNOS.
    fw::execute(db, "UPDATE " + t + " SET IZNOS=POTRAZUJE-DUGUJE, STATUS=0");
  } catch (const fw::DbError& e) {
    errors_.report("Otvorene stavke konta " + account_ + " ne mogu da se pripreme: " + e.what());
    drop();
    return false;
  }
  // Without the orders a document already being paid would look free and could be paid twice, so
  // this failure ends the build, while missing invoice data above only warns.
  if (!readOrders()) {
    drop();
    return false;
  }
  return true;
}

// The orders that pay a document of the account, and the account each supplier was paid to last.
bool OpenInvoices::readOrders() {
  // One pass over the account's orders fills both maps, so standing() needs no query per document
  // for them. They are a picture of the moment of build(): orders made later do not show until the
  // next build.
  try {
    fw::View v(dormat::VIRMANI_FM());
    v.setOrder(dormat::VIRMANI_DEF().key("PO_VEZI"));
    v.setRange({account_});
    dormat::VirmaniRecord r;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      // Partner, kind of link and link together name a document, and the same three values are
      // looked up in standing(). The value is a list, because several orders can pay one document.
      orders_[{r.ANALITIKA.str(), r.VRSTAVEZE.str(), r.VEZA.str()}].emplace_back(r.BROJ, r.RB);
      lastPaid_[r.ANALITIKA.str()] = r.RACUNP.str();  // the series are read in order: the last one stays
      return true;
    });
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors_, fw::msg::ReadFailed, dormat::VIRMANI_DEF(), e.what());
    return false;
  }
  return true;
}

// Read once per partner and kept, since row() asks for it for each list row. The returned
// reference points into accounts_ and must not be held across build(), which clears that map.
// Blank accounts are skipped, so an empty list means there is nowhere to pay to.
const std::vector<std::string>& OpenInvoices::standingAccounts(const std::string& partner) {
  auto it = accounts_.find(partner);
  if (it != accounts_.end()) return it->second;
  std::vector<std::string> list;
  try {
    fw::View v(dormat::RPOVER_FM());
    v.setOrder(dormat::RPOVER_DEF().key("PO_KONTU"));
    v.setRange({partner});
    dormat::RpoverRecord r;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      if (!fw::trim(r.RACUN.str()).empty()) list.push_back(r.RACUN.str());
      return true;
    });
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors_, fw::msg::ReadFailed, dormat::RPOVER_DEF(), e.what());
  }
  return accounts_[partner] = std::move(list);
}

// Only the weightiest remark is given, so the order of the tests matters: no account makes an
// order impossible, an order still to be sent outranks one already exported, and a mere likeness
// comes after both. The number of accounts is plain information and stands last; empty means there
// is nothing to say.
std::string OpenInvoices::Standing::note() const {
  if (accounts.empty()) return "dobavljač nema račun: nalog ne može da se napravi";
  if (!ordered.empty()) return "već je u nalogu " + ordered;
  if (!exported.empty()) return "plaćen nalogom " + exported;
  if (!similar.empty()) return "možda je u nalogu " + similar + " (isti račun primaoca i iznos)";
  if (accounts.size() > 1) return "dobavljač ima " + std::to_string(accounts.size()) + " računa";
  return {};
}

// Asks the database once per series and keeps the answer, also when it is "no export". A failed
// read is reported by lastExportOf() and counts as not exported, so standing() then shows the
// order as one still waiting for the bank.
bool OpenInvoices::exported(std::int16_t series) {
  auto e = exports_.find(series);
  if (e == exports_.end()) e = exports_.emplace(series, lastExportOf(series, errors_)).first;
  return e->second.has_value();
}

const std::vector<std::tuple<std::int16_t, std::int16_t, std::int64_t>>& OpenInvoices::typedOrders(
    const std::string& account) {
  // Kept per creditor account, as several documents of one supplier ask for the same list.
  auto it = typed_.find(account);
  if (it != typed_.end()) return it->second;
  std::vector<std::tuple<std::int16_t, std::int16_t, std::int64_t>> list;
  try {
    fw::View v(dormat::VIRMANI_FM());
    v.setOrder(dormat::VIRMANI_DEF().key("PO_PRIMAOCU"));
    v.setRange({account});
    dormat::VirmaniRecord r;
    std::vector<dormat::VirmaniRecord> found;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      // An order with a link is already found through orders_; one with a blank VEZA was not made
      // from a document and can be matched only by account and amount.
      if (fw::trim(r.VEZA.str()).empty()) found.push_back(r);
      return true;
    });
    // exported() may run a query of its own, so it is called after the scan has ended and not
    // inside it.
    for (const dormat::VirmaniRecord& o : found)
      if (!exported(o.BROJ)) list.emplace_back(o.BROJ, o.RB, fw::roundedUnits(o.IZNOS, 2).value_or(0));
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors_, fw::msg::ReadFailed, dormat::VIRMANI_DEF(), e.what());
  }
  return typed_[account] = std::move(list);
}

// Gathers what is known about one document in two stages. An order linked to it settles the matter
// and returns at once; only without one are hand-typed orders searched for a likeness, so
// `similar` is never set together with `ordered` or `exported`.
OpenInvoices::Standing OpenInvoices::standing(const dormat::OstavkeRecord& d) {
  Standing s;
  s.accounts = standingAccounts(d.ANALITIKA.str());
  const auto it = orders_.find({d.ANALITIKA.str(), d.VRSTAVEZE.str(), d.VEZA.str()});
  if (it != orders_.end()) {
    for (const auto& [series, rb] : it->second) {
      const std::string order = std::to_string(rb) + " serije " + seriesText(series);
      // Both texts can be set when one order waits and another was exported; note() then names the
      // waiting one. The export date below may be read without a test, because exported() has just
      // filled exports_ for this series and found an export.
      if (!exported(series)) s.ordered = order;  // not yet with the bank: not taken twice
      else s.exported = order + ", izvezene " + fw::format(std::int64_t{exports_[series]->DATUM}, "D5");
    }
    return s;
  }
  // An order typed by hand that pays what the document owes to the supplier's account.
  const std::int64_t owed = fw::roundedUnits(openAmountOf(d), 2).value_or(0);
  // The first order that fits stays, and further ones do not replace it: one example is enough to
  // warn the user.
  for (const std::string& account : s.accounts)
    for (const auto& [series, rb, amount] : typedOrders(account))
      if (amount == owed && s.similar.empty()) s.similar = std::to_string(rb) + " serije " + seriesText(series);
  return s;
}

// Picks the user's choice first, then the account paid last, then the first on the list. The first
// two count only while they are still among the partner's accounts: with A and B on the list and
// last paid to a since removed C, the result is A. Partners not yet in the maps get an empty entry
// there, which matches nothing because the list holds no blanks.
std::string OpenInvoices::accountFor(const std::string& partner) {
  const std::vector<std::string>& list = standingAccounts(partner);
  if (list.empty()) return {};
  for (const std::string* wanted : {&chosen_[partner], &lastPaid_[partner]})
    if (std::find(list.begin(), list.end(), *wanted) != list.end()) return *wanted;
  return list.front();
}

// Reads the marks from the table and not from the visible list, so documents scrolled out of view
// count too. Nothing means the read failed and was reported; an empty vector means no document is
// marked. Callers must keep the two apart.
std::optional<std::vector<dormat::OstavkeRecord>> OpenInvoices::marked() {
  std::vector<dormat::OstavkeRecord> out;
  try {
    fw::View v(dormat::OSTAVKE_FM());
    v.setOrder(dormat::OSTAVKE_DEF().key("PO_VEZI"));
    v.setRange({account_});
    dormat::OstavkeRecord r;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      if (r.STATUS == 1) out.push_back(r);
      return true;
    });
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors_, fw::msg::ReadFailed, dormat::OSTAVKE_DEF(), e.what());
    return std::nullopt;
  }
  return out;
}

// ---- The orders ----

std::string debtorAccountFor(std::int16_t series, fw::ErrorClass& errors) {
  // Proposes the account the series already pays from, so added orders go with the earlier ones:
  // the last non-blank RACUND by order number, or else the first of the firm's own accounts. The
  // result is empty both when there is none and when the read failed, the latter having been
  // reported.
  try {
    fw::View orders(dormat::VIRMANI_FM());
    orders.setOrder(dormat::VIRMANI_DEF().key("PO_RB"));
    orders.setRange({std::int64_t{series}});
    std::string last;
    dormat::VirmaniRecord r;
    orders.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      if (!fw::trim(r.RACUND.str()).empty()) last = r.RACUND.str();
      return true;
    });
    if (!last.empty()) return last;
    fw::View own(dormat::RACUNI_FM());
    own.setOrder(dormat::RACUNI_DEF().key("PO_RACUNU"));
    dormat::RacuniRecord a;
    own.scanInto({&a}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      last = a.RACUN.str();
      return false;  // the first
    });
    return last;
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::ReadFailed, dormat::VIRMANI_DEF(), e.what());
    return {};
  }
}

// All or nothing: either each chosen document gets an order, or none does. On success the numbers
// stand in the order of `chosen`, so numbers[i] belongs to chosen[i], and callers rely on that.
// Nothing is returned on failure, while an empty choice gives an empty list without touching the
// database.
std::optional<std::vector<std::int16_t>> makeOrders(std::int16_t series, const std::vector<ChosenInvoice>& chosen,
                                                    const std::string& debtorAccount, fw::DayNumber valueDate,
                                                    fw::ErrorClass& errors) {
  std::vector<std::int16_t> numbers;
  if (chosen.empty()) return numbers;
  // Declared and opened before the transaction, so on each way out the transaction ends first and
  // the numbering table is removed after it.
  FormNumbering numbering(errors);
  if (!numbering.open(true)) return std::nullopt;
  const dormat::Globals& g = dormat::G();
  fw::Database& db = fw::threadDatabase();
  try {
    // Committed only after the last order; a return or an exception on the way leaves it
    // uncommitted and takes back the orders already inserted.
    fw::Transaction tx(db);
    for (const ChosenInvoice& c : chosen) {
      const dormat::OstavkeRecord& d = c.document;
      dormat::NaziviRecord partner;
      {
        fw::View p(dormat::NAZIVI_FM());
        p.setOrder(dormat::NAZIVI_DEF().key("PO_KONTU"));
        p.setRange({d.ANALITIKA.str()});
        // Stops at the first row. With no row for the partner the record stays as constructed, and
        // the order's P1, P2 and P3 are filled from that.
        p.scanInto({&partner}, [](std::int64_t, const std::vector<fw::StoredFault>&) { return false; });
      }
      // A number is only a proposal until the insert succeeds, so number and insert are tried
      // together. Attempts run from 0 to 20, which makes 21 tries for one document before giving
      // up.
      for (int attempt = 0;; ++attempt) {
        const auto rb = numbering.nextOrder(series);
        if (!rb) return std::nullopt;  // reported; the transaction goes back
        // VIRMANI() is one shared buffer; clearing it on each try keeps fields not set below from
        // carrying over from the previous order.
        dormat::VIRMANI_DEF().clear();
        dormat::VirmaniRecord& v = dormat::VIRMANI();
        v.BROJ = series;
        v.RB = *rb;
        v.D1 = fw::firstChars(g.NAZIVFIRME.str(), 30);
        v.D2 = fw::firstChars(g.ADRESA.str(), 30);
        v.D3 = fw::firstChars(g.MESTO.str(), 30);
        v.S1 = purposeOf(d);
        v.P1 = partner.NAZIV1.str();
        v.P2 = partner.ADRESA.str();
        v.P3 = partner.SEDISTE.str();
        v.SH = kPaymentCode;
        v.VALUTA = "RSD";
        // The amount reaches this point unrounded when it comes straight from the table's
        // subtraction, so it is brought to hundredths before it is stored.
        v.IZNOS = cents(c.amount);
        v.RACUND = debtorAccount;
        v.RACUNP = c.account;
        v.DATUMV = valueDate;
        // The ledger's documents carry no model and reference of the supplier's: the order has none.
        v.SINTETIKA = d.SINTETIKA.str();
        v.ANALITIKA = d.ANALITIKA.str();
        v.VRSTAVEZE = d.VRSTAVEZE.str();
        v.VEZA = d.VEZA.str();
        const fw::Result r = dormat::VIRMANI_FM().tryInsert();
        if (r == fw::Result::Ok) {
          numbers.push_back(*rb);
          break;
        }
        // Another user took the number meanwhile: the next one, a few times; then it is said.
        if (r != fw::Result::Duplicate || attempt == 20) {
          if (r == fw::Result::Duplicate) dormat::VIRMANI_FM().insert();  // says which number is taken
          return std::nullopt;
        }
      }
    }
    tx.commit();
  } catch (const fw::DbError& e) {
    errors.report("Nalozi nisu napravljeni: " + std::string(e.what()));
    return std::nullopt;
  }
  return numbers;
}

// ---- Window resources ----

const WindowResource& izOtvorenihStavkiWindow() {
  using namespace iz_otvorenih_stavki;
  // The first ten names in fields() feed the ten columns of the list, in the same order, so a
  // column added to the format needs its field at the same place. The six after them have no
  // column. IZBOR, BROJRN, OTVORENO and NAPOMENA are window variables that row() computes for each
  // row; the others come from the tables.
  static const WindowResource& w =
      defineWindow("pavren$pavren001", "OTVORENE$QUICKWINDOW", "IZBOR RAČUNA ZA PLAĆANJE")
          .size(600, 262)
          .local("KONTO", fw::FieldType::Text, 3)
          .local("DOSPECE", fw::FieldType::Date)
          .local("IZBOR", fw::FieldType::Text, 1)
          .local("BROJRN", fw::FieldType::Text, 20)
          .local("OTVORENO", fw::FieldType::Real)
          .local("NAPOMENA", fw::FieldType::Text, 80)
          .local("RACUN", fw::FieldType::Text, 20)
          .local("OZNACENO", fw::FieldType::Text, 60)
          .add(PromptKonto, prompt("&Konto:").place(8, 6, 28, 10))
          .add(Konto, entry("?KONTO", "KONTO", "N03").place(38, 6, 24, 10))
          .add(PromptDospece, prompt("Dosp&eće do:").place(76, 6, 46, 10))
          .add(Dospece, entry("?DOSPECE", "DOSPECE", "D5").place(124, 6, 44, 10))
          .add(List, list("?BROWSE:1",
                          "10C|M~X~@s1@26L(2)|M~Šifra~@s5@104L(2)|M~Dobavljač~@s30@46L(2)|M~Veza~@s9@36C|M~Datum~@d5@"
                          "36C|M~Valuta~@d5b@56L(2)|M~Broj računa~@s20@58R(2)|M~Otvoreno~@n-15.2@58R(2)|M~Za plaćanje~"
                          "@n-15.2@170L(2)|M~Napomena~@s80@")
                         .orders({{"OST:PO_VEZI", Locator::Step}})
                         .fields({"IZBOR", "OST:ANALITIKA", "NAZ:NAZIV1", "OST:VEZA", "OST:DATUM", "OST:VALUTA", "BROJRN",
                                  "OTVORENO", "OST:IZNOS", "NAPOMENA", "OST:SINTETIKA", "OST:VRSTAVEZE", "OST:STATUS",
                                  "OST:DUGUJE", "OST:POTRAZUJE", "OST:BRRACUNA"})
                         .withPopup({{"&OZNAČI", ButtonOznaci}, {"&SVE", ButtonSve}, {"DO &DOSPEĆA", ButtonDospele},
                                     {"NI&JEDAN", ButtonNijedan}, {"&IZNOS...", ButtonIznos}})
                         .place(8, 22, 584, 176))
          .add(ButtonOznaci, button("?OZNACI", "&OZNAČI").skip().place(8, 204, 60, 16))
          .add(ButtonSve, button("?SVE", "&SVE").skip().place(72, 204, 40, 16))
          .add(ButtonDospele, button("?DOSPELE", "DO &DOSPEĆA").skip().place(116, 204, 64, 16))
          .add(ButtonNijedan, button("?NIJEDAN", "NI&JEDAN").skip().place(184, 204, 50, 16))
          .add(ButtonIznos, button("?IZNOS", "&IZNOS...").skip().place(238, 204, 50, 16))
          .add(PromptRacun, prompt("&Račun dobavljača:").place(298, 206, 66, 10))
          .add(Racun, dropList("?RPO:RACUN", "RACUN", "80L(2)|M~Račun~@s20@")
                          .orders({{"RPO:PO_KONTU", Locator::None}})
                          .fields({"RPO:RACUN"})
                          .place(366, 205, 110, 12))
          .add(Oznaceno, string("?OZNACENO", "OZNACENO", "s60").flag(Bold).place(8, 226, 280, 10))
          .add(ButtonNapravi, button("?NAPRAVI", "&NAPRAVI NALOGE").skip().place(492, 240, 100, 16))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .help("Otvoreni računi dobavljača na kontu (435 za dobavljače u zemlji), svih dobavljača odjednom, sa "
                "otvorenim iznosom, datumom dospeća (valuta) i brojem računa dobavljača. Označeni računi postaju "
                "nalozi serije: primalac i njegov račun, iznos za plaćanje, svrha „Plaćanje računa“ i broj računa, "
                "šifra 221.\n"
                "Razmak ili Alt+O označava i skida oznaku; Alt+S označava sve, Alt+D sve što dospeva do datuma u "
                "polju „Dospeće do“ (Alt+E), Alt+J skida sve oznake; Alt+I menja iznos za plaćanje. Dobavljaču sa "
                "više računa račun se bira u polju „Račun dobavljača“ (Alt+R); Alt+K bira drugi konto.\n"
                "Računi dobavljača bez računa u banci i računi koji su već u nalogu neizvezene serije se ne uzimaju, "
                "a SVE ne uzima ni one koje plaća nalog izvezene serije ili možda plaća nalog otkucan rukom (isti "
                "račun i iznos); napomena kaže zašto. Alt+N (NAPRAVI NALOGE) pravi naloge, Esc zatvara prozor bez "
                "naloga.")
          .done();
  return w;
}

const WindowResource& iznosPlacanjaWindow() {
  using namespace iznos_placanja;
  static const WindowResource& w =
      defineWindow("pavren$pavren002", "IZNOS$FORM", "IZNOS ZA PLAĆANJE")
          .size(200, 48)
          .local("IZNOS", fw::FieldType::Real)
          .add(PromptIznos, prompt("&Iznos:").place(8, 8, 40, 10))
          .add(Iznos, entry("?IZNOS", "IZNOS", "n-15.2").flag(Right).place(50, 8, 80, 10))
          .add(Ok, button("?OK", "&U redu").isDefault().withIcon("WAOK.ICO").noEnterMove().place(86, 26, 52, 16))
          .add(Cancel, button("?CANCEL", "&Otkaži").withIcon("WACANCEL.ICO").noEnterMove().place(142, 26, 52, 16))
          .help("Iznos koji nalog plaća za izabrani račun; predlaže se otvoreni iznos. Enter na „U redu“ ga upisuje "
                "i označava račun, Esc odustaje.")
          .done();
  return w;
}

namespace {

// ---- IznosPlacanja ----

class IznosPlacanja : public WindowManager {
 public:
  // The caller passes the proposed amount, runs the window and reads amount() after
  // RESP_COMPLETED. amount_ changes only when a valid amount is confirmed, so after a cancel it
  // still holds the proposal.
  explicit IznosPlacanja(double amount)
      : WindowManager("IznosPlacanja", iznosPlacanjaWindow(), {}, pavren::errors(), pavren::settings()), amount_(amount) {
    addItem(iznos_placanja::Cancel, fw::RESP_CANCELLED);
  }
  double amount() const { return amount_; }

 protected:
  void ask() override { local("IZNOS") = amount_; }
  void takeAccepted(int control) override {
    using namespace iznos_placanja;
    if (control != Ok || !update(Iznos)) return;
    const double a = cents(fw::toReal(local("IZNOS")));
    // Tested after rounding, so 0.004 becomes 0 and is refused. Written as a negation so that a
    // value that is not a number would fail as well.
    if (!(a > 0)) {
      message("Iznos za plaćanje mora biti veći od nule.");
      select(Iznos);
      return;
    }
    amount_ = a;
    close(fw::RESP_COMPLETED);
  }

 private:
  double amount_;
};

// ---- IzOtvorenihStavki ----

class IzOtvorenihStavki : public WindowManager {
 public:
  // The callbacks set here tie the parts together: row() computes the variables of each list row,
  // and shown() follows each refill to bring the supplier's accounts and the totals in step with
  // the highlighted document.
  IzOtvorenihStavki()
      : WindowManager(declared(IZOTVORENIHSTAVKI).window(),
                      {dormat::NAZIVI_FM(), dormat::RPOVER_FM(), fw::withRelated(dormat::SERIJE_FM())}, pavren::errors(),
                      pavren::settings()) {
    using namespace iz_otvorenih_stavki;
    brw_.addJoin(dormat::NAZIVI_FM(), {{"ANALITIKA", "ANALITIKA"}});
    // Evaluated when the list reads, not now, so a new KONTO moves the list to the other account.
    // It must name the account that items_ was built for, as the scratch table holds no other.
    brw_.addRange([this] { return fw::Value{fw::trim(fw::toText(local("KONTO")))}; });
    brw_.setClose(Close);
    brw_.disableWhenEmpty({ButtonOznaci, ButtonSve, ButtonDospele, ButtonNijedan, ButtonIznos});
    brw_.setLayouts("pavren");
    brw_.onRow = [this] { row(); };
    brw_.onRefill = [this] { shown(); };
    // Depends on the OSTAVKE buffer, so the highlighted document must be loaded there before this
    // list is refreshed; shown() sees to that.
    accounts_.addRange([] { return fw::Value{dormat::OSTAVKE().ANALITIKA.str()}; });
  }

 protected:
  bool openTables() override {
    // A copy of the series the window was opened for. SERIJE() is a shared buffer, so the window
    // works from this copy and puts it back at the end of makeOrders().
    series_ = dormat::SERIJE();
    // The scratch table must exist before the list opens it. The account is the same one that
    // init() later shows in KONTO, so list and table agree from the start.
    return build(kSuppliers);
  }
  void closeTables() override { items_.drop(); }
  bool init() override {
    if (!WindowManager::init()) return false;
    local("KONTO") = std::string(kSuppliers);
    return true;
  }
  void takeAccepted(int control) override;

 private:
  static constexpr const char* kSuppliers = "435";

  bool build(const std::string& account) {
    if (!items_.build(account)) return false;
    // The scratch table was made anew: the list reads it again.
    return true;
  }
  void row() {
    const dormat::OstavkeRecord& d = dormat::OSTAVKE();
    const OpenInvoices::Standing s = items_.standing(d);
    local("IZBOR") = std::string(d.STATUS == 1 ? "X" : "");
    local("BROJRN") = invoiceNumberOf(d);
    local("OTVORENO") = openAmountOf(d);
    std::string note = s.note();
    // The plain count of accounts is replaced by something more useful: which one will be paid, as
    // in "račun ... (od 3)". Other remarks stay as note() gave them.
    if (s.takeable() && s.accounts.size() > 1) note = "račun " + items_.accountFor(d.ANALITIKA.str()) + " (od " + std::to_string(s.accounts.size()) + ")";
    local("NAPOMENA") = note;
  }
  void shown() {
    // The highlighted document's supplier: its accounts to choose from.
    if (!brw_.loadSelected()) dormat::OSTAVKE_DEF().clear();
    accounts_.refresh(false);
    local("RACUN") = items_.accountFor(dormat::OSTAVKE().ANALITIKA.str());
    totals();
    display();
  }
  void totals() {
    // A failed read has been reported by marked() and shows here as no documents and a sum of 0.
    const auto marked = items_.marked();
    double sum = 0;
    if (marked)
      for (const auto& d : *marked) sum += d.IZNOS;
    local("OZNACENO") = "Označeno računa: " + std::to_string(marked ? marked->size() : 0) + ", za plaćanje " + amountText(sum);
  }
  // Writes the highlighted document's mark and amount (in the OSTAVKE buffer) to its row.
  bool write() { return dormat::OSTAVKE_FM().update() == fw::Result::Ok; }
  void toggle();
  void markAll(bool byDueDate);
  void unmarkAll();
  void changeAmount();
  void makeOrders();

  // Space on the list marks the highlighted document, as a bookkeeper ticks an invoice; it sees the
  // key before the list's locator does.
  class SpaceMarks : public EventHandler {
   public:
    explicit SpaceMarks(IzOtvorenihStavki& w) : w_(w) { w.addHandler(this); }
    bool takeEvent(const Event& e) override {
      // A blank may come as a key code or as typed text, and either will do. False passes the
      // event on to the other handlers.
      if (e.type != EventType::Key || (e.key != fw::SpaceKey && e.text != " ")) return false;
      // An event that names no control counts only while the list has the focus, so a blank typed
      // in an entry field stays a blank.
      if (e.control != iz_otvorenih_stavki::List && !(e.control == 0 && w_.window().focus == iz_otvorenih_stavki::List)) return false;
      w_.toggle();
      return true;
    }

   private:
    IzOtvorenihStavki& w_;
  };

  dormat::SerijeRecord series_;
  // Declared before the two lists, so it is destroyed after them, and the scratch table outlives
  // the controls that read it.
  OpenInvoices items_{errors()};
  SpaceMarks space_{*this};  // before the list, which would take the key for its locator
  BrowseClass brw_{*this, iz_otvorenih_stavki::List, dormat::OSTAVKE_FM()};
  FileDrop accounts_{*this, iz_otvorenih_stavki::Racun, dormat::RPOVER_FM(), "RPO:RACUN"};
};

void IzOtvorenihStavki::takeAccepted(int control) {
  using namespace iz_otvorenih_stavki;
  switch (control) {
    case Konto: {
      update(Konto);
      const std::string account = fw::trim(fw::toText(local("KONTO")));
      // The same account or a blank one changes nothing; rebuilding would throw away the marks
      // already made.
      if (account != items_.account() && !account.empty()) {
        if (!items_.build(account)) {
          // A failed build has already removed the old table, so the list has nothing left to read
          // and the window must close.
          close(fw::RESP_CANCELLED);
          return;
        }
        reset(true);
      }
      select(List);
      return;
    }
    case Dospece:
      update(Dospece);
      return;
    case ButtonOznaci: toggle(); break;
    case ButtonSve: markAll(false); break;
    case ButtonDospele: markAll(true); break;
    case ButtonNijedan: unmarkAll(); break;
    case ButtonIznos: changeAmount(); break;
    case Racun:
      // The highlighted document tells whose account is being chosen. The choice is kept per
      // supplier, so it holds for all documents of that supplier in this window.
      if (brw_.loadSelected()) {
        update(Racun);
        items_.choose(dormat::OSTAVKE().ANALITIKA.str(), fw::trim(fw::toText(local("RACUN"))));
      }
      break;
    case ButtonNapravi:
      makeOrders();
      // Returns without the refill below, because makeOrders() may have closed the window.
      return;
    default:
      return;
  }
  // Reached by the commands that may have changed marks, amounts or the chosen account; the refill
  // recomputes the remarks and, through shown(), the totals.
  brw_.refill();
  select(List);
}

void IzOtvorenihStavki::toggle() {
  if (!brw_.loadSelected()) return;
  dormat::OstavkeRecord& d = dormat::OSTAVKE();
  const OpenInvoices::Standing s = items_.standing(d);
  // Only marking is checked; a mark can be taken off in any state. takeable() is asked here, where
  // markAll() asks takenByAll(), so a document passed over by SVE can still be ticked by hand
  // after its remark has been read.
  if (d.STATUS != 1 && !s.takeable()) {
    message("Račun " + fw::trim(d.VEZA.str()) + " se ne uzima: " + s.note() + ".");
    return;
  }
  d.STATUS = d.STATUS == 1 ? 0 : 1;
  write();
  brw_.refill();
}

// Every document that can be taken and that no order of an exported series pays (those wait for the
// ledger to show the payment) nor perhaps an order typed by hand, or of them those due by the date.
void IzOtvorenihStavki::markAll(bool byDueDate) {
  // Takes over what stands in the entry field before the date is read from its variable.
  update(iz_otvorenih_stavki::Dospece);
  const fw::DayNumber due = static_cast<fw::DayNumber>(fw::toInt(local("DOSPECE")));
  if (byDueDate && due == 0) {
    message("Upišite datum dospeća do kog se označavaju računi.");
    select(iz_otvorenih_stavki::Dospece);
    return;
  }
  try {
    fw::Transaction tx(fw::threadDatabase());
    fw::View v(dormat::OSTAVKE_FM());
    v.setOrder(dormat::OSTAVKE_DEF().key("PO_VEZI"));
    v.setRange({items_.account()});
    // Rows are collected first and changed afterwards, so the scan does not run over a table being
    // written to, nor while standing() makes its own queries.
    std::vector<fw::View::Row> rows;
    v.scan([&](const fw::View::Row& r) {
      rows.push_back(r);
      return true;
    });
    for (const fw::View::Row& r : rows) {
      // Brings the row into the OSTAVKE buffer, which is what write() stores.
      v.load(r);
      dormat::OstavkeRecord& d = dormat::OSTAVKE();
      const OpenInvoices::Standing s = items_.standing(d);
      if (d.STATUS == 1 || !s.takenByAll()) continue;
      // An empty date is 0 and therefore never later than `due`. A document due on the very day is
      // included.
      if (byDueDate && d.VALUTA > due) continue;  // no due date: due at once
      d.STATUS = 1;
      // Leaves without the commit, so a failed write takes back the marks set so far: the command
      // marks every fitting document or none.
      if (!write()) return;
    }
    tx.commit();
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors(), fw::msg::ReadFailed, dormat::OSTAVKE_DEF(), e.what());
  }
}

// One statement for the whole table, which holds just the current account. It touches STATUS
// alone, so an amount changed by hand stays in IZNOS for the next marking.
void IzOtvorenihStavki::unmarkAll() {
  try {
    fw::execute(fw::threadDatabase(), "UPDATE " + dormat::OSTAVKE_FM().sqlName() + " SET STATUS=0");
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors(), fw::msg::WriteFailed, dormat::OSTAVKE_DEF(), e.what());
  }
}

void IzOtvorenihStavki::changeAmount() {
  if (!brw_.loadSelected()) return;
  // Kept as a copy because the amount window and the question run in between, and the shared
  // buffer need not hold this document afterwards; it is put back before the write.
  const dormat::OstavkeRecord before = dormat::OSTAVKE();
  const OpenInvoices::Standing s = items_.standing(before);
  if (!s.takeable()) {
    message("Račun " + fw::trim(before.VEZA.str()) + " se ne uzima: " + s.note() + ".");
    return;
  }
  IznosPlacanja form(before.IZNOS);
  if (form.run() != fw::RESP_COMPLETED) return;
  // Both sides are rounded to hundredths, so paying exactly the open balance raises no question.
  // Paying more is allowed, but the default answer is No.
  if (form.amount() > openAmountOf(before) &&
      message("Iznos " + amountText(form.amount()) + " je veći od otvorenog (" + amountText(openAmountOf(before)) +
                  ").\n\nDa li ipak želite da ga platite?",
              MessageIcon::Question, BtnYes | BtnNo, BtnNo) != BtnYes)
    return;
  dormat::OSTAVKE() = before;
  dormat::OSTAVKE().IZNOS = form.amount();
  dormat::OSTAVKE().STATUS = 1;  // an amount given is a document chosen
  write();
}

// Nothing is written until the last question is answered. Each earlier exit leaves the window open
// with its marks, so the user can correct the choice and try again.
void IzOtvorenihStavki::makeOrders() {
  const auto marked = items_.marked();
  if (!marked) return;
  if (marked->empty()) {
    message("Nijedan račun nije označen: razmak ili Alt+S označava račune za plaćanje.");
    select(iz_otvorenih_stavki::List);
    return;
  }
  const std::string series = seriesText(series_.BROJ);
  // Tells "never exported" from "could not be read", which both give no export. In the second case
  // no orders are added, as the warning due to the user could not be given.
  bool failed = false;
  if (const auto last = lastExportOf(series_.BROJ, errors(), &failed)) {
    if (message("Serija " + series + " je već izvezena: " + describeExport(*last) +
                    ".\nNovi nalozi neće biti u toj datoteci, a ona je možda već predata banci.\n\nDa li ipak želite "
                    "da dodate naloge?",
                MessageIcon::Question, BtnYes | BtnNo, BtnNo) != BtnYes)
      return;
  }
  if (failed) return;
  std::vector<ChosenInvoice> chosen;
  double sum = 0;
  for (const dormat::OstavkeRecord& d : *marked) {
    chosen.push_back({d, items_.accountFor(d.ANALITIKA.str()), d.IZNOS});
    sum += d.IZNOS;
  }
  // May be empty; the question then simply leaves out the account, and the orders carry none.
  const std::string debtor = debtorAccountFor(series_.BROJ, errors());
  if (message("Napraviti " + dormat::VIRMANI_DEF().counted(static_cast<std::int64_t>(chosen.size())) + " u seriji " + series +
                  ", ukupno " + amountText(sum) + (debtor.empty() ? "" : ", sa računa " + debtor) + "?",
              MessageIcon::Question, BtnYes | BtnNo, BtnYes) != BtnYes)
    return;
  // Qualified because this member function has the same name and would hide the free one.
  const auto numbers = pavren::makeOrders(series_.BROJ, chosen, debtor, dormat::dateInWorkingPeriod(), errors());
  if (!numbers) return;
  dormat::SERIJE() = series_;
  message("Napravljeno je " + dormat::VIRMANI_DEF().counted(static_cast<std::int64_t>(numbers->size())) + " u seriji " +
              series + ", ukupno " + amountText(sum) + ".",
          MessageIcon::Information);
  close(fw::RESP_COMPLETED);
}

// The partner codes of the command: separated by commas or blanks, as five digits.
std::set<std::string> partnerCodes(const char* text) {
  // "12, 00345;ab" gives 00012, 00345 and ab. A null or blank text gives an empty set, which the
  // command takes as every partner.
  std::set<std::string> out;
  std::string t = text ? text : "";
  for (char& c : t)
    if (c == ',' || c == ';') c = ' ';
  std::size_t at = 0;
  while (at < t.size()) {
    while (at < t.size() && t[at] == ' ') ++at;
    std::size_t end = t.find(' ', at);
    if (end == std::string::npos) end = t.size();
    std::string code = t.substr(at, end - at);
    if (!code.empty()) {
      const bool digits = std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
      // Padded because partner codes are compared as text: "12" would never equal "00012". Longer
      // codes and codes with other characters are kept as typed.
      if (digits && code.size() < 5) code.insert(0, 5 - code.size(), '0');
      out.insert(code);
    }
    at = end;
  }
  return out;
}

}  // namespace
}  // namespace pavren

extern "C" void IZOTVORENIHSTAVKI() { pavren::IzOtvorenihStavki().execute(); }

// Does the window's work without questions. Returns 0 when no selected document was left out, 3
// when some were, 1 on a failure and 4 when the series was already exported. Left-out documents
// are told to `line` before the orders are made, the orders themselves only after they are
// committed.
extern "C" int PAVREN_ORDERSFROMLEDGER(std::int32_t seriesNumber, const char* account, const char* partners,
                                       std::int32_t dueTo, PavrenLedgerLine line, void* context) {
  fw::ErrorClass& errors = pavren::errors();
  const fw::NamedProcedure named(errors, pavren::declared(IZOTVORENIHSTAVKI).name);
  const auto series = static_cast<std::int16_t>(seriesNumber);
  bool failed = false;
  // The window asks the user in this case; here there is nobody to ask, so an exported series is
  // refused.
  if (const auto last = pavren::lastExportOf(series, errors, &failed)) {
    errors.report("Serija " + pavren::seriesText(series) + " je već izvezena: " + pavren::describeExport(*last) +
                  ". Nalozi se ne dodaju u seriju koja je možda već predata banci; napravite novu seriju.");
    return 4;
  }
  if (failed) return 1;
  const std::set<std::string> wanted = pavren::partnerCodes(partners);
  pavren::OpenInvoices items(errors);
  if (!items.build(account ? account : "")) return 1;
  std::vector<dormat::OstavkeRecord> documents;
  try {
    fw::View v(dormat::OSTAVKE_FM());
    v.setOrder(dormat::OSTAVKE_DEF().key("PO_VEZI"));
    v.setRange({items.account()});
    dormat::OstavkeRecord r;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      // No codes means every partner, and dueTo 0 means no limit. A document without a due date
      // has VALUTA 0 and passes any later limit.
      if ((wanted.empty() || wanted.count(r.ANALITIKA.str())) && (dueTo == 0 || r.VALUTA <= dueTo)) documents.push_back(r);
      return true;
    });
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::ReadFailed, dormat::OSTAVKE_DEF(), e.what());
    return 1;
  }
  // Looks up the partner's name for the report; it stays empty when the partner has no row. A
  // failed read throws to the caller's handler.
  auto creditor = [](const dormat::OstavkeRecord& d) {
    dormat::NaziviRecord n;
    fw::View p(dormat::NAZIVI_FM());
    p.setOrder(dormat::NAZIVI_DEF().key("PO_KONTU"));
    p.setRange({d.ANALITIKA.str()});
    p.scanInto({&n}, [](std::int64_t, const std::vector<fw::StoredFault>&) { return false; });
    return n.NAZIV1.str();
  };
  auto say = [&](char kind, int rb, const dormat::OstavkeRecord& d, double amount, const std::string& to,
                 const std::string& why) {
    // The caller may pass no callback. The texts are temporaries that live only for the duration
    // of the call, so a callback that wants to keep them must copy them.
    if (line)
      line(context, kind, rb, d.ANALITIKA.str().c_str(), creditor(d).c_str(), d.VEZA.str().c_str(),
           pavren::invoiceNumberOf(d).c_str(), amount, to.c_str(), why.c_str());
  };
  std::vector<pavren::ChosenInvoice> chosen;
  std::vector<dormat::OstavkeRecord> left;
  try {
    for (const dormat::OstavkeRecord& d : documents) {
      // As SVE marks them: one an order pays, or perhaps pays, waits for the bookkeeper or the ledger.
      const pavren::OpenInvoices::Standing s = items.standing(d);
      if (!s.takenByAll()) {
        say('X', 0, d, d.IZNOS, "", s.note());
        left.push_back(d);
        continue;
      }
      chosen.push_back({d, items.accountFor(d.ANALITIKA.str()), d.IZNOS});
    }
    const auto numbers = pavren::makeOrders(series, chosen, pavren::debtorAccountFor(series, errors), dormat::dateInWorkingPeriod(), errors);
    if (!numbers) return 1;
    // Relies on makeOrders() returning its numbers in the order of `chosen`.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const pavren::ChosenInvoice& c = chosen[i];
      say('N', (*numbers)[i], c.document, c.amount, c.account, "");
      // Asked again only for the number of accounts: the orders just made are not in the maps read
      // by build(). The extra 'R' line tells that the account was picked among several, so someone
      // can check it.
      const pavren::OpenInvoices::Standing s = items.standing(c.document);
      if (s.accounts.size() > 1)
        say('R', (*numbers)[i], c.document, c.amount, c.account,
            "dobavljač ima " + std::to_string(s.accounts.size()) + " računa; uzet je " + c.account);
    }
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::ReadFailed, dormat::NAZIVI_DEF(), e.what());
    return 1;
  }
  return left.empty() ? 0 : 3;
}
