// The confirmation that lets the user keep a value a bank's control number would refuse, and the
// orders that probably pay the same again.
#include "payorders/checks.h"

#include <algorithm>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/ui/frontend.h"

namespace pavren {

// The framework function takes three noun forms, and the second is passed again as the third. This
// suits nouns such as "nalog", with "naloga" after both 2 and 5; a noun whose last two forms
// differ needs fw::counted itself.
std::string counted(std::int64_t n, const std::string& one, const std::string& many) {
  return fw::counted(n, one.c_str(), many.c_str(), many.c_str());
}

bool keepDespiteControlNumber(dormat::Checked what, std::string_view value) {
  const auto fault = dormat::controlNumberFault(what, value);
  // A value without a fault passes with no question shown.
  if (!fault) return true;
  // The fault text opens the question, so it has to read as a full sentence. Any answer other than
  // Yes counts as a refusal.
  return fw::ui::message(*fault + " Banka može da odbije takav nalog.\n\nDa li ipak želite da ga zadržite?",
                         fw::ui::MessageIcon::Exclamation, fw::ui::BtnYes | fw::ui::BtnNo,
                         fw::ui::BtnNo) == fw::ui::BtnYes;
}

namespace {

// BROJ, RB and DATUMV of VIRMANI in columns `from`.. of the statement's row, as the table keeps them.
std::optional<OtherOrder> otherOrder(fw::Statement& st, int from, std::string& why) {
  const fw::TableDef& t = dormat::VIRMANI_DEF();
  OtherOrder o;
  const char* names[] = {"BROJ", "RB", "DATUMV"};
  std::int64_t values[3] = {0, 0, 0};
  // The names and the statement's columns run in step: a query that uses this must select BROJ,
  // RB, DATUMV next to each other and in this order. The single-order query starts them at column
  // 0, the series query at 1 because its column 0 is the RB of the order being checked.
  for (int i = 0; i < 3; ++i) {
    const auto v = fw::storedValue(t.fields[static_cast<std::size_t>(t.fieldOf(names[i]))], st.column(from + i), why);
    // One unusable value gives up the whole row; `why` then holds the reason, which the callers
    // put in the DbError they throw.
    if (!v) return std::nullopt;
    values[i] = fw::toInt(*v);
  }
  o.series = static_cast<std::int16_t>(values[0]);
  o.rb = static_cast<std::int16_t>(values[1]);
  o.valueDate = static_cast<std::int32_t>(values[2]);
  return o;
}

}  // namespace

// An empty vector means that no repeat was found, while nullopt means that the search failed and
// was reported, so callers must tell the two apart.
std::optional<std::vector<OtherOrder>> probableDuplicates(const dormat::VirmaniRecord& v, fw::ErrorClass& errors) {
  std::vector<OtherOrder> out;
  // Without this, an order with a blank account would match other blank-account orders that share
  // its model, reference and amount.
  if (fw::trim(v.RACUNP.str()).empty()) return out;
  try {
    fw::Database& db = fw::threadDatabase();
    // The last condition drops the order itself, which meets all the others. Both amount bounds
    // are exclusive.
    auto st = db.cached("SELECT BROJ,RB,DATUMV FROM VIRMANI WHERE RACUNP=? AND MO=? AND POZIVO=? AND IZNOS>? AND "
                        "IZNOS<? AND DATUMV>=? AND DATUMV<=? AND NOT (BROJ=? AND RB=?) ORDER BY BROJ,RB");
    // Amounts are floating point, so equality is tested as a band of half a hundredth on each
    // side: 1234.56 becomes 123456 units and matches amounts between 1234.555 and 1234.565. An
    // amount that cannot be rounded is searched for as zero.
    const std::int64_t cents = fw::roundedUnits(v.IZNOS, 2).value_or(0);
    // The values follow the order of the question marks in the statement; a change to one needs
    // the same change to the other.
    const std::vector<fw::Value> params{v.RACUNP.str(), std::int64_t{v.MO}, v.POZIVO.str(), (cents - 0.5) / 100.0,
                                        (cents + 0.5) / 100.0, std::int64_t{v.DATUMV - kDuplicateDays},
                                        std::int64_t{v.DATUMV + kDuplicateDays}, std::int64_t{v.BROJ}, std::int64_t{v.RB}};
    // Parameters are numbered from 1, vector elements from 0.
    for (std::size_t i = 0; i < params.size(); ++i) st->bind(static_cast<int>(i + 1), params[i]);
    std::string why;
    while (st->step()) {
      const auto o = otherOrder(*st, 0, why);
      // A faulty stored value ends the search instead of being skipped, since a shortened list
      // would look like a complete answer.
      if (!o) throw fw::DbError(0, "", why);
      out.push_back(*o);
    }
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::ReadFailed, dormat::VIRMANI_DEF(), e.what());
    return std::nullopt;
  }
  return out;
}

