// What the tests of the payment-order windows share: books in memory, the module's messages shown
// as message boxes of the scripted front end, the firm's data, a fixed today, and a folder of the
// test's own for the settings and list layouts the windows write.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "framework/testing/headless.h"
#include "framework/ui/frontend.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "payorders/module.h"
#include "payorders/tests/module_fixture.h"
#include "payorders/order_form.h"

namespace pavren_test {

namespace fs = std::filesystem;

// The default date of addSeries and the DATUMV of addOrder are this same day, so rows added
// without a date of their own fall on the today that SetUp fixes.
inline const fw::DayNumber kToday = fw::dayFromDate(2025, 3, 5);

// A test fills the books with the add helpers, sets the request, runs a window under a scripted
// front end, then reads the outcome through response(), number() and text(). The records and
// globals belong to dormat and not to this object, so SetUp has to bring them to a known state for
// each test.
class PayOrdersTest : public ModuleTest {
 protected:
  void SetUp() override {
    openModule(fw::openSqlite(":memory:"), "pavren-windows");
    fw::setTodayOverride(kToday);
    dormat::Globals& g = dormat::G();
    g.GLOBALREQUEST = fw::REQ_NONE;
    g.GLOBALRESPONSE = fw::RESP_NONE;
    // The name has 49 characters, and the first 30 end inside the place, at "Čač". Several of them
    // take more than one byte in UTF-8, so its length in bytes is larger still.
    g.NAZIVFIRME = "Šećerana „Đurđevak“ d.o.o. Čačak, pogon Mrčajevci";  // longer than an order's 30
    g.ADRESA = "Žička 12";
    g.MESTO = "Čačak";
    g.RAD_GOD = 2025;
    g.QUERYRESULT = "";
    // The database starts empty, but the tables' records live outside it and could still hold the
    // last values of an earlier test.
    for (const fw::TableDef* t : dormat::schema().tables()) t->clear();
    pavren::forgetPurposeLines();
  }
  void TearDown() override {
    // The override is set for the whole process, so it must not stay behind for tests that do not
    // fix the day.
    fw::setTodayOverride(0);
    closeModule();
  }

  static void addPartner(const char* code, const char* name, const char* address = "", const char* place = "",
                         const char* pib = "") {
    // The record is shared with the module. Clearing it first keeps fields that the helper does
    // not set from coming over from the previous row; the same holds in the other add helpers.
    dormat::NAZIVI_DEF().clear();
    auto& n = dormat::NAZIVI();
    n.ANALITIKA = code;
    n.NAZIV1 = name;
    n.ADRESA = address;
    n.SEDISTE = place;
    n.ZIRORACUN = pib;
    // A failed assertion leaves only this helper, not the test that called it. ASSERT also
    // requires the helper to return void.
    ASSERT_EQ(dormat::NAZIVI_FM().insert(), fw::Result::Ok);
  }
  static void addAccount(const char* code, const char* account) {
    dormat::RPOVER_DEF().clear();
    dormat::RPOVER().ANALITIKA = code;
    dormat::RPOVER().RACUN = account;
    ASSERT_EQ(dormat::RPOVER_FM().insert(), fw::Result::Ok);
  }
  static void addOwnAccount(const char* account) {
    dormat::RACUNI_DEF().clear();
    dormat::RACUNI().RACUN = account;
    ASSERT_EQ(dormat::RACUNI_FM().insert(), fw::Result::Ok);
  }
  static void addSeries(std::int16_t broj, const char* opis, fw::DayNumber datum = kToday) {
    dormat::SERIJE_DEF().clear();
    dormat::SERIJE().BROJ = broj;
    dormat::SERIJE().OPIS = opis;
    dormat::SERIJE().DATUM = datum;
    ASSERT_EQ(dormat::SERIJE_FM().insert(), fw::Result::Ok);
  }
  // The first three members have no default, so {1, "Agro", 100.0} is a full order that takes the
  // account, purpose and payment code below.
  struct Order {
    std::int16_t rb;
    const char* p1;
    double iznos;
    const char* racunp = "160-245588-27";
    const char* s1 = "Račun";
    std::int16_t sh = 221;
  };
  // Only the order is inserted. A test that needs the series row as well calls addSeries with the
  // same number.
  static void addOrder(std::int16_t series, const Order& o) {
    dormat::VIRMANI_DEF().clear();
    auto& v = dormat::VIRMANI();
    v.BROJ = series;
    v.RB = o.rb;
    v.P1 = o.p1;
    v.S1 = o.s1;
    v.IZNOS = o.iznos;
    v.VALUTA = "RSD";
    v.RACUND = "205-1234567-41";
    v.RACUNP = o.racunp;
    v.SH = o.sh;
    v.DATUMV = kToday;
    ASSERT_EQ(dormat::VIRMANI_FM().insert(), fw::Result::Ok);
  }
  // One number of the books: "SELECT COUNT(*) FROM ...".
  static std::int64_t number(const std::string& sql, const std::vector<fw::Value>& params = {}) {
    return fw::toInt(fw::queryValue(fw::threadDatabase(), sql, params));
  }
  static std::string text(const std::string& sql, const std::vector<fw::Value>& params = {}) {
    return fw::toText(fw::queryValue(fw::threadDatabase(), sql, params));
  }
  static std::uint8_t response() { return dormat::G().GLOBALRESPONSE; }
  static void request(std::uint8_t r) { dormat::G().GLOBALREQUEST = r; }

  // The texts of a list's page as shown, row by row.
  static std::vector<std::vector<std::string>> cells(fw::ui::Window& w, int list) { return w.at(list).list.cells; }
  // at() throws when a row has no column c, so a wrong column number fails the test instead of
  // reading past the row.
  static std::vector<std::string> column(fw::ui::Window& w, int list, std::size_t c) {
    std::vector<std::string> out;
    for (const auto& row : w.at(list).list.cells) out.push_back(row.at(c));
    return out;
  }
  // Hidden entries are left out, so a position here is not a position in the popup: with the first
  // of three hidden, entry 0 is the popup's entry 1.
  static std::vector<std::string> popupTexts(fw::ui::Window& w, int list) {
    std::vector<std::string> out;
    for (const auto& p : w.at(list).list.popup)
      if (!p.hidden) out.push_back(p.text);
    return out;
  }
  static std::vector<std::string> messageTexts(const fw::testing::Headless& ui) {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }

};

}  // namespace pavren_test
