// A database with the books' tables, and helpers to build calculations.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/daynum.h"
#include "framework/data/tests/backends.h"
#include "framework/data/view.h"
#include "host/dormat/database.h"
#include "host/dormat/tables.h"

namespace testing_support {

inline fw::DayNumber day(int d, int m, int y) { return fw::dayFromDate(y, m, d); }

class BooksTest : public ::testing::Test {
 protected:
  // The books on the database the run names (KNJIGE_TEST_BOOKS), an in-memory one by default.
  void SetUp() override {
    bool configured = true;
    dormat::attach(testing_support::booksDatabase(configured));
    if (!configured) GTEST_SKIP() << "the database named in KNJIGE_TEST_BOOKS is not configured";
  }
  void TearDown() override { dormat::disconnect(); }

  static void addRate(std::uint8_t vk, fw::DayNumber datum, double g, double m, double d, double p,
                      const char* mgd = "Godišnji") {
    dormat::KSTOPE_DEF().clear();
    auto& k = dormat::KSTOPE();
    k.VK = vk;
    k.MGD = mgd;
    k.DATUM = datum;
    k.G_STOPA = g;
    k.M_STOPA = m;
    k.D_STOPA = d;
    k.P_STOPA = p;
    ASSERT_EQ(dormat::KSTOPE_FM().insert(), fw::Result::Ok);
  }
  // An annual rate whose proportional daily rate is g / days of its year.
  static void addAnnual(std::uint8_t vk, fw::DayNumber datum, double g) {
    addRate(vk, datum, g, 0, 0, g / fw::daysInYearOf(datum));
  }

  // A rate type, unless the books have it.
  static void addType(std::uint8_t vk, const char* opis = "Zakonska zatezna kamata") {
    if (fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT COUNT(*) FROM VKAM WHERE VK=?", {std::int64_t{vk}})) > 0) return;
    dormat::VKAM_DEF().clear();
    dormat::VKAM().VK = vk;
    dormat::VKAM().OPIS = opis;
    ASSERT_EQ(dormat::VKAM_FM().insert(), fw::Result::Ok);
  }

  // A calculation header on account 201 of partner 00101, with its rate type.
  static void addHeader(std::int32_t broj, fw::DayNumber datum, std::uint8_t konf = 0, std::uint8_t vk = 1) {
    addType(vk);
    dormat::KAMOBR_DEF().clear();
    auto& h = dormat::KAMOBR();
    h.BROJ = broj;
    h.SINTETIKA = "201";
    h.ANALITIKA = "00101";
    h.DATUM = datum;
    h.VALUTA = datum;
    h.KONF = konf;
    h.VK = vk;
    ASSERT_EQ(dormat::KAMOBR_FM().insert(), fw::Result::Ok);
  }

  static void addChange(std::int32_t broj, fw::DayNumber datum, fw::DayNumber valuta, double dug, double pot) {
    dormat::KAMPRO_DEF().clear();
    auto& k = dormat::KAMPRO();
    k.BROJ = broj;
    k.DATUM = datum;
    k.VALUTA = valuta;
    k.DUGUJE = dug;
    k.POTRAZUJE = pot;
    ASSERT_EQ(dormat::KAMPRO_FM().insert(), fw::Result::Ok);
  }

  // Reads the header into the buffer as a list would before calling the engine.
  static void loadHeader(std::int32_t broj) {
    dormat::KAMOBR_DEF().clear();
    dormat::KAMOBR().BROJ = broj;
    ASSERT_EQ(dormat::KAMOBR_FM().fetch("PO_BROJU"), fw::Result::Ok);
  }

  static std::vector<dormat::KamstaRecord> lines(std::int32_t broj) {
    std::vector<dormat::KamstaRecord> out;
    fw::View v(dormat::KAMSTA_FM());
    v.setOrder(dormat::KAMSTA_DEF().key("PO_BROJU"));
    v.setRange({static_cast<std::int64_t>(broj)});
    v.scan([&](const fw::View::Row& r) {
      v.load(r);
      out.push_back(dormat::KAMSTA());
      return true;
    });
    return out;
  }
};

}  // namespace testing_support
