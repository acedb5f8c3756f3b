// The printed outputs of the payment-order module: orders on the transfer-order form, one or the
// whole series, and the listing of a series.
#pragma once

extern "C" {
void ISPISVIRMANAV();
void ISPISVIRMANA1V();
void ISPISTRAKE();
}
