// BrowseKAMOBR: every interest calculation with its partner's name, principal and interest; the
// header form for insert, change and delete; the changes, the lines and the printout of the
// highlighted calculation; the two actions not yet written; and, after Ctrl+D, the deletion of a
// whole calculation.
#include "interest/calculations.h"

#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/ui/browse.h"
#include "host/dormat/records.h"
#include "host/dormat/tables.h"
#include "interest/calculation_form.h"
#include "interest/calculation_view.h"
#include "interest/debit_note.h"
#include "interest/changes.h"
#include "interest/engine.h"
#include "interest/freshness.h"
#include "interest/module.h"
#include "interest/procedures.h"
#include "interest/new_calculations.h"
#include "interest/posting.h"
#include "interest/reports.h"

namespace tolvex {

using namespace fw::ui;
using fw::REQ_CHANGE, fw::REQ_INSERT, fw::REQ_SELECT, fw::REQ_VIEW, fw::RESP_CANCELLED, fw::RESP_COMPLETED;

// Lists the interest calculations and starts from the highlighted one whatever is done with it:
// printing, viewing, changes, posting, storno or deletion. BrowseKamobr first loads the selected
// row into the KAMOBR buffer and then calls the procedure, which takes its calculation from there,
// and refreshes the list on return. While rows are drawn, StateReader tells whether each
// calculation is still current, and each refill drops what it had read and sets which actions are
// offered. deleteCalculation stands outside the window, takes only a number, and does its work in
// one transaction.
const WindowResource& browseKamobrWindow() {
  using namespace browse_kamobr;
  // Built once, at the first call. The popup entries name the button they stand for, and
  // enablePosting copies the button's state to them. N1 and N2 have columns only to carry an icon,
  // while KNJIZI, PROKNJIZEN, KONF and NAZ:ANALITIKA follow the thirteen visible columns as fields
  // without a column.
  static const WindowResource& w =
      defineWindow("tolvex$tolvex001", "P33$QUICKWINDOW", "OBRAČUNI KAMATA")
          .size(740, 250)
          .local("N1", fw::FieldType::Text, 1)
          .local("N2", fw::FieldType::Text, 1)
          .local("STANJE", fw::FieldType::Text, 16)
          .add(List, list("?BROWSE:1",
                          "31C|M~BROJ~@n05@43C(1)|M~SINTETIKA~C(0)@N03@43C|M~ANALITIKA~@N05@131L(2)|M~NAZIV KOMITENTA~C(0)"
                          "@s30@39C|M~DATUM~@D5@43C|M~VALUTA~@D5@125L(2)|M~OPIS~C(0)@s30@61R(2)|M~GLAVNICA~C(0)@n-17.2@"
                          "62R(2)|M~KAMATA~C(0)@n-17.2@15C|M~VK~@n02@19L|MI~Konf.~@s1@4L|MI~Proknj.~@s1@"
                          "56L(2)|M~IZRAČUNAT~@s16@")
                         .orders({{"KAMOBR:PO_ANALITICI", Locator::Incremental}, {"KAMOBR:PO_BROJU", Locator::Incremental}})
                         .fields({"KAMOBR:BROJ", "KAMOBR:SINTETIKA", "KAMOBR:ANALITIKA", "NAZ:NAZIV1", "KAMOBR:DATUM",
                                  "KAMOBR:VALUTA", "KAMOBR:OPIS", "KAMOBR:GLAVNICA", "KAMOBR:KAMATA", "KAMOBR:VK", "N1",
                                  "N2", "STANJE", "KAMOBR:KNJIZI", "KAMOBR:PROKNJIZEN", "KAMOBR:KONF", "NAZ:ANALITIKA"})
                         .withPopup({{"&ISPIS OBRAČUNA", ButtonIspis},
                                     {"VIDI &OBRAČUN", ButtonVidiObracun},
                                     {"&STAVKE OBRAČUNA", ButtonStavke},
                                     {"&KNJIŽENJE", ButtonKnjizenje},
                                     {"KNJIŽNO &ZADUŽENJE", ButtonZaduzenje},
                                     {"O&BRIŠI OBRAČUN", ButtonObrisi},
                                     {"S&TORNO KNJIŽENJA", ButtonStorno},
                                     {"&NOVI OBRAČUNI", ButtonNovi}})
                         .place(8, 38, 724, 170))
          .add(Select, button("?SELECT:2", "&Select").hidden().place(520, 226, 50, 16))
          .add(View, button("?VIEW:3", "&View").hidden().place(520, 226, 50, 16))
          .add(ButtonIspis, button("?BUTTONNORECORDS", "&ISPIS OBRAČUNA").place(8, 226, 80, 16))
          .add(ButtonZaduzenje, button("?BUTTONNORECORDS:5", "KNJIŽNO &ZADUŽENJE").place(92, 226, 90, 16))
          .add(ButtonVidiObracun, button("?BUTTONNORECORDS:2", "VIDI &OBRAČUN").withIcon("WAView.ico").place(280, 226, 84, 16))
          .add(ButtonStavke, button("?BUTTONNORECORDS:3", "&STAVKE OBRAČUNA")
                                 .withKey(fw::F5Key)
                                 .withTip("F5 - Unos stavki racuna za obracun kamata")
                                 .place(186, 226, 90, 16))
          .add(ButtonKnjizenje, button("?BUTTONNORECORDS:4", "&KNJIŽENJE")
                                    .withKey(fw::F10Key)
                                    .withTip("F10 - Knjizenje obracuna kamate")
                                    .place(368, 226, 66, 16))
          .add(Insert, button("?INSERT:4", "&Insert").hidden())
          .add(Change, button("?CHANGE:4", "&Change").hidden())
          .add(Delete, button("?DELETE:4", "&Delete").hidden())
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 22, 732, 192))
          .add(TabBroj, tab("?TAB:2", "&1) BROJ").in(CurrentTab))
          .add(TabAnalitika, tab("?TAB:3", "&2) ANALITIKA").in(CurrentTab))
          .add(ButtonObrisi, button("?BUTTONNORECORDS:6", "O&BRIŠI OBRAČUN").hidden().place(8, 4, 80, 14))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          // Reached by their letters and the list's popup menu; Tab keeps to the buttons above.
          .add(ButtonStorno, button("?BUTTONNORECORDS:7", "S&TORNO KNJIŽENJA").skip().place(438, 226, 80, 16))
          .add(ButtonNovi, button("?NOVIOBRACUNI", "&NOVI OBRAČUNI")
                               .skip()
                               .withTip("Obračuni cele kartice za sve komitente sa dugom, odjednom")
                               .place(604, 226, 80, 16))
          .add(ButtonSvi, button("?SVIOBRACUNI", "SVI OBR&AČUNI").skip().hidden().place(604, 4, 80, 14))
          .help("Obračuni kamata sa komitentom, glavnicom i kamatom, i kada su izračunati; crveno su oni kojima "
                "su posle obračuna izmenjeni zaglavlje, promene ili kamatne stope (ispis i knjiženje ih prvo ponovo "
                "izračunaju). Insert dodaje obračun (prazan broj dobija sledeći slobodan), Enter ga menja, Delete "
                "briše. F5 otvara stavke obračuna, odakle se kamata i računa; VIDI OBRAČUN prikazuje kamatu po "
                "periodima, ISPIS OBRAČUNA je štampa, KNJIŽNO ZADUŽENJE dokument za komitenta sa IPS QR kodom. "
                "F10 knjiži kamatu (komitent duguje, konto prihoda potražuje), STORNO KNJIŽENJA je poništava. NOVI "
                "OBRAČUNI pravi i računa obračune cele kartice za svakog komitenta konta sa dugom na dan. "
                "Jezičci biraju redosled po broju ili po analitici; kucanje traži. Ctrl+D prikazuje dugme "
                "OBRIŠI OBRAČUN, koje briše ceo obračun sa stavkama.")
          .done();
  return w;
}

