// Books made by an older program open in this one: each upgrade step adds what its version lacks,
// and the rows already there keep what they held, on every database the storage tests run on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/tests/backends.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace {

class UpgradeTest : public ::testing::TestWithParam<testing_support::Backend> {
 protected:
  void SetUp() override {
    db_ = GetParam().open();
    if (!db_) GTEST_SKIP() << GetParam().name << " is not available here";
  }
  void TearDown() override {
    if (dormat::connected()) dormat::disconnect();
  }

  // The books as the program of `version` made them: its tables, its version, one order and one series.
  void makeBooks(int version) {
    fw::Database& db = *db_;
    for (const fw::TableDef* t : dormat::schema().tables()) {
      if (t->name == "IZVOZI" && version < 5) continue;
      if (t->name == "KAMIZR" && version < 3) continue;
      fw::TableDef old = *t;
      if (t->name == "ULKALKUL" && version < 2) old.keys.resize(1);  // PO_BROJU
      if (t->name == "VIRMANI" && version < 4) {
        old.fields.resize(22);  // up to VIR:HITNO
        old.keys.resize(2);     // PO_RB and PO_BROJU
      }
      for (const std::string& s : old.ddl(db.dialect())) db.exec(s);
    }
    db.exec("CREATE TABLE " + db.dialect().quote("SCHEMA_VERZIJA") + " (VERZIJA " +
            db.dialect().columnType(fw::ColumnType::Integer, 0) + " NOT NULL)");
    fw::execute(db, "INSERT INTO " + db.dialect().quote("SCHEMA_VERZIJA") + " (VERZIJA) VALUES (?)",
                {std::int64_t{version}});
    fw::execute(db, "INSERT INTO SERIJE (BROJ, DATUM, OPIS) VALUES (5, 81000, 'Zakup')");
    fw::execute(db, "INSERT INTO VIRMANI (BROJ, RB, P1, S1, IZNOS, RACUNP, SH, VALUTA) VALUES (5, 1, ?, ?, 1234.5, ?, 221, ?)",
                {std::string("Agrohemija Čačak"), std::string("Zakup magacina"), std::string("170-3000456-52"),
                 std::string("RSD")});
    // A daily rate as the older programs kept it (no proportional rate), and an annual one.
    fw::execute(db, "INSERT INTO KSTOPE (VK, MGD, DATUM, G_STOPA, M_STOPA, D_STOPA, P_STOPA) VALUES "
                    "(1, 'Dnevni', 81000, 18.25, 1.5, 0.05, 0), (1, 'Godišnji', 81100, 14.5, 1.13, 0.037, 0.039726)");
  }

  std::unique_ptr<fw::Database> db_;
};

TEST_P(UpgradeTest, BooksOfAnOlderVersionGainTheNewColumnsAndTablesAndKeepTheirRows) {
  for (int version : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("version " + std::to_string(version));
    if (version > 1) {
      db_ = GetParam().open();
      ASSERT_TRUE(db_);
    }
    makeBooks(version);
    dormat::attach(std::move(db_));  // prepares the schema: the steps from `version` on
    fw::Database& db = fw::threadDatabase();
    EXPECT_EQ(fw::Schema::storedVersion(db), dormat::kSchemaVersion);

    // The calculations have a record of their runs.
    EXPECT_TRUE(fw::tableExists(db, "KAMIZR"));

    // A daily rate is its own proportional rate; the other rates are as they were.
    EXPECT_EQ(fw::toReal(fw::queryValue(db, "SELECT P_STOPA FROM KSTOPE WHERE DATUM=81000")), 0.05);
    EXPECT_EQ(fw::toReal(fw::queryValue(db, "SELECT P_STOPA FROM KSTOPE WHERE DATUM=81100")), 0.039726);

    // A goods receipt is found by the supplier's invoice number.
    fw::execute(db, "INSERT INTO ULKALKUL (MAGACIN, VRSTAKNJIZ, BROJ, BROJ_RN_DOB, DATUM) VALUES ('001', 'U', 12, 'RN-1', 0)");
    fw::View byInvoice(dormat::ULKALKUL_FM());
    byInvoice.setOrder(dormat::ULKALKUL_DEF().key("PO_BROJU_RN_DOB"));
    byInvoice.setRange({std::string("RN-1")});
    EXPECT_EQ(byInvoice.first(5).size(), 1u);

    // The order reads back whole, with the new fields empty, and takes them.
    dormat::VIRMANI_DEF().clear();
    dormat::VIRMANI().BROJ = 5;
    dormat::VIRMANI().RB = 1;
    ASSERT_EQ(dormat::VIRMANI_FM().fetch("PO_RB"), fw::Result::Ok);
    EXPECT_EQ(dormat::VIRMANI().P1.str(), "Agrohemija Čačak");
    EXPECT_EQ(dormat::VIRMANI().IZNOS, 1234.5);
    EXPECT_EQ(dormat::VIRMANI().SH, 221);
    EXPECT_EQ(dormat::VIRMANI().QRSVRHA.str(), "");
    EXPECT_EQ(dormat::VIRMANI().VEZA.str(), "");
    dormat::VIRMANI().QRSVRHA = "Zakup";
    dormat::VIRMANI().SINTETIKA = "435";
    dormat::VIRMANI().ANALITIKA = "00201";
    dormat::VIRMANI().VRSTAVEZE = "1";
    dormat::VIRMANI().VEZA = "200052001";
    ASSERT_EQ(dormat::VIRMANI_FM().update(), fw::Result::Ok);
    fw::View byDocument(dormat::VIRMANI_FM());
    byDocument.setOrder(dormat::VIRMANI_DEF().key("PO_VEZI"));
    byDocument.setRange({std::string("435"), std::string("00201"), std::string("1"), std::string("200052001")});
    EXPECT_EQ(byDocument.first(5).size(), 1u);

    // The series gains its exports.
    dormat::IZVOZI_DEF().clear();
    dormat::IZVOZI().BROJ = 5;
    dormat::IZVOZI().OBLIK = "HALCOM";
    dormat::IZVOZI().DATOTEKA = "/home/knjige/Dokumenti/Serija_00005.txt";
    dormat::IZVOZI().NALOGA = 1;
    dormat::IZVOZI().IZNOS = 1234.5;
    EXPECT_EQ(dormat::IZVOZI_FM().insert(), fw::Result::Ok);
    EXPECT_EQ(fw::toInt(fw::queryValue(db, "SELECT COUNT(*) FROM IZVOZI WHERE BROJ=5")), 1);
    dormat::disconnect();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, UpgradeTest, ::testing::ValuesIn(testing_support::testBackends()),
                         testing_support::backendName);

}  // namespace
