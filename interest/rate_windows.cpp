// BrowseVKAM, UpdateVKAM, BrowseKSTOPE and UpdateKSTOPE: the lists and forms of rate types and rates.
#include "interest/rate_windows.h"

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/data/view.h"
#include "framework/ui/browse.h"
#include "framework/ui/form.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/module.h"
#include "interest/procedures.h"
#include "interest/rates.h"

namespace tolvex {

using namespace fw::ui;

// ---- Window resources ----

const WindowResource& browseVkamWindow() {
  using namespace browse_vkam;
  // ButtonStope is both the visible button and the target of the list's popup entry, so both ways
  // end in BrowseVkam::takeAccepted. The hidden Insert, Change, Delete and View buttons are still
  // needed: the constructor of BrowseVkam hands their ids to the list.
  static const WindowResource& w =
      defineWindow("tolvex$tolvex001", "P19$QUICKWINDOW", "VRSTE KAMATNIH STOPA")
          .size(280, 196)
          .help("Vrste kamatnih stopa (zakonska zatezna, ugovorna...), svaka sa brojem i opisom. Obračun kamate "
                "uzima stope svoje vrste; iz forme obračuna ova lista služi za izbor vrste (Enter bira označenu).\n"
                "Insert: nova vrsta; Enter: izmena; Delete: brisanje.\n"
                "„KAMATNE STOPE“ (dugme ili meni liste): stope označene vrste, po datumima.\n"
                "Upisan broj traži vrstu; strelice, PgUp, PgDn, Home i End pomeraju izbor.\n"
                "Desni taster miša ili taster menija: meni liste, sa rasporedima kolona. Esc zatvara prozor.")
          .add(List, list("?BROWSE:1", "39C|M~VRSTA~@n02@80L(2)|M~OPIS~@s40@")
                         .orders({{"VKAM:PO_VK", Locator::Step}})
                         .fields({"VKAM:VK", "VKAM:OPIS"})
                         .withPopup({{"&KAMATNE STOPE", ButtonStope}})
                         .place(8, 22, 264, 142))
          .add(Select, button("?SELECT:2", "&Select").hidden().place(150, 172, 45, 14))
          .add(View, button("?VIEW:3", "&View").hidden().place(150, 172, 45, 14))
          .add(ButtonStope, button("?BUTTONNORECORDS", "&KAMATNE STOPE").place(8, 172, 80, 16))
          .add(Insert, button("?INSERT:4", "&Insert").hidden())
          .add(Change, button("?CHANGE:4", "&Change").hidden())
          .add(Delete, button("?DELETE:4", "&Delete").hidden())
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 4, 272, 164))
          .add(Tab1, tab("?TAB:2", "&1) Vrsta").in(CurrentTab))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .done();
  return w;
}

