// Lines of the e-bank import files: one payment order (VIRMANI) composed into one line of the
// HALCOM or the OFFICE layout, as code page 1250 bytes with the line end. Pure composition:
// no files, no windows. An order that cannot make a sound line is left out with a Serbian reason.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/daynum.h"
#include "host/dormat/tables.h"

namespace pavren {

enum class EbankFormat { Halcom, Office };

// Bytes of one line including its line end: HALCOM 182 characters + CR LF (its own closing
// carriage return, position 183, is the CR of the pair); OFFICE 180 characters + CR LF.
inline constexpr std::size_t kHalcomLineBytes = 184;
inline constexpr std::size_t kOfficeLineBytes = 182;

// An order that was not written, for the report of left-out orders. Texts are UTF-8 as stored.
struct LeftOut {
  int rb = 0;            // VIR:RB
  std::string creditor;  // VIR:P1
  std::string account;   // VIR:RACUNP
  std::string reason;    // Serbian, one sentence
};

// ok: bytes holds the whole line (code page 1250, ending in "\r\n") and why is empty.
// !ok: bytes is empty and why tells why the order is left out.
struct ComposedLine {
  bool ok = false;
  std::string bytes;
  LeftOut why;
};

// The creditor account as both layouts write it. With n the first position (from 1) in 5..22
// holding a dash: characters 1-3, then 18 - n zeros, then characters 5..n-1, then the two
// characters after the dash ("160-123456-78" -> "160000000012345678").
// The rule reads characters 1-3 as the bank and drops character 4 as its dash: an account whose
// character 4 is no dash ("1601245588-27") would be written as another account, and a blank one
// as 18 blanks, so both are told apart and left out.
struct NormalisedAccount {
  enum class Kind {
    Normalised,  // text holds the account (18 characters when the account is well typed)
    NoDash,      // no dash in positions 5..22; text is empty
    TooLong,     // the middle part has more than 13 characters (n > 18); text is empty
    NoBankDash,  // a dash in 5..18, but character 4 is not one; text is empty
    Blank,       // no account at all; text is empty
  };
  Kind kind = Kind::NoDash;
  std::string text;
};
NormalisedAccount normaliseAccount(std::string_view racunp);

// An amount split into its whole part and hundredths, rounded to hundredths as the printed order
// shows it (fw::roundedUnits: 2.675 is 2 and 68); 0.995 and 7.999 carry into the whole part, so
// the hundredths always take two digits. For finite amounts >= 0 below 10^16.
struct SplitAmount {
  std::int64_t whole = 0;
  int hundredths = 0;
  bool operator==(const SplitAmount&) const = default;
};
SplitAmount splitAmount(double amount);

// One order as one line of the layout, dated with the export date (today, not the value date).
// Faults are looked for in this order: the account, the amount, then, field by field, a control
// character (CR, LF, TAB, NUL ...) anywhere in a written field, and characters outside code page
// 1250 in the characters actually written; a line is never written with a control character
// before its own line end. Throws std::invalid_argument when the export date is not a date of
// the years 2000 to 2099 (the layouts hold the year in two digits).
ComposedLine composeLine(EbankFormat format, const dormat::VirmaniRecord& v,
                         fw::DayNumber exportDate);

// The lines of one export, composed as composeLine() composes them: the export date written once,
// and each line made in one buffer kept from line to line.
class LineComposer {
 public:
  // Throws std::invalid_argument as composeLine() does for an export date it cannot write.
  LineComposer(EbankFormat format, fw::DayNumber exportDate);
  // The order's line (code page 1250, ending in "\r\n") in `bytes`; false, with `why`, for an
  // order that is left out.
  bool compose(const dormat::VirmaniRecord& v, std::string& bytes, LeftOut& why);
  // The amount of the last line composed, in hundredths as the line writes it.
  std::int64_t cents() const { return cents_; }

 private:
  bool composeFast(const dormat::VirmaniRecord& v, std::string& line);
  EbankFormat format_;
  std::string date_;  // day, month and year of the export date: "050325"
  std::int64_t cents_ = 0;
};

}  // namespace pavren
