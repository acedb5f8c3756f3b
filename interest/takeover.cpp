// PreuzmiStavkeKAM and VidiStavkeOKAM: a partner's balance and documents built in two scratch
// tables by set-based statements, the list to choose the document a new calculation takes over,
// and the ledger postings of one document.
#include "interest/procedures.h"
#include "interest/takeover.h"

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/browse.h"
#include "host/dormat/globals.h"
#include "host/dormat/ledger.h"
#include "host/dormat/open_items.h"
#include "host/dormat/tables.h"
#include "interest/module.h"
#include "interest/takeover_sql.h"

namespace tolvex {

using namespace fw::ui;
using fw::REQ_CHANGE, fw::REQ_INSERT, fw::REQ_SELECT, fw::REQ_VIEW, fw::RESP_CANCELLED, fw::RESP_COMPLETED;

// ---- Window resources ----

const WindowResource& queryProgressWindow() {
  using namespace query_progress;
  static const WindowResource& w = defineWindow("tolvex$tolvex002", "P64$WINDOWP", "Executing query...")
                                       .size(200, 40)
                                       .add(Bar, progress("?PROGRESS:1").place(10, 12, 180, 12))
                                       .help("Dok se prave stanje i spisak računa komitenta, traka pokazuje "
                                             "koliko je urađeno, a statusna linija proteklo vreme i korak.")
                                       .done();
  return w;
}

const WindowResource& preuzmiStavkeWindow() {
  using namespace preuzmi_stavke;
  // The eight columns of the format string take the first eight fields in order, so the two lists
  // must be changed together. The four fields after them have no column: DUGUJE and POTRAZUJE are
  // needed for OTVORENO, SINTETIKA and ANALITIKA for the ranges of the postings window. The STA
  // strings above the list show the balance row that step 1 of OpenItems loads.
  static const WindowResource& w =
      defineWindow("tolvex$tolvex002", "P64$QUICKWINDOW", "IZABERI RAČUN ZA OBRAČUN KAMATE")
          .size(480, 230)
          .local("OTVORENO", fw::FieldType::Real)
          .local("UKOTVORENO", fw::FieldType::Real)
          .add(List, list("?BROWSE:1",
                          "12L(2)|M*@s1@43R(2)|M*~VEZA~C(0)@s9@39C|M*~DATUM~@d5@47C|M*~VALUTA~@d5@69L(2)|M*~OPIS~C(0)@s15@"
                          "89L(2)|M*~BROJ RACUNA~C(0)@s20@68R(2)|M*~IZNOS RACUNA~C(0)@n-17.2@68R(2)|M*~OTVORENO~C(0)@n-17.2@")
                         .orders({{"OST:PO_VEZI", Locator::Step}})
                         .fields({"OST:VRSTAVEZE", "OST:VEZA", "OST:DATUM", "OST:VALUTA", "OST:OPIS", "OST:BRRACUNA",
                                  "OST:IZNOS_R", "OTVORENO", "OST:DUGUJE", "OST:POTRAZUJE", "OST:SINTETIKA",
                                  "OST:ANALITIKA"})
                         .withPopup({{"&VIDI STAVKE", ButtonVidiStavke}})
                         .withTip("Browsing the OSTAVKE file")
                         .place(8, 36, 464, 158))
          .add(Select, button("?SELECT:2", "&Select").withTip("Select the Record").place(358, 204, 50, 16))
          .add(ButtonVidiStavke, button("?BUTTONNORECORDS", "&VIDI STAVKE").place(8, 204, 70, 16))
          .add(UkOtvoreno, string("?UKOTVORENO", "UKOTVORENO", "n-17.2").flag(Right | Bold).place(384, 198, 78, 10))
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 20, 472, 180))
          .add(Tab1, tab("?TAB:2", "&1) Veza").in(CurrentTab))
          .add(Sintetika, string("STA:SINTETIKA").shown("n03").place(8, 6, 20, 10))
          .add(Analitika, string("STA:ANALITIKA").shown("n05").place(32, 6, 30, 10))
          .add(Naziv, string("STA:NAZIV1").flag(Bold).place(68, 6, 200, 10))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .help("Računi komitenta na kontu, sa iznosom računa i otvorenim iznosom; ispod liste je ukupno "
                "otvoreno. Enter ili dvoklik bira račun čije se stavke preuzimaju u obračun; VIDI STAVKE "
                "prikazuje knjiženja računa. Esc zatvara bez izbora.")
          .done();
  return w;
}

