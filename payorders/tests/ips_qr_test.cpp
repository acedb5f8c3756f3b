// The IPS QR code of printed orders: the text of the code for orders of every shape, the orders
// that cannot carry one, and where the code and the closing note stand on the printed pages.
#include "payorders/ips_qr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "framework/testing/headless.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "payorders/module.h"
#include "payorders/tests/module_fixture.h"
#include "payorders/reports.h"
#include "payorders/settings_window.h"

namespace {

namespace fs = std::filesystem;
using fw::report::MatrixItem;
using fw::report::Page;

// An order that carries a code; each case changes what it needs.
dormat::VirmaniRecord order() {
  dormat::VirmaniRecord v;
  v.BROJ = 1;
  v.RB = 1;
  v.D1 = "Šećerana „Đurđevak“ d.o.o.";
  // The expected texts have straight quotes where this name has „ and “, so the case of a whole
  // order also covers that replacement.
  v.D2 = "Žička 12";
  v.D3 = "Čačak";
  v.S1 = "Plaćanje računa 117";
  v.P1 = "Agrohemija Čačak";
  v.P2 = "Ljubićska 18";
  v.P3 = "Čačak";
  v.SH = 221;
  v.VALUTA = "RSD";
  v.IZNOS = 245000;
  v.RACUND = "160-245588-27";
  // The code takes the account as 18 digits: the middle part is filled with zeros to thirteen,
  // giving 170 0000003000456 52. The last two digits are the control number, so a change to any
  // other digit needs a new one.
  v.RACUNP = "170-3000456-52";
  v.MO = 97;
  // The leading 29 is the model 97 control of 12023011701: that number leaves 23 modulo 97, 2300
  // leaves 69, and 98 - 69 = 29. Changing the digits without the control would make every case
  // built on this order fail.
  v.POZIVO = "2912023011701";
  v.DATUMV = fw::dayFromDate(2023, 2, 6);
  return v;
}

TEST(IpsText, TheTagsOfAnOrderInTheirOrder) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas of the cases cannot capture anything; each works
    // only on the record it is given.
    void (*change)(dormat::VirmaniRecord&);
    const char* text;
  };
  const Case cases[] = {
      {"a whole order", [](dormat::VirmaniRecord&) {},
       "K:PR|V:01|C:1|R:170000000300045652|N:Agrohemija Čačak\r\nČačak|I:RSD245000,00|P:Šećerana \"Đurđevak\" "
       "d.o.o.\r\nČačak|SF:221|S:Plaćanje računa 117|RO:972912023011701"},
      {"eighteen digits, dashes in a model 97 reference, para rounded, the purpose on three lines",
       [](dormat::VirmaniRecord& v) {
         v.RACUNP = "170000000300045652";
         // Under model 97 the dashes are dropped, so this gives the same RO as the plain reference
         // of order().
         v.POZIVO = "29-1202-3011701";
         // Half a para goes up, to 1234567,50. A double cannot hold .495 exactly, so this case is
         // sensitive to how the rounding is done.
         v.IZNOS = 1234567.495;
         // The purpose lines are joined with one space between them: 19, 6 and 4 characters make
         // 31, still within the 35 the code takes.
         v.S2 = "i 118,";
         v.S3 = "mart";
       },
       "K:PR|V:01|C:1|R:170000000300045652|N:Agrohemija Čačak\r\nČačak|I:RSD1234567,50|P:Šećerana \"Đurđevak\" "
       "d.o.o.\r\nČačak|SF:221|S:Plaćanje računa 117 i 118, mart|RO:972912023011701"},
      {"the order's own purpose for the code, where the printed one is longer than the code takes",
       [](dormat::VirmaniRecord& v) {
         // S1 and S2 have 28 characters each, 57 when joined, which would be refused without
         // QRSVRHA. The expected text also shows that the blanks around QRSVRHA are trimmed.
         v.S1 = "Plaćanje računa RN-2023-0117";
         v.S2 = "po ugovoru 45/2022 od 12.12.";
         v.QRSVRHA = " Račun RN-2023-0117 ";
       },
       "K:PR|V:01|C:1|R:170000000300045652|N:Agrohemija Čačak\r\nČačak|I:RSD245000,00|P:Šećerana \"Đurđevak\" "
       "d.o.o.\r\nČačak|SF:221|S:Račun RN-2023-0117|RO:972912023011701"},
      {"no model: 00 and the reference as written; no payer, no purpose, no place",
       [](dormat::VirmaniRecord& v) {
         // Without a model the dash stays in the reference, unlike under model 97: 00 and 78-23
         // give 0078-23.
         v.MO = 0;
         v.POZIVO = "78-23";
         // D2 is still filled in from order(), but the street is not part of the P tag, so with D1
         // and D3 empty the whole tag is left out.
         v.D1 = "";
         v.D3 = "";
         v.S1 = "";
         v.P3 = "";
         v.IZNOS = 0.07;
         v.SH = 189;
       },
       "K:PR|V:01|C:1|R:170000000300045652|N:Agrohemija Čačak|I:RSD0,07|SF:189|RO:0078-23"},
      {"no reference: no model either; a blank currency is the dinar",
       [](dormat::VirmaniRecord& v) {
         // MO is still 97 here; without a reference it must not leave an RO tag holding the model
         // alone.
         v.POZIVO = "";
         v.VALUTA = "";
         v.IZNOS = 12.5;
       },
       "K:PR|V:01|C:1|R:170000000300045652|N:Agrohemija Čačak\r\nČačak|I:RSD12,50|P:Šećerana \"Đurđevak\" "
       "d.o.o.\r\nČačak|SF:221|S:Plaćanje računa 117"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new order, so no change reaches the next one.
    dormat::VirmaniRecord v = order();
    c.change(v);
    const pavren::IpsText t = pavren::ipsText(v);
    // The two results exclude each other: an order with a code has an empty reason, and one with a
    // reason has an empty text.
    EXPECT_EQ(t.reason, "");
    EXPECT_EQ(t.text, c.text);
  }
}

