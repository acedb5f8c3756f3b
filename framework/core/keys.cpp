/*
 * Keeps one pending key code per thread, 0 until set.
 */
#include "framework/core/keys.h"

namespace fw {

namespace {
thread_local int tPending = 0;
}

int pendingKey() { return tPending; }
void setPendingKey(int code) { tPending = code; }

}  // namespace fw