const WindowResource& vidiStavkeWindow() {
  using namespace vidi_stavke;
  // Nine columns take the first nine fields; the account, partner, DUGPOT and RECNO follow without
  // a column. The two dates and their calendar buttons are disabled: the list is ranged by the
  // document alone and no period limits it.
  static const WindowResource& w =
      defineWindow("tolvex$tolvex002", "P80$QUICKWINDOW", "STAVKE VEZE")
          .size(470, 236)
          .local("UKDUG", fw::FieldType::Real)
          .local("UKPOT", fw::FieldType::Real)
          .local("TRSTANJE", fw::FieldType::Real)
          .add(Naziv, string("NAZ:NAZIV1").flag(Bold).place(8, 4, 150, 10))
          .add(PromptOd, label("Od").place(344, 4, 12, 10))
          .add(List, list("?BROWSE:1",
                          "39C|M~DATUM~@d5@42C|M~VALUTA~@d5b@35L(2)|M~NALOG~@s6@11L(2)|M@s1@49L(2)|M~VEZA~C(0)@s9@"
                          "20C|M~SY~@n02@74L(2)|M~OPIS~C(0)@s15@74R(2)|M~DUGUJE~C(0)@n-17.2B@68R(2)|M~POTRAZUJE~C(0)"
                          "@n-17.2B@")
                         .orders({{"SKP:PO_VEZI", Locator::Step}})
                         .fields({"SKP:DATUM", "SKP:VALUTA", "SKP:NALOG", "SKP:VRSTAVEZE", "SKP:VEZA", "SKP:SIMBOL",
                                  "SKP:OPIS", "SKP:DUGUJE", "SKP:POTRAZUJE", "SKP:SINTETIKA", "SKP:ANALITIKA",
                                  "SKP:DUGPOT", "SKP:RECNO"})
                         .place(8, 46, 454, 150))
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 30, 462, 172))
          .add(Tab1, tab("?TAB:2", "&1) Konto").in(CurrentTab))
          .add(Adresa, string("NAZ:ADRESA").place(170, 4, 150, 10))
          .add(Sediste, string("NAZ:SEDISTE").place(170, 16, 150, 10))
          .add(PromptDo, label("Do").place(344, 16, 12, 10))
          .add(Sintetika, string("SKP:SINTETIKA").shown("n03").place(8, 16, 20, 10))
          .add(Analitika, string("SKP:ANALITIKA").shown("n05").place(32, 16, 30, 10))
          .add(OdDatuma, entry("?ODDATUMA", "ODDATUMA", "d5").disabled().place(360, 4, 50, 10))
          .add(Calendar, button("?CALENDAR", "").withIcon("CALENDAR.ICO").withTip("Izbor datuma u kalendaru").disabled().place(414, 4, 14, 10))
          .add(DoDatuma, entry("?DODATUMA", "DODATUMA", "d5").disabled().place(360, 16, 50, 10))
          .add(Calendar2, button("?CALENDAR:2", "").withIcon("CALENDAR.ICO").withTip("Izbor datuma u kalendaru").disabled().place(414, 16, 14, 10))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .add(TrStanje, string("?TRSTANJE", "TRSTANJE", "n-17.2").flag(Right | Bold).place(208, 206, 72, 10))
          .add(UkDug, string("?UKDUG", "UKDUG", "n-17.2").flag(Right | Bold).place(282, 206, 70, 10))
          .add(UkPot, string("?UKPOT", "UKPOT", "n-17.2").flag(Right | Bold).place(380, 206, 72, 10))
          .add(PromptSaldo, label("Saldo:").place(176, 206, 30, 10))
          .help("Knjiženja jednog računa komitenta (sve stavke veze, bez obzira na period), sa ukupnim "
                "dugovanjem, potraživanjem i saldom ispod liste. Esc zatvara prozor.")
          .done();
  return w;
}

