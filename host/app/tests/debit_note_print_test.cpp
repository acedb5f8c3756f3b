// The debit note of a demo calculation printed to PDF as the batch command prints it: its text
// (the amount in figures and in words, the due date, the reference under model 97) read back with
// pdftotext, and its IPS QR code rendered to PNG, decoded with zbarimg and compared tag by tag
// with what the books say. A calculation without interest prints nothing, and one whose changes
// were edited is computed again before it prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/view.h"
#include "host/dormat/control_number.h"
#include "host/dormat/database.h"
#include "host/dormat/ips_qr.h"
#include "host/dormat/tables.h"
#include "program.h"

namespace {

using program::Outcome;

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(by, from)) != std::string::npos; from = at + 1) out.push_back(text.substr(from, at - from));
  out.push_back(text.substr(from));
  return out;
}

class DebitNotePrintTest : public program::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    db_ = (home_ / "books.db").string();
    ASSERT_EQ(run("demo --db '" + db_ + "'").code, 0);
  }
  Outcome print(int calculation, const std::string& pdf) {
    return run("print IspisZaduzenjeKAM --db '" + db_ + "' --calculation " + std::to_string(calculation) + " --pdf '" + pdf + "'",
               true);
  }
  void sql(const std::string& statement) {
    dormat::DbSettings s;
    s.file = db_;
    dormat::connect(s, dormat::Books::MustExist);
    fw::execute(dormat::database(), statement);
    dormat::disconnect();
  }
  std::string db_;
};

TEST_F(DebitNotePrintTest, TheNoteSaysTheAmountInFiguresAndWordsAndItsCodeReadsBackAsThePayment) {
  const std::string pdf = (home_ / "zaduzenje.pdf").string();
  const Outcome printed = print(5, pdf);
  ASSERT_EQ(printed.code, 0) << printed.out;
  // The text with its lines joined: a sentence may be broken anywhere between its words.
  std::string text = program::shell("pdftotext -raw '" + pdf + "' - 2>&1").out;
  for (char& c : text)
    if (c == '\n') c = ' ';
  for (const char* said :
       {"KNJIŽNO ZADUŽENJE br. 00005", "Čačak, 31.08.2023.", "PIB: 100000024", "MB: 07024681", "Đokić trgovina",
        "PIB: 102789017", "UKUPNO ZA UPLATU: 18.774,99",
        "Slovima: osamnaest hiljada sedamsto sedamdeset četiri dinara i devedeset devet para.", "Rok plaćanja: 08.09.2023.",
        "po modelu 97: 8300005", "šifra plaćanja 221", "za period od 04.03.2023. do 31.08.2023.", "prost (proporcionalni) metod",
        "Zakonska zatezna kamata"})
    EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
  EXPECT_EQ(dormat::controlNumberFault(dormat::Checked::Model97Reference, "8300005"), std::nullopt);

  // What the code must carry, from the books: the firm's first account, the firm and the partner
  // with their places, the amount, the payment code, the purpose and the reference.
  dormat::DbSettings s;
  s.file = db_;
  dormat::connect(s, dormat::Books::MustExist);
  std::string account;
  {
    fw::View v(dormat::RACUNI_FM());
    v.setOrder(dormat::RACUNI_DEF().key("PO_RACUNU"));
    dormat::RacuniRecord r;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      account = fw::trim(r.RACUN.str());
      return false;
    });
  }
  dormat::disconnect();
  const std::vector<std::string> want{"K:PR",
                                      "V:01",
                                      "C:1",
                                      "R:" + dormat::accountDigits(account).value_or("?"),
                                      "N:Šećerana \"Đurđevak\" d.o.o.\r\nČačak",
                                      "I:RSD18774,99",
                                      "P:Đokić trgovina\r\nNovi Sad",
                                      "SF:221",
                                      "S:Kamata po knj. zaduženju 00005",
                                      "RO:978300005"};
  const std::string png = (home_ / "strana").string();
  ASSERT_EQ(program::shell("pdftoppm -png -r 300 -singlefile -f 1 -l 1 '" + pdf + "' '" + png + "' 2>&1").code, 0);
  Outcome read = program::shell("zbarimg --raw -q '" + png + ".png' 2>/dev/null");
  ASSERT_EQ(read.code, 0) << "no code on the page";
  if (!read.out.empty() && read.out.back() == '\n') read.out.pop_back();
  EXPECT_EQ(split(read.out, '|'), want) << read.out;
}

TEST_F(DebitNotePrintTest, ACalculationWithoutInterestPrintsNothingAndSaysSo) {
  ASSERT_EQ(run("calculate --db '" + db_ + "' --account 201 --partner 00101 --from 1.7.23 --to 31.7.23").code, 0);
  const std::string pdf = (home_ / "prazno.pdf").string();
  const Outcome o = print(6, pdf);
  EXPECT_EQ(o.code, 1) << o.out;
  EXPECT_NE(o.out.find("Obračun 00006 nema kamate: knjižno zaduženje se ne štampa."), std::string::npos) << o.out;
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(DebitNotePrintTest, ACalculationEditedAfterItsRunIsComputedAgainBeforeItPrints) {
  // A payment of 10.000 on 31.07.23 added to calculation 5 after its run.
  sql("INSERT INTO KAMPRO (BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO) VALUES (5, " +
      std::to_string(fw::dayFromDate(2023, 7, 31)) + ", " + std::to_string(fw::dayFromDate(2023, 7, 31)) +
      ", 0, 10000, 'uplata')");
  const std::string pdf = (home_ / "ponovo.pdf").string();
  const Outcome o = print(5, pdf);
  ASSERT_EQ(o.code, 0) << o.out;
  EXPECT_NE(o.out.find("Obračun 00005 nije bio ažuran (posle obračuna"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("izmenjeno je: promene): ponovo je izračunat pre štampe."), std::string::npos) << o.out;
  dormat::DbSettings s;
  s.file = db_;
  dormat::connect(s, dormat::Books::MustExist);
  const double kamata = fw::toReal(fw::queryValue(dormat::database(), "SELECT KAMATA FROM KAMOBR WHERE BROJ=5"));
  dormat::disconnect();
  EXPECT_LT(kamata, 18774.99);
  const std::string text = program::shell("pdftotext -raw '" + pdf + "' - 2>&1").out;
  EXPECT_NE(text.find("UKUPNO ZA UPLATU: " + fw::trim(fw::format(kamata, "n-17.2"))), std::string::npos) << text;
}

}  // namespace
