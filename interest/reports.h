// The printed reports of the interest module: the rate list, a calculation and its changes.
#pragma once
#include <string>

#include "framework/report/resource.h"
#include "framework/ui/resource.h"
#include "framework/ui/windowmanager.h"

extern "C" {
void ISPISKSTOPA();
void ISPISOBRACUNAKAM();
void ISPISKAMOBR();
}

namespace tolvex {

// The reports and their progress windows: the rates of a type, the lines of a calculation, its changes.
const fw::report::ReportResource& kstopeReport();
const fw::report::ReportResource& kamstaReport();
const fw::report::ReportResource& kamproReport();
const fw::ui::WindowResource& kstopeProgress();
const fw::ui::WindowResource& kamstaProgress();
const fw::ui::WindowResource& kamproProgress();

// Before procedure `procedure` prints the calculation in the KAMOBR buffer: true when its lines
// are current, after computing it again where they are not (ensureCurrent); false, said, with
// the call answered as cancelled, when they cannot be made current.
bool currentForDocument(fw::ui::Export procedure, const std::string& purpose);

}  // namespace tolvex