namespace {

// ---- Scratch tables ----

// The ledger's scratch tables, reported as this list's.
bool createScratch(fw::FileManager& fm, const std::string& stem, std::string& name) {
  return dormat::createScratch(fm, stem, name, errors());
}
using dormat::dropScratch;

// ---- The list being built ----

// The progress window "Executing query...": each tick does one step of the build, so the window
// shows the stage and the elapsed time between them.
class QueryProgress : public WindowManager {
 public:
  QueryProgress()
      : WindowManager(declared(PREUZMISTAVKEKAM).name + ".Upit", queryProgressWindow(), {}, tolvex::errors(),
                      tolvex::settings()) {}
  bool built() const { return step_ >= OpenItems::kSteps; }

 protected:
  bool init() override {
    if (!WindowManager::init()) return false;
    errors().setProcedureName(declared(PREUZMISTAVKEKAM).name);  // what goes wrong here is the list's
    start_ = fw::clockHundredths();
    window().timer = 1;
    setStatus(1, "Open files...");
    show();
    return true;
  }
  void takeTimer() override {
    // Only step 0 can return false, when a scratch table or the statements cannot be had; a failed
    // statement in a later step is reported and the build goes on.
    if (!build_.step(step_)) {
      close(RESP_CANCELLED);
      return;
    }
    if (step_ == 0) setStatus(1, "Obrada u toku...");
    ++step_;
    show();
    if (built()) close(RESP_COMPLETED);
  }
  // Closing by hand between two ticks counts as cancelled, but the tables made so far stay;
  // openTables decides whether the list can use them.
  void takeCloseEvent() override { close(built() ? RESP_COMPLETED : RESP_CANCELLED); }

 private:
  void show() {
    // The bar is in whole percent: after three steps 3 * 100 / 8 gives 37, and min keeps it at 100
    // from the eighth on.
    window().at(query_progress::Bar).progress = std::min(step_, 8) * 100 / 8;
    std::int32_t elapsed = fw::clockHundredths() - start_;
    // A start at 23:59:50 is 8,639,000 hundredths and five seconds past midnight is 500; the
    // difference of -8,638,500 plus a day's 8,640,000 gives 1,500, or 15 seconds.
    if (elapsed < 0) elapsed += 24 * 360000;  // past midnight
    setStatus(0, fw::format(std::int64_t{elapsed}, "t4"));
    refresh();
  }

  OpenItems build_;
  std::int32_t start_ = 0;
  int step_ = 0;
};

// ---- PreuzmiStavkeKAM ----

class PreuzmiStavke : public WindowManager {
 public:
  // The ranges are functions that read the KAMOBR buffer, so the caller must have put the account
  // and partner there before the list opens; the build takes its parameters from the same two
  // fields.
  PreuzmiStavke()
      : WindowManager(declared(PREUZMISTAVKEKAM).window(), {fw::withRelated(dormat::KAMOBR_FM())}, tolvex::errors(),
                      tolvex::settings()) {
    using namespace preuzmi_stavke;
    // The documents of the calculation's account and partner, settled ones too.
    brw_.addRange([] { return fw::Value{dormat::KAMOBR().SINTETIKA.str()}; });
    brw_.addRange([] { return fw::Value{dormat::KAMOBR().ANALITIKA.str()}; });
    brw_.setSelect(Select);
    brw_.setClose(Close);
    brw_.disableWhenEmpty({ButtonVidiStavke});
    brw_.setLayouts("tolvex");
    // The open amount is a local of the window, not a stored field: a document with 1,000 in
    // DUGUJE and 400 in POTRAZUJE shows 600, and a settled one shows 0.
    brw_.onRow = [this] { local("OTVORENO") = dormat::OSTAVKE().DUGUJE - dormat::OSTAVKE().POTRAZUJE; };
    brw_.onTotals = [this] { total(); };
  }