// Orders that cannot carry a code, each with the reason the print gives.
struct Unencodable {
  const char* what;
  void (*change)(dormat::VirmaniRecord&);
  // A part of the message, not the whole of it; both tests look for it with find().
  const char* reason;
};
// Shared by the text test and the print test. The print test numbers its orders by position in
// this list, so a case added here also gets a form and a line in the closing note there. Each case
// should break one rule only, as the reason names one: 0.004 rounds to no para at all, and 1e12 is
// one para above the largest amount.
const std::vector<Unencodable>& unencodable() {
  static const std::vector<Unencodable> cases = {
      {"a creditor's account that fails its control number", [](dormat::VirmaniRecord& v) { v.RACUNP = "170-3000456-53"; },
       "račun primaoca „170-3000456-53“ nije ispravan"},
      {"an account without its three parts", [](dormat::VirmaniRecord& v) { v.RACUNP = "1703000456"; },
       "račun primaoca „1703000456“ nije ispravan"},
      {"a purpose longer than 35 characters", [](dormat::VirmaniRecord& v) { v.S2 = "za isporuke robe iz februara"; },
       "svrha plaćanja ima 48 znakova, a kod prima najviše 35"},
      {"a reference longer than 23 characters", [](dormat::VirmaniRecord& v) {
         v.MO = 11;
         // 10 + 1 + 10 + 1 + 2 = 24 characters, one too many. The model is 11 because under 97 the
         // dashes would not count and the control would be checked as well.
         v.POZIVO = "1234567890-1234567890-12";
       },
       "poziv na broj ima 24 znaka, a kod prima najviše 23"},
      {"a model 97 reference that fails its control", [](dormat::VirmaniRecord& v) { v.POZIVO = "4412023011701"; },
       "poziv na broj „4412023011701“ ne prolazi kontrolu po modelu 97"},
      {"letters in a model 97 reference", [](dormat::VirmaniRecord& v) { v.POZIVO = "29AB"; },
       "po modelu 97 sme da ima samo cifre i crtice"},
      {"a character the code does not take", [](dormat::VirmaniRecord& v) { v.P1 = "Müller | Söhne"; },
       "znak „ü“ u polju naziv primaoca nije dozvoljen u IPS QR kodu"},
      {"the field separator in a text", [](dormat::VirmaniRecord& v) { v.S1 = "Račun 1|2"; },
       "znak „|“ u polju svrha plaćanja nije dozvoljen"},
      {"no creditor's name", [](dormat::VirmaniRecord& v) { v.P1 = ""; }, "nalog nema naziv primaoca"},
      {"a zero amount", [](dormat::VirmaniRecord& v) { v.IZNOS = 0.004; }, "iznos mora biti veći od nule"},
      {"an amount beyond fifteen digits", [](dormat::VirmaniRecord& v) { v.IZNOS = 1e12; }, "iznos je veći od 999.999.999.999,99"},
      {"a foreign currency", [](dormat::VirmaniRecord& v) { v.VALUTA = "EUR"; }, "valuta naloga je EUR"},
      {"no payment code", [](dormat::VirmaniRecord& v) { v.SH = 0; }, "nalog nema šifru plaćanja"},
      {"a payment code outside 1xx and 2xx", [](dormat::VirmaniRecord& v) { v.SH = 389; },
       "šifra plaćanja 389 nije trocifrena šifra koja počinje sa 1 ili 2"},
  };
  return cases;
}