// The entries name fields of the VKAM buffer, so the number that UpdateVkam::primeFields puts
// there is the one a new record shows.
const WindowResource& updateVkamWindow() {
  using namespace update_vkam;
  static const WindowResource& w =
      defineWindow("tolvex$tolvex001", "P51$QUICKWINDOW", "Form VKAM")
          .size(250, 90)
          .help("Jedna vrsta kamatne stope: njen broj (01 do 99) i opis kako se vidi u listama i na ispisima.\n"
                "Enter, strelica nadole i Tab: sledeće polje; strelica nagore i Shift+Tab: prethodno.\n"
                "Ctrl+H: vrednost polja iz poslednjeg sačuvanog zapisa.\n"
                "Enter na „OK“ čuva vrstu, Esc odustaje.")
          .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 242, 62))
          .add(Tab1, tab("?Tab:1", "&1) General").in(CurrentTab))
          .add(PromptVk, prompt("VRSTA:").in(Tab1).place(10, 22, 40, 10))
          .add(Vk, entry("VKAM:VK").in(Tab1).place(56, 22, 20, 10))
          .add(PromptOpis, prompt("OPIS:").in(Tab1).place(10, 38, 40, 10))
          .add(Opis, entry("VKAM:OPIS").in(Tab1).place(56, 38, 180, 10))
          .add(Ok, button("?OK", "&OK").isDefault().withIcon("WAOK.ICO").place(140, 70, 48, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").withIcon("WACANCEL.ICO").place(194, 70, 48, 16))
          .add(Help, button("?HELP", "&Help").hidden())
          .done();
  return w;
}

const WindowResource& browseKstopeWindow() {
  using namespace browse_kstope;
  // The format describes four columns but five fields are listed: KST:VK comes last and has no
  // column of its own, so a new column has to go in before it in both places. The heading above
  // the list is VKAM:OPIS from the shared buffer, which is why the type must be loaded there
  // before this window opens.
  static const WindowResource& w =
      defineWindow("tolvex$tolvex001", "P60$QUICKWINDOW", "KAMATNE STOPE")
          .size(330, 214)
          .help("Kamatne stope vrste navedene iznad liste: svaka važi od svog datuma do datuma sledeće. Stopa se "
                "upisuje kao godišnja, mesečna ili dnevna, a ostale dve se preračunavaju.\n"
                "Insert: nova stopa; Enter: izmena; Delete: brisanje.\n"
                "„ISPIS“ (dugme ili meni liste): spisak stopa ove vrste, u pregledu pre štampe, za štampač ili PDF.\n"
                "Upisan datum traži stopu; strelice, PgUp, PgDn, Home i End pomeraju izbor.\n"
                "Desni taster miša ili taster menija: meni liste, sa rasporedima kolona. Esc zatvara prozor.")
          .add(List, list("?BROWSE:1",
                          "53C|M~DATUM~@D5@[75R(2)|M~GODISNJA~C(0)@n17.4@80R(2)|M~MESECNA~C(0)@n15.6@64R(2)|M~DNEVNA~C(0)"
                          "@n15.6@]|M~K A M A T N A  S T O P A (%)~")
                         .orders({{"KST:PO_DATUMU", Locator::Step}})
                         .fields({"KST:DATUM", "KST:G_STOPA", "KST:M_STOPA", "KST:D_STOPA", "KST:VK"})
                         .withPopup({{"&ISPIS", ButtonIspis}})
                         .place(8, 36, 314, 146))
          .add(Select, button("?SELECT:2", "&Select").hidden())
          .add(View, button("?VIEW:3", "&View").hidden())
          .add(ButtonIspis, button("?BUTTONNORECORDS", "&ISPIS").place(8, 190, 60, 16))
          .add(Insert, button("?INSERT:4", "&Insert").hidden())
          .add(Change, button("?CHANGE:4", "&Change").hidden())
          .add(Delete, button("?DELETE:4", "&Delete").hidden())
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 20, 322, 166))
          .add(Tab1, tab("?TAB:2", "&1) DATUM").in(CurrentTab))
          .add(Opis, string("VKAM:OPIS").flag(Bold | Centered).place(8, 6, 314, 10))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .done();
  return w;
}

