// The printed outputs of the payment-order module: orders on the transfer-order form, one or the
// whole series, and the listing of a series.
#pragma once
#include "framework/report/resource.h"
#include "framework/ui/resource.h"

extern "C" {
void ISPISVIRMANAV();
void ISPISVIRMANA1V();
void ISPISTRAKE();
}

namespace pavren {

// The order forms of a series and of one order, the series listing, and their progress windows.
const fw::report::ReportResource& ispisVirmanavReport();
const fw::report::ReportResource& ispisVirmana1vReport();
const fw::report::ReportResource& ispisTrakeReport();
const fw::ui::WindowResource& ispisVirmanavProgress();
const fw::ui::WindowResource& ispisVirmana1vProgress();
const fw::ui::WindowResource& ispisTrakeProgress();

}  // namespace pavren
