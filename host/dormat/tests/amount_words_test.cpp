// Amounts in words, each case written out by hand: the forms of the numbers (jedan and jedna,
// dva and dve, hiljadu, milion) and of the nouns after them (dinar, dinara; para, pare).
#include <gtest/gtest.h>

#include "host/dormat/amount_words.h"

namespace {

struct Case {
  double amount;
  const char* words;
};

const Case kCases[] = {
    {0, "nula dinara"},
    {1, "jedan dinar"},
    {2, "dva dinara"},
    {4, "četiri dinara"},
    {5, "pet dinara"},
    {10, "deset dinara"},
    {11, "jedanaest dinara"},
    {12, "dvanaest dinara"},
    {14, "četrnaest dinara"},
    {21, "dvadeset jedan dinar"},
    {22, "dvadeset dva dinara"},
    {25, "dvadeset pet dinara"},
    {100, "sto dinara"},
    {101, "sto jedan dinar"},
    {111, "sto jedanaest dinara"},
    {200, "dvesta dinara"},
    {300, "trista dinara"},
    {999, "devetsto devedeset devet dinara"},
    {1000, "hiljadu dinara"},
    {1001, "hiljadu jedan dinar"},
    {2000, "dve hiljade dinara"},
    {3500, "tri hiljade petsto dinara"},
    {5000, "pet hiljada dinara"},
    {11000, "jedanaest hiljada dinara"},
    {12000, "dvanaest hiljada dinara"},
    {21000, "dvadeset jedna hiljada dinara"},
    {22000, "dvadeset dve hiljade dinara"},
    {100000, "sto hiljada dinara"},
    {101000, "sto jedna hiljada dinara"},
    {1000000, "milion dinara"},
    {1001000, "milion hiljadu dinara"},
    {2000000, "dva miliona dinara"},
    {5000000, "pet miliona dinara"},
    {21000000, "dvadeset jedan milion dinara"},
    {1000000000, "milijardu dinara"},
    {2000000000, "dve milijarde dinara"},
    {5000000000, "pet milijardi dinara"},
    {1000000000000, "bilion dinara"},
    {0.01, "nula dinara i jedna para"},
    {0.02, "nula dinara i dve pare"},
    {1.05, "jedan dinar i pet para"},
    {2.21, "dva dinara i dvadeset jedna para"},
    {3.12, "tri dinara i dvanaest para"},
    {18774.99, "osamnaest hiljada sedamsto sedamdeset četiri dinara i devedeset devet para"},
    {1234567.89, "milion dvesta trideset četiri hiljade petsto šezdeset sedam dinara i osamdeset devet para"},
    {999.995, "hiljadu dinara"},  // rounded to the para as the figures show it
    {-5, "minus pet dinara"},
};

TEST(AmountInWords, NumbersAndNounsTakeTheirSerbianForms) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(dormat::amountInWords(c.amount), c.words);
  }
}

}  // namespace
