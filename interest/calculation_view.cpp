// VidiObracunKAM: the interest lines the engine wrote for one calculation, one per period with its
// rates, base and interest, the total interest under them, and the calculation's printout.
#include "interest/calculation_view.h"

#include "framework/ui/browse.h"
#include "host/dormat/tables.h"
#include "interest/engine.h"
#include "interest/freshness.h"
#include "interest/module.h"
#include "interest/procedures.h"
#include "interest/reports.h"

namespace tolvex {

using namespace fw::ui;
using fw::REQ_CHANGE, fw::REQ_INSERT, fw::REQ_SELECT, fw::REQ_VIEW, fw::RESP_CANCELLED, fw::RESP_COMPLETED;

// Shows the stored interest lines of one calculation, the one whose header the caller has left in
// the KAMOBR buffer with its partner in NAZIVI. VIDIOBRACUNKAM runs a VidiObracun over the window
// described here, and the list takes its range from that buffer's BROJ. Three window locals carry
// what no table field holds: STAVKA is set for each row, UKKAM when totals are due, STANJE on a
// refill. The constructor wires these callbacks to the browse, so the window's methods meet only
// through the locals and the record buffers.
const WindowResource& vidiObracunWindow() {
  using namespace vidi_obracun;
  // The static is initialised on the first call only, and later calls return the same description.
  // BROJ and RECNO close the field list without a column of their own: the format string describes
  // eight columns, matched in order by the first eight fields.
  static const WindowResource& w =
      defineWindow("tolvex$tolvex002", "P21$QUICKWINDOW", "OBRAČUN KAMATE")
          .size(564, 224)
          .local("UKKAM", fw::FieldType::Real)
          .local("STAVKA", fw::FieldType::Text, 20)
          .local("STANJE", fw::FieldType::Text, 120)
          .add(List, list("?BROWSE:1",
                          "46C|M~OD DANA~@D5@51C|M~DO DANA~@D5@[64R(2)|M~DNEVNA~C(44)@n15.6@64R(2)|M~MESECNA~C(0)@n15.6@"
                          "72R(2)|M~GODISNJA~C(0)@n17.4@]|M~K A M A T N A  S T O P A  (%)~76R(2)|M~OSNOVICA~C(0)@n-17.2@"
                          "76R(2)|M~KAMATA~C(0)@n-17.2@80L(2)|M~STAVKA~@s20@")
                         .orders({{"KAMSTA:PO_BROJU", Locator::Step}})
                         .fields({"KAMSTA:ODDANA", "KAMSTA:DODANA", "KAMSTA:D_STOPA", "KAMSTA:M_STOPA", "KAMSTA:G_STOPA",
                                  "KAMSTA:IZNOS", "KAMSTA:KAMATA", "STAVKA", "KAMSTA:BROJ", "KAMSTA:RECNO"})
                         .withPopup({{"&ISPIS", ButtonIspis}})
                         .place(8, 36, 548, 150))
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 20, 556, 172))
          .add(Tab1, tab("?TAB:2", "&1) BROJ").in(CurrentTab))
          .add(Broj, string("KAMOBR:BROJ").flag(Bold).place(8, 6, 30, 10))
          .add(NaDan, label("na dan").place(42, 6, 30, 10))
          .add(Datum, string("KAMOBR:DATUM").flag(Bold).place(74, 6, 40, 10))
          .add(Naziv, string("NAZ:NAZIV1").flag(Bold).place(120, 6, 200, 10))
          .add(ButtonIspis, button("?BUTTONNORECORDS", "&ISPIS").place(8, 198, 60, 16))
          .add(UkKam, string("?UKKAM", "UKKAM", "n-17.2").flag(Right | Bold).place(381, 196, 76, 10))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .add(Stanje, string("?STANJE", "STANJE", "s120").flag(Bold).place(74, 200, 300, 10))
          .help("Kamata obračuna po periodima: od i do dana, dnevna, mesečna i godišnja stopa, osnovica i "
                "kamata; uplate (kod obračuna sa uplatama prvo na kamatu) sa onim što su pokrile. Ispod liste "
                "ukupna kamata i kada je obračun izračunat, ili da nije ažuran jer su mu posle toga izmenjeni "
                "zaglavlje, promene ili kamatne stope. ISPIS štampa obračun (pregled, štampač ili PDF); obračun "
                "koji nije ažuran prvo se ponovo izračunava. Esc zatvara prozor.")
          .done();
  return w;
}

namespace {

// The callbacks capture `this` and the browse is given `*this`, so an object of this class must
// stay where it was built for as long as its window runs.
class VidiObracun : public WindowManager {
 public:
  VidiObracun()
      : WindowManager(declared(VIDIOBRACUNKAM).window(), {fw::withRelated(dormat::KAMOBR_FM()), dormat::NAZIVI_FM()},
                      tolvex::errors(), tolvex::settings()) {
    using namespace vidi_obracun;
    // A function rather than a number, so that BROJ is read from the KAMOBR buffer when the browse
    // asks for it.
    brw_.addRange([] { return fw::Value{std::int64_t{dormat::KAMOBR().BROJ}}; });
    brw_.setClose(Close);
    brw_.disableWhenEmpty({ButtonIspis});
    brw_.setLayouts("tolvex", {{1, 1}});
    brw_.onTotals = [this] { total(); };
    // Columns count from 1: OD DANA is 1, the three rates are 3 to 5, OSNOVICA is 6 and KAMATA 7.
    // A column put in before KAMATA moves this number.
    brw_.setTotalColumns({7});  // UKKAM under the list
    brw_.onRefill = [this] { showState(); };
    // What a payment covered is said in words; an interest line says nothing more.
    brw_.onRow = [this] { local("STAVKA") = std::string(paymentWords(dormat::KAMSTA().DUGPOT.str())); };
  }

 protected:
  // With no line to load the print is not started.
  void takeAccepted(int control) override {
    if (control != vidi_obracun::ButtonIspis || !brw_.loadSelected()) return;
    ISPISOBRACUNAKAM();
    reset();
    select(vidi_obracun::List);
  }

 private:
  // The interest of every line of the calculation, also of those off the page.
  void total() {
    // Stays 0 when the read fails, so the failure is reported and the window still shows a total,
    // 0.00.
    double sum = 0;
    try {
      sum = brw_.view().sums({dormat::KAMSTA_DEF().fieldOf("KAMATA")})[0];
    } catch (const fw::DbError& e) {
      fw::tableFailed(errors(), fw::msg::ReadFailed, dormat::KAMSTA_DEF(), e.what());
    }
    local("UKKAM") = sum;
    display(vidi_obracun::UkKam);
  }

  // When the lines were computed, or that they are no longer what the calculation gives.
  void showState() {
    // A failed check is put into words in STANJE instead of being thrown on, so the lines remain
    // viewable without a known state.
    try {
      local("STANJE") = calculationState(dormat::KAMOBR()).sentence();
    } catch (const fw::DbError& e) {
      local("STANJE") = std::string("Ne zna se da li je obračun ažuran: ") + e.what();
    }
    display(vidi_obracun::Stanje);
  }

  // Initialised after the WindowManager base and before the constructor's body, which can
  // therefore configure it.
  BrowseClass brw_{*this, vidi_obracun::List, dormat::KAMSTA_FM()};
};

}  // namespace
}  // namespace tolvex

// The temporary window object lives until execute returns, which keeps its callbacks valid
// throughout.
extern "C" void VIDIOBRACUNKAM() { tolvex::VidiObracun().execute(); }
