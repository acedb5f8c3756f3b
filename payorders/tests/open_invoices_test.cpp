// Orders made from the suppliers' open invoices, through the command's entry and through the
// window: one supplier, several with several accounts, one without an account, a partly paid
// invoice, an invoice already in an order, and the amounts compared with what the ledger owes.
#include "payorders/open_invoices.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/data/database.h"
#include "framework/data/tests/backends.h"
#include "framework/data/view.h"
#include "framework/testing/headless.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "payorders/exports.h"
#include "payorders/module.h"
#include "payorders/orders.h"
#include "payorders/tests/module_fixture.h"

namespace {

namespace ir = pavren::iz_otvorenih_stavki;
using Rows = std::vector<std::string>;
using fw::ui::BtnNo;
using fw::ui::BtnYes;

// Today is fixed because results depend on it: recordExport stamps the day, and the expected texts
// spell it out as 15.06.23. Moving this date means changing those texts too.
const fw::DayNumber kToday = fw::dayFromDate(2023, 6, 15);
// Day first, as the dates on the screen are read, and 2023 unless told otherwise: d(9, 6) is 9
// June 2023. Note that dayFromDate takes the year first.
fw::DayNumber d(int day, int month, int year = 2023) { return fw::dayFromDate(year, month, day); }

// The number is written out elsewhere as well: the SQL that clears the other series says 7, and
// the expected messages say 00007. All of them have to change together.
constexpr std::int16_t kSeries = 7;

class OpenInvoicesTest : public pavren_test::ModuleTest {
 protected:
  void SetUp() override {
    // The module is opened before the skip is decided, because GoogleTest runs TearDown after a
    // skipped SetUp too, and closeModule then needs a database and a folder to undo.
    bool configured = true;  // the books on the database the run names (KNJIGE_TEST_BOOKS)
    openModule(testing_support::booksDatabase(configured), "pavren-ledger");
    if (!configured) GTEST_SKIP() << "the database named in KNJIGE_TEST_BOOKS is not configured";
    fw::setTodayOverride(kToday);
    dormat::Globals& g = dormat::G();
    // The globals and the record buffers belong to the process, not to the fixture, so what an
    // earlier test left in them is wiped before the first row is written.
    g.GLOBALREQUEST = fw::REQ_NONE;
    g.GLOBALRESPONSE = fw::RESP_NONE;
    g.NAZIVFIRME = "Šećerana „Đurđevak“ d.o.o.";
    g.ADRESA = "Žička 12";
    g.MESTO = "Čačak";
    g.OP_SISTEM = "WINDOWS";
    // This empties record buffers, not tables: the helpers below call the same clear before each
    // insert, and the rows inserted earlier stay.
    for (const fw::TableDef* t : dormat::schema().tables()) t->clear();
    seedLedger();
  }
  void TearDown() override {
    // The fixed day is process-wide like the globals, so it has to be taken back here or it would
    // reach the next test.
    fw::setTodayOverride(0);
    closeModule();
  }

