#include "host/dormat/globals.h"

namespace dormat {

Globals& G() {
  thread_local Globals globals;
  return globals;
}

}  // namespace dormat
