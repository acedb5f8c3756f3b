// BrowseVirSerije and UnosSerijeVir: the series of payment orders, numbered as the highest number
// plus one, and the way into the orders of a series.
#include "payorders/series.h"

#include <string>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/browse.h"
#include "framework/ui/form.h"
#include "host/dormat/numbering.h"
#include "host/dormat/tables.h"
#include "payorders/checks.h"
#include "payorders/module.h"
#include "payorders/numbering.h"
#include "payorders/orders.h"

namespace pavren {

using namespace fw::ui;

namespace {

// ---- Window resources ----

const WindowResource& browseSerijeWindow() {
  using namespace browse_vir_serije;
  static const WindowResource& w =
      defineWindow("pavren$pavren001", "P46$QUICKWINDOW", "IZABERI SERIJU VIRMANA")
          .size(330, 206)
          .add(List, list("?BROWSE:1", "33R(2)|M~SERIJA~C(0)@n05@190L(2)|M~OPIS~@s50@80R(2)|M~DATUM~C(0)@D5@")
                         .orders({{"SER:PO_BROJU", Locator::Incremental}, {"SER:PO_OPISU", Locator::Incremental}})
                         .fields({"SER:BROJ", "SER:OPIS", "SER:DATUM"})
                         .withPopup({{"&OBRADA VIRMANA", ButtonObrada}})
                         .place(8, 20, 314, 152))
          .add(Select, button("?SELECT:2", "&Select").hidden())
          .add(Insert, button("?INSERT", "&Insert").hidden())
          .add(Change, button("?CHANGE", "&Change").hidden())
          .add(Delete, button("?DELETE", "&Delete").hidden())
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 4, 322, 172))
          .add(TabSerija, tab("?TAB:2", "Serija").in(CurrentTab))
          .add(TabOpis, tab("?TAB:3", "Opis").in(CurrentTab))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .add(ButtonObrada, button("?BUTTONNORECORDS", "&OBRADA VIRMANA").place(8, 182, 314, 16))
          .help("Serije virmana: nalozi koji se pripremaju, štampaju i šalju banci zajedno. Insert dodaje seriju "
                "(broj ostavljen prazan dobija sledeći slobodan), Enter je menja, Delete je briše zajedno sa "
                "nalozima. Kartice Serija i Opis biraju redosled; kucanje broja ili opisa traži seriju. OBRADA "
                "VIRMANA (i desni taster miša) otvara naloge izabrane serije. Esc zatvara prozor.")
          .done();
  return w;
}

