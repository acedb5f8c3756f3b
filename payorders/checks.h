// What the payment-order windows ask before they act: a value whose control number a bank would
// refuse, and an order that probably pays the same again (a delete asks through the relations,
// host/dormat/records.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/data/filemanager.h"
#include "host/dormat/control_number.h"
#include "host/dormat/tables.h"

namespace pavren {

// "1 račun", "2 računa", "5 računa", "21 račun": a count with the noun as Serbian says it after a
// number (`one` after 1, 21, 31 ..., `many` otherwise); a table's own records count themselves
// (fw::TableDef::counted).
std::string counted(std::int64_t n, const std::string& one, const std::string& many);

// Warns of a value that fails its control number and asks whether to keep it; true when it
// passes or the user keeps it. The question's default answer is to correct it.
bool keepDespiteControlNumber(dormat::Checked what, std::string_view value);

// Another order that probably pays the same again: the same creditor account, model, reference
// and amount (to the hundredth), with a value date at most kDuplicateDays from this one's.
inline constexpr int kDuplicateDays = 60;
struct OtherOrder {
  std::int16_t series = 0, rb = 0;
  std::int32_t valueDate = 0;
  bool operator==(const OtherOrder&) const = default;
};
// The orders `order` probably repeats (itself left aside); nothing when they cannot be read
// (reported). An order without a creditor account repeats none.
std::optional<std::vector<OtherOrder>> probableDuplicates(const dormat::VirmaniRecord& order, fw::ErrorClass& errors);
// For each order of a series that repeats another, the orders it repeats, read in one statement.
std::optional<std::vector<std::pair<std::int16_t, OtherOrder>>> probableDuplicatesInSeries(std::int16_t series,
                                                                                          fw::ErrorClass& errors);
// "serija 00003, nalog 2 (datum valute 05.03.25)", joined by "; ".
std::string otherOrdersText(const std::vector<OtherOrder>& orders);

}  // namespace pavren