TEST(IpsText, AnOrderThatCannotCarryACodeSaysWhy) {
  for (const Unencodable& c : unencodable()) {
    SCOPED_TRACE(c.what);
    dormat::VirmaniRecord v = order();
    c.change(v);
    const pavren::IpsText t = pavren::ipsText(v);
    EXPECT_EQ(t.text, "");
    EXPECT_NE(t.reason.find(c.reason), std::string::npos) << t.reason;
  }
}

TEST(QrCode, ATextBeyondTheLargestCodeHasNone) {
  const auto small = pavren::qrCode("K:PR|V:01");  // with its ECI marker, what the smallest code holds
  ASSERT_TRUE(small);
  EXPECT_EQ(small->size, 21);  // the smallest code
  EXPECT_EQ(small->margin, 4);
  // One entry per module, 441 in all; the margin is given apart and is not part of dark.
  EXPECT_EQ(small->dark.size(), 21u * 21u);
  // The largest QR code holds 2953 bytes, and lower-case letters rule out the denser alphanumeric
  // mode.
  EXPECT_FALSE(pavren::qrCode(std::string(3000, 'x')));
}

// The tests set the module's setting, add orders to series 1 and call print(), which runs the
// report under a scripted front end and hands back the pages of its preview. codes() and texts()
// then pick out what the checks compare.
class IpsPrintTest : public pavren_test::ModuleTest {
 protected:
  void SetUp() override {
    openModule(fw::openSqlite(":memory:"), "pavren-ipsqr");
    dormat::G().GLOBALREQUEST = fw::REQ_NONE;
  }
  void TearDown() override {
    pavren::settings().remove(pavren::kSettingsGroup, pavren::kIpsQrSetting);  // the module's settings outlive the test
    pavren::settings().remove("IspisVirmanav.Preview", "Zoom");
    pavren::settings().remove("IspisVirmanav.Preview", "Maximized");
    closeModule();
  }
  static void add(dormat::VirmaniRecord v) {
    // The whole record is assigned, so unlike the fixtures that fill single fields this needs no
    // clear() first.
    dormat::VIRMANI() = v;
    ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
  }
  // The pages of series 1 as the preview gets them.
  std::vector<Page> print() {
    // ISPISVIRMANAV takes no arguments; the series to print is passed in the shared record.
    dormat::VIRMANI().BROJ = 1;
    fw::testing::Headless ui;
    // The answers are queued before the call, because the report and its preview run inside
    // ISPISVIRMANAV.
    ui.on("IspisVirmanav").tickToEnd();
    ui.answerPreview(fw::ui::PreviewChoice::Cancel);
    ISPISVIRMANAV();
    // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. When there
    // is not exactly one preview the result is empty, and the page count asserted by the callers
    // stops the test before it indexes a page.
    EXPECT_TRUE(ui.ok()) << ui.report();
    if (ui.previews.size() != 1) return {};
    return ui.previews[0].pages;
  }
  static std::vector<const MatrixItem*> codes(const Page& p) {
    // The pointers lead into the page, so the caller must keep the pages in a variable as long as
    // it uses them.
    std::vector<const MatrixItem*> out;
    for (const auto& item : p.items)
      if (const auto* m = std::get_if<MatrixItem>(&item)) out.push_back(m);
    return out;
  }
  static std::vector<std::string> texts(const Page& p) {
    std::vector<std::string> out;
    for (const auto* t : p.texts()) out.push_back(t->text);
    return out;
  }
};

