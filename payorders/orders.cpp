// Izrada: the working window of a series of payment orders. It lists the orders with their total
// and count, narrows them with a query, and starts the prints and the e-bank exports.
#include "payorders/orders.h"

#include "framework/ui/browse.h"
#include "framework/ui/query.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "payorders/ebank_export.h"
#include "payorders/module.h"
#include "payorders/open_invoices.h"
#include "payorders/order_form.h"
#include "payorders/procedures.h"
#include "payorders/reports.h"

namespace pavren {

using namespace fw::ui;

// Shows the payment orders of one series and turns its buttons into queries, prints and exports.
// The window resource declares the controls, and the browse in Izrada fills the list, limited to
// the series number in the SERIJE buffer, which is read here and not set. Whenever the browse asks
// for totals, the sum and count under the list are computed anew and kept in two window locals. A
// print or export button first puts the list's query and the highlighted order where the called
// procedures can reach them, then refreshes the window. Editing an order is left to UNOSVIRMANA.
const WindowResource& izradaWindow() {
  using namespace izrada;
  // Built at the first call and shared by later ones. The list format has five columns for nine
  // fields, so the fields from VIR:S2 on have no column of their own.
  static const WindowResource& w =
      defineWindow("pavren$pavren001", "P68$QUICKWINDOW", "LISTA VIRMANA")
          .size(504, 234)
          .local("UKUPNO", fw::FieldType::Real)
          .local("UKVIRMANA", fw::FieldType::Long)
          .add(List, list("?BROWSE:1",
                          "134L(2)|M~Primalac~@s30@94L(2)|M~Tekući račun~L(0)@s20@137L(2)|M~Svrha~@s30@40R(2)|M~Valuta~"
                          "C(0)@D5@64R(2)|M~IZNOS~C(0)@n16.2@")
                         .orders({{"VIR:PO_RB", Locator::Incremental}})
                         .fields({"VIR:P1", "VIR:RACUNP", "VIR:S1", "VIR:DATUMV", "VIR:IZNOS", "VIR:S2", "VIR:S3",
                                  "VIR:BROJ", "VIR:RB"})
                         .withPopup({{"&HALCOM", ButtonHalcom}, {"&OFFICE", ButtonOffice},
                                     {"IZ OTVORENIH S&TAVKI", ButtonOtvorene}})
                         .place(8, 34, 488, 144))
          .add(Select, button("?SELECT:2", "&Select").hidden())
          .add(Insert, button("?INSERT:3", "&Insert").hidden())
          .add(Change, button("?CHANGE:3", "&Change").hidden())
          .add(Delete, button("?DELETE:3", "&Delete").hidden())
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 4, 496, 178))
          .add(Tab1, tab("?TAB:2", "Serija").in(CurrentTab))
          .add(SerBroj, string("SER:BROJ").flag(Bold).place(10, 20, 30, 10))
          .add(SerOpis, string("SER:OPIS").flag(Bold).place(44, 20, 250, 10))
          .add(Ukupno, string("?UKUPNO", "UKUPNO", "n-15.2B").flag(Right | Bold).place(394, 190, 102, 10))
          .add(ButtonSpisak, button("?BUTTON10", "S&PISAK").place(416, 210, 80, 16))
          .add(ButtonJedan, button("?BUTTON9", "ISPIS &SELEKTOVANOG VIRMANA").place(8, 210, 150, 16))
          .add(ButtonSerija, button("?BUTTON8", "ISPIS S&ERIJE VIRMANA").place(8, 188, 150, 16))
          .add(ButtonHalcom, button("?BUTTONNORECORDS", "&HALCOM").place(164, 210, 74, 16))
          .add(ButtonOffice, button("?BUTTONNORECORDS:2", "&OFFICE").place(242, 210, 74, 16))
          .add(ButtonUpit, button("?QUERY", "&UPIT").place(326, 210, 86, 16))
          .add(Ukvirmana, string("?UKVIRMANA", "UKVIRMANA", "n4").flag(Right | Bold).place(340, 190, 40, 10))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .add(ButtonOtvorene, button("?OTVORENE", "IZ OTVORENIH S&TAVKI").skip().place(164, 188, 150, 16))
          .help("Nalozi jedne serije, sa ukupnim iznosom i brojem naloga ispod liste. Insert dodaje nalog, Enter ga "
                "menja, Delete briše; kucanje broja traži nalog, klik na zaglavlje kolone ređa po njoj. UPIT sužava "
                "listu (na primer iznos > 1000); zbir, broj i izvoz HALCOM i OFFICE idu samo na naloge koji ostanu. "
                "ISPIS SELEKTOVANOG VIRMANA štampa izabrani nalog, ISPIS SERIJE VIRMANA i SPISAK celu seriju.\n"
                "Alt+T (IZ OTVORENIH STAVKI) pravi naloge od otvorenih računa dobavljača iz knjiga. Desni taster miša "
                "otvara meni liste, Esc zatvara prozor.")
          .done();
  return w;
}

