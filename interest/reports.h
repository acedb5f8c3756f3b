// The printed reports of the interest module: the rate list, a calculation and its changes.
#pragma once
#include <string>

extern "C" {
void ISPISKSTOPA();
void ISPISOBRACUNAKAM();
void ISPISKAMOBR();
}

namespace tolvex {

// Before procedure `procedure` prints the calculation in the KAMOBR buffer: true when its lines
// are current, after computing it again where they are not (ensureCurrent); false, said, with
// the call answered as cancelled, when they cannot be made current.
bool currentForDocument(const char* procedure, const std::string& purpose);

}  // namespace tolvex