const WindowResource& updateKstopeWindow() {
  using namespace update_kstope;
  // The three rate entries are laid out alike; which one accepts input is decided at run time by
  // UpdateKstope::enableByLevel from KST:MGD. The date is held to the same first and last day that
  // the import of rate tables accepts.
  static const WindowResource& w =
      defineWindow("tolvex$tolvex001", "P74$QUICKWINDOW", "Form KSTOPE")
          .size(230, 150)
          .help("Jedna kamatna stopa: datum od kog važi i stopa u procentima. Izaberite nivo (godišnji, mesečni ili "
                "dnevni) i upišite stopu tog nivoa; druge dve se preračunavaju za mesec i godinu datuma kad napustite "
                "polje stope i kad pritisnete „OK“.\n"
                "Enter, strelica nadole i Tab: sledeće polje; strelica nagore i Shift+Tab: prethodno.\n"
                "Ctrl+H: vrednost polja iz poslednjeg sačuvanog zapisa.\n"
                "Enter na „OK“ čuva stopu, Esc odustaje.")
          .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 222, 120))
          .add(Tab1, tab("?Tab:1", "&1) General").in(CurrentTab))
          .add(Level, option("KST:MGD", "Nivo kamatne stope").in(Tab1).place(10, 20, 210, 24))
          .add(Godisnji, radio("Godišnji").in(Level).place(16, 30, 60, 10))
          .add(Mesecni, radio("Mesečni").in(Level).place(84, 30, 60, 10))
          .add(Dnevni, radio("Dnevni").in(Level).place(152, 30, 60, 10))
          .add(PromptDatum, prompt("DATUM:").in(Tab1).place(10, 52, 70, 10))
          .add(Datum, entry("KST:DATUM")
                              .dates(kFirstRateDay, kLastRateDay)
                              .in(Tab1)
                              .required()
                              .place(90, 52, 50, 10))
          .add(PromptG, prompt("GODIŠNA (%)").in(Tab1).place(10, 68, 70, 10))
          .add(GStopa, entry("KST:G_STOPA").flag(Right).in(Tab1).place(90, 68, 80, 10))
          .add(PromptM, prompt("MESEČNA (%)").in(Tab1).place(10, 84, 70, 10))
          .add(MStopa, entry("KST:M_STOPA").flag(Right).in(Tab1).place(90, 84, 80, 10))
          .add(PromptD, prompt("DNEVNA (%)").in(Tab1).place(10, 100, 70, 10))
          .add(DStopa, entry("KST:D_STOPA").flag(Right).in(Tab1).place(90, 100, 80, 10))
          .add(Ok, button("?OK", "&OK").isDefault().withIcon("WAOK.ICO").place(120, 130, 48, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").withIcon("WACANCEL.ICO").place(174, 130, 48, 16))
          .add(Help, button("?HELP", "&Help").hidden())
          .done();
  return w;
}

namespace {

// ---- BrowseVKAM ----

class BrowseVkam : public WindowManager {
 public:
  BrowseVkam()
      : WindowManager(declared(BROWSEVKAM).window(), {dormat::VKAM_FM()}, tolvex::errors(), tolvex::settings()) {
    using namespace browse_vkam;
    setCalls({UPDATEVKAM});
    brw_.setUpdate(UPDATEVKAM, Insert, Change, Delete, View);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    // Without a type in the list there would be no number for the rate list to range on.
    brw_.disableWhenEmpty({ButtonStope});
    brw_.setLayouts("tolvex", {{1, 1}});
  }

 protected:
  // loadSelected brings the highlighted type into the VKAM buffer, and BROWSEKSTOPE takes no
  // argument but reads its range and heading from there. When no row can be loaded the rate list
  // is not opened, as it would show the rates of whatever type the buffer last held.
  void takeAccepted(int control) override {
    if (control != browse_vkam::ButtonStope || !brw_.loadSelected()) return;
    BROWSEKSTOPE();
    // The rate list and its forms work in the same global buffers, so this window is brought up to
    // date again once they have closed, with the focus back on the list.
    reset();
    select(browse_vkam::List);
    reset(true);
  }
 private:
  // Constructed after the WindowManager base and before the constructor's body, which is why the
  // body can already configure it.
  BrowseClass brw_{*this, browse_vkam::List, dormat::VKAM_FM()};
};

// ---- UpdateVKAM ----

// The number a new rate type is offered: the highest plus 1, as every number of the books is given,
// so a number once used is not handed to another kind of rate while old printouts still name it;
// when the highest is 99, the two digits' last, the lowest free one. 0 when all are taken or the
// types cannot be read (said by the read).
std::uint8_t nextFreeType() {
  constexpr int kLast = 99;
  fw::View v(dormat::VKAM_FM());
  v.setOrder(dormat::VKAM_DEF().key("PO_VK"));
  try {
    // The order is by number, so the last row holds the highest one. With no types at all top is 0
    // and the first type is offered 1.
    const auto highest = v.last(1);
    const int top = highest.empty() ? 0 : static_cast<int>(fw::toInt(highest.front().values[0]));
    // Gaps are left alone here: with types 1, 2 and 7 the offer is 8, not 3.
    if (top < kLast) return static_cast<std::uint8_t>(top + 1);
    // The walk for the lowest gap relies on the rows coming in ascending order. With 1, 2, 4 and
    // 99 taken, free goes from 1 to 2 to 3; row 4 is then greater than 3, so the scan stops and 3
    // is offered.
    int free = 1;
    bool found = false;
    v.scan([&](const fw::View::Row& r) {
      const int vk = static_cast<int>(fw::toInt(r.values[0]));
      if (vk > free) {
        found = true;
        return false;
      }
      // A row numbered 0 is neither above nor equal to free, so it is passed over and does not
      // disturb the count.
      if (vk == free) ++free;
      return true;
    });
    return found || free <= kLast ? static_cast<std::uint8_t>(free) : 0;
  } catch (const fw::DbError& e) {
    // primeFields has no way to refuse, so after a failed read the new record simply starts with
    // number 0.
    fw::tableFailed(tolvex::errors(), fw::msg::ReadFailed, dormat::VKAM_DEF(), e.what());
    return 0;
  }
}

// Loading, checking and writing the record are left to FormManager; the form adds only the number
// offered to a new type.
class UpdateVkam : public FormManager {
 public:
  UpdateVkam()
      : FormManager(declared(UPDATEVKAM).window(), {dormat::VKAM_FM()}, tolvex::errors(), tolvex::settings(),
                    dormat::VKAM_FM(), update_vkam::Ok, update_vkam::Cancel, TitleStyle::Record) {}

 protected:
  // This is just a starting value: the entry stays open and the user may type another number.
  void primeFields() override { dormat::VKAM().VK = nextFreeType(); }
};

// ---- BrowseKSTOPE ----

class BrowseKstope : public WindowManager {
 public:
  // VKAM is opened beside KSTOPE because the heading and the range both come from its buffer.
  BrowseKstope()
      : WindowManager(declared(BROWSEKSTOPE).window(), {dormat::KSTOPE_FM(), dormat::VKAM_FM()}, tolvex::errors(),
                      tolvex::settings()) {
    using namespace browse_kstope;
    setCalls({UPDATEKSTOPE});
    // The range is a function and not a value, so the type is read from the VKAM buffer when the
    // list asks for it. That buffer must therefore keep the chosen type for as long as this window
    // is open.
    brw_.addRange([] { return fw::Value{static_cast<std::int64_t>(dormat::VKAM().VK)}; });
    // The engine's boundary rows are never listed.
    brw_.setFilter(listedRatesFilter());
    brw_.setUpdate(UPDATEKSTOPE, Insert, Change, Delete, View);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    brw_.disableWhenEmpty({ButtonIspis});
    brw_.setLayouts("tolvex", {{1, 1}});
  }

 protected:
  // The report is started only with a rate loaded from the list, so choosing it without a selected
  // row does nothing.
  void takeAccepted(int control) override {
    if (control != browse_kstope::ButtonIspis || !brw_.loadSelected()) return;
    ISPISKSTOPA();
    reset();
    select(browse_kstope::List);
  }
 private:
  BrowseClass brw_{*this, browse_kstope::List, dormat::KSTOPE_FM()};
};

// ---- UpdateKSTOPE ----

class UpdateKstope : public FormManager {
 public:
  UpdateKstope()
      : FormManager(declared(UPDATEKSTOPE).window(), {dormat::KSTOPE_FM()}, tolvex::errors(), tolvex::settings(),
                    dormat::KSTOPE_FM(), update_kstope::Ok, update_kstope::Cancel, TitleStyle::Record) {}

 protected:
  // A new rate is entered at the level of its type's last rate (the statutory rates are annual,
  // others monthly); the first rate of a type at the monthly level.
  void primeFields() override {
    // The query below reads its row into the same KSTOPE buffer that holds the new record, so the
    // record is set aside first.
    dormat::KstopeRecord fresh = dormat::KSTOPE();
    std::string level = kMesecni;
    auto& channel = dormat::KSTOPE_FM();
    // The type is bound twice, for the outer query and for the one that finds its latest date. The
    // date limits keep rows outside the accepted days from counting as the last rate. If a type
    // has an annual rate from 2020 and a monthly one from 2023, the new rate starts as monthly.
    if (channel.send("SELECT * FROM KSTOPE WHERE VK=? AND DATUM=(SELECT MAX(DATUM) FROM KSTOPE WHERE VK=? AND "
                     "DATUM>=? AND DATUM<=?)",
                     {std::int64_t{fresh.VK}, std::int64_t{fresh.VK}, std::int64_t{kFirstRateDay},
                      std::int64_t{kLastRateDay}}) == fw::Result::Ok &&
        channel.next()) {
      const std::string last = dormat::KSTOPE().MGD.str();
      // A stored level that is none of the three is not taken over, since no entry would belong to
      // it; the monthly level stands. The same happens when the query fails or finds no row.
      if (last == kGodisnji || last == kMesecni || last == kDnevni) level = last;
      // Reads the result to its end, so no row is left pending on the file manager that the form
      // itself goes on to use.
      while (channel.next()) {
      }
    }
    // The order matters: the saved record carries its old level, so restoring it after setting MGD
    // would undo the choice.
    dormat::KSTOPE() = fresh;
    dormat::KSTOPE().MGD = level;
  }
  // The base goes first because enableByLevel needs both the window's controls and the level of
  // the record being edited.
  bool init() override {
    if (!FormManager::init()) return false;
    enableByLevel();
    return true;
  }
  // The entry of the entered level (0 for an unknown level); the others are derived from it.
  static int openEntry() {
    using namespace update_kstope;
    const std::string& level = dormat::KSTOPE().MGD.str();
    return level == kGodisnji ? GStopa : level == kMesecni ? MStopa : level == kDnevni ? DStopa : 0;
  }
  void enableByLevel() {
    using namespace update_kstope;
    const int open = openEntry();
    // With an unknown level the entries are left as they are, so a record holding one is not
    // locked out of all three.
    if (open == 0) return;
    // Exactly one of the three ends up enabled, and it is the one preracunajStope derives the
    // others from.
    for (int c : {GStopa, MStopa, DStopa}) enable(c, c == open);
  }
  // The rate as entered at its level.
  static double enteredRate() {
    const auto& k = dormat::KSTOPE();
    switch (openEntry()) {
      case update_kstope::GStopa: return k.G_STOPA;
      case update_kstope::MStopa: return k.M_STOPA;
      case update_kstope::DStopa: return k.D_STOPA;
      // Any value but 0 would do: it keeps validate from asking about a zero rate when there is no
      // entry to send the user back to.
      default: return 1;
    }
  }
  void takeAccepted(int control) override {
    using namespace update_kstope;
    switch (control) {
      // Changing the level converts nothing by itself. After a switch from annual to monthly, the
      // monthly figure derived so far becomes the entered one, and the next conversion starts from
      // it.
      case Level:
        enableByLevel();
        refresh();
        break;
      case GStopa:
      case MStopa:
      case DStopa:
        // The conversion writes to the record's buffer, so it is skipped when the form is only
        // viewed. Its result is not looked at here, because validate converts again and refuses
        // the save if that fails.
        if (window().focus == control && !viewOnly()) {
          preracunajStope();
          display();
        }
        break;
      default:
        break;
    }
  }
  // OK: the derived rates are computed from the record as entered, before it is written; a rate of
  // 0, more often a forgotten entry than a rate, is written only when the user says so.
  bool validate() override {
    // Converting again is not redundant: the derived rates depend on the month and year of the
    // date, and the user may have changed the date after leaving the rate entry. A failed
    // conversion keeps the form open and nothing is written.
    if (!preracunajStope()) return false;
    display();
    // Only the entered rate is tested, not the derived ones. No is the default answer, so pressing
    // Enter out of habit does not store a zero.
    if (enteredRate() == 0 &&
        message("Stopa je 0 %. Snimiti?", MessageIcon::Question, BtnYes | BtnNo, BtnNo) != BtnYes) {
      // openEntry cannot be 0 here, as enteredRate returns 1 for an unknown level and the question
      // is then never asked.
      select(openEntry());
      return false;
    }
    return true;
  }
};

}  // namespace
}  // namespace tolvex

// Each call builds its own window object, which lives until execute returns, so nothing but the
// global record buffers carries over from one opening to the next. The C linkage matches the
// exports listed in the module's procedure table.
extern "C" void BROWSEVKAM() { tolvex::BrowseVkam().execute(); }
extern "C" void UPDATEVKAM() { tolvex::UpdateVkam().execute(); }
extern "C" void BROWSEKSTOPE() { tolvex::BrowseKstope().execute(); }
extern "C" void UPDATEKSTOPE() { tolvex::UpdateKstope().execute(); }
