// The host's global variables: the procedure protocol, the firm's settings and the names of the
// scratch tables and files of the moment. One instance per thread.
#pragma once
#include <cstdint>
#include <string>

#include "framework/core/text.h"

namespace dormat {

// Requests and responses of the procedure protocol.
enum : std::uint8_t { REQ_NONE = 0, REQ_INSERT = 1, REQ_CHANGE = 2, REQ_DELETE = 3, REQ_SELECT = 4, REQ_VIEW = 6 };
enum : std::uint8_t { RESP_NONE = 0, RESP_COMPLETED = 1, RESP_CANCELLED = 2 };

struct Globals {
  std::uint8_t GLOBALREQUEST = 0;
  std::uint8_t GLOBALRESPONSE = 0;
  std::int32_t VCRREQUEST = 0;
  // The firm's settings, kept in the database (POSTAVKE) and loaded when a program connects.
  fw::Text<255> NAZIVFIRME;
  fw::Text<50> ADRESA;
  fw::Text<50> MESTO;
  std::int32_t RAD_GOD = 0;
  std::int32_t ODDATUMA = 0;
  std::int32_t DODATUMA = 0;
  fw::Text<50> OP_SISTEM;
  // Physical names of the scratch tables and the export file.
  fw::Text<60> AINC_DAT;
  fw::Text<20> STANJA_DAT;
  fw::Text<40> OSTAVKE_DAT;
  fw::Text<60> EXP_DAT;
  fw::Text<8092> QUERYRESULT;
};

// This thread's globals.
Globals& G();

}  // namespace dormat
