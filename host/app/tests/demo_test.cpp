#include <gtest/gtest.h>

#include <string>

#include "host/app/demo.h"

namespace {

// A Serbian account of bank code, account number and control number is valid when its 18 digits
// read as one number leave 1 divided by 97 (ISO 7064 MOD 97-10).
int remainder97(const std::string& account) {
  std::string digits;
  auto first = account.find('-'), second = account.rfind('-');
  std::string middle = account.substr(first + 1, second - first - 1);
  digits = account.substr(0, first) + std::string(13 - middle.size(), '0') + middle + account.substr(second + 1);
  int r = 0;
  for (char c : digits) r = (r * 10 + (c - '0')) % 97;
  return r;
}

TEST(DemoBooks, BankAccountsCarryValidControlNumbers) {
  struct Case {
    int bank;
    long long account;
  };
  for (const Case& c : {Case{160, 245588}, Case{205, 1234567}, Case{340, 11002233}, Case{840, 31547},
                        Case{325, 9500012345}, Case{170, 1}}) {
    std::string a = host::bankAccount(c.bank, c.account);
    SCOPED_TRACE(a);
    EXPECT_EQ(remainder97(a), 1);
    EXPECT_EQ(a.substr(0, 4), std::to_string(c.bank) + "-");
    EXPECT_EQ(a.size() - a.rfind('-'), 3u);  // two control digits
  }
}

}  // namespace
