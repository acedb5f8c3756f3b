// Work on the records of any table of the books that both modules do alike: rows counted by the
// database, a delete asked for as the table's relations decide, a step whose file manager's reports
// are held back so the caller can say once what failed, and a database failure said in the table's
// own words.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/errors.h"
#include "framework/core/value.h"
#include "framework/data/filemanager.h"
#include "framework/ui/form.h"

namespace dormat {

// The rows of a table whose fields hold these values, counted by the database; nothing when they
// cannot be counted (reported through `errors`).
std::optional<std::int64_t> countWhere(const fw::FileManager& table,
                                       const std::vector<std::pair<std::string, fw::Value>>& fields,
                                       fw::ErrorClass& errors);

// For a form about to add the record in its table's buffer: true when no row has the record's
// values of unique key `key`; otherwise the record is refused in the words its table declares for
// the key ("Serija sa tim rednim brojem već postoji!") and the focus goes to `focus`. False also
// when the rows cannot be counted (said through the form's errors). For keys of numbers and codes.
bool keyFree(fw::ui::FormManager& form, std::string_view key, int focus);

// Asks before the record in the buffer of `table` is deleted, as its relations decide: rows that
// stop the delete are counted and the delete refused (as the data layer refuses it); rows that go
// with it are counted in the question, each child table naming its rows as it declares them.
// `record` names the record as the user sees it ("Poverilac „Agrohemija Čačak“"); `question` is
// asked when nothing else goes with it. True when the delete may go on.
bool confirmDeleteByRelations(const fw::FileManager& table, fw::ErrorClass& errors, const std::string& record,
                              const std::string& question);

// What a step reported through a table's file manager while its reports were held back.
struct HeldBack {
  std::vector<std::string> messages;
  bool empty() const { return messages.empty(); }
  std::string last() const { return messages.empty() ? std::string() : messages.back(); }
  std::string joined() const;  // one after another, with a space between
};
// Holds the reports of `table`'s file manager back for as long as it lives, and gives the
// manager its own error object back when it goes (also when what it guards throws).
class ReportsHeld {
 public:
  explicit ReportsHeld(fw::FileManager& table);
  ~ReportsHeld();
  ReportsHeld(const ReportsHeld&) = delete;
  ReportsHeld& operator=(const ReportsHeld&) = delete;
  HeldBack said() const;  // what it held back so far

 private:
  fw::FileManager& table_;
  fw::ErrorClass* before_;
  fw::CaptureSink sink_;
  fw::ErrorClass quiet_{&sink_};
};
// Runs `step` with the reports of `table`'s file manager held back instead of shown; its own
// error object is given back afterwards, also when the step throws.
HeldBack heldBack(fw::FileManager& table, const std::function<void()>& step);

}  // namespace dormat
