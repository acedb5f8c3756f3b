// NOVI OBRAČUNI and knjige calculate: a month's interest as one run. The partners with a debt on
// the day, and for each a calculation made as the header form makes it, with the whole card taken
// over and computed in the same transaction, so a run that stops leaves whole calculations only.
#include "interest/new_calculations.h"

#include <cmath>
#include <map>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/view.h"
#include "framework/ui/windowmanager.h"
#include "host/dormat/globals.h"
#include "host/dormat/numbering.h"
#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"
#include "interest/calculation_form.h"
#include "interest/engine.h"
#include "interest/module.h"
#include "interest/rate_windows.h"
#include "interest/takeover_sql.h"

namespace tolvex {

using namespace fw::ui;
using fw::REQ_SELECT, fw::RESP_CANCELLED, fw::RESP_COMPLETED;

namespace {

// A failure that has been said.
struct Failed {};

// Whether a record lies in the range the values give on the key. The assignment inside the
// negation sets found and returns false at once, which ends the scan at the first hit; the record
// goes into a local one, not the table's shared buffer.
template <class Record>
bool exists(fw::FileManager& fm, const char* key, std::vector<fw::Value> values) {
  fw::View v(fm);
  v.setOrder(fm.def().key(key));
  v.setRange(std::move(values));
  Record r;
  bool found = false;
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) { return !(found = true); });
  return found;
}

// The first rate type, as the header form offers it.
std::uint8_t firstRateType() {
  // The scan stops at the first record of the key. 0 means the table has no type, and both callers
  // that check the type refuse 0.
  fw::View v(dormat::VKAM_FM());
  v.setOrder(dormat::VKAM_DEF().key("PO_VK"));
  dormat::VkamRecord r;
  std::uint8_t vk = 0;
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    vk = r.VK;
    return false;
  });
  return vk;
}

// The first day the partner's card counts up to `to`: its first posting or due date; `to` itself
// when it has none by then.
std::int32_t firstPosting(const std::string& account, const std::string& partner, std::int32_t to) {
  // A due date can lie before the posting date, also in a later posting, so the scan goes on to
  // the last posting within the limit instead of taking the first. With postings dated 40 (due 45)
  // and 50 (due 30) and a limit of 100, the result is 30. Dates of 0 are passed over.
  fw::View v(dormat::SKPROMET_FM());
  v.setOrder(dormat::SKPROMET_DEF().key("PO_KONTU_GR"));
  v.setRange({fw::Value{account}, fw::Value{partner}});
  dormat::SkprometRecord r;
  std::int32_t first = 0;
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    if (r.DATUM > to) return false;  // in date order: the rest are later
    for (std::int32_t d : {r.DATUM, r.VALUTA})
      if (d > 0 && (first == 0 || d < first)) first = d;
    return true;
  });
  // The second test is for a posting without a date whose due date lies after the limit: it passes
  // the date check above, and its due date alone would give a start later than the end.
  return first == 0 || first > to ? to : first;
}

// The next calculation number as the header form takes it.
bool allocate(std::int32_t& broj) {
  // Leaves broj as it was when no number can be had. Used for the first number and again for each
  // renumbering.
  const std::optional<int> n = dormat::nextCalculationNumber();
  if (!n || *n < 1) return false;
  broj = *n;
  return true;
}

}  // namespace

// Sums debit less credit for each partner of the account, counting postings dated up to the given
// day. Partners who come out with no debt, or with a credit, are only counted, so that the
// question and the closing message can tell how many were passed over.
Debtors debtorsOn(const std::string& account, std::int32_t to) {
  fw::View v(dormat::SKPROMET_FM());
  v.setOrder(dormat::SKPROMET_DEF().key("PO_KONTU_GR"));
  v.setRange({fw::Value{zeroPadded(account, 3)}});
  dormat::SkprometRecord r;
  std::map<std::string, double> balance;  // in key order of the partners
  std::vector<std::string> order;
  v.scanInto({&r}, [&](std::int64_t, const std::vector<fw::StoredFault>&) {
    const std::string partner = r.ANALITIKA.str();
    auto [it, added] = balance.try_emplace(partner, 0.0);
    if (added) order.push_back(partner);
    // Later postings are left out one by one and the scan goes on, because the range spans the
    // whole account and the next partner's earlier postings follow. A partner with later postings
    // only stays at 0 and counts as skipped.
    if (r.DATUM <= to) it->second += r.DUGUJE - r.POTRAZUJE;
    return true;
  });
  Debtors d;
  for (const std::string& p : order) {
    // Rounding to whole cents keeps the residue of adding doubles from passing as a debt: 0.1 +
    // 0.2 - 0.3 leaves a tiny positive number, which rounds to 0 cents, while a balance of 0.01
    // gives 1 and counts.
    if (std::llround(balance[p] * 100) > 0) d.partners.push_back(p);
    else ++d.skipped;
  }
  return d;
}

