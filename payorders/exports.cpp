// The export record of a series (IZVOZI): written after a complete export, read by the series
// list, the export's question before a second export and the message of a cancelled one.
#include "payorders/exports.h"

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/view.h"
#include "payorders/checks.h"

namespace pavren {

namespace {

// The latest of the rows a view gives, the one written last (whatever the clock said), read into a
// record of its own so the buffer of IZVOZI keeps what it holds.
std::optional<dormat::IzvoziRecord> latest(fw::View& v) {
  std::optional<dormat::IzvoziRecord> out;
  std::int64_t outId = 0;
  dormat::IzvoziRecord r;
  v.scanInto({&r}, [&](std::int64_t rowId, const std::vector<fw::StoredFault>&) {
    if (!out || rowId > outId) {
      out = r;
      outId = rowId;
    }
    return true;
  });
  return out;
}

std::string quotedForFilter(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::optional<dormat::IzvoziRecord> lastExportOf(std::int16_t series, fw::ErrorClass& errors, bool* failed) {
  if (failed) *failed = false;
  try {
    fw::View v(dormat::IZVOZI_FM());
    v.setOrder(dormat::IZVOZI_DEF().key("PO_SERIJI"));
    v.setRange({std::int64_t{series}});
    return latest(v);
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::ReadFailed, dormat::IZVOZI_DEF(), e.what());
    if (failed) *failed = true;
    return std::nullopt;
  }
}

std::optional<dormat::IzvoziRecord> lastExportTo(const std::string& file, fw::ErrorClass& errors) {
  try {
    fw::View v(dormat::IZVOZI_FM());
    v.setOrder(dormat::IZVOZI_DEF().key("PO_SERIJI"));
    v.setFilter("IZV:DATOTEKA=" + quotedForFilter(file));
    return latest(v);
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::ReadFailed, dormat::IZVOZI_DEF(), e.what());
    return std::nullopt;
  }
}

bool recordExport(std::int16_t series, const std::string& format, const std::string& file, std::int32_t orders,
                  double total) {
  dormat::IzvoziRecord& r = dormat::IZVOZI();
  dormat::IZVOZI_DEF().clear();
  r.BROJ = series;
  r.OBLIK = format;
  r.DATOTEKA = file;
  r.DATUM = fw::today();
  r.VREME = fw::clockHundredths();
  r.NALOGA = orders;
  r.IZNOS = total;
  return dormat::IZVOZI_FM().insert() == fw::Result::Ok;  // a refusal is reported by the table
}

std::string describeExport(const dormat::IzvoziRecord& e) {
  return fw::format(std::int64_t{e.DATUM}, "D5") + " u " + fw::format(std::int64_t{e.VREME}, "T7") + ", " +
         e.OBLIK.str() + ", " + dormat::VIRMANI_DEF().counted(e.NALOGA) + ", ukupno " + fw::format(e.IZNOS, "n-17.2") +
         ", u datoteku „" + e.DATOTEKA.str() + "“";
}

std::string exportMark(const dormat::IzvoziRecord& e) {
  return fw::format(std::int64_t{e.DATUM}, "D5") + " " + e.OBLIK.str();
}

}  // namespace pavren