const WindowResource& unosSerijeWindow() {
  using namespace unos_serije_vir;
  static const WindowResource& w =
      defineWindow("pavren$pavren002", "P1$QUICKWINDOW", "Update the SERIJE File")
          .size(250, 96)
          .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 242, 68))
          .add(Tab1, tab("?Tab:1", "General").in(CurrentTab))
          .add(PromptBroj, prompt("BROJ").in(Tab1).place(10, 22, 36, 10))
          .add(Broj, entry("?SER:BROJ", "SER:BROJ", "n05").skip().in(Tab1).place(50, 22, 30, 10))
          .add(PromptDatum, prompt("DATUM").in(Tab1).place(10, 36, 36, 10))
          .add(Datum, entry("?SER:DATUM", "SER:DATUM", "D5").in(Tab1).place(50, 36, 44, 10))
          .add(PromptOpis, prompt("OPIS").in(Tab1).place(10, 50, 36, 10))
          .add(Opis, entry("?SER:OPIS", "SER:OPIS", "s50").in(Tab1).place(50, 50, 188, 10))
          .add(Ok, button("?OK", "&OK").isDefault().noEnterMove().place(140, 76, 50, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").noEnterMove().place(194, 76, 50, 16))
          .add(Help, button("?HELP", "&Help").hidden().noEnterMove())
          .help("Serija virmana: datum i opis. Broj nove serije ostavite prazan: pri upisu dobija sledeći broj posle "
                "najvećeg. Otkucan broj koji već postoji se odbija. Ctrl+H vraća vrednost polja iz poslednje upisane "
                "serije, OK upisuje, Esc odustaje.")
          .done();
  return w;
}

[[maybe_unused]] const bool resources = fw::ui::declareResources([] {
  browseSerijeWindow();
  unosSerijeWindow();
});

std::string seriesNumber() { return fw::format(std::int64_t{dormat::SERIJE().BROJ}, "n05"); }

// ---- BrowseVirSerije ----

class BrowseVirSerije : public WindowManager {
 public:
  BrowseVirSerije()
      : WindowManager("BrowseVirSerije", browseSerijeWindow(), {fw::withRelated(dormat::SERIJE_FM())},
                      pavren::errors(), pavren::settings()) {
    using namespace browse_vir_serije;
    brw_.sortByTabs(CurrentTab, {{TabOpis, 2}}, 1);  // by description on "Opis", otherwise by number
    brw_.setUpdate(1, Insert, Change, Delete);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    brw_.disableWhenEmpty({ButtonObrada});
    brw_.setLayouts("pavren");
  }

 protected:
  void takeAccepted(int control) override {
    if (control != browse_vir_serije::ButtonObrada || !brw_.loadSelected()) return;
    IZRADA();
    reset(true);
    select(browse_vir_serije::List);
  }
  void callProcedure(int number) override {
    if (number == 1) UNOSSERIJEVIR();
  }

 private:
  BrowseClass brw_{*this, browse_vir_serije::List, dormat::SERIJE_FM()};
};

// ---- UnosSerijeVir ----

class UnosSerijeVir : public FormManager {
 public:
  UnosSerijeVir()
      : FormManager("UnosSerijeVir", unosSerijeWindow(), {fw::withRelated(dormat::SERIJE_FM())}, pavren::errors(),
                    pavren::settings(), dormat::SERIJE_FM(), unos_serije_vir::Ok, unos_serije_vir::Cancel,
                    TitleStyle::Record) {}

 protected:
  bool openTables() override { return numbering_.open(request == fw::REQ_INSERT); }
  void closeTables() override { numbering_.close(); }
  bool init() override {
    original_ = dormat::SERIJE().BROJ;
    if (!FormManager::init()) return false;
    if (request == fw::REQ_INSERT) setTitle(window().title + "  (New)");
    if (request == fw::REQ_CHANGE) setTitle(window().title + "  (" + std::to_string(dormat::SERIJE().BROJ) + ")");
    return true;
  }
  bool validate() override;
  fw::Result write() override;
  bool keepsItsOrders();
  bool confirmDelete() override {
    setTitle("  (" + std::to_string(dormat::SERIJE().BROJ) + ")");
    const std::string opis = fw::trim(dormat::SERIJE().OPIS.str());
    const std::string series = "Serija " + seriesNumber() + (opis.empty() ? "" : " „" + opis + "“");
    return confirmDeleteByRelations(file(), errors(), series, {{"VIRMANI", "nalog", "naloga"}},
                                    "Da li zaista želite da obrišete seriju " + seriesNumber() + "?");
  }

 private:
  bool allocate() {
    auto n = numbering_.nextSeries();
    if (!n) return false;
    dormat::SERIJE().BROJ = *n;
    allocated_ = *n;
    display(unos_serije_vir::Broj);
    return true;
  }

  FormNumbering numbering_{errors()};
  std::int16_t allocated_ = 0;  // the number this form gave the new series, 0 before it gave one
  std::int16_t original_ = 0;   // the number of the series changed
};

bool UnosSerijeVir::validate() {
  using namespace unos_serije_vir;
  if (request == fw::REQ_CHANGE) return keepsItsOrders();
  if (request != fw::REQ_INSERT) return true;
  // A typed number beyond what the field holds is refused before it is taken for another.
  const auto typed = fw::parse(fw::trim(window().at(Broj).screen), "n05");
  if (typed && (fw::toInt(*typed) < 0 || fw::toInt(*typed) > kHighestNumber)) {
    frontEnd().beep();
    fw::ui::message("Broj serije može biti najviše " + std::to_string(kHighestNumber) + ".");
    select(Broj);
    return false;
  }
  // Left empty, or the number this form gave it earlier: the next free number, read now.
  if (dormat::SERIJE().BROJ == 0 || dormat::SERIJE().BROJ == allocated_) return allocate();
  const auto found = countWhere(file(), {{"BROJ", std::int64_t{dormat::SERIJE().BROJ}}}, errors());
  if (!found) return false;
  if (*found > 0) {
    frontEnd().beep();
    fw::ui::message("Serija sa tim rednim brojem već postoji!");
    select(Cancel);
    return false;
  }
  return true;
}

// The orders of a series carry its number: a series that has orders keeps it.
bool UnosSerijeVir::keepsItsOrders() {
  if (dormat::SERIJE().BROJ == original_) return true;
  const auto orders = countWhere(dormat::VIRMANI_FM(), {{"BROJ", std::int64_t{original_}}}, errors());
  if (!orders) return false;
  if (*orders == 0) return true;
  fw::ui::message("Serija " + fw::format(std::int64_t{original_}, "n05") + " ima " + counted(*orders, "nalog", "naloga") +
                  "; njen broj ne može da se promeni dok ih ima.");
  select(unos_serije_vir::Broj);
  return false;
}

// A number the form gave the series that another user has taken meanwhile is given anew; a typed
// number is written as it is and a duplicate refused.
fw::Result UnosSerijeVir::write() {
  if (request != fw::REQ_INSERT || allocated_ == 0 || dormat::SERIJE().BROJ != allocated_) return FormManager::write();
  return dormat::insertRenumbering(file(), [this] { return allocate(); });
}

}  // namespace
}  // namespace pavren

extern "C" void BROWSEVIRSERIJE() { pavren::BrowseVirSerije().execute(); }
extern "C" void UNOSSERIJEVIR() { pavren::UnosSerijeVir().execute(); }
