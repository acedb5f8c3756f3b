// BrowseVirSerije and UnosSerijeVir: the series of payment orders, numbered as the highest number
// plus one, and the way into the orders of a series.
#include "payorders/procedures.h"
#include "payorders/series.h"

#include <string>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/browse.h"
#include "framework/ui/form.h"
#include "host/dormat/globals.h"
#include "host/dormat/numbering.h"
#include "host/dormat/records.h"
#include "host/dormat/tables.h"
#include "payorders/checks.h"
#include "payorders/exports.h"
#include "payorders/module.h"
#include "payorders/numbering.h"
#include "payorders/orders.h"

namespace pavren {

using namespace fw::ui;

// ---- Window resources ----

const WindowResource& browseVirSerijeWindow() {
  using namespace browse_vir_serije;
  // The window is built on the first call and the same object is returned afterwards. The four
  // column formats of the list string pair by position with the four entries of fields(), so a
  // column is added or moved in both places. The positions in orders() count too: the browse picks
  // the second one for the "Opis" tab.
  static const WindowResource& w =
      defineWindow("pavren$pavren001", "P46$QUICKWINDOW", "IZABERI SERIJU VIRMANA")
          .size(410, 206)
          .local("IZVEZENO", fw::FieldType::Text, 20)
          .add(List, list("?BROWSE:1",
                          "33R(2)|M~SERIJA~C(0)@n05@190L(2)|M~OPIS~@s50@50R(2)|M~DATUM~C(0)@D5@70L(2)|M~IZVEZENO~@s20@")
                         .orders({{"SER:PO_BROJU", Locator::Incremental}, {"SER:PO_OPISU", Locator::Incremental}})
                         .fields({"SER:BROJ", "SER:OPIS", "SER:DATUM", "IZVEZENO"})
                         .withPopup({{"&OBRADA VIRMANA", ButtonObrada}, {"&KOPIRAJ SERIJU", ButtonKopiraj}})
                         .place(8, 20, 394, 152))
          .add(Select, button("?SELECT:2", "&Select").hidden())
          .add(Insert, button("?INSERT", "&Insert").hidden())
          .add(Change, button("?CHANGE", "&Change").hidden())
          .add(Delete, button("?DELETE", "&Delete").hidden())
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 4, 402, 172))
          .add(TabSerija, tab("?TAB:2", "Serija").in(CurrentTab))
          .add(TabOpis, tab("?TAB:3", "Opis").in(CurrentTab))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .add(ButtonObrada, button("?BUTTONNORECORDS", "&OBRADA VIRMANA").place(8, 182, 290, 16))
          .add(ButtonKopiraj, button("?BUTTONNORECORDS:2", "&KOPIRAJ SERIJU").skip().place(302, 182, 100, 16))
          .help("Serije virmana: nalozi koji se pripremaju, štampaju i šalju banci zajedno. Insert dodaje seriju "
                "(broj ostavljen prazan dobija sledeći slobodan), Enter je menja, Delete je briše zajedno sa "
                "nalozima. Kartice Serija i Opis biraju redosled; kucanje broja ili opisa traži seriju. IZVEZENO "
                "kaže kada je serija poslednji put izvezena za e-banking i u kom obliku. OBRADA VIRMANA (i desni "
                "taster miša) otvara naloge izabrane serije.\n"
                "Alt+K (KOPIRAJ SERIJU) pravi novu seriju sa istim nalozima (kirija, režije, porezi) i datumom valute "
                "koji upišete. Esc zatvara prozor.")
          .done();
  return w;
}

