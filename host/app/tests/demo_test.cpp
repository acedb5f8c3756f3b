/*
 * Checks that the demo books' bank accounts and payment references carry correct control numbers,
 * and that the books are varied enough to exercise the windows. Accounts built by
 * host::bankAccount are verified with the arithmetic of remainder97, while the seeded ones are
 * read back and given to dormat::controlNumberFault. The seeding test needs its order: the
 * in-memory database is attached first, the module then fills it, the queries read it through
 * fw::threadDatabase, and disconnect comes last.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/data/filemanager.h"
#include "host/app/demo.h"
#include "host/app/modules.h"
#include "host/dormat/control_number.h"
#include "host/dormat/database.h"

namespace {

// A Serbian account of bank code, account number and control number is valid when its 18 digits
// read as one number leave 1 divided by 97 (ISO 7064 MOD 97-10).
int remainder97(const std::string& account) {
  std::string digits;
  auto first = account.find('-'), second = account.rfind('-');
  std::string middle = account.substr(first + 1, second - first - 1);
  // The middle part is padded with zeros to 13 digits, which makes 3 + 13 + 2 = 18, so account 1
  // gets twelve zeros. It must not be longer than 13, or the unsigned subtraction wraps round.
  digits = account.substr(0, first) + std::string(13 - middle.size(), '0') + middle + account.substr(second + 1);
  int r = 0;
  // Taking the remainder after each digit keeps the value at 969 or less, so an int is enough. The
  // digits 160 give 1, then 16, then 160 % 97 = 63.
  for (char c : digits) r = (r * 10 + (c - '0')) % 97;
  return r;
}

TEST(DemoBooks, BankAccountsCarryValidControlNumbers) {
  struct Case {
    int bank;
    long long account;
  };
  // The accounts run from one digit to ten, and 9500012345 does not fit in 32 bits.
  for (const Case& c : {Case{160, 245588}, Case{205, 1234567}, Case{340, 11002233}, Case{840, 31547},
                        Case{325, 9500012345}, Case{170, 1}}) {
    std::string a = host::bankAccount(c.bank, c.account);
    SCOPED_TRACE(a);
    EXPECT_EQ(remainder97(a), 1);
    EXPECT_EQ(a.substr(0, 4), std::to_string(c.bank) + "-");
    // The difference counts the dash as well, so a control number below 10 must keep its leading
    // zero.
    EXPECT_EQ(a.size() - a.rfind('-'), 3u);  // two control digits
  }
}

// The payment orders of the demo books try every path of the windows and pass the bank's checks.
TEST(DemoBooks, PaymentOrdersPassTheBanksChecksAndTryEveryPath) {
  dormat::attach(fw::openSqlite(":memory:"));
  {
    // The module is needed only for seeding and is gone before the queries start.
    host::Module tolvex("tolvex");
    host::seedDemo(tolvex, host::programFolder() + "/statutory-rates-demo.csv");
  }
  fw::Database& db = fw::threadDatabase();
  auto all = [&](const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    auto st = db.prepare(sql);
    while (st->step()) {
      std::vector<std::string> row;
      for (int i = 0; i < st->columnCount(); ++i) row.push_back(fw::toText(st->column(i)));
      rows.push_back(row);
    }
    return rows;
  };
  auto one = [&](const std::string& sql) { return fw::toInt(fw::queryValue(db, sql)); };
  for (const auto& r : all("SELECT RACUN FROM RACUNI UNION ALL SELECT RACUN FROM RPOVER UNION ALL SELECT RACUND FROM "
                           "VIRMANI UNION ALL SELECT RACUNP FROM VIRMANI")) {
    const auto fault = dormat::controlNumberFault(dormat::Checked::Account, r[0]);
    // The message is evaluated only when the check fails, so fault is dereferenced only when it
    // holds one.
    EXPECT_FALSE(fault) << *fault;
  }
  for (const auto& r : all("SELECT POZIVO FROM VIRMANI WHERE MO=97 UNION ALL SELECT POZIVZ FROM VIRMANI WHERE MZ=97")) {
    // An order that states model 97 must also have a reference to go with it.
    EXPECT_FALSE(r[0].empty());
    const auto fault = dormat::controlNumberFault(dormat::Checked::Model97Reference, r[0]);
    EXPECT_FALSE(fault) << *fault;
  }
  EXPECT_GE(one("SELECT COUNT(DISTINCT SUBSTR(RACUN, 1, 3)) FROM RACUNI"), 2);  // the firm's banks
  // Together with the next two checks this asks for partners with several accounts, with exactly
  // one and with none. A NULL in RPOVER.ANALITIKA would make the NOT IN below match nothing.
  EXPECT_GE(one("SELECT COUNT(*) FROM (SELECT ANALITIKA FROM RPOVER GROUP BY ANALITIKA HAVING COUNT(*) > 1)"), 1);
  EXPECT_GE(one("SELECT COUNT(*) FROM (SELECT ANALITIKA FROM RPOVER GROUP BY ANALITIKA HAVING COUNT(*) = 1)"), 1);
  EXPECT_GE(one("SELECT COUNT(*) FROM NAZIVI WHERE ANALITIKA NOT IN (SELECT ANALITIKA FROM RPOVER)"), 1);
  EXPECT_GE(one("SELECT COUNT(DISTINCT RACUND) FROM VIRMANI"), 2);
  // Series with urgent and ordinary orders, and purposes on all three lines.
  EXPECT_GE(one("SELECT COUNT(*) FROM (SELECT BROJ FROM VIRMANI GROUP BY BROJ HAVING MIN(HITNO) = '' AND MAX(HITNO) <> '')"), 1);
  EXPECT_GE(one("SELECT COUNT(*) FROM VIRMANI WHERE S3 <> '' AND LENGTH(S1) >= 24"), 1);
  dormat::disconnect();
}

}  // namespace