  // Writes the partner and then one RPOVER row for each account, tied to it by ANALITIKA; an empty
  // list makes the supplier that cannot be paid. A failed ASSERT leaves just this helper, so the
  // caller goes on and the test shows the failure at the end.
  static void partner(const char* code, const char* name, const char* place, std::vector<const char*> accounts) {
    dormat::NAZIVI_DEF().clear();
    dormat::NAZIVI().ANALITIKA = code;
    dormat::NAZIVI().NAZIV1 = name;
    dormat::NAZIVI().ADRESA = "Glavna 1";
    dormat::NAZIVI().SEDISTE = place;
    ASSERT_EQ(dormat::NAZIVI_FM().insert(), fw::Result::Ok);
    for (const char* a : accounts) {
      dormat::RPOVER_DEF().clear();
      dormat::RPOVER().ANALITIKA = code;
      dormat::RPOVER().RACUN = a;
      ASSERT_EQ(dormat::RPOVER_FM().insert(), fw::Result::Ok);
    }
  }
  // Puts the amount on one side and zero on the other, so that credit less debit, summed over a
  // VEZA, is what is still owed. Invoices are posted with debit false and payments with debit
  // true, under the same VEZA.
  static void posting(const char* sint, const char* anal, const char* veza, fw::DayNumber datum, fw::DayNumber valuta,
                      const char* opis, bool debit, double amount) {
    // The counter runs on through all tests of the process, which keeps RECNO distinct: T-1, T-2
    // and so on, whatever number of postings a test adds.
    static int recno = 0;
    dormat::SKPROMET_DEF().clear();
    auto& s = dormat::SKPROMET();
    s.SINTETIKA = sint;
    s.ANALITIKA = anal;
    s.NALOG = "200001";
    s.VRSTAVEZE = "1";
    s.VEZA = veza;
    s.DATUM = datum;
    s.VALUTA = valuta;
    s.OPIS = opis;
    s.DUGPOT = debit ? "D" : "P";
    s.IZNOS = amount;
    s.DUGUJE = debit ? amount : 0;
    s.POTRAZUJE = debit ? 0 : amount;
    s.RECNO = "T-" + std::to_string(++recno);
    ASSERT_EQ(dormat::SKPROMET_FM().insert(), fw::Result::Ok);
  }
  // Gives a document the supplier's own invoice number. The expected lists show how the two meet:
  // VEZA 100041002 is 1 for the retail table, 00041 for the number and 002 for the warehouse, and
  // so finds MP-41/23; 200034002 starts with 2 and finds number 34 in the other table, 78/23.
  static void calculation(bool retail, const char* warehouse, int number, const char* invoice) {
    fw::FileManager& fm = retail ? dormat::MKALKUL_FM() : dormat::ULKALKUL_FM();
    fm.def().clear();
    auto& k = retail ? dormat::MKALKUL() : dormat::ULKALKUL();
    k.MAGACIN = warehouse;
    k.VRSTAKNJIZ = "U";
    k.BROJ = number;
    k.BROJ_RN_DOB = invoice;
    ASSERT_EQ(fm.insert(), fw::Result::Ok);
  }
  // The suppliers of the demo books and one without an account, with their invoices: settled,
  // open, paid in part, overpaid, without a due date, without a goods-receipt calculation.
  static void seedLedger() {
    partner("00201", "Agrohemija Čačak", "Čačak", {"170-3000456-52", "265-1100077-07"});
    partner("00202", "Transport Ćuprija", "Ćuprija", {"310-208833-43"});
    partner("00203", "Elektrodistribucija Kraljevo", "Kraljevo", {"840-31547-62"});
    partner("00204", "Pekara Zlatni klas", "Čačak", {});
    // Settled: 245.000 credit less 245.000 debit leaves nothing, so this document must not turn up
    // in any expected list, although it has a calculation of its own.
    posting("435", "00201", "100012001", d(9, 1), d(8, 2), "Račun dobavljača", false, 245000.00);
    posting("435", "00201", "100012001", d(6, 2), d(6, 2), "Isplata", true, 245000.00);
    posting("435", "00201", "200052001", d(10, 5), d(9, 6), "Račun 52/23", false, 31000.00);
    posting("435", "00202", "200034002", d(14, 2), d(16, 3), "Prevoz robe", false, 38400.00);
    // Paid in part: 56.000 less 20.000 leaves 36.000, the amount expected on its order. Its due
    // date of 1 June puts it one day outside the case that stops at 31 May.
    posting("435", "00202", "100041002", d(2, 5), d(1, 6), "Gorivo", false, 56000.00);
    posting("435", "00202", "100041002", d(20, 5), d(20, 5), "Isplata", true, 20000.00);
    // The zero is a missing due date. The window shows it as blank, and the limit of 31 May lets
    // the invoice through.
    posting("435", "00202", "200043002", d(12, 5), 0, "Usluge servisa", false, 12300.00);
    posting("435", "00203", "200047001", d(3, 5), d(18, 5), "Električna energija", false, 9800.00);
    // Overpaid: 9.800 less 10.000 is -200, so this supplier is absent from the lists even when all
    // suppliers are asked for.
    posting("435", "00203", "200047001", d(16, 5), d(16, 5), "Isplata", true, 10000.00);
    // Open, but its supplier has no account: the command reports it with X, and the window shows
    // it and refuses to mark it.
    posting("435", "00204", "200060001", d(2, 6), d(12, 6), "Hleb za radnike", false, 5000.00);
    posting("201", "00202", "200099001", d(1, 3), d(31, 3), "Faktura kupcu", true, 7000.00);  // another account
    calculation(true, "001", 12, "RN-2023-0117");
    calculation(false, "002", 34, "78/23");
    calculation(true, "002", 41, "MP-41/23");
    dormat::SERIJE_DEF().clear();
    dormat::SERIJE().BROJ = kSeries;
    dormat::SERIJE().OPIS = "Dobavljači, jun";
    dormat::SERIJE().DATUM = kToday;
    ASSERT_EQ(dormat::SERIJE_FM().insert(), fw::Result::Ok);
    // The firm has this one account, so the orders can take it as the payer's without asking;
    // orders and questions below are expected to name it.
    dormat::RACUNI_DEF().clear();
    dormat::RACUNI().RACUN = "160-245588-27";
    ASSERT_EQ(dormat::RACUNI_FM().insert(), fw::Result::Ok);
  }
  // An order of another series paying a document, that series exported or not.
  static void orderedIn(std::int16_t series, const char* partner, const char* veza, bool exported,
                        const char* account = "310-208833-43") {
    // Leaves an order numbered 1 in a new series. The series must not exist yet, as it is inserted
    // here. The default account is that of 00202, so a case about another supplier has to pass its
    // own.
    dormat::SERIJE_DEF().clear();
    dormat::SERIJE().BROJ = series;
    dormat::SERIJE().OPIS = "Ranija";
    ASSERT_EQ(dormat::SERIJE_FM().insert(), fw::Result::Ok);
    dormat::VIRMANI_DEF().clear();
    auto& v = dormat::VIRMANI();
    v.BROJ = series;
    v.RB = 1;
    v.P1 = "ranije";
    v.RACUNP = account;
    // An amount that no invoice has: the module can then recognise the order by its document, not
    // by a chance match of account and amount.
    v.IZNOS = 1;
    v.SINTETIKA = "435";
    v.ANALITIKA = partner;
    v.VRSTAVEZE = "1";
    v.VEZA = veza;
    ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
    // The export record decides which reason the module gives: without it the invoice is already
    // in an order, with it the invoice counts as paid by an exported one.
    if (exported) { ASSERT_TRUE(pavren::recordExport(series, "HALCOM", "/tmp/ranija.txt", 1, 1)); }
  }
  // The orders of the series, one line each: number, creditor, account, amount, purpose, code, the
  // document it pays.
  static Rows orders() {
    // Reads the orders back from the table through the key PO_RB, limited to the series, so they
    // come in the order of their numbers and can be compared by position. Returning true from the
    // callback asks for the next row.
    Rows out;
    fw::View v(dormat::VIRMANI_FM());
    v.setOrder(dormat::VIRMANI_DEF().key("PO_RB"));
    v.setRange({std::int64_t{kSeries}});
    dormat::VirmaniRecord r;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      out.push_back(std::to_string(r.RB) + "|" + r.P1.str() + "|" + r.P3.str() + "|" + r.RACUNP.str() + "|" +
                    fw::format(r.IZNOS, "n-17.2") + "|" + r.S1.str() + "|" + std::to_string(r.SH) + "|" + r.RACUND.str() +
                    "|" + r.ANALITIKA.str() + "/" + r.VEZA.str());
      return true;
    });
    return out;
  }
  // What the ledger owes on a document, summed straight from its postings.
  std::vector<std::string> messageTexts(const fw::testing::Headless& ui) const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }
  // Works out the debt without the module's code, so that an error in the module cannot hide in
  // the expected amount. Account 435 is fixed, which leaves out the 7.000 posted to 201 for
  // partner 00202.
  static double owed(const std::string& partner, const std::string& veza) {
    return fw::toReal(fw::queryValue(fw::threadDatabase(),
                                     "SELECT SUM(POTRAZUJE-DUGUJE) FROM SKPROMET WHERE SINTETIKA='435' AND ANALITIKA=? AND VEZA=?",
                                     {partner, veza}));
  }
};