// Works in two steps: the first query collects the accounts that occur in more than one order, the
// second compares the orders of each such account in detail. If two orders of the same series
// repeat each other, both appear, each naming the other.
std::optional<std::vector<std::pair<std::int16_t, OtherOrder>>> probableDuplicatesInSeries(std::int16_t series,
                                                                                          fw::ErrorClass& errors) {
  std::vector<std::pair<std::int16_t, OtherOrder>> out;
  try {
    fw::Database& db = fw::threadDatabase();
    const fw::TableDef& t = dormat::VIRMANI_DEF();
    const fw::FieldDef& racunp = t.fields[static_cast<std::size_t>(t.fieldOf("RACUNP"))];
    const fw::FieldDef& rbField = t.fields[static_cast<std::size_t>(t.fieldOf("RB"))];
    std::string why;
    // The accounts of the series that other orders pay too, from the index on the account: most
    // orders pay an account no other order of the books pays, and are not looked at again.
    std::vector<std::string> repeated;
    {
      // Another order is another row: its identity is in the index entry, so the probe reads no row.
      const std::string id = db.dialect().rowIdName();
      // This is only a coarse filter: an account paid twice with different amounts passes it and
      // then yields no rows in the join. GROUP BY names each account once; a repeated name would
      // run the join again and double its pairs.
      auto st = db.cached("SELECT A.RACUNP FROM VIRMANI AS A WHERE A.BROJ=? AND A.RACUNP<>'' AND EXISTS (SELECT 1 FROM "
                          "VIRMANI AS B WHERE B.RACUNP=A.RACUNP AND B." + id + "<>A." + id + ") GROUP BY A.RACUNP");
      st->bind(1, std::int64_t{series});
      while (st->step()) {
        const auto a = fw::storedValue(racunp, st->column(0), why);
        if (!a) throw fw::DbError(0, "", why);
        repeated.push_back(fw::toText(*a));
      }
    }
    // The conditions mirror those of probableDuplicates, with the half-hundredth band written as
    // 0.005, and the two must change together. The day limit is a constant, so the text is the
    // same on each call and the cached statement can be reused.
    auto st = db.cached(
        "SELECT A.RB,B.BROJ,B.RB,B.DATUMV FROM VIRMANI AS A JOIN VIRMANI AS B ON B.RACUNP=A.RACUNP AND B.MO=A.MO AND "
        "B.POZIVO=A.POZIVO AND B.IZNOS>A.IZNOS-0.005 AND B.IZNOS<A.IZNOS+0.005 AND B.DATUMV>=A.DATUMV-" +
        std::to_string(kDuplicateDays) + " AND B.DATUMV<=A.DATUMV+" + std::to_string(kDuplicateDays) +
        " AND NOT (B.BROJ=A.BROJ AND B.RB=A.RB) WHERE A.BROJ=? AND A.RACUNP=? ORDER BY A.RB,B.BROJ,B.RB");
    for (const std::string& account : repeated) {
      // The statement has been stepped through for the previous account and must be reset before
      // it takes new values.
      st->reset();
      st->bind(1, std::int64_t{series});
      st->bind(2, account);
      while (st->step()) {
        const auto rb = fw::storedValue(rbField, st->column(0), why);
        // The order's own RB is checked first; if it is faulty, otherOrder is not called and `why`
        // keeps the reason for RB.
        const auto o = rb ? otherOrder(*st, 1, why) : std::nullopt;
        if (!o) throw fw::DbError(0, "", why);
        out.emplace_back(static_cast<std::int16_t>(fw::toInt(*rb)), *o);
      }
    }
    // The query sorts within one account only. If the first account gives order 5 and the next one
    // order 2, the joined list has to be sorted again to put 2 first.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : std::pair(a.second.series, a.second.rb) < std::pair(b.second.series, b.second.rb);
    });
  } catch (const fw::DbError& e) {
    fw::tableFailed(errors, fw::msg::ReadFailed, dormat::VIRMANI_DEF(), e.what());
    return std::nullopt;
  }
  return out;
}

// An empty list gives an empty text, and the separator is added only once something precedes it.
std::string otherOrdersText(const std::vector<OtherOrder>& orders) {
  std::string out;
  for (const OtherOrder& o : orders)
    out += (out.empty() ? "" : "; ") + ("serija " + fw::format(std::int64_t{o.series}, "n05") + ", nalog " +
                                        std::to_string(o.rb) + " (datum valute " +
                                        fw::format(std::int64_t{o.valueDate}, "D5") + ")");
  return out;
}

}  // namespace pavren