namespace {

// Holds the browse and the reader of calculation states that its row callback uses. Both live as
// long as the window, and the callbacks point back to this object, so it must not be moved while
// it runs.
class BrowseKamobr : public WindowManager {
 public:
  BrowseKamobr()
      : WindowManager(declared(BROWSEKAMOBR).window(), {fw::withRelated(dormat::KAMOBR_FM()), dormat::NAZIVI_FM()},
                      tolvex::errors(), tolvex::settings()) {
    using namespace browse_kamobr;
    setCalls({UPDATEKAMOBR});
    // Pairs the header's ANALITIKA with the partner's, which is where NAZ:NAZIV1 in the fourth
    // column comes from.
    brw_.addJoin(dormat::NAZIVI_FM(), {{"ANALITIKA", "ANALITIKA"}});
    // The second tab lists by partner, any other by number.
    brw_.sortByTabs(CurrentTab, {{TabAnalitika, 1}}, 2);
    brw_.setUpdate(UPDATEKAMOBR, Insert, Change, Delete, View);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    brw_.disableWhenEmpty(
        {ButtonIspis, ButtonVidiObracun, ButtonStavke, ButtonKnjizenje, ButtonZaduzenje, ButtonObrisi, ButtonStorno});
    // KNJIZI decides in enablePosting whether posting is offered, so the browse is given it as a
    // value to watch.
    brw_.addResetField([] { return fw::Value{std::int64_t{dormat::KAMOBR().KNJIZI}}; });
    brw_.setIcons({"~MARK.ICO"});
    // Runs for a row with its header in the KAMOBR buffer. It fills the locals behind the last
    // three columns, which belong to no table.
    brw_.onRow = [this] {
      const auto& h = dormat::KAMOBR();
      local("N1") = std::string(" ");
      local("N2") = std::string(" ");
      // Columns count from 1, so 11 is Konf. and 12 is Proknj.; 1 picks the first icon of setIcons
      // and 0 none. A conformal calculation not yet posted gets the mark in 11 and nothing in 12.
      // A new column before these two shifts both numbers.
      brw_.setIcon(11, h.KONF == kConformal ? 1 : 0);
      brw_.setIcon(12, h.PROKNJIZEN != 0 ? 1 : 0);
      // When it was computed, or that its lines are not what its header, changes and rates give.
      CalculationState state;
      try {
        // The reader is shared by the rows, and onRefill clears it. An exception is caught here
        // for one row, so a failed read colours that row and does not stop the list.
        state = states_.read(h);
      } catch (const fw::DbError&) {
        state.kind = CalculationState::Kind::Changed;  // unknown: not shown as current
      }
      local("STANJE") = state.shortText();
      if (!state.current()) brw_.setRowColour(kNotCurrent);
    };
    brw_.onRefill = [this] {
      states_.clear();  // the rates are read anew at the next refill
      enablePosting();
    };
    brw_.setLayouts("tolvex", {{2, 1}, {1, 2}});
  }

