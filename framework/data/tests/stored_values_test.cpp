// Stored values no form would write (an amount as text, a blob, infinity, a number outside its
// field's range) are refused where they are read, with the table, the row and the field, and
// never read as 0; values a driver delivers in another form (a real as text) are read as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "backends.h"
#include "framework/core/daynum.h"
#include "framework/data/filemanager.h"
#include "framework/data/schema.h"
#include "framework/data/view.h"

namespace {

using fw::Value;

struct Order {
  std::int16_t RB = 0;
  std::int16_t SH = 0;
  std::uint8_t VK = 0;
  double IZNOS = 0;
  std::int32_t DATUM = 0;
  fw::Text<10> OPIS;
};

Order& orderBuf() {
  thread_local Order o;
  return o;
}

const fw::TableDef& orderDef() {
  static const fw::TableDef d = fw::TableBuilder<Order>("TNALOG", "TNA")
                                    .field("RB", &Order::RB)
                                    .field("SH", &Order::SH)
                                    .range(0, 999)
                                    .field("VK", &Order::VK)
                                    .field("IZNOS", &Order::IZNOS)
                                    .date("DATUM", &Order::DATUM)
                                    .field("OPIS", &Order::OPIS)
                                    .key("PO_RB", {"RB"})
                                    .build([]() -> void* { return &orderBuf(); });
  return d;
}

const fw::FieldDef& field(const char* name) { return *orderDef().field(name); }

TEST(StoredValue, EachFieldTakesWhatAFormWritesAndNothingElse) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* field;
    Value stored;
    std::optional<Value> read;  // nothing: refused
    std::string reason;         // part of the reason when refused
  };
  const std::vector<Case> cases = {
      {"IZNOS", 12.5, 12.5, ""},
      {"IZNOS", std::int64_t{7}, 7.0, ""},
      {"IZNOS", std::string("1234.5"), 1234.5, ""},   // a driver that hands reals over as text
      {"IZNOS", std::string(" -3 "), -3.0, ""},
      {"IZNOS", Value{}, std::nullopt, "prazna vrednost (NULL) umesto broja"},
      {"SH", Value{}, std::nullopt, "prazna vrednost (NULL) umesto celog broja"},
      {"DATUM", Value{}, std::nullopt, "prazna vrednost (NULL) umesto celog broja"},
      {"OPIS", Value{}, Value{}, ""},  // an empty text
      {"IZNOS", std::string("dvesta"), std::nullopt, "tekst „dvesta“ umesto broja"},
      {"IZNOS", std::string("12\r\n34"), std::nullopt, "tekst „12\\x0D\\x0A34“ umesto broja"},
      {"IZNOS", nan, std::nullopt, "NaN (nije broj)"},
      {"IZNOS", inf, std::nullopt, "+beskonačno"},
      {"IZNOS", -inf, std::nullopt, "-beskonačno"},
      {"SH", std::int64_t{289}, std::int64_t{289}, ""},
      {"SH", 289.0, std::int64_t{289}, ""},
      {"SH", std::string("0"), std::int64_t{0}, ""},
      {"SH", std::int64_t{1000}, std::nullopt, "1000 je van opsega polja (0 do 999)"},
      {"SH", std::int64_t{-1}, std::nullopt, "-1 je van opsega polja (0 do 999)"},
      {"SH", 28.9, std::nullopt, "28.9 umesto celog broja"},
      {"SH", std::string("2x"), std::nullopt, "tekst „2x“ umesto celog broja"},
      {"RB", std::int64_t{32767}, std::int64_t{32767}, ""},
      {"RB", std::int64_t{70000}, std::nullopt, "70000 je van opsega polja (-32768 do 32767)"},
      {"VK", std::int64_t{-3}, std::nullopt, "-3 je van opsega polja (0 do 255)"},
      {"VK", inf, std::nullopt, "umesto celog broja"},
      {"DATUM", std::int64_t{fw::dayFromDate(9999, 12, 31)}, std::int64_t{fw::dayFromDate(9999, 12, 31)}, ""},
      {"DATUM", std::int64_t{fw::dayFromDate(9999, 12, 31) + 1}, std::nullopt, "van opsega"},
      {"DATUM", std::int64_t{-1}, std::nullopt, "-1 je van opsega polja (0 do"},
      {"OPIS", std::string("Čačak"), std::string("Čačak"), ""},
      {"OPIS", std::int64_t{12}, std::string("12"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + fw::toText(c.stored));
    std::string why;
    const std::optional<Value> got = fw::storedValue(field(c.field), c.stored, why);
    EXPECT_EQ(got.has_value(), c.read.has_value()) << why;
    if (got && c.read) { EXPECT_EQ(*got, *c.read); }
    if (!c.read) { EXPECT_NE(why.find(c.reason), std::string::npos) << why; }
  }
}