// The command reports through a plain function and a context pointer, hence a static function and
// a void pointer that must be the address of a Rows. N stands for an order made, R for a remark on
// the order just made, X for an invoice left out, with rb 0 and the reason last.
struct Line {
  static void add(void* self, char kind, int rb, const char* partner, const char* creditor, const char* link,
                  const char* invoice, double amount, const char* account, const char* reason) {
    std::ostringstream o;
    o << kind << "|" << rb << "|" << partner << "|" << creditor << "|" << link << "|" << invoice << "|"
      << fw::format(amount, "n-17.2") << "|" << account << "|" << reason;
    static_cast<Rows*>(self)->push_back(o.str());
  }
};

TEST_F(OpenInvoicesTest, TheCommandMakesAnOrderOfEachOpenInvoiceAndSaysWhatItLeft) {
  const std::string agro = "|00201|Agrohemija Čačak|", transport = "|00202|Transport Ćuprija|";
  // The partners are codes with blanks between them, with or without leading zeros, and an empty
  // text means all suppliers; a dueTo of 0 sets no limit. The expected code is 0 when nothing is
  // left out and 3 when there is an X line; a remark alone leaves it at 0.
  struct Case {
    const char* name;
    std::function<void()> before;
    const char* partners;
    fw::DayNumber dueTo;
    int code;
    Rows lines;
  };
  // X lines come before the orders, even for 00204, the last supplier by code. Within a supplier
  // the orders follow the document number, not the due date: 100041002, due in June, precedes
  // 200034002, due in March.
  const std::vector<Case> cases = {
      {"one supplier, paid in part on one invoice, without a calculation on another", [] {}, "202", 0, 0,
       {"N|1" + transport + "100041002|MP-41/23|36.000,00|310-208833-43|",
        "N|2" + transport + "200034002|78/23|38.400,00|310-208833-43|",
        "N|3" + transport + "200043002||12.300,00|310-208833-43|"}},
      {"every supplier: one of two accounts, one without an account", [] {}, "", 0, 3,
       {"X|0|00204|Pekara Zlatni klas|200060001||5.000,00||dobavljač nema račun: nalog ne može da se napravi",
        "N|1" + agro + "200052001||31.000,00|170-3000456-52|",
        "R|1" + agro + "200052001||31.000,00|170-3000456-52|dobavljač ima 2 računa; uzet je 170-3000456-52",
        "N|2" + transport + "100041002|MP-41/23|36.000,00|310-208833-43|",
        "N|3" + transport + "200034002|78/23|38.400,00|310-208833-43|",
        "N|4" + transport + "200043002||12.300,00|310-208833-43|"}},
      {"of two accounts, the one its last order paid", [] { orderedIn(5, "00201", "100012001", true, "265-1100077-07"); },
       "00201", 0, 0,
       {"N|1" + agro + "200052001||31.000,00|265-1100077-07|",
        "R|1" + agro + "200052001||31.000,00|265-1100077-07|dobavljač ima 2 računa; uzet je 265-1100077-07"}},
      {"due by the end of May (no due date: due at once)", [] {}, "202 204", d(31, 5), 0,
       {"N|1" + transport + "200034002|78/23|38.400,00|310-208833-43|",
        "N|2" + transport + "200043002||12.300,00|310-208833-43|"}},
      {"an invoice already in an order of a series not yet exported", [] { orderedIn(5, "00202", "200034002", false); },
       "202", 0, 3,
       {"X|0" + transport + "200034002|78/23|38.400,00||već je u nalogu 1 serije 00005",
        "N|1" + transport + "100041002|MP-41/23|36.000,00|310-208833-43|",
        "N|2" + transport + "200043002||12.300,00|310-208833-43|"}},
      {"an order typed by hand of the same amount to the supplier's account, in a series not yet exported",
       [] {
         orderedIn(5, "", "", false);  // typed by hand: no document
         // Makes the order look typed by hand: no ledger account, and the 38.400 of invoice
         // 200034002. Just the creditor's account and the amount match now, so the module says
         // that it may be in an order, not that it is.
         fw::execute(fw::threadDatabase(), "UPDATE VIRMANI SET IZNOS=38400, SINTETIKA='' WHERE BROJ=5");
       },
       "202", 0, 3,
       {"X|0" + transport + "200034002|78/23|38.400,00||možda je u nalogu 1 serije 00005 (isti račun primaoca i iznos)",
        "N|1" + transport + "100041002|MP-41/23|36.000,00|310-208833-43|",
        "N|2" + transport + "200043002||12.300,00|310-208833-43|"}},
      {"an invoice in an order of an exported series, still open in the ledger",
       [] { orderedIn(6, "00202", "100041002", true); }, "202", 0, 3,
       {"X|0" + transport + "100041002|MP-41/23|36.000,00||plaćen nalogom 1 serije 00006, izvezene 15.06.23",
        "N|1" + transport + "200034002|78/23|38.400,00|310-208833-43|",
        "N|2" + transport + "200043002||12.300,00|310-208833-43|"}},
  };
  fw::Database& db = fw::threadDatabase();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases create series 5 afresh, so the orders, exports and series of the case before
    // must go first. The ledger stays as seeded, since the same debts are expected throughout.
    fw::execute(db, "DELETE FROM VIRMANI");
    fw::execute(db, "DELETE FROM IZVOZI");
    fw::execute(db, "DELETE FROM SERIJE WHERE BROJ<>7");
    c.before();
    fw::testing::Headless ui;  // no step: no window may open
    Rows lines;
    EXPECT_EQ(PAVREN_ORDERSFROMLEDGER(kSeries, "435", c.partners, c.dueTo, &Line::add, &lines), c.code);
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_TRUE(ui.messages.empty()) << ui.report();
    EXPECT_EQ(lines, c.lines);
    // Each order pays what the ledger owes on its invoice, to the creditor and from the firm.
    const Rows made = orders();
    // Counts the N lines and at the same time points at the order that belongs to each. R and X
    // lines are passed over because they make no order of their own.
    std::size_t n = 0;
    for (const std::string& l : c.lines) {
      if (l[0] != 'N') continue;
      ASSERT_LT(n, made.size());
      // The cells are kind, number, partner, creditor, document, invoice, amount and account, so
      // f[7] is the account. getline gives no cell after the last bar, but it keeps an empty one
      // in the middle, so f[5] is there even without an invoice number.
      std::vector<std::string> f;
      std::stringstream cells(l);
      for (std::string x; std::getline(cells, x, '|');) f.push_back(x);
      EXPECT_EQ(fw::format(owed(f[2], f[4]), "n-17.2"), f[6]) << l;
      // The purpose names the supplier's invoice number, or the document itself when no
      // calculation gives one: 78/23 for 200034002, but 200043002 for the servicing.
      const std::string purpose = "Plaćanje računa " + (f[5].empty() ? f[4] : f[5]);
      // The town is chosen between the two suppliers who get orders in these cases; a case that
      // pays another one needs its town added here.
      EXPECT_EQ(made[n], f[1] + "|" + f[3] + "|" + (f[2] == "00201" ? "Čačak" : "Ćuprija") + "|" + f[7] + "|" + f[6] + "|" +
                             purpose + "|221|160-245588-27|" + f[2] + "/" + f[4]);
      ++n;
    }
    // Catches an order that was made without being reported.
    EXPECT_EQ(n, made.size());
  }
  // Of a series exported before none are made.
  ASSERT_TRUE(pavren::recordExport(kSeries, "OFFICE", "/tmp/serija7.txt", 3, 86700));
  // The export just recorded stops the command before it looks at an invoice: it returns 4,
  // reports no line and shows one message. The message is compared up to the time of day, which is
  // not fixed in this test.
  fw::testing::Headless ui;
  Rows lines;
  EXPECT_EQ(PAVREN_ORDERSFROMLEDGER(kSeries, "435", "202", 0, &Line::add, &lines), 4);
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("Serija 00007 je već izvezena: 15.06.23 u ", 0), 0u) << ui.messages[0].text;
}

