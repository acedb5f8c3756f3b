// The ledger's open items of a whole account are those of its partners, one by one, as the
// interest take-over lists them: the same documents, amounts, descriptions and invoice numbers, on
// every database the storage tests run on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/data/tests/backends.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/open_items.h"
#include "host/dormat/tables.h"

namespace {

using Rows = std::vector<std::string>;

// Each backend runs the test once on a connection of its own. Postings go in through the file
// manager, the open items SQL fills a scratch table from them, and a view reads that table back as
// lines of text that can be compared whole.
class OpenItemsTest : public ::testing::TestWithParam<testing_support::Backend> {
 protected:
  void SetUp() override {
    auto db = GetParam().open();
    if (!db) GTEST_SKIP() << GetParam().name << " is not available here";
    dormat::attach(std::move(db));
    dormat::G().OP_SISTEM = "WINDOWS";
    // The record buffers belong to the program and outlive a test, so each starts empty and the
    // previous backend's values don't get into this one's rows.
    for (const fw::TableDef* t : dormat::schema().tables()) t->clear();
    dormat::OSTAVKE_FM().setErrors(&errors_);
  }
  void TearDown() override {
    // gtest runs TearDown after a skipped SetUp too, and then nothing was attached. Otherwise the
    // manager must let go of errors_ here, because errors_ dies with the fixture.
    if (!dormat::connected()) return;
    dormat::OSTAVKE_FM().setErrors(&dormat::ownErrors());
    dormat::disconnect();
  }
  static void posting(const char* sint, const char* anal, const char* veza, int day, const char* opis, bool debit,
                      double amount) {
    // Counts on across tests and backends, so the row identities O-1, O-2 and so on don't repeat
    // within a run.
    static int recno = 0;
    dormat::SKPROMET_DEF().clear();
    auto& s = dormat::SKPROMET();
    s.SINTETIKA = sint;
    s.ANALITIKA = anal;
    s.VRSTAVEZE = "1";
    s.VEZA = veza;
    s.DATUM = fw::dayFromDate(2023, 5, day);
    s.VALUTA = s.DATUM + 30;
    s.OPIS = opis;
    s.DUGPOT = debit ? "D" : "P";
    s.DUGUJE = debit ? amount : 0;
    s.POTRAZUJE = debit ? 0 : amount;
    s.RECNO = "O-" + std::to_string(++recno);
    // ASSERT leaves this helper only, not the test that called it; the failure is still recorded.
    ASSERT_EQ(dormat::SKPROMET_FM().insert(), fw::Result::Ok);
  }
  // The documents of the account, of one partner or of all, as the scratch table holds them.
  Rows documents(dormat::OpenItemsScope scope, const std::string& partner) {
    fw::FileManager& fm = dormat::OSTAVKE_FM();
    std::string name;
    Rows out;
    // createScratch puts the table's name into name, and the statements below are built with it.
    // EXPECT is used because ASSERT can't stand in a function that returns a value.
    EXPECT_TRUE(dormat::createScratch(fm, "zzz_tmp_oban", name, errors_)) << sink_.lastText();
    fw::Database& db = fw::threadDatabase();
    const dormat::OpenItemsSql* sql = dormat::openItemsSql(db.dialect().name());
    EXPECT_NE(sql, nullptr);
    if (!sql) return out;
    fw::execute(db, sql->documents(name, scope),
                scope == dormat::OpenItemsScope::Partner ? dormat::partnerParameters("435", partner)
                                                         : dormat::accountParameters("435"));
    // These statements work on the rows the first one has just put into the scratch table, so they
    // must follow it.
    for (const std::string& s : sql->documentUpdates(name)) fw::execute(db, s);
    fw::View v(fm);
    v.setOrder(dormat::OSTAVKE_DEF().key("PO_VEZI"));
    dormat::OstavkeRecord r;
    v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
      // The last two amounts are the document's own and what is still open, credit less debit:
      // 56000 posted and 20000 paid gives 56.000,00|36.000,00.
      out.push_back(r.ANALITIKA.str() + "|" + r.VEZA.str() + "|" + r.OPIS.str() + "|" + r.BRRACUNA.str() + "|" +
                    fw::format(r.IZNOS_R, "n-17.2") + "|" + fw::format(r.POTRAZUJE - r.DUGUJE, "n-17.2"));
      return true;
    });
    // The test calls this function four times, and each call makes its scratch table anew.
    dormat::dropScratch(fm);
    return out;
  }

  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
};

TEST_P(OpenItemsTest, TheDocumentsOfAnAccountAreThoseOfEachOfItsPartners) {
  posting("435", "00201", "100012001", 9, "Račun dobavljač", false, 245000);  // a description of 15 characters
  // Pays the document in full. It is still expected in the list, with 0,00 open.
  posting("435", "00201", "100012001", 20, "Isplata", true, 245000);
  posting("435", "00201", "200052001", 10, "Račun 52/23", false, 31000);
  posting("435", "00202", "100041002", 2, "Gorivo", false, 56000);
  posting("435", "00202", "100041002", 22, "Isplata", true, 20000);
  posting("435", "00202", "200034002", 14, "Prevoz robe", false, 38400);
  posting("435", "00204", "200060001", 3, "Hleb", false, 5000);
  posting("201", "00202", "200099001", 1, "Faktura kupcu", true, 7000);  // another account: in neither
  // The receipt's number 34 and store 002 are the ones inside link 200034002, so that document
  // should show invoice 78/23. Below, number 41 does the same for 100041002; links without a
  // receipt show BRRAC.
  dormat::ULKALKUL_DEF().clear();
  dormat::ULKALKUL().MAGACIN = "002";
  dormat::ULKALKUL().VRSTAKNJIZ = "U";
  dormat::ULKALKUL().BROJ = 34;
  dormat::ULKALKUL().BROJ_RN_DOB = "78/23";
  ASSERT_EQ(dormat::ULKALKUL_FM().insert(), fw::Result::Ok);
  dormat::MKALKUL_DEF().clear();
  dormat::MKALKUL().MAGACIN = "002";
  dormat::MKALKUL().VRSTAKNJIZ = "U";
  dormat::MKALKUL().BROJ = 41;
  dormat::MKALKUL().BROJ_RN_DOB = "MP-41/23";
  ASSERT_EQ(dormat::MKALKUL_FM().insert(), fw::Result::Ok);

  const Rows all = documents(dormat::OpenItemsScope::Account, "");
  EXPECT_EQ(all, (Rows{"00201|100012001|Račun dobavljač|BRRAC|245.000,00|0,00",
                       "00201|200052001|Račun 52/23|BRRAC|31.000,00|31.000,00",
                       "00202|100041002|Gorivo|MP-41/23|56.000,00|36.000,00",
                       "00202|200034002|Prevoz robe|78/23|38.400,00|38.400,00",
                       "00204|200060001|Hleb|BRRAC|5.000,00|5.000,00"}));
  // The partners are asked for in ascending code order, the order of the whole account's rows, so
  // the joined lists can be compared position by position.
  Rows byPartner;
  for (const char* p : {"00201", "00202", "00204"})
    for (const std::string& r : documents(dormat::OpenItemsScope::Partner, p)) byPartner.push_back(r);
  EXPECT_EQ(all, byPartner);
  EXPECT_TRUE(sink_.messages.empty()) << sink_.lastText();
}

INSTANTIATE_TEST_SUITE_P(Backends, OpenItemsTest, ::testing::ValuesIn(testing_support::testBackends()),
                         testing_support::backendName);

}  // namespace
