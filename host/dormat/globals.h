// The host's global variables: the procedure protocol, the firm's settings and the names of the
// scratch tables and files of the moment. One instance per thread.
#pragma once
#include <cstdint>
#include <string>

#include "framework/core/protocol.h"
#include "framework/core/text.h"

namespace dormat {

// Requests and responses of the procedure protocol.
using fw::REQ_NONE, fw::REQ_INSERT, fw::REQ_CHANGE, fw::REQ_DELETE, fw::REQ_SELECT, fw::REQ_VIEW;
using fw::RESP_NONE, fw::RESP_COMPLETED, fw::RESP_CANCELLED;

struct Globals {
  std::uint8_t GLOBALREQUEST = 0;
  std::uint8_t GLOBALRESPONSE = 0;
  std::int32_t VCRREQUEST = 0;
  // The firm's settings, kept in the database (POSTAVKE) and loaded when a program connects.
  fw::Text<255> NAZIVFIRME;
  fw::Text<50> ADRESA;
  fw::Text<50> MESTO;
  fw::Text<9> PIB;  // the firm's tax number
  fw::Text<8> MB;   // the firm's registration number (matični broj)
  std::int32_t RAD_GOD = 0;
  std::int32_t ODDATUMA = 0;
  std::int32_t DODATUMA = 0;
  fw::Text<50> OP_SISTEM;
  std::int32_t ROK_ZADUZENJA = 8;  // the days a debit note gives the partner to pay
  // Physical names of the scratch tables and the export file.
  fw::Text<60> AINC_DAT;
  fw::Text<40> STANJA_DAT;
  fw::Text<40> OSTAVKE_DAT;
  fw::Text<1000> EXP_DAT;  // with its whole path
  fw::Text<8092> QUERYRESULT;
};

// This thread's globals.
Globals& G();

// The date a new record starts with: `day` (today) when it falls in the books' working period
// (ODDATUMA to DODATUMA), else the period's last day, so work in last year's books is dated in
// that year; `day` when the books name no period.
std::int32_t dateInWorkingPeriod(std::int32_t day);
std::int32_t dateInWorkingPeriod();  // of today

}  // namespace dormat