// The numbering statement needs no table of its own: its row comes back through the AINC record
// by the SQL channel, so a run leaves nothing behind in the books, even when it is cut short.
CardRun::CardRun() = default;
CardRun::~CardRun() = default;

// Makes, fills and computes one calculation and returns its number, or 0 after a failure. The
// checks come before the transaction, so a refusal takes no number and writes nothing. On success
// the new header stays in the KAMOBR buffer, where the progress window reads its interest; on
// failure the buffer gets back what it held before.
std::int32_t CardRun::calculate(const CardRequest& q, const std::string& partnerCode) {
  const std::string account = zeroPadded(q.account, 3), partner = zeroPadded(partnerCode, 5);
  const std::string income = zeroPadded(q.income, 3);
  const std::string who = "Obračun za komitenta " + partner + " na kontu " + account;
  fw::Database& db = fw::threadDatabase();
  auto& h = dormat::KAMOBR();
  auto& fm = dormat::KAMOBR_FM();
  // A copy, not a reference: the shared buffer is overwritten with the new header below.
  const dormat::KamobrRecord before = h;
  const std::int64_t beforeRow = fm.currentRow();
  fw::TableSet tables{fw::withRelated(fm), dormat::SKPROMET_FM(), dormat::NAZIVI_FM(), dormat::SINTETIK_FM(),
                      dormat::VKAM_FM()};
  // Returning here skips the restoring at the end, which is right because the buffer has not been
  // touched yet.
  if (tables.open() != fw::Result::Ok) return 0;
  try {
    const TakeoverSql* sql = takeoverSql(db.dialect().name());
    if (!sql) {
      errors().report(who + " nije napravljen: baza " + db.description() + " nema naredbe za preuzimanje.");
      throw Failed{};
    }
    // Reports and throws, so the code after each check can rely on the check having passed without
    // a return of its own.
    auto refuse = [&](const std::string& why) {
      errors().report(who + " nije napravljen: " + why);
      throw Failed{};
    };
    if (!exists<dormat::SintetikRecord>(dormat::SINTETIK_FM(), "PO_SINT", {fw::Value{account}}))
      refuse("konto " + account + " ne postoji.");
    if (!exists<dormat::NaziviRecord>(dormat::NAZIVI_FM(), "PO_KONTU", {fw::Value{partner}}))
      refuse("komitent " + partner + " ne postoji.");
    // 0 in the request asks for the first type; if there is none the 0 stays and is refused on the
    // next line.
    const std::uint8_t vk = q.vk != 0 ? q.vk : firstRateType();
    if (vk == 0 || !exists<dormat::VkamRecord>(dormat::VKAM_FM(), "PO_VK", {std::int64_t{vk}}))
      refuse("vrsta kamatnih stopa " + fw::format(std::int64_t{vk}, "n02") + " ne postoji.");
    if (!income.empty() && !exists<dormat::SintetikRecord>(dormat::SINTETIK_FM(), "PO_SINT", {fw::Value{income}}))
      refuse("konto prihoda " + income + " ne postoji.");
    // The method is unsigned and the enum runs without gaps from 0, so the upper bound alone is
    // enough.
    if (q.method > kInterestFirst) refuse("metod obračuna " + std::to_string(q.method) + " ne postoji.");
    // Without a starting day each partner gets their own, so the range is checked here even though
    // the request window has checked a day that was typed in.
    const std::int32_t from = q.from != 0 ? q.from : firstPosting(account, partner, q.to);
    if (const std::string empty = emptyCardRange(from, q.to); !empty.empty()) refuse(empty);

    // Header, changes, interest lines and the record of the run stand or fall together: each throw
    // below leaves the block before the commit.
    fw::Transaction tx(db);
    std::int32_t broj = 0;
    if (!allocate(broj)) throw Failed{};  // the numbering has said why
    // Without this, fields not set below would carry over from whichever header was in the buffer.
    dormat::KAMOBR_DEF().clear();
    h.BROJ = broj;
    h.SINTETIKA = account;
    h.ANALITIKA = partner;
    h.DATUM = q.to;
    h.VALUTA = q.to;
    h.OPIS = "Kartica od " + fw::format(std::int64_t{from}, "D5");
    h.KONF = q.method;
    h.VK = vk;
    // The posting mark and the income side go together: without an income account the calculation
    // is not marked for posting and both income codes stay empty; with one, the partner's own code
    // is used on that side too.
    h.KNJIZI = income.empty() ? 0 : 1;
    h.SINPRI = income;
    h.ANAPRI = income.empty() ? std::string() : partner;
    // A number another user saved meanwhile is taken anew, as the form takes it.
    const fw::Result saved = dormat::insertRenumbering(fm, [&] {
      const std::int32_t refused = h.BROJ;
      if (!allocate(broj)) return false;
      // The new number has to be higher than the one just refused. After 120 is refused, 121 is
      // tried; getting 120 again would only repeat the same refusal, so the renumbering gives up
      // with a message.
      if (broj <= refused) {
        errors().report("Nema slobodnog broja obračuna: brojevi idu do 99999.");
        return false;
      }
      h.BROJ = broj;
      return true;
    });
    if (saved != fw::Result::Ok) throw Failed{};  // said by the table or the numbering
    // The order matters: the header is saved under its final number before the changes are added
    // to it, and the engine needs those changes in place and this header in the KAMOBR buffer.
    insertCardChanges(db, *sql, h, from);
    if (!computeInterest()) throw Failed{};  // the engine has said why
    tx.commit();
    return h.BROJ;
  } catch (const Failed&) {
  } catch (const fw::DbError& e) {
    errors().report(who + " nije napravljen, ništa nije upisano: " + e.what());
  }
  // Reached after both kinds of failure; a Failed has been reported where it was thrown. Record
  // and row are put back together, so that the buffer and the table's position speak of the same
  // calculation again.
  h = before;
  fm.setCurrentRow(beforeRow);
  return 0;
}