TEST(StoredValue, ARangeMustLieWithinTheFieldsType) {
  EXPECT_THROW(fw::TableBuilder<Order>("T", "T").field("SH", &Order::SH).range(0, 40000), std::logic_error);
  EXPECT_THROW(fw::TableBuilder<Order>("T", "T").field("IZNOS", &Order::IZNOS).range(0, 9), std::logic_error);
  EXPECT_THROW(fw::TableBuilder<Order>("T", "T").field("SH", &Order::SH).range(5, 4), std::logic_error);
}

class StoredValuesTest : public ::testing::TestWithParam<testing_support::Backend> {
 protected:
  void SetUp() override {
    db_ = GetParam().open();
    if (!db_) GTEST_SKIP() << GetParam().name << " is not available here";
    fw::setThreadDatabase(db_.get());
    try {
      db_->exec("DROP TABLE TNALOG");
    } catch (const fw::DbError&) {
    }
    for (const auto& s : orderDef().ddl(db_->dialect())) db_->exec(s);
    fm_ = std::make_unique<fw::FileManager>(orderDef());
    fm_->setErrors(&errors_);
    for (std::int16_t rb = 1; rb <= 3; ++rb) {
      orderBuf() = Order{rb, 289, 1, 100.0 * rb, fw::dayFromDate(2023, 3, rb), "red"};
      ASSERT_EQ(fm_->insert(), fw::Result::Ok);
    }
  }
  void TearDown() override {
    fm_.reset();
    fw::setThreadDatabase(nullptr);
    db_.reset();
  }
  // Another program's write, past the record buffers.
  void spoil(const std::string& set) { fw::execute(*db_, "UPDATE TNALOG SET " + set + " WHERE RB = 2"); }
  // The SQLite ODBC driver reads a number column as a number itself, a text in it as 0, before
  // the program sees the value; a server's typed columns cannot hold a text at all.
  bool textReachesTheProgram() const { return GetParam().name == "sqlite"; }
  std::int64_t rowOf(int rb) {
    return fw::toInt(fw::queryValue(*db_, "SELECT " + db_->dialect().rowIdName() + " FROM TNALOG WHERE RB = ?", {std::int64_t{rb}}));
  }

  std::unique_ptr<fw::Database> db_;
  std::unique_ptr<fw::FileManager> fm_;
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
};

TEST_P(StoredValuesTest, AViewRefusesARowWithABadValueOrHandsItOverWithItsFault) {
  if (!textReachesTheProgram()) GTEST_SKIP() << "the driver reads the text as a number itself, or the column cannot hold one";
  spoil("IZNOS = 'dvesta'");
  const std::string where = "Tabela TNALOG, red " + std::to_string(rowOf(2)) + ", polje TNA:IZNOS: tekst „dvesta“ umesto broja.";
  fw::View v(*fm_);
  v.setOrder(orderDef().key("PO_RB"));
  try {
    v.scan([](const fw::View::Row&) { return true; });
    ADD_FAILURE() << "the bad row was read";
  } catch (const fw::StoredValueError& e) {
    EXPECT_EQ(std::string(e.what()), where);
    EXPECT_TRUE(e.isValueFault());
  }
  EXPECT_THROW(v.first(10), fw::StoredValueError);
  // A reader that takes such rows gets them with the fault, the value empty, never 0.
  v.deliverFaults(true);
  const std::vector<fw::View::Row> rows = v.first(10);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].faults.empty());
  ASSERT_EQ(rows[1].faults.size(), 1u);
  EXPECT_EQ(rows[1].faults[0].message(), where);
  EXPECT_TRUE(fw::isNull(rows[1].values[static_cast<std::size_t>(orderDef().fieldIndex("IZNOS"))]));
  EXPECT_EQ(fw::toReal(rows[2].values[static_cast<std::size_t>(orderDef().fieldIndex("IZNOS"))]), 300.0);
}

