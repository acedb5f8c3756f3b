// The exports of a series: each complete export is recorded with its layout, file, time, number of
// orders and total, so the series list shows it, a second export asks first, and a file of that
// name can be told by what it holds.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/errors.h"
#include "host/dormat/tables.h"

namespace pavren {

// The last export of a series, or of any series to this file (its whole path); none when there
// was none. A read that fails is reported through `errors` and gives none as well, with `failed`
// set when given.
std::optional<dormat::IzvoziRecord> lastExportOf(std::int16_t series, fw::ErrorClass& errors, bool* failed = nullptr);
std::optional<dormat::IzvoziRecord> lastExportTo(const std::string& file, fw::ErrorClass& errors);

// Records an export made now; false when it could not be written (reported through the table's
// error object).
bool recordExport(std::int16_t series, const std::string& format, const std::string& file, std::int32_t orders,
                  double total);

// "05.03.25 u 10:15, HALCOM, 2 naloga, ukupno 1.247,06, u datoteku „/home/ana/Dokumenti/a.txt“".
std::string describeExport(const dormat::IzvoziRecord& e);
// "05.03.25 HALCOM": what the series list shows of the last export.
std::string exportMark(const dormat::IzvoziRecord& e);

}  // namespace pavren