// ---- NOVI OBRAČUNI ----

const WindowResource& noviObracuniWindow() {
  using namespace novi_obracuni;
  // The radio values "0", "1" and "2" are the numbers of the Method enum, which complete() takes
  // over by plain conversion, so a new method needs its number here as well. OD is not marked as
  // required because an empty start has a meaning of its own.
  static const WindowResource& w =
      defineWindow("tolvex$tolvex001", "P36$QUICKWINDOW", "NOVI OBRAČUNI")
          .size(330, 184)
          .local("KONTO", fw::FieldType::Text, 3)
          .local("DATUM", fw::FieldType::Date)
          .local("OD", fw::FieldType::Date)
          .local("VK", fw::FieldType::Byte)
          .local("METOD", fw::FieldType::Text, 1)
          .local("PRIHOD", fw::FieldType::Text, 3)
          .add(PromptKonto, prompt("&Konto:").place(8, 8, 96, 10))
          .add(Konto, entry("?KONTO", "KONTO", "N03").required().place(108, 8, 22, 10))
          .add(ButtonKonto, button("?CallLookup", "").skip().withTip("Izbor konta sa spiska").place(132, 8, 12, 10))
          .add(KontoNaziv, string("SIN:NAZIV").place(148, 8, 176, 10))
          .add(PromptDatum, prompt("&Datum obračuna:").place(8, 24, 96, 10))
          .add(Datum, entry("?DATUM", "DATUM", "D6").required().place(108, 24, 50, 10))
          .add(PromptOd, prompt("Kartica &od:").place(8, 40, 96, 10))
          .add(Od, entry("?OD", "OD", "D6").place(108, 40, 50, 10))
          .add(PromptVk, prompt("&Vrsta kamatnih stopa:").place(8, 56, 96, 10))
          .add(Vk, entry("?VK", "VK", "n02").required().place(108, 56, 18, 10))
          .add(ButtonVk, button("?CallLookup:2", "").skip().withTip("Izbor vrste kamatnih stopa sa spiska").place(128, 56, 12, 10))
          .add(VkOpis, string("VKAM:OPIS").place(144, 56, 180, 10))
          .add(Metod, option("?METOD", "Metod obračuna", "METOD").place(8, 72, 316, 24))
          .add(MetodProst, radio("prost", "0").in(Metod).place(16, 82, 60, 10))
          .add(MetodKonformni, radio("konformni", "1").in(Metod).place(82, 82, 70, 10))
          .add(MetodUplate, radio("prost, uplate prvo na kamatu", "2").in(Metod).place(158, 82, 160, 10))
          .add(PromptPrihod, prompt("Konto &prihoda:").place(8, 104, 96, 10))
          .add(Prihod, entry("?PRIHOD", "PRIHOD", "N03").place(108, 104, 22, 10))
          .add(Napomena, label("Novi obračun cele kartice za svakog komitenta konta sa dugom na taj dan.")
                             .place(8, 126, 316, 10))
          .add(Ok, button("?OK", "&IZRAČUNAJ").isDefault().withIcon("WAOK.ICO").place(216, 160, 52, 16))
          .add(Cancel, button("?CANCEL", "O&tkaži").withIcon("WACANCEL.ICO").place(272, 160, 52, 16))
          .help("Obračuni kamate za ceo mesec odjednom: konto (npr. 201), datum do kog se računa, od kog dana se "
                "uzima kartica (prazno: od prvog knjiženja svakog komitenta), vrsta kamatnih stopa i metod. Za "
                "svakog komitenta konta čija kartica na taj dan ima dug pravi se novi obračun, preuzima cela "
                "kartica i računa kamata; komitenti bez duga se preskaču. Konto prihoda, kad je upisan, "
                "dozvoljava knjiženje obračuna.\n"
                "Dugmad pored šifara otvaraju spiskove; Enter prelazi na sledeće polje, IZRAČUNAJ pravi obračune, "
                "Esc odustaje.")
          .done();
  return w;
}

