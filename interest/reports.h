// The printed reports of the interest module: the rate list, a calculation and its changes.
#pragma once

extern "C" {
void ISPISKSTOPA();
void ISPISOBRACUNAKAM();
void ISPISKAMOBR();
}
