// FormNumbering: the numbering table of a form, its statements, and what the user is told when
// either fails.
#include "payorders/numbering.h"

#include <cstdio>
#include <functional>

#include "framework/core/picture.h"
#include "host/dormat/globals.h"
#include "host/dormat/numbering.h"
#include "host/dormat/records.h"
#include "host/dormat/tables.h"

namespace pavren {

namespace {

// Runs a step on the scratch table with its file manager's reports held back, so the form can say
// once what failed and what it means; what it reported, empty when nothing.
std::string caught(const std::function<void()>& step) { return dormat::heldBack(dormat::AINC_FM(), step).joined(); }

std::string seriesText(int series) { return fw::format(std::int64_t{series}, "n05"); }

}  // namespace

bool FormNumbering::open(bool newRecord) {
  // The name goes into AINC_DAT before the create step, which takes no argument; the messages here
  // and in close() read it back from there.
  dormat::G().AINC_DAT = dormat::aincName("otp", newRecord);
  bool ok = false;
  const std::string why = caught([&] { ok = dormat::createAinc(); });
  if (!ok) {
    const std::string name = dormat::G().AINC_DAT.str();
    // Clears away whatever the failed create left; the text of this drop is discarded so that the
    // user sees only the first cause.
    caught([] { dormat::dropAinc(); });
    errors_.report("Pomoćna tabela za brojeve (" + name + ") ne može da se napravi" +
                   (why.empty() ? std::string(".") : ": " + why));
    return false;
  }
  open_ = true;
  return true;
}

void FormNumbering::close() {
  if (!open_) return;
  // Cleared before the drop, so the destructor does nothing after an explicit close(), even if
  // that drop failed.
  open_ = false;
  const std::string name = dormat::G().AINC_DAT.str();
  const std::string why = caught([] { dormat::dropAinc(); });
  if (!why.empty()) errors_.report("Pomoćna tabela za brojeve (" + name + ") nije obrisana: " + why, fw::MsgLevel::Warning);
}

std::optional<std::int16_t> FormNumbering::nextSeries() {
  std::optional<int> n;
  const std::string why = caught([&] { n = dormat::nextSeriesNumber(); });
  // The empty optional decides failure, not the caught text, which may be empty and only adds the
  // cause.
  if (!n) {
    errors_.report("Broj nove serije ne može da se odredi" + (why.empty() ? std::string() : ": " + why) +
                   " Serija nije sačuvana.");
    return std::nullopt;
  }
  // Checked while still an int: with 32767 taken, the next number is 32768, which an int16_t
  // cannot hold. The cast below therefore loses nothing.
  if (*n < 1 || *n > kHighestNumber) {
    errors_.report("Serija broj " + std::to_string(kHighestNumber) +
                   " već postoji, a veći broj serija ne može da ima. Serija nije sačuvana.");
    return std::nullopt;
  }
  return static_cast<std::int16_t>(*n);
}

std::optional<std::int16_t> FormNumbering::nextOrder(int series) {
  std::optional<int> n;
  const std::string why = caught([&] { n = dormat::nextOrderNumber(series); });
  if (!n) {
    errors_.report("Broj novog naloga serije " + seriesText(series) + " ne može da se odredi" +
                   (why.empty() ? std::string() : ": " + why) + " Nalog nije sačuvan.");
    return std::nullopt;
  }
  // The same limit, but counted per series: a full series does not stop numbering in another.
  if (*n < 1 || *n > kHighestNumber) {
    errors_.report("Serija " + seriesText(series) + " već ima nalog broj " + std::to_string(kHighestNumber) +
                   ", a veći broj nalog ne može da ima. Nalog nije sačuvan.");
    return std::nullopt;
  }
  return static_cast<std::int16_t>(*n);
}

}  // namespace pavren