const WindowResource& izradaObracunaWindow() {
  using namespace izrada_obracuna;
  static const WindowResource& w = defineWindow("tolvex$tolvex001", "P36$WINDOWP", "OBRAČUNI U IZRADI...")
                                       .size(220, 52)
                                       .add(Bar, progress("?PROGRESS:1").place(10, 10, 200, 12))
                                       .add(Cancel, button("?CANCEL", "&Prekini").place(160, 30, 50, 14))
                                       .help("Za svakog komitenta sa dugom pravi se i računa obračun; traka pokazuje "
                                             "koliko je urađeno, a statusna linija komitenta. Prekini staje posle "
                                             "obračuna koji je u izradi; napravljeni obračuni ostaju.")
                                       .done();
  return w;
}

namespace {

// The end of the month before today, inside the books' period.
std::int32_t defaultDate() {
  // The day before the first of this month: on 15 March 2023 that is 1 March less one, 28
  // February. This needs no table of month lengths and carries over the turn of the year.
  const fw::DayNumber now = fw::today();
  std::int32_t end = fw::dayFromDate(fw::yearOf(now), fw::monthOf(now), 1) - 1;
  const auto& g = dormat::G();
  // A bound of 0 stands for no bound and is skipped.
  if (g.DODATUMA != 0 && end > g.DODATUMA) end = g.DODATUMA;
  if (g.ODDATUMA != 0 && end < g.ODDATUMA) end = g.ODDATUMA;
  return end;
}

// Asks for the request of a run. request() holds checked values only after the window has closed
// with RESP_COMPLETED; until then it is a default request.
class NoviObracuni : public WindowManager {
 public:
  NoviObracuni()
      : WindowManager("NoviObracuniKAM", noviObracuniWindow(), {dormat::SINTETIK_FM(), dormat::VKAM_FM()},
                      tolvex::errors(), tolvex::settings()) {
    addItem(novi_obracuni::Cancel, RESP_CANCELLED);
    setCalls({BROWSESINTETIKESAL, BROWSEVKAM});
  }
  const CardRequest& request() const { return request_; }

