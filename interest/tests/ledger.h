// A small ledger for the calculation windows: accounts, partners, the postings of two customers
// and two suppliers with documents paid in part, in full, overpaid and not at all, goods-receipt
// calculations, and the module's messages shown as message boxes of the scripted front end.
#pragma once
#include <string>
#include <vector>

#include "fixture.h"
#include "framework/ui/frontend.h"
#include "framework/ui/window.h"
#include "host/dormat/globals.h"
#include "interest/module.h"

namespace testing_support {

struct Posting {
  const char* sintetika;
  const char* analitika;
  const char* vrsta;
  const char* veza;
  fw::DayNumber datum, valuta;
  const char* opis;
  double duguje, potrazuje;
};

class LedgerTest : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    routeMessages();
    seedLedger();
  }
  void TearDown() override {
    unrouteMessages();
    BooksTest::TearDown();
  }
  void routeMessages() {
    tolvex::errors().setSink(&boxes_);
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&tolvex::errors());
    dormat::G().GLOBALREQUEST = 0;
    dormat::G().GLOBALRESPONSE = 0;
    dormat::G().OP_SISTEM = "WINDOWS";
  }
  static void unrouteMessages() {
    tolvex::chosen() = tolvex::Chosen{};  // as the module left it when it loaded
    for (std::string_view t : dormat::interestTables()) dormat::fileManager(t)->setErrors(&dormat::ownErrors());
    tolvex::errors().setSink(nullptr);
  }

  static void addAccount(const char* sintetika, const char* naziv) {
    dormat::SINTETIK_DEF().clear();
    dormat::SINTETIK().SINTETIKA = sintetika;
    dormat::SINTETIK().NAZIV = naziv;
    ASSERT_EQ(dormat::SINTETIK_FM().insert(), fw::Result::Ok);
  }
  static void addPartner(const char* analitika, const char* naziv, const char* sediste = "Čačak") {
    dormat::NAZIVI_DEF().clear();
    dormat::NAZIVI().ANALITIKA = analitika;
    dormat::NAZIVI().NAZIV1 = naziv;
    dormat::NAZIVI().ADRESA = "Glavna 1";
    dormat::NAZIVI().SEDISTE = sediste;
    ASSERT_EQ(dormat::NAZIVI_FM().insert(), fw::Result::Ok);
  }
  static void addPosting(const Posting& p) {
    static int recno = 0;
    dormat::SKPROMET_DEF().clear();
    auto& s = dormat::SKPROMET();
    s.SINTETIKA = p.sintetika;
    s.ANALITIKA = p.analitika;
    s.NALOG = "N1";
    s.VRSTAVEZE = p.vrsta;
    s.VEZA = p.veza;
    s.DATUM = p.datum;
    s.VALUTA = p.valuta;
    s.OPIS = p.opis;
    s.DUGPOT = p.duguje != 0 ? "D" : "P";
    s.IZNOS = p.duguje != 0 ? p.duguje : p.potrazuje;
    s.DUGUJE = p.duguje;
    s.POTRAZUJE = p.potrazuje;
    s.RECNO = "T" + std::to_string(++recno);
    ASSERT_EQ(dormat::SKPROMET_FM().insert(), fw::Result::Ok);
  }
  static void addKalkulacija(bool m, const char* magacin, const char* vrsta, int broj, const char* racun) {
    fw::FileManager& fm = m ? dormat::MKALKUL_FM() : dormat::ULKALKUL_FM();
    fm.def().clear();
    auto& k = m ? dormat::MKALKUL() : dormat::ULKALKUL();
    k.MAGACIN = magacin;
    k.VRSTAKNJIZ = vrsta;
    k.BROJ = broj;
    k.BROJ_RN_DOB = racun;
    ASSERT_EQ(fm.insert(), fw::Result::Ok);
  }

  // Customers 00101 and 00102 on account 201, suppliers 00201 and 00202 on account 435.
  static void seedLedger() {
    addAccount("201", "Kupci u zemlji");
    addAccount("202", "Kupci u inostranstvu");
    addAccount("435", "Dobavljači u zemlji");
    addAccount("662", "Prihodi od kamata");
    addPartner("00101", "Mlekara Šabac a.d.", "Šabac");
    addPartner("00102", "Ćirić i sinovi d.o.o.", "Niš");
    addPartner("00201", "Agrohemija Čačak");
    addPartner("00202", "Transport Ćuprija", "Ćuprija");
    addType(1, "Zakonska zatezna kamata");
    addAnnual(1, day(1, 1, 2023), 12);
    for (const Posting& p : kPostings) addPosting(p);
    addKalkulacija(true, "001", "U", 12, "RN-2023-0117");   // link 100012001: a document of MKALKUL
    addKalkulacija(false, "002", "U", 34, "78/23");         // link 200034002: one of ULKALKUL
    addKalkulacija(false, "002", "I", 34, "IZLAZ");         // not a receipt
    addKalkulacija(false, "001", "U", 34, "DRUGI MAGACIN"); // another warehouse
  }

  static inline const std::vector<Posting> kPostings = {
      // 00101: invoice 117 paid in part, invoice 142 not at all, an advance without a due date.
      {"201", "00101", "1", "200117001", day(10, 1, 2023), day(25, 1, 2023), "Faktura 117", 184500.00, 0},
      {"201", "00101", "1", "200117001", day(20, 2, 2023), day(20, 2, 2023), "Uplata", 0, 100000.00},
      {"201", "00101", "1", "200117001", day(15, 4, 2023), day(15, 4, 2023), "Uplata", 0, 50000.00},
      {"201", "00101", "1", "200142001", day(1, 3, 2023), day(31, 3, 2023), "Faktura 142", 72360.50, 0},
      {"201", "00101", "2", "100033001", day(5, 6, 2023), 0, "Avans", 25000.00, 0},
      {"202", "00101", "1", "200117001", day(11, 1, 2023), day(11, 1, 2023), "Drugi konto", 999.00, 0},
      // 00102: invoice 125 paid in full, invoice 130 overpaid.
      {"201", "00102", "1", "200125002", day(16, 1, 2023), day(15, 2, 2023), "Faktura 125", 96000.00, 0},
      {"201", "00102", "1", "200125002", day(10, 5, 2023), day(10, 5, 2023), "Uplata", 0, 96000.00},
      {"201", "00102", "1", "200130002", day(1, 2, 2023), day(3, 3, 2023), "Faktura 130", 10000.00, 0},
      {"201", "00102", "1", "200130002", day(2, 3, 2023), day(2, 3, 2023), "Uplata", 0, 12000.00},
      // 00201: a document of MKALKUL paid in full, one of ULKALKUL, one without a calculation,
      // one with no credit posting at all.
      {"435", "00201", "1", "100012001", day(9, 1, 2023), day(8, 2, 2023), "Račun 0117", 0, 245000.00},
      {"435", "00201", "1", "100012001", day(6, 2, 2023), day(6, 2, 2023), "Isplata", 245000.00, 0},
      {"435", "00201", "1", "200034002", day(14, 2, 2023), day(16, 3, 2023), "Prevoz robe", 0, 38400.00},
      {"435", "00201", "1", "200099001", day(1, 3, 2023), day(31, 3, 2023), "Bez kalk.", 0, 5000.00},
      {"435", "00201", "1", "200055001", day(2, 3, 2023), 0, "Avans dob.", 1000.00, 0},
      // 00202: one invoice paid in part.
      {"435", "00202", "1", "200040001", day(3, 4, 2023), day(18, 4, 2023), "Električna energija", 0, 127890.30},
      {"435", "00202", "1", "200040001", day(20, 4, 2023), day(20, 4, 2023), "Isplata", 100000.00, 0},
  };

  static std::int64_t rows(const std::string& sql, const std::vector<fw::Value>& params = {}) {
    return fw::toInt(fw::queryValue(fw::threadDatabase(), sql, params));
  }
  static std::vector<std::string> column(const fw::ui::Window& w, int list, int col) {
    std::vector<std::string> out;
    for (const auto& row : w.at(list).list.cells) out.push_back(row.at(static_cast<std::size_t>(col - 1)));
    return out;
  }
  static std::vector<std::vector<std::string>> cells(const fw::ui::Window& w, int list) { return w.at(list).list.cells; }
  // A new calculation header in the buffer, as the calculations list leaves it for an insert.
  static void newHeader() {
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR_FM().setCurrentRow(0);
  }

  fw::ui::MessageBoxSink boxes_;
};

}  // namespace testing_support
