// The scratch table through which the series and order forms number their records, with every
// failure of it reported once, through the form's error object, in words the user reads.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/errors.h"
#include "framework/data/filemanager.h"

namespace pavren {

// Numbers are SHORT in the tables: the highest a series or an order can have.
inline constexpr int kHighestNumber = 32767;

class FormNumbering {
 public:
  explicit FormNumbering(fw::ErrorClass& errors) : errors_(errors) {}
  ~FormNumbering() { close(); }
  FormNumbering(const FormNumbering&) = delete;
  FormNumbering& operator=(const FormNumbering&) = delete;

  // Names the table in AINC_DAT (a name of its own for a new record, "zzz_ainc" otherwise), makes
  // it and opens it. False when it cannot be made (reported).
  bool open(bool newRecord);
  // Closes the table and removes it from the database.
  void close();

  // The next series number, or of an order within a series: the highest plus one. Nothing when
  // the statement failed or the number would pass kHighestNumber (reported, with what is not saved).
  std::optional<std::int16_t> nextSeries();
  std::optional<std::int16_t> nextOrder(int series);

 private:
  fw::ErrorClass& errors_;
  bool open_ = false;
};

}  // namespace pavren