 protected:
  // The key is registered only after the base has set up the window; when that fails, nothing more
  // is done.
  bool init() override {
    if (!WindowManager::init()) return false;
    alertKey(fw::CtrlD);
    return true;
  }
  // Deleting a whole calculation is kept out of sight until Ctrl+D, and the hidden button is the
  // only thing this key changes.
  void takeAlertKey(int key) override {
    if (key != fw::CtrlD) return;
    unhide(browse_kamobr::ButtonObrisi);
    reset();
  }
  void takeAccepted(int control) override {
    using namespace browse_kamobr;
    switch (control) {
      case ButtonIspis: case ButtonZaduzenje: case ButtonVidiObracun:
        // The three procedures work on the record in the buffer, so the row must be loaded first;
        // without a selected row the case ends before any of them is called.
        if (!brw_.loadSelected()) return;
        if (control == ButtonIspis) ISPISOBRACUNAKAM();
        else if (control == ButtonZaduzenje) ISPISZADUZENJEKAM();
        else VIDIOBRACUNKAM();
        reset();
        select(List);
        break;
      case ButtonStavke: case ButtonKnjizenje: case ButtonStorno:
        // These three can change the calculation itself, its totals or its posted mark, which is
        // why this case ends with a forced reset and the one above does not.
        if (!brw_.loadSelected()) return;
        if (control == ButtonStavke) BROWSEPROMENEKAM();
        else if (control == ButtonKnjizenje) KNJIZENJEKAM();
        else stornoKnjizenja();
        reset();
        select(List);
        reset(true);  // totals the engine wrote meanwhile show at once
        break;
      case ButtonNovi:
        // When the run made nothing, the result is empty and the filter stays as it was; the list
        // is reset in either case.
        if (const auto made = newCalculations()) showOnly(*made);
        reset(true);
        select(List);
        break;
      case ButtonSvi:
        // Takes back the filter, the status text and the button that showOnly set. The tab and the
        // sort order it chose stay, so the full list appears by number until another tab is
        // picked.
        brw_.setQuery("");
        hide(ButtonSvi);
        setStatus(0, "");
        reset(true);
        select(List);
        break;
      case ButtonObrisi:
        if (!brw_.loadSelected()) return;
        // After a Yes the button is hidden again whether or not the deletion succeeded, since
        // deleteCalculation reports a failure itself; after a No it stays visible for another try.
        if (askDelete()) {
          deleteCalculation(dormat::KAMOBR().BROJ);
          hide(ButtonObrisi);
        }
        reset(true);
        select(List);
        break;
      default:
        break;
    }
  }
 private:
  // Deleting removes the changes too: the button asks once.
  static bool askDelete() {
    // No is the default button, so a bare Enter deletes nothing.
    return message("Obrisati obračun " + fw::format(std::int64_t{dormat::KAMOBR().BROJ}, "n05") + " sa svim stavkama?",
                   MessageIcon::Question, BtnYes | BtnNo, BtnNo) == BtnYes;
  }
  // The new calculations of a run, and only they, in the order of their numbers, the first
  // highlighted; SVI OBRAČUNI shows every calculation again.
  void showOnly(const NewCalculations& made) {
    using namespace browse_kamobr;
    // Both ends are included: first 120 and last 134 give "KAMOBR:BROJ>=120 AND KAMOBR:BROJ<=134".
    // The list equals the run only if no other calculation has a number between the two.
    brw_.setQuery("KAMOBR:BROJ>=" + std::to_string(made.first) + " AND KAMOBR:BROJ<=" + std::to_string(made.last));
    // The tab and the sort are set together because sortByTabs gives TabBroj order 2, PO_BROJU.
    // Setting just one would leave the marked tab and the order of the rows disagreeing.
    window().at(CurrentTab).choice = TabBroj;
    brw_.setSort(2);
    unhide(ButtonSvi);
    setStatus(0, "Novi obračuni " + fw::format(std::int64_t{made.first}, "n05") + " do " +
                     fw::format(std::int64_t{made.last}, "n05") + " (" + std::to_string(made.count) + ")");
  }
  // Posting is offered only for a calculation that allows it, and its storno only for a posted
  // one; the popup items follow the buttons.
  void enablePosting() {
    using namespace browse_kamobr;
    // The empty test comes first, so with no rows the flags in the buffer, which may belong to an
    // earlier record, are not consulted.
    enable(ButtonKnjizenje, !brw_.empty() && dormat::KAMOBR().KNJIZI != 0);
    enable(ButtonStorno, !brw_.empty() && dormat::KAMOBR().PROKNJIZEN != 0);
    // When the list is opened for viewing or picking, new calculations may not be started from it.
    if (request == REQ_VIEW || request == REQ_SELECT) disable(ButtonNovi);
    // Must come after the lines above, because it copies the buttons' final state. A zero in
    // `mirrors` means the item follows no button, which works because control numbers start at 1.
    for (auto& item : window().at(List).list.popup)
      if (item.mirrors) {
        item.disabled = window().at(item.mirrors).disabled;
        item.hidden = window().at(item.mirrors).hidden;
      }
  }