// Date and description are locals of the window, not fields of SERIJE, so typing here leaves the
// buffer with the source series until copy() builds the new record.
const WindowResource& kopirajSerijuVirWindow() {
  using namespace kopiraj_seriju_vir;
  static const WindowResource& w =
      defineWindow("pavren$pavren002", "KOPIRAJ$FORM", "KOPIRANJE SERIJE VIRMANA")
          .size(250, 62)
          .local("DATUM", fw::FieldType::Date)
          .local("OPIS", fw::FieldType::Text, 50)
          .add(PromptDatum, prompt("&Datum valute:").place(8, 8, 56, 10))
          .add(Datum, entry("?DATUM", "DATUM", "D6").required().place(68, 8, 50, 10))
          .add(PromptOpis, prompt("O&pis:").place(8, 22, 56, 10))
          .add(Opis, entry("?OPIS", "OPIS", "s50").place(68, 22, 174, 10))
          .add(Ok, button("?OK", "&U redu").isDefault().withIcon("WAOK.ICO").noEnterMove().place(136, 40, 52, 16))
          .add(Cancel, button("?CANCEL", "&Otkaži").withIcon("WACANCEL.ICO").noEnterMove().place(192, 40, 52, 16))
          .help("Nova serija sa nalozima izabrane serije: isti primaoci, računi, iznosi, svrhe i pozivi na broj, a "
                "datum valute svakog naloga i datum serije su datum koji upišete. Opis se predlaže iz stare serije.\n"
                "Enter prelazi na sledeće polje; Enter na „U redu“ pravi seriju, Esc odustaje.")
          .done();
  return w;
}

