// The procedure protocol: a procedure is called with no arguments; the request travels in a global
// and the answer comes back in another. The data module owns the globals and registers them here.
#pragma once
#include <cstdint>

namespace fw {

enum : std::uint8_t { REQ_NONE = 0, REQ_INSERT = 1, REQ_CHANGE = 2, REQ_DELETE = 3, REQ_SELECT = 4, REQ_VIEW = 6 };
enum : std::uint8_t { RESP_NONE = 0, RESP_COMPLETED = 1, RESP_CANCELLED = 2 };

struct ProtocolGlobals {
  std::uint8_t& (*request)() = nullptr;
  std::uint8_t& (*response)() = nullptr;
  std::int32_t& (*vcrRequest)() = nullptr;
};

void setProtocolGlobals(ProtocolGlobals g);
// This thread's GLOBALREQUEST, GLOBALRESPONSE and VCRREQUEST.
std::uint8_t& globalRequest();
std::uint8_t& globalResponse();
std::int32_t& vcrRequest();

}  // namespace fw