TEST_F(IpsPrintTest, WithoutTheSettingTheFormIsPrintedAsBefore) {
  add(order());
  // The empty value stands for no setting at all and has to come first: nothing is written for it,
  // and once "0" is stored the setting is no longer absent.
  for (const char* value : {"", "0", "ne"}) {
    SCOPED_TRACE(value);
    if (*value) { ASSERT_TRUE(pavren::settings().update(pavren::kSettingsGroup, pavren::kIpsQrSetting, value)); }
    const std::vector<Page> pages = print();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(codes(pages[0]).empty());
  }
}

TEST_F(IpsPrintTest, EachOrderCarriesItsCodeAndThoseThatCannotAreListedAtTheEnd) {
  ASSERT_TRUE(pavren::settings().update(pavren::kSettingsGroup, pavren::kIpsQrSetting, "Da"));
  std::int16_t rb = 0;
  dormat::VirmaniRecord good = order();
  // The good order takes RB 1, so the case at index i of unencodable() gets RB i + 2.
  good.RB = ++rb;
  add(good);
  for (const Unencodable& c : unencodable()) {
    dormat::VirmaniRecord v = order();
    v.RB = ++rb;
    // Set before the change, because some cases put their own text in P1 and must not have it
    // overwritten.
    v.P1 = "Primalac " + std::to_string(rb);
    c.change(v);
    add(v);
  }
  const std::vector<Page> pages = print();
  const std::size_t orders = unencodable().size() + 1;
  // With 14 cases that is 15 forms and one page for the note.
  ASSERT_EQ(pages.size(), orders + 1);  // one form per order, then the note

  // The code of the first order stands in the free area below the creditor's reference, inside the
  // body of the form (9 mm from the left, 4 mm from the top), 22 mm square with its quiet zone.
  const auto first = codes(pages[0]);
  ASSERT_EQ(first.size(), 1u);
  const MatrixItem& m = *first[0];
  // The quiet zone is 4 modules on each side, hence the 8. A longer text needs more modules, so
  // each becomes smaller while the side stays 22 mm.
  const double side = m.module * (m.size + 8);
  EXPECT_NEAR(side, 22, 1e-9);
  // The item's corner is that of the code without its quiet zone, so 4 modules are taken off to
  // reach the outer edge, at 126 mm here and 70.5 mm from the top below.
  EXPECT_NEAR(m.x - 4 * m.module, 9 + 117, 1e-9);
  EXPECT_NEAR(m.y - 4 * m.module, 4 + 66.5, 1e-9);
  const auto expected = pavren::qrCode(pavren::ipsText(good).text);  // the order's own code
  ASSERT_TRUE(expected);
  EXPECT_EQ(expected->size, m.size);
  // Equal modules show that the form carries this order's own text, and not merely some code of
  // the right size.
  EXPECT_EQ(expected->dark, m.dark);

  // Page 0 belongs to the good order, which shifts the cases by one against the pages.
  for (std::size_t i = 1; i < orders; ++i) EXPECT_TRUE(codes(pages[i]).empty()) << unencodable()[i - 1].what;

  const std::vector<std::string> note = texts(pages.back());
  ASSERT_EQ(note.size(), orders);  // the heading and a line per order without a code
  EXPECT_EQ(note[0], "IPS QR KOD NIJE ODŠTAMPAN NA OVIM NALOZIMA:");
  for (std::size_t i = 1; i < note.size(); ++i) {
    const Unencodable& c = unencodable()[i - 1];
    SCOPED_TRACE(c.what);
    const std::string rbText = std::to_string(i + 1);
    // rfind with position 0 matches only at the start of the line. The " (" after the number keeps
    // 1 from matching 10 or 15.
    EXPECT_EQ(note[i].rfind("serija 00001, nalog " + rbText + " (", 0), 0u) << note[i];
    EXPECT_NE(note[i].find(c.reason), std::string::npos) << note[i];
  }
  EXPECT_TRUE(codes(pages.back()).empty());
}