// Unlike the copying window, the entries name SERIJE fields themselves, so validate() and write()
// read the number from the record buffer.
const WindowResource& unosSerijeVirWindow() {
  using namespace unos_serije_vir;
  static const WindowResource& w =
      defineWindow("pavren$pavren002", "P1$QUICKWINDOW", "Update the SERIJE File")
          .size(250, 96)
          .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 242, 68))
          .add(Tab1, tab("?Tab:1", "General").in(CurrentTab))
          .add(PromptBroj, prompt("BROJ").in(Tab1).place(10, 22, 36, 10))
          .add(Broj, entry("SER:BROJ").skip().in(Tab1).place(50, 22, 30, 10))
          .add(PromptDatum, prompt("DATUM").in(Tab1).place(10, 36, 36, 10))
          .add(Datum, entry("SER:DATUM").in(Tab1).place(50, 36, 44, 10))
          .add(PromptOpis, prompt("OPIS").in(Tab1).place(10, 50, 36, 10))
          .add(Opis, entry("SER:OPIS").in(Tab1).place(50, 50, 188, 10))
          .add(Ok, button("?OK", "&OK").isDefault().noEnterMove().place(140, 76, 50, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").noEnterMove().place(194, 76, 50, 16))
          .add(Help, button("?HELP", "&Help").hidden().noEnterMove())
          .help("Serija virmana: datum i opis. Broj nove serije ostavite prazan: pri upisu dobija sledeći broj posle "
                "najvećeg. Otkucan broj koji već postoji se odbija. Ctrl+H vraća vrednost polja iz poslednje upisane "
                "serije, OK upisuje, Esc odustaje.")
          .done();
  return w;
}

namespace {

// Reads the SERIJE buffer, so the series meant must already be loaded there. It uses the same
// picture as the number column of the list.
std::string seriesNumber() { return fw::format(std::int64_t{dormat::SERIJE().BROJ}, "n05"); }

// ---- BrowseVirSerije ----

class BrowseVirSerije : public WindowManager {
 public:
  BrowseVirSerije()
      : WindowManager(declared(BROWSEVIRSERIJE).window(), {fw::withRelated(dormat::SERIJE_FM())}, pavren::errors(),
                      pavren::settings()) {
    using namespace browse_vir_serije;
    setCalls({UNOSSERIJEVIR});
    // The 2 is the position of SER:PO_OPISU in the list's orders() and the closing 1 that of
    // SER:PO_BROJU.
    brw_.sortByTabs(CurrentTab, {{TabOpis, 2}}, 1);  // by description on "Opis", otherwise by number
    brw_.setUpdate(UNOSSERIJEVIR, Insert, Change, Delete);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    brw_.disableWhenEmpty({ButtonObrada, ButtonKopiraj});
    brw_.setLayouts("pavren");
    // When the series went to the bank last, and in which layout.
    brw_.onRow = [this] {
      // Runs for the series in the buffer as its row is made. The local is assigned in both cases,
      // so a series without an export gets an empty cell and not the mark of the row before.
      const auto last = lastExportOf(dormat::SERIJE().BROJ, errors());
      local("IZVEZENO") = last ? exportMark(*last) : std::string();
    };
  }

 protected:
  // The popup items of the list carry the same control numbers as the two buttons, so both ways in
  // are handled here.
  void takeAccepted(int control) override {
    using namespace browse_vir_serije;
    // The tests run left to right, so a row is loaded only for these two controls. The called
    // procedures take their series from the SERIJE buffer, which is why nothing goes on when no
    // row could be loaded.
    if ((control != ButtonObrada && control != ButtonKopiraj) || !brw_.loadSelected()) return;
    if (control == ButtonObrada) {
      IZRADA();
      // The e-bank exports are started from the orders window, so the IZVEZENO marks may be out of
      // date on return and the rows are read again.
      reset(true);
    } else {
      KOPIRAJSERIJUVIR();
      // The outcome and the new record are both taken before reset(): refilling the list runs
      // onRow, which works on the SERIJE buffer, so afterwards the buffer need no longer hold the
      // new series.
      const bool copied = dormat::G().GLOBALRESPONSE == fw::RESP_COMPLETED;
      const dormat::SerijeRecord made = dormat::SERIJE();
      reset(true);
      if (copied) {  // on the new series
        // positionOnBuffer() looks for the series in the buffer, so the saved record has to be put
        // back first. After a cancelled copy this is skipped.
        dormat::SERIJE() = made;
        brw_.positionOnBuffer();
      }
    }
    select(List);
  }
 private:
  BrowseClass brw_{*this, browse_vir_serije::List, dormat::SERIJE_FM()};
};

// ---- UnosSerijeVir ----

class UnosSerijeVir : public FormManager {
 public:
  UnosSerijeVir()
      : FormManager(declared(UNOSSERIJEVIR).window(), {fw::withRelated(dormat::SERIJE_FM())}, pavren::errors(),
                    pavren::settings(), dormat::SERIJE_FM(), unos_serije_vir::Ok, unos_serije_vir::Cancel,
                    TitleStyle::Record) {}

 protected:
  // Only a new series needs a number given, so numbering is asked for on insert alone.
  bool openTables() override { return numbering_.open(request == fw::REQ_INSERT); }
  void closeTables() override { numbering_.close(); }
  bool init() override {
    // Taken before the form is shown, because the user types over the same buffer field.
    // keepsItsOrders() needs the old number both to see a change and to count the orders.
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
    // Trimmed so that a description of blanks counts as empty and the question shows the number
    // without a pair of empty quotes.
    const std::string opis = fw::trim(dormat::SERIJE().OPIS.str());
    const std::string series = "Serija " + seriesNumber() + (opis.empty() ? "" : " „" + opis + "“");
    return dormat::confirmDeleteByRelations(file(), errors(), series,
                                            "Da li zaista želite da obrišete seriju " + seriesNumber() + "?");
  }

 private:
  // Puts the next number in the buffer, in allocated_ and on the screen together. The first two
  // must agree, since validate() and write() tell a given number from a typed one by comparing
  // them. When no number can be had, all three stay as they were and the save stops.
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

// A change is checked only against the orders of the series. An insert passes the range test
// first, then either gets a number or has its typed one looked up in PO_BROJU.
bool UnosSerijeVir::validate() {
  using namespace unos_serije_vir;
  if (request == fw::REQ_CHANGE) return keepsItsOrders();
  if (request != fw::REQ_INSERT) return true;
  // A typed number beyond what the field holds is refused before it is taken for another.
  const auto typed = fw::parse(fw::trim(window().at(Broj).screen), "n05");
  // The test reads the text on the screen because the buffer may no longer show what was typed: in
  // a sixteen-bit integer 70000 becomes 4464. Text that gives no number passes on to the tests
  // below.
  if (typed && (fw::toInt(*typed) < 0 || fw::toInt(*typed) > kHighestNumber)) {
    frontEnd().beep();
    fw::ui::message("Broj serije može biti najviše " + std::to_string(kHighestNumber) + ".");
    select(Broj);
    return false;
  }
  // Left empty, or the number this form gave it earlier: the next free number, read now.
  if (dormat::SERIJE().BROJ == 0 || dormat::SERIJE().BROJ == allocated_) return allocate();
  // Reached only with a number the user chose. If the form gave 12 and the user typed 9 over it, 9
  // is looked up here; had 12 been left, a fresh number would have been read above.
  return dormat::keyFree(*this, "PO_BROJU", Cancel);
}

// The orders of a series carry its number: a series that has orders keeps it.
bool UnosSerijeVir::keepsItsOrders() {
  if (dormat::SERIJE().BROJ == original_) return true;
  // Counted under original_, since the buffer already holds the new number and the orders still
  // carry the old one.
  const auto orders = dormat::countWhere(dormat::VIRMANI_FM(), {{"BROJ", std::int64_t{original_}}}, errors());
  // No count is not the same as zero: when the orders could not be counted, the change is refused.
  if (!orders) return false;
  if (*orders == 0) return true;
  fw::ui::message("Serija " + fw::format(std::int64_t{original_}, "n05") + " ima " + dormat::VIRMANI_DEF().counted(*orders) +
                  "; njen broj ne može da se promeni dok ih ima.");
  select(unos_serije_vir::Broj);
  return false;
}

// A number the form gave the series that another user has taken meanwhile is given anew; a typed
// number is written as it is and a duplicate refused.
fw::Result UnosSerijeVir::write() {
  // With 12 given and 12 still in the buffer, the insert may renumber. With 40 typed, the buffer
  // differs from allocated_ and the ordinary write is used, so a number the user chose is not
  // replaced silently.
  if (request != fw::REQ_INSERT || allocated_ == 0 || dormat::SERIJE().BROJ != allocated_) return FormManager::write();
  return dormat::insertRenumbering(file(), [this] { return allocate(); });
}

// ---- KopirajSerijuVir ----

class KopirajSerijuVir : public WindowManager {
 public:
  KopirajSerijuVir()
      : WindowManager(declared(KOPIRAJSERIJUVIR).window(), {fw::withRelated(dormat::SERIJE_FM())}, pavren::errors(),
                      pavren::settings()) {
    // The browse moves to a new series only on RESP_COMPLETED, so a cancelled window leaves it on
    // the old one.
    addItem(kopiraj_seriju_vir::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  bool openTables() override { return numbering_.open(true); }
  void closeTables() override { numbering_.close(); }
  bool init() override {
    // copy() clears and refills the SERIJE buffer, so the source is kept here. Its number selects
    // the orders to copy, and the record is put back when copying fails.
    from_ = dormat::SERIJE();
    if (!WindowManager::init()) return false;
    local("DATUM") = std::int64_t{dormat::dateInWorkingPeriod()};  // a new record's date
    local("OPIS") = from_.OPIS.str();
    return true;
  }
  void takeAccepted(int control) override {
    if (control == kopiraj_seriju_vir::Ok) copy();
  }

 private:
  void copy();

  dormat::SerijeRecord from_;  // the series copied
  FormNumbering numbering_{errors()};
};

// The new series and its orders in one transaction: the orders as they are, numbered as in the old
// series, with the new value date, and paying no ledger document (that one is paid by the old).
void KopirajSerijuVir::copy() {
  using namespace kopiraj_seriju_vir;
  // Both entries are brought into their locals before these are read below; if either is not
  // accepted, the window stays open and nothing has been written.
  if (!update(Datum) || !update(Opis)) return;
  const std::int64_t day = fw::toInt(local("DATUM"));
  if (day <= 0) {
    message("Upišite datum valute naloga nove serije.");
    select(Datum);
    return;
  }
  // Taken before the transaction starts, as a first proposal; the insert may still replace it.
  auto number = numbering_.nextSeries();
  if (!number) return;
  fw::Database& db = fw::threadDatabase();
  try {
    fw::Transaction tx(db);
    // Cleared so that only the number, date and description set below reach the new series, and
    // nothing else of the source record.
    dormat::SERIJE_DEF().clear();
    dormat::SERIJE().BROJ = *number;
    dormat::SERIJE().DATUM = static_cast<std::int32_t>(day);
    dormat::SERIJE().OPIS = fw::trim(fw::toText(local("OPIS")));
    // The callback supplies another number when the insert needs one. From here on the buffer's
    // BROJ is the number that counts, and the orders take theirs from it.
    const fw::Result saved = dormat::insertRenumbering(dormat::SERIJE_FM(), [&] {
      number = numbering_.nextSeries();
      if (number) dormat::SERIJE().BROJ = *number;
      return number.has_value();
    });
    if (saved != fw::Result::Ok) {
      // The window stays open after a failure, so the buffer again shows the series the user
      // chose, ready for another try.
      dormat::SERIJE() = from_;
      return;  // reported
    }
    std::string columns, values;
    // The column list comes from the table definition, so a field added to VIRMANI is copied
    // without a change here. One that must not be carried over needs its own line below. With
    // fields BROJ, RB and DATUMV, series 7 copied as 12 and day 80000, the statement selects 12,
    // RB and 80000 from the orders where BROJ is 7.
    for (const fw::FieldDef& f : dormat::VIRMANI_DEF().fields) {
      const std::string c = db.dialect().quote(f.name);
      columns += (columns.empty() ? "" : ",") + c;
      std::string v = c;
      if (f.name == "BROJ") v = std::to_string(dormat::SERIJE().BROJ);
      if (f.name == "DATUMV") v = std::to_string(day);
      if (f.name == "SINTETIKA" || f.name == "ANALITIKA" || f.name == "VRSTAVEZE" || f.name == "VEZA") v = "''";
      values += (values.empty() ? "" : ",") + v;
    }
    // The database copies the rows itself, without loading them into the VIRMANI buffer. A source
    // series without orders adds no rows and still gives a finished, empty series.
    fw::execute(db, "INSERT INTO VIRMANI (" + columns + ") SELECT " + values + " FROM VIRMANI WHERE BROJ=" +
                        std::to_string(from_.BROJ));
    // Series and orders become permanent together here. An error in the statement above leaves
    // this block before the commit, so no series is left without its orders.
    tx.commit();
  } catch (const fw::DbError& e) {
    errors().report("Serija " + fw::format(std::int64_t{from_.BROJ}, "n05") + " nije kopirana: " + e.what());
    dormat::SERIJE() = from_;
    return;
  }
  // Closed with the new series still in the SERIJE buffer, because the browse reads it from there
  // to position its list.
  close(fw::RESP_COMPLETED);
}

}  // namespace
}  // namespace pavren

// Each entry builds its window object for one call, so the numbers and records it remembers start
// afresh every time. What passes between the procedures goes through the shared SERIJE buffer and
// the global response.
extern "C" void BROWSEVIRSERIJE() { pavren::BrowseVirSerije().execute(); }
extern "C" void UNOSSERIJEVIR() { pavren::UnosSerijeVir().execute(); }
extern "C" void KOPIRAJSERIJUVIR() { pavren::KopirajSerijuVir().execute(); }