 protected:
  void ask() override {
    // The start of the card gets no default here: left empty it reaches calculate as 0, which
    // finds each partner's own first day.
    local("DATUM") = std::int64_t{defaultDate()};
    local("VK") = std::int64_t{firstRateType()};
    local("METOD") = std::string("0");
    names();
  }
  void takeAccepted(int control) override {
    using namespace novi_obracuni;
    switch (control) {
      case Konto:
        local("KONTO") = zeroPadded(fw::toText(local("KONTO")), 3);
        break;
      case Prihod:
        local("PRIHOD") = zeroPadded(fw::toText(local("PRIHOD")), 3);
        break;
      case ButtonKonto:
        // The chosen record is taken from the table's buffer only when the list was completed;
        // after a cancelled choice the entry keeps its code.
        if (run(BROWSESINTETIKESAL, REQ_SELECT) == RESP_COMPLETED) local("KONTO") = dormat::SINTETIK().SINTETIKA.str();
        break;
      case ButtonVk:
        if (run(BROWSEVKAM, REQ_SELECT) == RESP_COMPLETED) local("VK") = std::int64_t{dormat::VKAM().VK};
        break;
      case Ok:
        // Returns without the refresh below: complete() has looked the names up already, and a
        // refused entry keeps the focus it was given.
        if (complete()) close(RESP_COMPLETED);
        return;
      default:
        break;
    }
    names();
    display();
  }
 private:
  // The account's and the rate type's names beside their codes.
  void names() {
    // Looks both codes up through the shared record buffers, which the window's two name fields
    // show. A code that is not found clears the buffer again, so no earlier name stays beside a
    // wrong code.
    dormat::SINTETIK_DEF().clear();
    dormat::SINTETIK().SINTETIKA = fw::toText(local("KONTO"));
    if (dormat::SINTETIK_FM().tryFetch("PO_SINT") != fw::Result::Ok) dormat::SINTETIK_DEF().clear();
    dormat::VKAM_DEF().clear();
    dormat::VKAM().VK = static_cast<std::uint8_t>(fw::toInt(local("VK")));
    if (dormat::VKAM_FM().tryFetch("PO_VK") != fw::Result::Ok) dormat::VKAM_DEF().clear();
  }
  // Returns false so that a check can report, move the focus to its entry and leave in one
  // statement.
  bool refuse(const std::string& text, int control) {
    message(text);
    select(control);
    return false;
  }
  // Every entry read and checked; the request made from them.
  bool complete() {
    using namespace novi_obracuni;
    if (!update()) return false;  // an entry whose text it cannot take has said so
    // Filled apart from request_, which is set only after the last check has passed, so a refused
    // attempt leaves no half-checked request behind.
    CardRequest q;
    q.account = zeroPadded(fw::toText(local("KONTO")), 3);
    q.to = static_cast<std::int32_t>(fw::toInt(local("DATUM")));
    q.from = static_cast<std::int32_t>(fw::toInt(local("OD")));
    q.vk = static_cast<std::uint8_t>(fw::toInt(local("VK")));
    q.method = static_cast<std::uint8_t>(std::atoi(fw::toText(local("METOD")).c_str()));
    q.income = zeroPadded(fw::toText(local("PRIHOD")), 3);
    names();
    if (q.account.empty()) return refuse("Konto je obavezan.", Konto);
    // calculate makes the same checks for each partner; making them here first reports a wrong
    // code once, beside its entry, instead of once for every partner of the run.
    if (!exists<dormat::SintetikRecord>(dormat::SINTETIK_FM(), "PO_SINT", {fw::Value{q.account}}))
      return refuse("Konto " + q.account + " ne postoji.", Konto);
    if (q.to == 0) return refuse("Datum obračuna je obavezan.", Datum);
    // An empty start cannot be checked yet, because the day differs from partner to partner;
    // calculate checks it for each.
    if (q.from != 0)
      if (const std::string empty = emptyCardRange(q.from, q.to); !empty.empty()) return refuse(empty, Od);
    if (q.vk == 0 || !exists<dormat::VkamRecord>(dormat::VKAM_FM(), "PO_VK", {std::int64_t{q.vk}}))
      return refuse("Vrsta kamatnih stopa ne postoji.", Vk);
    if (!q.income.empty() && !exists<dormat::SintetikRecord>(dormat::SINTETIK_FM(), "PO_SINT", {fw::Value{q.income}}))
      return refuse("Konto prihoda " + q.income + " ne postoji.", Prihod);
    request_ = q;
    return true;
  }