// The window, as a bookkeeper works it from the order list: every invoice that can be paid marked
// at once, the account of a supplier of two chosen, an amount paid in part, one unmarked, the
// orders made; then the invoices now in an order are not taken again.
TEST_F(OpenInvoicesTest, TheWindowMarksTheInvoicesAndMakesTheirOrders) {
  namespace iz = pavren::izrada;
  // Expected twice: as the note in the last row of the list and inside the message when marking
  // that row is refused.
  const std::string none = "dobavljač nema račun: nalog ne može da se napravi";
  // The steps below are recorded here and played when IZRADA runs near the end, so whatever the
  // checks capture by reference has to live until then.
  fw::testing::Headless ui;
  ui.on("LISTA VIRMANA").press(iz::ButtonOtvorene);
  ui.on("IZBOR RAČUNA ZA PLAĆANJE").check([&](fw::ui::Window& w) {
    EXPECT_EQ(w.at(ir::Konto).screen, "435");
    // The columns are mark, partner, name, document, date, due date, invoice number, owed, to pay
    // and note. Rows are numbered from 1 in pick but from 0 in cells, so pick 5 is cells[4].
    EXPECT_EQ(w.at(ir::List).list.cells,
              (std::vector<Rows>{
                  {"", "00201", "Agrohemija Čačak", "200052001", "10.05.23", "09.06.23", "", "31.000,00", "31.000,00",
                   "račun 170-3000456-52 (od 2)"},
                  {"", "00202", "Transport Ćuprija", "100041002", "02.05.23", "01.06.23", "MP-41/23", "36.000,00",
                   "36.000,00", ""},
                  {"", "00202", "Transport Ćuprija", "200034002", "14.02.23", "16.03.23", "78/23", "38.400,00",
                   "38.400,00", ""},
                  {"", "00202", "Transport Ćuprija", "200043002", "12.05.23", "", "", "12.300,00", "12.300,00", ""},
                  {"", "00204", "Pekara Zlatni klas", "200060001", "02.06.23", "12.06.23", "", "5.000,00", "5.000,00", none},
              }));
    EXPECT_EQ(w.at(ir::Oznaceno).screen, "Označeno računa: 0, za plaćanje 0,00");
  });
  ui.press(ir::ButtonSve).check([](fw::ui::Window& w) {
    const auto& cells = w.at(ir::List).list.cells;
    Rows marks;
    for (const auto& r : cells) marks.push_back(r[0]);
    EXPECT_EQ(marks, (Rows{"X", "X", "X", "X", ""}));  // not the one without an account
  });
  ui.pick(ir::List, 5).press(ir::ButtonOznaci);  // refused, with the reason
  ui.pick(ir::List, 1).chooseItem(ir::Racun, "265-1100077-07").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(ir::List).list.cells[0][9], "račun 265-1100077-07 (od 2)");
  });
  // The amount opens in a window of its own with the whole debt filled in; lowering it changes the
  // to-pay column, not what is owed.
  ui.pick(ir::List, 2).press(ir::ButtonIznos);
  ui.on("IZNOS ZA PLAĆANJE")
      .check([](fw::ui::Window& w) { EXPECT_EQ(w.at(pavren::iznos_placanja::Iznos).screen, "36.000,00"); })
      .type(pavren::iznos_placanja::Iznos, "20.000,00")
      .press(pavren::iznos_placanja::Ok);
  ui.on("IZBOR RAČUNA ZA PLAĆANJE").pick(ir::List, 4).key(ir::List, fw::SpaceKey, " ").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(ir::List).list.cells[1][8], "20.000,00");
    EXPECT_EQ(w.at(ir::List).list.cells[3][0], "");
    // Rows 1 to 3 stay marked: 31.000 + 20.000 + 38.400 = 89.400. Row 4 and its 12.300 went out
    // with the space key.
    EXPECT_EQ(w.at(ir::Oznaceno).screen, "Označeno računa: 3, za plaćanje 89.400,00");
  });
  ui.press(ir::ButtonNapravi).answer(BtnYes);
  ui.on("LISTA VIRMANA").check([](fw::ui::Window& w) {
    EXPECT_EQ(w.at(iz::Ukvirmana).screen, "3");
    EXPECT_EQ(w.at(iz::Ukupno).screen, "89.400,00");
  });
  // Again: the invoices now in an order of this series are marked so, and not taken twice.
  ui.press(iz::ButtonOtvorene);
  ui.on("IZBOR RAČUNA ZA PLAĆANJE").check([](fw::ui::Window& w) {
    const auto& cells = w.at(ir::List).list.cells;
    // All five are still listed, because an order posts nothing to the ledger and the debts stand
    // until a payment is posted.
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0][9], "već je u nalogu 1 serije 00007");
    EXPECT_EQ(cells[2][9], "već je u nalogu 3 serije 00007");
    EXPECT_EQ(cells[3][9], "");
  });
  ui.press(ir::ButtonSve).check([](fw::ui::Window& w) {
    Rows marks;
    for (const auto& r : w.at(ir::List).list.cells) marks.push_back(r[0]);
    // Even the invoice paid in part is not marked, though 16.000 of it is in no order. What is
    // left is row 4, unmarked the first time.
    EXPECT_EQ(marks, (Rows{"", "", "", "X", ""}));
  });
  ui.pick(ir::List, 1).press(ir::ButtonOznaci).close();
  ui.on("LISTA VIRMANA").close();
  // IZRADA takes no argument, so the series is fetched into the SERIJE buffer before the call.
  dormat::SERIJE().BROJ = kSeries;
  ASSERT_EQ(dormat::SERIJE_FM().fetch("PO_BROJU"), fw::Result::Ok);
  IZRADA();
  ASSERT_TRUE(ui.ok()) << ui.report();
  // In turn: marking row 5, making the orders, their result, and marking row 1 on the second
  // visit. Exact equality also shows that no other message came up.
  EXPECT_EQ(messageTexts(ui), (Rows{"Račun 200060001 se ne uzima: " + none + ".",
                                    "Napraviti 3 naloga u seriji 00007, ukupno 89.400,00, sa računa 160-245588-27?",
                                    "Napravljeno je 3 naloga u seriji 00007, ukupno 89.400,00.",
                                    "Račun 200052001 se ne uzima: već je u nalogu 1 serije 00007."}));
  EXPECT_EQ(orders(), (Rows{"1|Agrohemija Čačak|Čačak|265-1100077-07|31.000,00|Plaćanje računa 200052001|221|160-245588-27|00201/200052001",
                            "2|Transport Ćuprija|Ćuprija|310-208833-43|20.000,00|Plaćanje računa MP-41/23|221|160-245588-27|00202/100041002",
                            "3|Transport Ćuprija|Ćuprija|310-208833-43|38.400,00|Plaćanje računa 78/23|221|160-245588-27|00202/200034002"}));
  // The scratch table goes with the window.
  EXPECT_EQ(dormat::OSTAVKE_FM().useCount(), 0);
}

}  // namespace
