#include "framework/core/protocol.h"

namespace fw {

namespace {
ProtocolGlobals gGlobals;
// Without a data module (framework tests) the protocol keeps globals of its own.
thread_local std::uint8_t tRequest = 0, tResponse = 0;
thread_local std::int32_t tVcr = 0;
}  // namespace

void setProtocolGlobals(ProtocolGlobals g) { gGlobals = g; }
std::uint8_t& globalRequest() { return gGlobals.request ? gGlobals.request() : tRequest; }
std::uint8_t& globalResponse() { return gGlobals.response ? gGlobals.response() : tResponse; }
std::int32_t& vcrRequest() { return gGlobals.vcrRequest ? gGlobals.vcrRequest() : tVcr; }

}  // namespace fw