TEST_P(StoredValuesTest, AFetchOfABadRowFailsWithTheTableRowAndField) {
  struct Case {
    std::string set, message;
  };
  for (const Case& c : {Case{"SH = 1000", "polje TNA:SH: 1000 je van opsega polja (0 do 999)."},
                        Case{"VK = 300", "polje TNA:VK: 300 je van opsega polja (0 do 255)."},
                        Case{"DATUM = -5", "polje TNA:DATUM: -5 je van opsega polja"}}) {
    SCOPED_TRACE(c.set);
    spoil(c.set);
    sink_.clear();
    orderBuf() = Order{};
    orderBuf().RB = 2;
    EXPECT_EQ(fm_->fetch("PO_RB"), fw::Result::Failed);
    EXPECT_NE(sink_.lastText().find("Tabela TNALOG, red " + std::to_string(rowOf(2)) + ", " + c.message), std::string::npos)
        << sink_.lastText();
    EXPECT_EQ(orderBuf().SH, 0);  // the buffer does not take the row
    spoil("SH = 289, VK = 1, DATUM = 1");
  }
  // The SQL channel reads its rows through the same conversion.
  if (!textReachesTheProgram()) return;
  spoil("IZNOS = 'x'");
  ASSERT_EQ(fm_->send("SELECT RB, SH, VK, IZNOS FROM TNALOG WHERE RB = 2"), fw::Result::Ok);
  sink_.clear();
  EXPECT_FALSE(fm_->next());
  EXPECT_NE(sink_.lastText().find("polje TNA:IZNOS: tekst „x“ umesto broja."), std::string::npos) << sink_.lastText();
}

// A row read straight into a record holds what the same row read as values and loaded holds, and
// the same values are refused with the same words: plain values, values a driver hands over in
// another form (a number as text, a whole real), values no field holds, a text longer than its field.
TEST_P(StoredValuesTest, ReadingStraightIntoARecordTakesWhatARowOfValuesTakes) {
  const bool texts = textReachesTheProgram();
  // Where a column takes what its type says and no more, a text longer than its field cannot be stored.
  const bool loose = GetParam().name == "sqlite" || GetParam().name == "odbc-sqlite";
  struct Case {
    std::string set;
    bool needsTexts;
    bool needsLoose = false;
  };
  const Case cases[] = {
      {"RB = 2", false},
      {"IZNOS = 12", false},
      {"IZNOS = '12,5'", true},
      {"SH = '7'", true},
      {"SH = 3.0", false},
      {"SH = 3.5", false},
      {"SH = 1000", false},
      {"VK = -1", false},
      {"DATUM = 4000000", false},
      {"IZNOS = 'dvesta'", true},
      {"IZNOS = 1e999", true},
      {"IZNOS = X'3132'", true},
      {"OPIS = 'Šećer i so, dugačak opis'", false, true},
      {"OPIS = 12.5", true},
      {"SH = 'abc', IZNOS = 'x'", true},
  };
  for (const Case& c : cases) {
    if ((c.needsTexts && !texts) || (c.needsLoose && !loose)) continue;
    SCOPED_TRACE(c.set);
    spoil(c.set);
    fw::View v(*fm_);
    v.setOrder(orderDef().key("PO_RB"));
    v.deliverFaults(true);
    std::vector<Order> loaded;
    std::vector<std::string> said;
    v.scan([&](const fw::View::Row& r) {
      v.load(r);
      loaded.push_back(orderBuf());
      std::string faults;
      for (const fw::StoredFault& f : r.faults) faults += f.message() + "\n";
      said.push_back(faults);
      return true;
    });
    std::vector<Order> read;
    std::vector<std::string> told;
    Order rec;
    v.scanInto({&rec}, [&](std::int64_t row, const std::vector<fw::StoredFault>& faults) {
      EXPECT_EQ(row, rowOf(rec.RB == 0 ? 2 : rec.RB));
      read.push_back(rec);
      std::string text;
      for (const fw::StoredFault& f : faults) text += f.message() + "\n";
      told.push_back(text);
      return true;
    });
    ASSERT_EQ(read.size(), loaded.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].RB, loaded[i].RB);
      EXPECT_EQ(read[i].SH, loaded[i].SH);
      EXPECT_EQ(read[i].VK, loaded[i].VK);
      EXPECT_EQ(std::memcmp(&read[i].IZNOS, &loaded[i].IZNOS, sizeof(double)), 0) << read[i].IZNOS << " " << loaded[i].IZNOS;
      EXPECT_EQ(read[i].DATUM, loaded[i].DATUM);
      EXPECT_EQ(read[i].OPIS, loaded[i].OPIS);
      EXPECT_EQ(told[i], said[i]);
    }
    // Without deliverFaults a bad row stops the read with its first fault, as it stops a scan.
    v.deliverFaults(false);
    std::string scanned, readInto;
    try {
      v.scan([](const fw::View::Row&) { return true; });
    } catch (const fw::StoredValueError& e) {
      scanned = e.what();
    }
    try {
      v.scanInto({&rec}, [](std::int64_t, const std::vector<fw::StoredFault>&) { return true; });
    } catch (const fw::StoredValueError& e) {
      readInto = e.what();
    }
    EXPECT_EQ(readInto, scanned);
    spoil("RB = 2, SH = 289, VK = 1, IZNOS = 200, DATUM = 1, OPIS = 'red'");
  }
  // Into the tables' own buffers, each row becomes the current one.
  fw::View v(*fm_);
  v.setOrder(orderDef().key("PO_RB"));
  std::vector<std::int64_t> current;
  v.scanInto({}, [&](std::int64_t row, const std::vector<fw::StoredFault>&) {
    EXPECT_EQ(fm_->currentRow(), row);
    current.push_back(orderBuf().RB);
    return current.size() < 2;
  });
  EXPECT_EQ(current, (std::vector<std::int64_t>{1, 2}));
}

