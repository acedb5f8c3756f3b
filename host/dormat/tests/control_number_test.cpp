// Account and model 97 control numbers: valid and invalid values as a bank sees them.
//
// The valid numbers are built by the rule and checked by hand, for instance account 160-245588:
// 1600000000245588 00 mod 97 = 71, 98 - 71 = 27, so 160-245588-27. The reference 44794 is the
// worked example of ISO 7064 itself (794 00 = 97 x 818 + 54, 98 - 54 = 44).
#include "host/dormat/control_number.h"

#include <gtest/gtest.h>

namespace {

using dormat::Checked;
using dormat::controlNumberFault;

struct Case {
  Checked what;
  const char* value;
  const char* fault;  // a part of the message, null when the value passes
};

const Case kCases[] = {
    // Accounts that pass.
    {Checked::Account, "160-245588-27", nullptr},
    {Checked::Account, "160-0000000245588-27", nullptr},      // the middle already padded
    {Checked::Account, "160000000024558827", nullptr},        // 18 digits without dashes
    {Checked::Account, "  205-1234567-41 ", nullptr},         // blanks around do not count
    {Checked::Account, "340-11002233-03", nullptr},
    {Checked::Account, "", nullptr},                          // nothing to check
    // Accounts that fail.
    {Checked::Account, "160-245588-28", "treba da bude 27"},
    {Checked::Account, "160000000024558828", "treba da bude 27"},
    {Checked::Account, "160-245588", "nije u obliku"},
    {Checked::Account, "16-245588-27", "nije u obliku"},      // a bank code of two digits
    {Checked::Account, "160-12345678901234-10", "nije u obliku"},  // fourteen digits in the middle
    {Checked::Account, "160-24558A-27", "nije u obliku"},
    {Checked::Account, "1600000000245588270", "nije u obliku"},   // nineteen digits
    {Checked::Account, "160-245-588-27", "nije u obliku"},
    // Model 97 references that pass.
    {Checked::Model97Reference, "44794", nullptr},
    {Checked::Model97Reference, "44-794", nullptr},           // dashes and blanks do not count
    {Checked::Model97Reference, "44 794", nullptr},
    {Checked::Model97Reference, "221234A12", nullptr},        // A counts as 10: 1234 10 12 -> 22
    {Checked::Model97Reference, "22-1234a-12", nullptr},      // letters in any case
    {Checked::Model97Reference, "54-016-0123456789", nullptr},
    {Checked::Model97Reference, "", nullptr},
    // Model 97 references that fail.
    {Checked::Model97Reference, "45794", "treba da bude 44"},
    {Checked::Model97Reference, "221234B12", "treba da bude"},
    {Checked::Model97Reference, "4A794", "počinje dvocifrenim kontrolnim brojem"},
    {Checked::Model97Reference, "44/794", "sadrži znak „/“"},
    {Checked::Model97Reference, "44č1", "sadrži znak „č“"},
    {Checked::Model97Reference, "4", "bar još jedan znak"},
    {Checked::Model97Reference, "44", "bar još jedan znak"},
    // Tax numbers: 104052135 by hand (p: 10, 2, 6, 10, 9, 4, 6, 1, 9 after the eighth digit;
    // (11 - 6) mod 10 = 5).
    {Checked::TaxNumber, "104052135", nullptr},
    {Checked::TaxNumber, " 100000024 ", nullptr},
    {Checked::TaxNumber, "", nullptr},
    {Checked::TaxNumber, "104052136", "treba da bude 5"},
    {Checked::TaxNumber, "10405213", "nema devet cifara"},
    {Checked::TaxNumber, "1040521350", "nema devet cifara"},
    {Checked::TaxNumber, "10405213A", "nema devet cifara"},
    // Registration numbers.
    {Checked::RegistrationNumber, "07024681", nullptr},
    {Checked::RegistrationNumber, "0702468", "nema osam cifara"},
    {Checked::RegistrationNumber, "0702468X", "nema osam cifara"},
};

TEST(ControlNumbers, ValidAndInvalidAccountsAndReferences) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    const auto fault = controlNumberFault(c.what, c.value);
    if (!c.fault) {
      EXPECT_FALSE(fault.has_value()) << *fault;
      continue;
    }
    ASSERT_TRUE(fault.has_value());
    EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
  }
}

TEST(ControlNumbers, Model97ReferencesAreBuiltToPassTheirCheck) {
  const struct {
    const char* body;
    const char* reference;  // null: no reference can be built
  } cases[] = {
      {"794", "44794"},                // the worked example of ISO 7064
      {"1234A12", "221234A12"},        // A counts as 10
      {"2023-00017", "442023-00017"},  // 20230001700 mod 97 = 54, 98 - 54 = 44; the dash kept
      {"", nullptr},
      {"12/3", nullptr},
      {"12č", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto r = dormat::model97Reference(c.body);
    if (!c.reference) {
      EXPECT_FALSE(r.has_value()) << *r;
      continue;
    }
    EXPECT_EQ(r.value_or(""), c.reference);
    EXPECT_FALSE(controlNumberFault(Checked::Model97Reference, r.value_or("")).has_value());
  }
}

}  // namespace