 protected:
  bool openTables() override {
    // The build has its own window, and the list waits until that closes. If step 0 failed or
    // never ran, no table is in use and the list does not open; if the user stopped later, the
    // tables exist and the list opens on what they hold.
    QueryProgress build;
    build.run();
    if (build.built()) return true;
    // Made but not filled to the end: the list shows what the tables hold.
    return dormat::OSTAVKE_FM().useCount() > 0;
  }
  void closeTables() override { OpenItems::drop(); }
  void kill() override {
    // The chosen document: only a selection changes the globals.
    if (opened() && request == REQ_SELECT && response == RESP_COMPLETED) {
      // Copied before the base class's kill ends the window, while the OSTAVKE buffer still holds
      // the chosen row. IZB_OPIS uses BRRACUNA only when isOwnLink accepts the link and the number
      // is not the text BRRAC: number 123 then gives "RN. 123". In the other cases the link itself
      // follows "RN. ".
      const auto& o = dormat::OSTAVKE();
      Chosen& c = chosen();
      c.IZB_VRSTAVEZE = o.VRSTAVEZE.str();
      c.IZB_VEZA = o.VEZA.str();
      // A document the link field could not hold is named by its own number, not by its link.
      c.IZB_OPIS = "RN. " + (dormat::isOwnLink(o.VEZA.str()) && o.BRRACUNA.str() != "BRRAC" ? o.BRRACUNA.str() : o.VEZA.str());
    }
    WindowManager::kill();
  }
  void takeAccepted(int control) override {
    using namespace preuzmi_stavke;
    // loadSelected puts the highlighted row into the OSTAVKE buffer, from which the postings
    // window takes its ranges; without a row there is nothing to show.
    if (control != ButtonVidiStavke || !brw_.loadSelected()) return;
    vidiStavkeOKAM();
    reset();
    select(List);
  }

 private:
  // The open amount of every document of the range, not only of those on the page.
  void total() {
    double open = 0;
    try {
      open = openAmount(brw_.view());
    } catch (const fw::DbError& e) {
      fw::tableFailed(errors(), fw::msg::ReadFailed, dormat::OSTAVKE_DEF(), e.what());
    }
    local("UKOTVORENO") = open;
    display(preuzmi_stavke::UkOtvoreno);
  }

  BrowseClass brw_{*this, preuzmi_stavke::List, dormat::OSTAVKE_FM()};
};

// ---- VidiStavkeOKAM ----

class VidiStavke : public WindowManager {
 public:
  // Each range reads the OSTAVKE buffer, so a document must be loaded before this window runs.
  VidiStavke() : WindowManager("VidiStavkeOKAM", vidiStavkeWindow(), {dormat::SKPROMET_FM()}, tolvex::errors(), tolvex::settings()) {
    // The postings of the document: its account, partner, link kind and link.
    brw_.addRange([] { return fw::Value{dormat::OSTAVKE().SINTETIKA.str()}; });
    brw_.addRange([] { return fw::Value{dormat::OSTAVKE().ANALITIKA.str()}; });
    brw_.addRange([] { return fw::Value{dormat::OSTAVKE().VRSTAVEZE.str()}; });
    brw_.addRange([] { return fw::Value{dormat::OSTAVKE().VEZA.str()}; });
    brw_.setClose(vidi_stavke::Close);
    brw_.setLayouts("tolvex", {{1, 1}});
    brw_.onTotals = [this] { total(); };
  }

 protected:
  bool init() override {
    if (!WindowManager::init()) return false;
    // The account above the list is the document's, also while the list is empty.
    dormat::SKPROMET().SINTETIKA = dormat::OSTAVKE().SINTETIKA.str();
    dormat::SKPROMET().ANALITIKA = dormat::OSTAVKE().ANALITIKA.str();
    return true;
  }

 private:
  void total() {
    const auto& t = dormat::SKPROMET_DEF();
    // Starts with two zeros so that s[0] and s[1] below exist even when sums throws and nothing is
    // assigned.
    std::vector<double> s{0, 0};
    try {
      s = brw_.view().sums({t.fieldOf("DUGUJE"), t.fieldOf("POTRAZUJE")});
    } catch (const fw::DbError& e) {
      fw::tableFailed(errors(), fw::msg::ReadFailed, dormat::SKPROMET_DEF(), e.what());
    }
    local("UKDUG") = s[0];
    local("UKPOT") = s[1];
    local("TRSTANJE") = s[0] - s[1];
    for (int c : {vidi_stavke::UkDug, vidi_stavke::UkPot, vidi_stavke::TrStanje}) display(c);
  }

  BrowseClass brw_{*this, vidi_stavke::List, dormat::SKPROMET_FM()};
};

}  // namespace

