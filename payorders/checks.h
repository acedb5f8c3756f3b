// What the payment-order windows ask before they act: a delete that the table's relations widen
// or stop, and a value whose control number a bank would refuse.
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

// The rows of a table whose fields hold these values, counted by the database; nothing when they
// cannot be counted (reported through `errors`).
std::optional<std::int64_t> countWhere(const fw::FileManager& table,
                                       const std::vector<std::pair<std::string, fw::Value>>& fields,
                                       fw::ErrorClass& errors);

// "1 račun", "2 računa", "5 računa", "21 račun": a count with the noun as Serbian says it after a
// number (`one` after 1, 21, 31 ..., `many` otherwise).
std::string counted(std::int64_t n, const std::string& one, const std::string& many);

// How the user names the rows of a child table when they are counted: "račun", "računa".
struct ChildNoun {
  std::string table, one, many;
};
// Asks before the record in the buffer of `table` is deleted, as its relations decide: rows that
// stop the delete are counted and the delete refused (as the data layer refuses it); rows that go
// with it are counted in the question. `record` names the record as the user sees it ("Poverilac „Agrohemija Čačak“");
// `question` is asked when nothing else goes with it. True when the delete may go on.
bool confirmDeleteByRelations(const fw::FileManager& table, fw::ErrorClass& errors, const std::string& record,
                              const std::vector<ChildNoun>& nouns, const std::string& question);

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