  static constexpr int kNotCurrent = 0xC00000;  // the colour of a calculation that is not current
  // Declared before brw_, so it exists before the browse whose callbacks use it and is destroyed
  // after it.
  StateReader states_;
  BrowseClass brw_{*this, browse_kamobr::List, dormat::KAMOBR_FM()};
};

}  // namespace

// Works by number and not by what the buffer holds, but it overwrites the KAMOBR buffer on the
// way, so a caller must not count on the record it had there. Each false comes with a reported
// reason.
bool deleteCalculation(std::int32_t broj) {
  const std::string shown = fw::format(std::int64_t{broj}, "n05");
  fw::Database& db = fw::threadDatabase();
  // The order matters: the posted check runs inside the same transaction as the removal, and the
  // commit comes last. The failing returns all lie before the commit.
  try {
    // The header and what its relations take along (its changes, its lines, the record of its
    // last run): all of them or none.
    fw::Transaction tx(db);
    // A posted calculation stays while its posting stands in the ledger.
    if (fw::execute(db, "UPDATE KAMOBR SET PROKNJIZEN=PROKNJIZEN WHERE BROJ=?", {std::int64_t{broj}}) > 0 &&
        postedNow(broj)) {
      // Reached only if the UPDATE above found the header, a write that leaves PROKNJIZEN as it
      // was. With no such header its count is 0, the posted check is skipped, and the fetch below
      // reports the missing record.
      errors().report("Obračun " + shown + " je proknjižen: briše se tek kad se njegovo knjiženje stornira.");
      return false;
    }
    fw::FileManager& fm = dormat::KAMOBR_FM();
    // Both start as Failed so that a step not reached does not count as done. If the header is
    // gone, `found` becomes NotFound and `removed` stays Failed.
    fw::Result found = fw::Result::Failed, removed = fw::Result::Failed;
    // Messages raised during the fetch and the removal are collected in `said`, so that one
    // message with the calculation's number can be reported afterwards.
    const dormat::HeldBack said = dormat::heldBack(fm, [&] {
      // The buffer is cleared before the key is set, so nothing of the previous record remains in
      // it. The removal acts on the fetched record and therefore runs only after an Ok.
      dormat::KAMOBR_DEF().clear();
      dormat::KAMOBR().BROJ = broj;
      found = fm.tryFetch("PO_BROJU");
      if (found == fw::Result::Ok) removed = fw::RelationManager(fm).remove();
    });
    // Tested before `removed`, which is also not Ok in this case; the other way round, a vanished
    // calculation would be reported as a failed deletion.
    if (found == fw::Result::NotFound) {
      errors().report("Obračun " + shown + " nije obrisan: više ne postoji.");
      return false;
    }
    // The reason shown is the file manager's own last error, or the last collected message when
    // that is blank.
    if (removed != fw::Result::Ok) {
      errors().report("Obračun " + shown + " nije obrisan, ništa nije promenjeno: " +
                      (fm.lastError().empty() ? said.last() : fm.lastError()));
      return false;
    }
    // Inside the try, so a commit that throws a DbError is reported as a failed deletion too.
    tx.commit();
    return true;
  } catch (const fw::DbError& e) {
    // The transaction object belongs to the try block and is already gone, uncommitted, when this
    // message is reported.
    errors().report("Obračun " + shown + " nije obrisan, ništa nije promenjeno: " + std::string(e.what()));
    return false;
  }
}

}  // namespace tolvex

// Runs the list until its window closes; the object and its cached states go with it.
extern "C" void BROWSEKAMOBR() { tolvex::BrowseKamobr().execute(); }
