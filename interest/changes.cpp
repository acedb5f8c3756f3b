// BrowsePromeneKAM and UpdateKAMPRO: the debits and credits a calculation is computed from, with
// their totals, the run of the computation and the printout of the changes; and the form of one.
#include "interest/changes.h"

#include <cstdio>
#include <random>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/ui/browse.h"
#include "framework/ui/form.h"
#include "host/dormat/tables.h"
#include "interest/engine.h"
#include "interest/module.h"
#include "interest/procedures.h"
#include "interest/posting.h"
#include "interest/reports.h"

namespace tolvex {

using namespace fw::ui;
using fw::REQ_CHANGE, fw::REQ_INSERT, fw::REQ_SELECT, fw::REQ_VIEW, fw::RESP_CANCELLED, fw::RESP_COMPLETED;

// Maintains the debits and credits of the calculation in the KAMOBR buffer and starts the
// computation from them. BROWSEPROMENEKAM lists the KAMPRO records with that calculation's number,
// and its insert, change and delete go through UPDATEKAMPRO, whose form edits one record in the
// KAMPRO buffer. The form refuses every save and deletion while the calculation is posted, and
// gives each new record its RECNO from newChangeRecno. Both windows rely on the KAMOBR buffer
// still holding the parent calculation, so it must be loaded before either is opened.
const WindowResource& browsePromeneWindow() {
  using namespace browse_promene;
  // Built once and shared by later calls. UKDUG and UKPOT are locals of the window, filled by
  // total(); they are stored in no table.
  static const WindowResource& w =
      defineWindow("tolvex$tolvex002", "P34$QUICKWINDOW", "STAVKE ZA OBRAČUN KAMATA")
          .size(330, 226)
          .local("UKDUG", fw::FieldType::Real)
          .local("UKPOT", fw::FieldType::Real)
          .add(List, list("?BROWSE:1", "51C|M~DATUM~@D5@80C|M~VALUTA~@D5B@76R(2)|M~DUGUJE~C(0)@n-17.2B@76R(2)|M~POTRAZUJE~C(0)@n-17.2B@")
                         .orders({{"KAMPRO:PO_BROJU", Locator::Incremental}})
                         .fields({"KAMPRO:DATUM", "KAMPRO:VALUTA", "KAMPRO:DUGUJE", "KAMPRO:POTRAZUJE", "KAMPRO:BROJ",
                                  "KAMPRO:RECNO"})
                         .withPopup({{"&OBRAČUN", ButtonObracun}, {"&ISPIS", ButtonIspis}})
                         .place(8, 36, 314, 150))
          .add(Select, button("?SELECT:2", "&Select").hidden())
          .add(View, button("?VIEW:3", "&View").hidden())
          .add(Insert, button("?INSERT:4", "&Insert").hidden())
          .add(Change, button("?CHANGE:4", "&Change").hidden())
          .add(Delete, button("?DELETE:4", "&Delete").hidden())
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 20, 322, 172))
          .add(Tab1, tab("?TAB:2", "&1) BROJ").in(CurrentTab))
          .add(Broj, string("KAMOBR:BROJ").flag(Bold).place(8, 6, 30, 10))
          .add(Opis, string("KAMOBR:OPIS").flag(Bold).place(44, 6, 200, 10))
          .add(ButtonObracun, button("?BUTTONNORECORDS", "&OBRAČUN").withIcon("MONEY.ICO").place(74, 204, 64, 16))
          .add(UkPot, string("?UKPOT", "UKPOT", "n-17.2").flag(Right | Bold).place(238, 194, 74, 10))
          .add(UkDug, string("?UKDUG", "UKDUG", "n-17.2").flag(Right | Bold).place(141, 194, 74, 10))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .add(ButtonIspis, button("?BUTTONNORECORDS:2", "&ISPIS").place(8, 204, 60, 16))
          .help("Promene (duguje i potražuje) od kojih se računa kamata obračuna, sa zbirovima ispod liste. "
                "Insert dodaje promenu, Enter je menja, Delete briše. OBRAČUN izračunava kamatu i vraća na "
                "spisak obračuna; ISPIS štampa promene. Esc zatvara prozor.")
          .done();
  return w;
}

