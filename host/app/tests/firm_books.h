// The books the program's tests start from: an in-memory database with a firm of Šabac and its
// working year 2023.
#pragma once
#include "framework/core/daynum.h"
#include "framework/data/database.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"

namespace host::testing {

inline void openFirmBooks() {
  dormat::attach(fw::openSqlite(":memory:"));
  dormat::Globals& g = dormat::G();
  g.NAZIVFIRME = "Mlekara „Šabac“ a.d.";
  g.ADRESA = "Pocerska 2";
  g.MESTO = "Šabac";
  g.RAD_GOD = 2023;
  g.ODDATUMA = fw::dayFromDate(2023, 1, 1);
  g.DODATUMA = fw::dayFromDate(2023, 12, 31);
  dormat::saveFirmSettings();
}

}  // namespace host::testing