namespace {

std::vector<QueryField> queryFields() {
  // The same nine fields as in the list, so an order can also be found by values without a column,
  // such as Svrha (2).
  return {queryField("VIR:P1", "Primalac"),      queryField("VIR:RACUNP", "Tekući račun"),
          queryField("VIR:S1", "Svrha (1)"),     queryField("VIR:DATUMV", "Datum valute"),
          queryField("VIR:IZNOS", "Iznos"),      queryField("VIR:S2", "Svrha (2)"),
          queryField("VIR:S3", "Svrha (3)"),     queryField("VIR:BROJ", "Serija"),
          queryField("VIR:RB", "Broj naloga")};
}

class Izrada : public WindowManager {
 public:
  Izrada()
      : WindowManager(declared(IZRADA).window(), {fw::withRelated(dormat::SERIJE_FM())}, pavren::errors(),
                      pavren::settings()) {
    using namespace izrada;
    setCalls({UNOSVIRMANA});
    // Given as a function, so the series number is read when the list needs it, not while the
    // window is being constructed.
    brw_.addRange([] { return fw::Value{std::int64_t{dormat::SERIJE().BROJ}}; });
    brw_.setUpdate(UNOSVIRMANA, Insert, Change, Delete);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    // Only the exports are switched off by an empty list. The print buttons stay enabled, which is
    // the case highlighted() provides for.
    brw_.disableWhenEmpty({ButtonHalcom, ButtonOffice});
    brw_.setLayouts("pavren");
    brw_.onTotals = [this] { totals(); };
    // Counted from 1 in the list's fields: P1, RACUNP, S1, DATUMV, IZNOS. Moving VIR:IZNOS there
    // means changing this number too.
    brw_.setTotalColumns({5});  // UKUPNO under the list
  }

 protected:
  void takeAccepted(int control) override;
 private:
  // The sum and the number of the orders the list holds (its range and query), counted by the
  // database; a failed read leaves them as they were (the list reports it).
  void totals() {
    try {
      // Sum and count come from one call and are stored only after it returns, so the two belong
      // to the same reading.
      const fw::View::Totals t = brw_.view().totals(dormat::VIRMANI_DEF().fieldOf("IZNOS"));
      local("UKUPNO") = t.sum;
      local("UKVIRMANA") = t.count;
    } catch (const fw::DbError&) {
    }
    display(izrada::Ukupno);
    display(izrada::Ukvirmana);
  }
  // The highlighted order in the buffers; with an empty list an order of this series that does not
  // exist, so a print finds nothing rather than an order of another series.
  void highlighted() {
    if (brw_.loadSelected()) return;
    // Clearing comes first: it drops what an earlier order left in the buffer, and would wipe BROJ
    // if it ran after the assignment.
    dormat::VIRMANI_DEF().clear();
    dormat::VIRMANI().BROJ = dormat::SERIJE().BROJ;
  }

  BrowseClass brw_{*this, izrada::List, dormat::VIRMANI_FM()};
  // Declared after brw_ because it is constructed with a reference to it, and members are built in
  // declaration order.
  QueryForm upit_{*this, brw_, queryFields()};
};

void Izrada::takeAccepted(int control) {
  using namespace izrada;
  dormat::Globals& g = dormat::G();
  // ButtonJedan is left out, since it prints just the highlighted order and needs no query.
  if (control == ButtonSpisak || control == ButtonSerija || control == ButtonHalcom || control == ButtonOffice)
    g.QUERYRESULT = brw_.query();
  switch (control) {
    case ButtonUpit:
      upit_.askAndApply();
      // Stored again because the dialog may have changed the query since it was last saved.
      g.QUERYRESULT = brw_.query();
      break;
    case ButtonOtvorene:
      IZOTVORENIHSTAVKI();
      reset(true);
      break;
    case ButtonSpisak:
    case ButtonJedan:
    case ButtonSerija:
    case ButtonHalcom:
    case ButtonOffice: {
      update();
      // Must precede the calls below: the print procedures take no arguments, so the order reaches
      // them through the buffers.
      highlighted();
      // The exports receive the figures held for display under the list, as totals() last stored
      // them, not a fresh count.
      const auto listed = static_cast<std::int32_t>(fw::toInt(local("UKVIRMANA")));
      const double total = fw::toReal(local("UKUPNO"));
      if (control == ButtonSpisak) ISPISTRAKE();
      if (control == ButtonJedan) ISPISVIRMANA1V();
      if (control == ButtonSerija) ISPISVIRMANAV();
      if (control == ButtonHalcom) EXPORTVIR2HALCOM(listed, total);
      if (control == ButtonOffice) EXPORTVIR2OFFICE(listed, total);
      reset(true);
      break;
    }
    default:
      // Other controls leave here, so the focus returns to the list only after one of the buttons
      // handled above.
      return;
  }
  select(List);
}

}  // namespace
}  // namespace pavren

// Each call builds a new window object, which lives until execute() returns.
extern "C" void IZRADA() { pavren::Izrada().execute(); }