// Does one part of the build, so that the progress window can draw between the parts. Step 0 makes
// the tables and picks the statements, 1 fills the balance, 2 the documents, and the rest complete
// the documents by updates. The steps must run in order on one object: later ones use sql_ and the
// table names step 0 left in the globals, and the updates need the rows of step 2.
bool OpenItems::step(int n) {
  auto& g = dormat::G();
  if (n == 0) {
    std::string stanja, ostavke;
    if (!createScratch(dormat::STANJA_FM(), "zzz_tmp_sban", stanja)) return false;
    g.STANJA_DAT = stanja;
    if (!createScratch(dormat::OSTAVKE_FM(), "zzz_tmp_oban", ostavke)) {
      // STANJA already exists at this point and must not be left behind; OSTAVKE was not made, so
      // there is nothing else to drop.
      dropScratch(dormat::STANJA_FM());
      return false;
    }
    g.OSTAVKE_DAT = ostavke;
    // The statements depend on the database's dialect. A dialect without them ends the build here,
    // with both tables dropped again, before a query is run.
    sql_ = takeoverSql(fw::threadDatabase().dialect().name());
    if (!sql_) {
      errors().report("Spisak računa ne može da se napravi u bazi " + fw::threadDatabase().description() + ".");
      drop();
      return false;
    }
    return true;
  }
  const auto& h = dormat::KAMOBR();
  const std::string stanja = g.STANJA_DAT.str(), ostavke = g.OSTAVKE_DAT.str();
  // Runs one statement and turns a database error into a message, so the step still counts as
  // done. With a mark, each error is reported with it; without one, as for the updates, the first
  // failure gives a single warning, because the updates only add details to documents already
  // listed.
  auto run = [&](const std::string& sql, const std::vector<fw::Value>& params, const char* mark) {
    try {
      fw::execute(fw::threadDatabase(), sql, params);
      // Inside the same try, so a failed read of the balance is reported like a failed statement.
      // The buffer is cleared first: a partner without a balance row gets a blank heading, not the
      // one of an earlier partner.
      if (n == 1) {
        // The partner's balance row into the STANJA buffer, for the window's header.
        dormat::STANJA_DEF().clear();
        fw::View v(dormat::STANJA_FM());
        auto rows = v.first(1);
        if (!rows.empty()) v.load(rows.front());
      }
    } catch (const fw::DbError& e) {
      const std::string driver = e.state().empty() ? std::to_string(e.code()) : e.state();
      if (mark) {
        errors().report(driver + mark + e.what());
      } else if (!updateFailed_) {
        updateFailed_ = true;  // once: the others would say the same
        errors().report("Podaci računa (iznos, opis, broj računa dobavljača) nisu dopunjeni: " + std::string(e.what()),
                        fw::MsgLevel::Warning);
      }
    }
  };
  if (n == 1) {
    // Table names cannot be bound as SQL parameters, so the scratch name is put into the
    // statement's text, while account and partner are bound.
    run(sql_->balance(stanja), partnerParameters(h.SINTETIKA.str(), h.ANALITIKA.str()), " #A ");
  } else if (n == 2) {
    run(sql_->documents(ostavke), partnerParameters(h.SINTETIKA.str(), h.ANALITIKA.str()), " #B ");
  } else {
    // One update a step; the last step also runs those after it (the numbers of customers'
    // documents after the suppliers').
    const std::vector<std::string> updates = sql_->documentUpdates(ostavke);
    // Step 3 runs updates[0], step 4 updates[1], and so on; the last step runs from its own index
    // to the end of the list. With only three updates, step 6 would start at index 3 and run none,
    // which the second bound in the loop ensures.
    const std::size_t first = static_cast<std::size_t>(n - 3), end = n == kSteps - 1 ? updates.size() : first + 1;
    for (std::size_t i = first; i < end && i < updates.size(); ++i) run(updates[i], {}, nullptr);
  }
  return true;
}

void OpenItems::drop() {
  dropScratch(dormat::OSTAVKE_FM());
  dropScratch(dormat::STANJA_FM());
}

// The result follows the order of the field list: s[0] is DUGUJE, s[1] POTRAZUJE. The sum covers
// the view's range, so the caller decides which documents count.
double openAmount(fw::View& documents) {
  const auto& t = dormat::OSTAVKE_DEF();
  const auto s = documents.sums({t.fieldOf("DUGUJE"), t.fieldOf("POTRAZUJE")});
  return s[0] - s[1];
}

void vidiStavkeOKAM() { VidiStavke().execute(); }

}  // namespace tolvex

// The choice reaches the caller through chosen(), filled in kill, not through a return value.
extern "C" void PREUZMISTAVKEKAM() { tolvex::PreuzmiStavke().execute(); }