// A reader that needs a few of the fields reads those alone: the others stay empty in its record,
// and a bad value in one of them is no fault of the rows it reads; a bad value it reads still is.
TEST_P(StoredValuesTest, ANarrowReadTakesItsFieldsAndChecksThoseAlone) {
  if (!textReachesTheProgram()) GTEST_SKIP() << "the driver reads the text as a number itself, or the column cannot hold one";
  fw::View v(*fm_);
  v.setOrder(orderDef().key("PO_RB"));
  v.deliverFaults(true);
  v.setScanned({orderDef().fieldOf("IZNOS"), orderDef().fieldOf("RB")});
  EXPECT_THROW(v.setScanned({99}), std::logic_error);
  spoil("DATUM = 'juče'");
  auto read = [&] {
    std::string out;
    Order rec;
    rec.OPIS = "staro";
    v.scanInto({&rec}, [&](std::int64_t, const std::vector<fw::StoredFault>& faults) {
      out += std::to_string(rec.RB) + " " + std::to_string(std::lround(rec.IZNOS)) + " " + std::to_string(rec.SH) + " " +
             std::to_string(rec.DATUM) + " '" + rec.OPIS.str() + "'";
      for (const fw::StoredFault& f : faults) out += " " + f.field;
      out += "\n";
      return true;
    });
    return out;
  };
  EXPECT_EQ(read(), "1 100 0 0 ''\n2 200 0 0 ''\n3 300 0 0 ''\n");
  spoil("IZNOS = 'dvesta'");
  EXPECT_EQ(read(), "1 100 0 0 ''\n2 0 0 0 '' TNA:IZNOS\n3 300 0 0 ''\n");
  // Every other reader of the view still reads every field.
  std::vector<std::string> faults;
  v.scan([&](const fw::View::Row& r) {
    for (const fw::StoredFault& f : r.faults) faults.push_back(f.field);
    return true;
  });
  EXPECT_EQ(faults, (std::vector<std::string>{"TNA:IZNOS", "TNA:DATUM"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, StoredValuesTest, ::testing::ValuesIn(testing_support::testBackends()),
                         testing_support::backendName);

TEST(StoredValue, ABlobIsNoValueOfAnyField) {
  auto db = fw::openSqlite(":memory:");
  fw::setThreadDatabase(db.get());
  for (const auto& s : orderDef().ddl(db->dialect())) db->exec(s);
  db->exec("INSERT INTO TNALOG (RB, SH, VK, IZNOS, DATUM, OPIS) VALUES (1, 1, 1, X'3132', 0, 'a')");
  fw::FileManager fm(orderDef());
  fw::View view(fm);
  try {
    view.first(1);
    ADD_FAILURE() << "a blob was read";
  } catch (const fw::StoredValueError& e) {
    EXPECT_NE(std::string(e.what()).find("polje TNA:IZNOS: binarni podatak (BLOB) u koloni IZNOS."), std::string::npos) << e.what();
  }
  fw::setThreadDatabase(nullptr);
}

// A NULL where a number belongs (a table some other program made without NOT NULL) is refused
// by every reader, with the table, the row and the field; the columns of a row that a join did
// not find are empty, and a statement's computed NULL is the field's zero.
TEST(StoredValue, ANullWhereANumberBelongsIsRefusedByEveryReader) {
  auto db = fw::openSqlite(":memory:");
  fw::setThreadDatabase(db.get());
  db->exec("CREATE TABLE TNALOG (RB INTEGER, SH INTEGER, VK INTEGER, IZNOS REAL, DATUM INTEGER, OPIS TEXT)");
  db->exec("INSERT INTO TNALOG VALUES (1, 289, 1, 100, 1, 'a'), (2, 289, 1, NULL, 1, NULL), (3, 289, NULL, 300, 1, 'c')");
  fw::CaptureSink sink;
  fw::ErrorClass errors(&sink);
  fw::FileManager fm(orderDef());
  fm.setErrors(&errors);
  struct Case {
    int rb;
    std::string fault;
  };
  for (const Case& c : {Case{2, "Tabela TNALOG, red 2, polje TNA:IZNOS: prazna vrednost (NULL) umesto broja."},
                        Case{3, "Tabela TNALOG, red 3, polje TNA:VK: prazna vrednost (NULL) umesto celog broja."}}) {
    SCOPED_TRACE(c.rb);
    sink.clear();
    orderBuf() = Order{};
    orderBuf().RB = static_cast<std::int16_t>(c.rb);
    EXPECT_EQ(fm.fetch("PO_RB"), fw::Result::Failed);
    EXPECT_NE(sink.lastText().find(c.fault), std::string::npos) << sink.lastText();
    fw::View v(fm);
    v.setOrder(orderDef().key("PO_RB"));
    v.setRange({std::int64_t{c.rb}});
    try {
      v.scan([](const fw::View::Row&) { return true; });
      ADD_FAILURE() << "read";
    } catch (const fw::StoredValueError& e) {
      EXPECT_EQ(std::string(e.what()), c.fault);
    }
    Order rec;
    try {
      v.scanInto({&rec}, [](std::int64_t, const std::vector<fw::StoredFault>&) { return true; });
      ADD_FAILURE() << "read into a record";
    } catch (const fw::StoredValueError& e) {
      EXPECT_EQ(std::string(e.what()), c.fault);
    }
  }
  // A joined table without a matching row: its fields are empty, no fault.
  db->exec("CREATE TABLE TDRUGI (RB INTEGER, SH INTEGER, VK INTEGER, IZNOS REAL, DATUM INTEGER, OPIS TEXT)");
  db->exec("INSERT INTO TDRUGI VALUES (1, 5, 5, 55, 5, 'drugi')");
  static const fw::TableDef other = fw::TableBuilder<Order>("TDRUGI", "TDR")
                                        .field("RB", &Order::RB).field("SH", &Order::SH).field("VK", &Order::VK)
                                        .field("IZNOS", &Order::IZNOS).date("DATUM", &Order::DATUM).field("OPIS", &Order::OPIS)
                                        .key("PO_RB", {"RB"})
                                        .build([]() -> void* { return nullptr; });
  fw::FileManager otherFm(other);
  fw::View joined(fm);
  joined.setOrder(orderDef().key("PO_RB"));
  joined.setRange({std::int64_t{1}});
  joined.addJoin(otherFm, {{"SH", "RB"}});  // 289: no such row
  const std::vector<fw::View::Row> rows = joined.first(5);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].faults.empty());
  EXPECT_TRUE(fw::isNull(rows[0].values[orderDef().fields.size() + 3]));
  Order mine, theirs;
  theirs.IZNOS = 99;
  joined.scanInto({&mine, &theirs}, [](std::int64_t, const std::vector<fw::StoredFault>& faults) { return faults.empty(); });
  EXPECT_EQ(mine.IZNOS, 100);
  EXPECT_EQ(theirs.IZNOS, 0);
  // A statement's computed NULL is the field's zero.
  ASSERT_EQ(fm.send("SELECT 0, 0, 0, SUM(IZNOS) FROM TNALOG WHERE RB > 10"), fw::Result::Ok);
  orderBuf().IZNOS = 5;
  EXPECT_TRUE(fm.next());
  EXPECT_EQ(orderBuf().IZNOS, 0);
  fw::setThreadDatabase(nullptr);
}

TEST(StoredValue, ASchemaVersionThatDoesNotFitIsRefusedNotCut) {
  for (const char* version : {"4294967297", "-1", "'dva'", "2.5"}) {
    SCOPED_TRACE(version);
    auto db = fw::openSqlite(":memory:");
    db->exec("CREATE TABLE SCHEMA_VERZIJA (VERZIJA INTEGER NOT NULL)");
    db->exec(std::string("INSERT INTO SCHEMA_VERZIJA VALUES (") + version + ")");
    try {
      fw::Schema::storedVersion(*db);
      ADD_FAILURE() << "read as a version";
    } catch (const fw::SchemaError& e) {
      EXPECT_NE(std::string(e.what()).find("Verzija baze podataka (tabela SCHEMA_VERZIJA) nije ispravna"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