  CardRequest request_;
};

// The run in its progress window: one partner's calculation per tick.
class IzradaObracuna : public WindowManager {
 public:
  IzradaObracuna(const CardRequest& request, std::vector<std::string> partners)
      : WindowManager("NoviObracuniKAM.Izrada", izradaObracunaWindow(), {}, tolvex::errors(), tolvex::settings()),
        request_(request),
        partners_(std::move(partners)) {}
  const NewCalculations& made() const { return made_; }
  int failed() const { return failed_; }
  double interest() const { return interest_; }

 protected:
  bool init() override {
    if (!WindowManager::init()) return false;
    errors().setProcedureName("NoviObracuniKAM");
    // Starts the ticks that drive the work; takeTimer does one partner per tick, which lets the
    // window handle input in between.
    window().timer = 1;
    show();
    return true;
  }
  void takeTimer() override {
    // Keeps the index below within the list, also when the list is empty.
    if (next_ >= partners_.size()) {
      close(RESP_COMPLETED);
      return;
    }
    // The position moves on before the work, so a partner who fails is counted as done and is not
    // tried again.
    const std::string& partner = partners_[next_++];
    if (const std::int32_t broj = run_.calculate(request_, partner); broj != 0) {
      // The first success sets the lower end, as it has nothing to be compared with yet. Minimum
      // and maximum do not rely on numbers rising: 120 followed by 118 is reported as 118 to 120.
      if (made_.count == 0) made_.first = broj;
      made_.first = std::min(made_.first, broj);
      made_.last = std::max(made_.last, broj);
      ++made_.count;
      // Has to be read in this tick: the next calculation overwrites the buffer.
      interest_ += dormat::KAMOBR().KAMATA;
    } else {
      // One failure does not end the run; the next tick goes on with the next partner.
      ++failed_;
    }
    show();
    if (next_ >= partners_.size()) close(RESP_COMPLETED);
  }
  void takeAccepted(int control) override {
    // A calculation runs whole within one tick, so this comes between two of them: those already
    // made are committed and stay.
    if (control == izrada_obracuna::Cancel) close(RESP_CANCELLED);
  }
  void takeCloseEvent() override { close(RESP_CANCELLED); }

 private:
  void show() {
    // Whole percent, rounded down: 3 of 7 gives 42. An empty list counts as finished, which also
    // avoids a division by zero.
    window().at(izrada_obracuna::Bar).progress =
        partners_.empty() ? 100 : static_cast<int>(next_ * 100 / partners_.size());
    setStatus(0, std::to_string(next_) + " od " + std::to_string(partners_.size()));
    // Before the first tick no partner has been worked on, and next_ - 1 would wrap around.
    setStatus(1, next_ > 0 ? "komitent " + partners_[next_ - 1] : "");
    refresh();
  }

  CardRun run_;
  CardRequest request_;
  std::vector<std::string> partners_;
  std::size_t next_ = 0;
  NewCalculations made_;
  int failed_ = 0;
  double interest_ = 0;
};

}  // namespace