// The module's settings window switches the code on and off under the key the print reads.
TEST_F(IpsPrintTest, TheSettingsWindowSwitchesTheCodeOnAndOff) {
  namespace pv = pavren::podesavanja_virmana;
  // One run of the window: the stored value, what the user does, and the state expected before and
  // after. A case that ends with Esc must have a value in before, since the last check compares
  // the setting with it.
  struct Case {
    const char* before;  // the setting as the file has it; null: none
    bool toggle;
    bool ok;             // OK, else Esc
    bool shownOn, on;
    // Used only after OK; the window stores 1 or 0, whatever word was there before.
    const char* written;
  };
  const std::vector<Case> cases = {
      {nullptr, true, true, false, true, "1"},
      {"Da", true, true, true, false, "0"},     // the word the file took before reads as on
      {"1", true, false, true, true, "1"},      // cancelled: as it was
      {"0", false, true, false, false, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "(none)") + (c.toggle ? ", toggled" : "") + (c.ok ? ", OK" : ", Esc"));
    // The cases share one settings store, so a case without a setting has to remove what the
    // previous one left.
    if (c.before) { ASSERT_TRUE(pavren::settings().update(pavren::kSettingsGroup, pavren::kIpsQrSetting, c.before)); }
    else pavren::settings().remove(pavren::kSettingsGroup, pavren::kIpsQrSetting);
    fw::testing::Headless ui;
    // Checked before the toggle is played, so it sees the box as the window filled it from the
    // setting.
    ui.on("PODEŠAVANJA VIRMANA").check([&](fw::ui::Window& w) {
      EXPECT_EQ(w.at(pv::IpsQr).choice, c.shownOn ? 1 : 0);
    });
    if (c.toggle) ui.toggle(pv::IpsQr);
    if (c.ok) ui.press(pv::Ok);
    else ui.close();
    PODESAVANJAVIRMANA();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(dormat::G().GLOBALRESPONSE, c.ok ? fw::RESP_COMPLETED : fw::RESP_CANCELLED);
    EXPECT_EQ(pavren::ipsQrOn(), c.on);
    // The default "(none)" cannot be mistaken for a stored value, so a missing setting shows up as
    // a difference. This reads the raw text, while ipsQrOn() above checks how the print
    // understands it.
    EXPECT_EQ(pavren::settings().fetch(pavren::kSettingsGroup, pavren::kIpsQrSetting, "(none)"), c.ok ? c.written : c.before);
  }
}

}  // namespace