// The four entries are bound straight to the KAMPRO buffer, so validate() reads what was typed
// there and may correct it before it is saved.
const WindowResource& updateKamproWindow() {
  using namespace update_kampro;
  static const WindowResource& w =
      defineWindow("tolvex$tolvex002", "P49$QUICKWINDOW", "Form KAMPRO")
          .size(210, 110)
          .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 202, 80))
          .add(Tab1, tab("?Tab:1", "&1) General").in(CurrentTab))
          .add(PromptDatum, prompt("DATUM:").in(Tab1).place(10, 22, 50, 10))
          .add(Datum, entry("KAMPRO:DATUM").in(Tab1).place(70, 22, 50, 10))
          .add(PromptValuta, prompt("VALUTA:").in(Tab1).place(10, 36, 50, 10))
          .add(Valuta, entry("KAMPRO:VALUTA").in(Tab1).place(70, 36, 50, 10))
          .add(PromptDuguje, prompt("DUGUJE:").in(Tab1).place(10, 50, 50, 10))
          .add(Duguje, entry("KAMPRO:DUGUJE").flag(Right).in(Tab1).place(70, 50, 80, 10))
          .add(PromptPotrazuje, prompt("POTRAZUJE:").in(Tab1).place(10, 64, 50, 10))
          .add(Potrazuje, entry("KAMPRO:POTRAZUJE").flag(Right).in(Tab1).place(70, 64, 80, 10))
          .add(Ok, button("?OK", "&OK").isDefault().withIcon("WAOK.ICO").place(100, 90, 48, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").withIcon("WACANCEL.ICO").place(154, 90, 48, 16))
          .add(Help, button("?HELP", "&Help").hidden())
          .help("Jedna promena obračuna: datum knjiženja, valuta (prazna ili ranija od datuma postaje jednaka "
                "datumu), duguje i potražuje. Enter prelazi na sledeće polje, Ctrl+H vraća vrednost iz "
                "poslednje sačuvane promene.")
          .done();
  return w;
}

namespace {

// ---- BrowsePromeneKAM ----

class BrowsePromene : public WindowManager {
 public:
  // The range function, the update procedure and the totals are wired here; the browse they
  // configure is a member that already exists when this body runs.
  BrowsePromene()
      : WindowManager(declared(BROWSEPROMENEKAM).window(), {fw::withRelated(dormat::KAMOBR_FM())}, tolvex::errors(),
                      tolvex::settings()) {
    using namespace browse_promene;
    setCalls({UPDATEKAMPRO});
    // The changes of the calculation above the list; a new one gets its number.
    brw_.addRange([] { return fw::Value{std::int64_t{dormat::KAMOBR().BROJ}}; });
    brw_.setUpdate(UPDATEKAMPRO, Insert, Change, Delete, View);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    // An empty list offers neither computation nor print, and takeAccepted checks once more by
    // loading the selected row.
    brw_.disableWhenEmpty({ButtonObracun, ButtonIspis});
    brw_.setLayouts("tolvex", {{1, 1}});
    brw_.onTotals = [this] { total(); };
    brw_.setTotalColumns({3, 4});  // UKDUG and UKPOT under the list
  }

 protected:
  // The two buttons end differently: OBRAČUN closes the window after the run, ISPIS stays in the
  // list.
  void takeAccepted(int control) override {
    using namespace browse_promene;
    if ((control != ButtonObracun && control != ButtonIspis) || !brw_.loadSelected()) return;
    if (control == ButtonObracun) {
      // The run for the calculation in the KAMOBR buffer; back in the list of calculations the
      // new totals show.
      OBRACUNKAM();
      // Brings this window up to date before it is closed as completed.
      reset();
      close(RESP_COMPLETED);
      return;
    }
    ISPISKAMOBR();
    reset();
    reset(true);
  }
 private:
  void total() {
    const auto& t = dormat::KAMPRO_DEF();
    // Two zeros from the start, so that s[0] and s[1] exist below even when sums() throws; both
    // totals then show as 0.00 beside the reported failure.
    std::vector<double> s{0, 0};
    try {
      // The order of the fields fixes the indexes: DUGUJE is s[0], POTRAZUJE s[1].
      s = brw_.view().sums({t.fieldOf("DUGUJE"), t.fieldOf("POTRAZUJE")});
    } catch (const fw::DbError& e) {
      fw::tableFailed(errors(), fw::msg::ReadFailed, dormat::KAMPRO_DEF(), e.what());
    }
    local("UKDUG") = s[0];
    local("UKPOT") = s[1];
    display(browse_promene::UkDug);
    display(browse_promene::UkPot);
  }

  BrowseClass brw_{*this, browse_promene::List, dormat::KAMPRO_FM()};
};

// ---- UpdateKAMPRO ----

class UpdateKampro : public FormManager {
 public:
  UpdateKampro()
      : FormManager(declared(UPDATEKAMPRO).window(), {dormat::KAMPRO_FM()}, tolvex::errors(), tolvex::settings(),
                    dormat::KAMPRO_FM(), update_kampro::Ok, update_kampro::Cancel, TitleStyle::Record) {}

 protected:
  // Called for the record in the buffer; true lets it be stored. Checks that can refuse come
  // first, so a refused form has had no number assigned and no date changed.
  bool validate() override {
    auto& k = dormat::KAMPRO();
    // Asked anew at each save rather than remembered from when the form opened, because the
    // calculation may have been posted in between.
    if (postedNow(dormat::KAMOBR().BROJ)) {
      message(postedRefusal());
      return false;
    }
    // Zero is the empty date. It has to be ruled out before VALUTA is compared with DATUM below,
    // as an empty DATUM would let any due date through.
    if (k.DATUM == 0) {
      message("Datum promene je obavezan.");
      select(update_kampro::Datum);
      return false;
    }
    // Only a new record gets a number; a changed one keeps the RECNO it was stored under.
    if (request == REQ_INSERT) k.RECNO = newChangeRecno();
    // A change is due on its date at the earliest.
    if (k.VALUTA == 0 || k.VALUTA < k.DATUM) k.VALUTA = k.DATUM;
    // Redraws the form because VALUTA may just have been raised. With DATUM 80010, a VALUTA of 0
    // or 80005 becomes 80010, while 80025 stays.
    display();
    return true;
  }
  bool confirmDelete() override {
    // The same refusal as in validate(), which a deletion does not have to pass; the base's
    // question is put only when the calculation is not posted.
    if (postedNow(dormat::KAMOBR().BROJ)) {
      message(postedRefusal());
      return false;
    }
    return FormManager::confirmDelete();
  }

 private:
  // The changes of a posted calculation stay what its posting was computed from.
  static std::string postedRefusal() {
    // One text for both refusals, naming the calculation by the number in the KAMOBR buffer.
    return "Obračun " + fw::format(std::int64_t{dormat::KAMOBR().BROJ}, "n05") +
           " je proknjižen: promene se menjaju tek kad se njegovo knjiženje stornira.";
  }
};

}  // namespace

// Builds a 15-digit text from the day number, the time in hundredths of a second and a random
// number. Day 80123, time 4320001 and random 7 give "801234320001007". No table is consulted: two
// changes made in the same hundredth differ only by their random part, so uniqueness is very
// likely but not checked.
std::string newChangeRecno() {
  // Each thread seeds its own generator once, so threads share no generator state and need no lock
  // here.
  thread_local std::mt19937 random{std::random_device{}()};
  char buf[32];
  // The leading zeros keep every part at its place, so the texts sort by day and then by time.
  std::snprintf(buf, sizeof buf, "%05d%07d%03d", static_cast<int>(fw::today()), static_cast<int>(fw::clockHundredths()),
                std::uniform_int_distribution<int>(1, 999)(random));
  // The return type makes a std::string copy of the local buffer before it goes out of scope.
  return buf;
}

}  // namespace tolvex

// Returns when the list is closed, after a computation or by the user.
extern "C" void BROWSEPROMENEKAM() { tolvex::BrowsePromene().execute(); }
extern "C" void UPDATEKAMPRO() { tolvex::UpdateKampro().execute(); }