// Asks for the request, finds the debtors, has the user confirm, runs the progress window and
// reports. Gives nothing back when the user declines, the cards cannot be read, no partner has a
// debt or no calculation was made.
std::optional<NewCalculations> newCalculations() {
  NoviObracuni ask;
  if (ask.run() != RESP_COMPLETED) return std::nullopt;
  const CardRequest q = ask.request();
  Debtors debtors;
  try {
    debtors = debtorsOn(q.account, q.to);
  } catch (const fw::DbError& e) {
    errors().report("Kartice konta " + q.account + " se ne mogu pročitati: " + e.what());
    return std::nullopt;
  }
  const std::string day = fw::format(std::int64_t{q.to}, "D5");
  if (debtors.partners.empty()) {
    message("Nijedan komitent konta " + q.account + " nema dug na dan " + day + "; nijedan obračun nije napravljen.",
            MessageIcon::Information);
    return std::nullopt;
  }
  if (message("Napraviti obračune na dan " + day + " za komitente konta " + q.account + " sa dugom? Komitenata sa dugom: " +
                  std::to_string(debtors.partners.size()) + ", bez duga: " + std::to_string(debtors.skipped) + ".",
              MessageIcon::Question, BtnYes | BtnNo, BtnYes) != BtnYes)
    return std::nullopt;
  IzradaObracuna work(q, debtors.partners);
  // The response is not looked at: a cancelled run has made calculations too, and they are
  // reported the same way as those of a full run.
  work.run();
  const NewCalculations& made = work.made();
  std::string said = made.count == 0 ? std::string("Nijedan obračun nije napravljen.")
                                     : "Napravljeno je obračuna: " + std::to_string(made.count) + " (" +
                                           fw::format(std::int64_t{made.first}, "n05") + " do " +
                                           fw::format(std::int64_t{made.last}, "n05") + "), ukupna kamata " +
                                           fw::trim(fw::format(work.interest(), "n-17.2")) + ".";
  said += " Komitenata bez duga: " + std::to_string(debtors.skipped) + ".";
  // Partners not reached because of a cancel appear in none of these counts.
  if (work.failed() > 0) said += " Nisu napravljeni: " + std::to_string(work.failed()) + ".";
  message(said, MessageIcon::Information);
  if (made.count == 0) return std::nullopt;
  return made;
}

}  // namespace tolvex

// The caller owns the returned run and gives it back through TOLVEX_ENDCARDS once; in between it
// can serve many cards.
extern "C" void* TOLVEX_BEGINCARDS() { return new tolvex::CardRun(); }

// Null texts are taken as empty, so a null account or partner goes through the ordinary checks. 0
// as the start or as the rate type has the same meaning as in a request: the partner's first day
// and the first type. The result is the calculation's number, or 0.
extern "C" std::int32_t TOLVEX_CALCULATECARD(void* run, const char* account, const char* partner, std::int32_t from,
                                             std::int32_t to, int rateType, int method, const char* incomeAccount) {
  if (!run) return 0;
  tolvex::CardRequest q;
  q.account = account ? account : "";
  q.from = from;
  q.to = to;
  q.vk = static_cast<std::uint8_t>(rateType);
  q.method = static_cast<std::uint8_t>(method);
  q.income = incomeAccount ? incomeAccount : "";
  tolvex::errors().setProcedureName("NoviObracuniKAM");
  const std::int32_t broj = static_cast<tolvex::CardRun*>(run)->calculate(q, partner ? partner : "");
  tolvex::errors().setProcedureName("");
  return broj;
}

extern "C" void TOLVEX_ENDCARDS(void* run) { delete static_cast<tolvex::CardRun*>(run); }

// Calls back once for each debtor, after the whole account has been read, and returns how many
// partners were skipped, or -1 when the cards cannot be read. The partner's text belongs to the
// local list and lasts only until this function returns, so a callback that needs it longer has to
// copy it.
extern "C" int TOLVEX_DEBTORS(const char* account, std::int32_t to, void (*each)(void* context, const char* partner),
                              void* context) {
  try {
    const tolvex::Debtors d = tolvex::debtorsOn(account ? account : "", to);
    for (const std::string& p : d.partners) each(context, p.c_str());
    return d.skipped;
  } catch (const fw::DbError& e) {
    tolvex::errors().report(std::string("Kartice konta se ne mogu pročitati: ") + e.what());
    return -1;
  }
}
