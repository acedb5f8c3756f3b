// Interest books for the benchmarks: a rate type with annual rates changing at even steps from 1910
// to 2039, and calculations whose changes are a first debit, then credits and later debits by turns,
// each later debit a little more than the credit before it, so the balance stays owed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/common.h"
#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "host/dormat/tables.h"

namespace bench {

inline void addRateType(std::uint8_t vk, int rates) {
  auto& db = fw::threadDatabase();
  dormat::VKAM_DEF().clear();
  dormat::VKAM().VK = vk;
  dormat::VKAM().OPIS = "Zakonska zatezna kamata";
  check(dormat::VKAM_FM().insert() == fw::Result::Ok, "VKAM");
  const std::int32_t first = fw::dayFromDate(1910, 1, 1), last = fw::dayFromDate(2039, 12, 31);
  auto ins = db.prepare("INSERT INTO KSTOPE (VK, MGD, DATUM, G_STOPA, M_STOPA, D_STOPA, P_STOPA) VALUES (?,?,?,?,?,?,?)");
  for (int k = 0; k < rates; ++k) {
    const double g = 5 + (k * 37 % 251) / 10.0;
    ins->bind(1, static_cast<std::int64_t>(vk));
    ins->bind(2, std::string("Godišnji"));
    ins->bind(3, static_cast<std::int64_t>(first + static_cast<std::int64_t>(k) * (last - first) / rates));
    ins->bind(4, g);
    ins->bind(5, g / 12);
    ins->bind(6, g / 365);
    ins->bind(7, g / 365);
    ins->step();
    ins->reset();
  }
}

// A calculation of `changes` changes from `start` to `end`, calculated on `datum`; `recno` numbers
// the changes across calculations.
inline void addCalculation(std::int32_t broj, std::uint8_t vk, int changes, std::int32_t start, std::int32_t end,
                           std::int32_t datum, long& recno) {
  auto& db = fw::threadDatabase();
  dormat::KAMOBR_DEF().clear();
  auto& h = dormat::KAMOBR();
  h.BROJ = broj;
  h.SINTETIKA = "201";
  h.ANALITIKA = "00101";
  h.DATUM = datum;
  h.VALUTA = datum;
  h.OPIS = "Kupac 00101, zatezna kamata";
  h.VK = vk;
  check(dormat::KAMOBR_FM().insert() == fw::Result::Ok, "KAMOBR");
  fw::CachedStatement ins =
      db.cached("INSERT INTO KAMPRO (BROJ, DATUM, VALUTA, DUGUJE, POTRAZUJE, RECNO) VALUES (?,?,?,?,?,?)");
  const std::int32_t span = end - start;
  char number[24];
  double lastCredit = 0;
  for (int i = 0; i < changes; ++i) {
    const auto day = static_cast<std::int32_t>(start + static_cast<std::int64_t>(i) * span / changes);
    double dug = 0, pot = 0;
    std::int32_t valuta = day;
    if (i == 0) {
      dug = 50000000;
    } else if (i % 2 == 1) {
      pot = lastCredit = 1000 + (i % 97) * 10;
    } else {
      dug = lastCredit + 5;
      valuta = day + 8 + i % 20;
    }
    std::snprintf(number, sizeof number, "%09ld", ++recno);
    ins->bind(1, static_cast<std::int64_t>(broj));
    ins->bind(2, static_cast<std::int64_t>(day));
    ins->bind(3, static_cast<std::int64_t>(valuta));
    ins->bind(4, dug);
    ins->bind(5, pot);
    ins->bind(6, std::string(number));
    ins->step();
    ins->reset();
  }
}

}  // namespace bench
