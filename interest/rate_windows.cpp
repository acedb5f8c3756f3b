// BrowseVKAM, UpdateVKAM, BrowseKSTOPE and UpdateKSTOPE: the lists and forms of rate types and rates.
#include "interest/rate_windows.h"

#include "framework/core/picture.h"
#include "framework/ui/browse.h"
#include "framework/ui/form.h"
#include "host/dormat/globals.h"
#include "host/dormat/tables.h"
#include "interest/module.h"
#include "interest/rates.h"

namespace tolvex {

using namespace fw::ui;
using fw::Result;

namespace {

// ---- Window resources ----

const WindowResource& browseVkamWindow() {
  static const WindowResource& w =
      defineWindow("tolvex$tolvex001", "P19$QUICKWINDOW", "VRSTE KAMATNIH STOPA")
          .size(280, 196)
          .add(list("?BROWSE:1", "39C|M~VRSTA~@n02@80L(2)|M~OPIS~@s40@")
                   .withPopup({{"KAMATNE STOPE", 4}})
                   .place(8, 22, 264, 142))
          .add(button("?SELECT:2", "&Select").hidden().place(150, 172, 45, 14))
          .add(button("?VIEW:3", "&View").hidden().place(150, 172, 45, 14))
          .add(button("?BUTTONNORECORDS", "KAMATNE STOPE").place(8, 172, 80, 16))
          .add(button("?INSERT:4", "&Insert").hidden())
          .add(button("?CHANGE:4", "&Change").hidden())
          .add(button("?DELETE:4", "&Delete").hidden())
          .add(sheet("?CURRENTTAB").place(4, 4, 272, 164))
          .add(tab("?TAB:2", "&1) Vrsta").in(8))
          .add(button("?CLOSE", "&Close").hidden())
          .add(button("?HELP", "&Help").hidden())
          .done();
  return w;
}

const WindowResource& updateVkamWindow() {
  static const WindowResource& w = defineWindow("tolvex$tolvex001", "P51$QUICKWINDOW", "Form VKAM")
                                       .size(250, 90)
                                       .add(sheet("?CurrentTab").place(4, 4, 242, 62))
                                       .add(tab("?Tab:1", "&1) General").in(1))
                                       .add(prompt("VRSTA:").in(2).place(10, 22, 40, 10))
                                       .add(entry("?VKAM:VK", "VKAM:VK", "n02").in(2).place(56, 22, 20, 10))
                                       .add(prompt("OPIS:").in(2).place(10, 38, 40, 10))
                                       .add(entry("?VKAM:OPIS", "VKAM:OPIS", "s40").in(2).place(56, 38, 180, 10))
                                       .add(button("?OK", "&OK").isDefault().withIcon("WAOK.ICO").place(140, 70, 48, 16))
                                       .add(button("?CANCEL", "&Cancel").withIcon("WACANCEL.ICO").place(194, 70, 48, 16))
                                       .add(button("?HELP", "&Help").hidden())
                                       .done();
  return w;
}

const WindowResource& browseKstopeWindow() {
  static const WindowResource& w =
      defineWindow("tolvex$tolvex001", "P60$QUICKWINDOW", "KAMATNE STOPE")
          .size(330, 214)
          .add(list("?BROWSE:1",
                    "53C|M~DATUM~@D5@[75R(2)|M~GODISNJA~C(0)@n17.4@80R(2)|M~MESECNA~C(0)@n15.6@64R(2)|M~DNEVNA~C(0)"
                    "@n15.6@]|M~K A M A T N A  S T O P A (%)~")
                   .withPopup({{"&ISPIS", 4}})
                   .place(8, 36, 314, 146))
          .add(button("?SELECT:2", "&Select").hidden())
          .add(button("?VIEW:3", "&View").hidden())
          .add(button("?BUTTONNORECORDS", "&ISPIS").place(8, 190, 60, 16))
          .add(button("?INSERT:4", "&Insert").hidden())
          .add(button("?CHANGE:4", "&Change").hidden())
          .add(button("?DELETE:4", "&Delete").hidden())
          .add(sheet("?CURRENTTAB").place(4, 20, 322, 166))
          .add(tab("?TAB:2", "&1) DATUM").in(8))
          .add(string("?VKAM:OPIS", "VKAM:OPIS", "s40").flag(Bold | Centered).place(8, 6, 314, 10))
          .add(button("?CLOSE", "&Close").hidden())
          .add(button("?HELP", "&Help").hidden())
          .done();
  return w;
}

const WindowResource& updateKstopeWindow() {
  static const WindowResource& w =
      defineWindow("tolvex$tolvex001", "P74$QUICKWINDOW", "Form KSTOPE")
          .size(230, 150)
          .add(sheet("?CurrentTab").place(4, 4, 222, 120))
          .add(tab("?Tab:1", "&1) General").in(1))
          .add(option("?KST:MGD", "Nivo kamatne stope", "KST:MGD").in(2).place(10, 20, 210, 24))
          .add(radio("Godišnji").in(3).place(16, 30, 60, 10))
          .add(radio("Mesečni").in(3).place(84, 30, 60, 10))
          .add(radio("Dnevni").in(3).place(152, 30, 60, 10))
          .add(prompt("DATUM:").in(2).place(10, 52, 70, 10))
          .add(entry("?KST:DATUM", "KST:DATUM", "D5").in(2).required().place(90, 52, 50, 10))
          .add(prompt("GODIŠNA (%)").in(2).place(10, 68, 70, 10))
          .add(entry("?KST:G_STOPA", "KST:G_STOPA", "n17.4").flag(Right).in(2).place(90, 68, 80, 10))
          .add(prompt("MESEČNA (%)").in(2).place(10, 84, 70, 10))
          .add(entry("?KST:M_STOPA", "KST:M_STOPA", "n15.6").flag(Right).in(2).place(90, 84, 80, 10))
          .add(prompt("DNEVNA (%)").in(2).place(10, 100, 70, 10))
          .add(entry("?KST:D_STOPA", "KST:D_STOPA", "n15.6").flag(Right).in(2).place(90, 100, 80, 10))
          .add(button("?OK", "&OK").isDefault().withIcon("WAOK.ICO").place(120, 130, 48, 16))
          .add(button("?CANCEL", "&Cancel").withIcon("WACANCEL.ICO").place(174, 130, 48, 16))
          .add(button("?HELP", "&Help").hidden())
          .done();
  return w;
}

const WindowResource& noticeWindow() {
  static const WindowResource& w =
      defineWindow("tolvex$tolvex002", "P58$WINDOWP", "OBRAČUN KAMATE U TOKU...").size(160, 30).done();
  return w;
}

// Every window of this file is registered when the module loads.
struct Resources {
  Resources() {
    browseVkamWindow();
    updateVkamWindow();
    browseKstopeWindow();
    updateKstopeWindow();
    noticeWindow();
  }
} resources;

// ---- BrowseVKAM ----

class BrowseVkam : public WindowManager {
 public:
  enum { List = 1, Select, View, ButtonStope, Insert, Change, Delete, CurrentTab, Tab1, Close, Help };
  BrowseVkam() : WindowManager("BrowseVKAM", "tolvex$tolvex001", "P19$QUICKWINDOW", tolvex::errors(), tolvex::settings()) {
    brw_.addSortOrder(*dormat::VKAM_DEF().key("PO_VK"), Locator::Step);
    brw_.addField("VKAM:VK");
    brw_.addField("VKAM:OPIS");
    brw_.setUpdate(1, Insert, Change, Delete, View);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    brw_.disableWhenEmpty({ButtonStope});
    brw_.setLayouts("tolvex", {{1, 1}});
  }

 protected:
  bool openTables() override { return dormat::VKAM_FM().open() == Result::Ok; }
  void closeTables() override { dormat::VKAM_FM().close(); }
  void takeAccepted(int control) override {
    if (control != ButtonStope || !brw_.loadSelected()) return;
    BROWSEKSTOPE();
    reset();
    select(List);
    reset(true);
  }
  void callProcedure(int number) override {
    if (number == 1) UPDATEVKAM();
  }

 private:
  BrowseClass brw_{*this, List, dormat::VKAM_FM()};
};

// ---- UpdateVKAM ----

class UpdateVkam : public FormManager {
 public:
  enum { CurrentTab = 1, Tab1, PromptVk, EntryVk, PromptOpis, EntryOpis, Ok, Cancel, Help };
  UpdateVkam()
      : FormManager("UpdateVKAM", "tolvex$tolvex001", "P51$QUICKWINDOW", tolvex::errors(), tolvex::settings(), dormat::VKAM_FM(), Ok,
                    Cancel, TitleStyle::Interest) {}

 protected:
  bool openTables() override { return dormat::VKAM_FM().open() == Result::Ok; }
  void closeTables() override { dormat::VKAM_FM().close(); }
};

// ---- BrowseKSTOPE ----

class BrowseKstope : public WindowManager {
 public:
  enum { List = 1, Select, View, ButtonIspis, Insert, Change, Delete, CurrentTab, Tab1, Opis, Close, Help };
  BrowseKstope() : WindowManager("BrowseKSTOPE", "tolvex$tolvex001", "P60$QUICKWINDOW", tolvex::errors(), tolvex::settings()) {
    brw_.addSortOrder(*dormat::KSTOPE_DEF().key("PO_DATUMU"), Locator::Step);
    brw_.addRange([] { return fw::Value{static_cast<std::int64_t>(dormat::VKAM().VK)}; });
    // The engine's boundary rows of 1910 and 2039 are never listed.
    brw_.setFilter("(KST:DATUM>DATE(1,1,1980) AND KST:DATUM<DATE(12,31,2039))");
    for (const char* f : {"KST:DATUM", "KST:G_STOPA", "KST:M_STOPA", "KST:D_STOPA", "KST:VK"}) brw_.addField(f);
    brw_.setUpdate(1, Insert, Change, Delete, View);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    brw_.disableWhenEmpty({ButtonIspis});
    brw_.setLayouts("tolvex", {{1, 1}});
  }

 protected:
  bool openTables() override {
    if (dormat::KSTOPE_FM().open() != Result::Ok) return false;
    if (dormat::VKAM_FM().open() != Result::Ok) {
      dormat::KSTOPE_FM().close();
      return false;
    }
    return true;
  }
  void closeTables() override {
    dormat::VKAM_FM().close();
    dormat::KSTOPE_FM().close();
  }
  void takeAccepted(int control) override {
    if (control != ButtonIspis || !brw_.loadSelected()) return;
    ISPISKSTOPA();
    reset();
    select(List);
  }
  void callProcedure(int number) override {
    if (number == 1) UPDATEKSTOPE();
  }

 private:
  BrowseClass brw_{*this, List, dormat::KSTOPE_FM()};
};

// ---- UpdateKSTOPE ----

class UpdateKstope : public FormManager {
 public:
  enum {
    CurrentTab = 1, Tab1, Level, Godisnji, Mesecni, Dnevni, PromptDatum, Datum, PromptG, GStopa, PromptM, MStopa,
    PromptD, DStopa, Ok, Cancel, Help
  };
  UpdateKstope()
      : FormManager("UpdateKSTOPE", "tolvex$tolvex001", "P74$QUICKWINDOW", tolvex::errors(), tolvex::settings(), dormat::KSTOPE_FM(),
                    Ok, Cancel, TitleStyle::Interest) {}

 protected:
  bool openTables() override { return dormat::KSTOPE_FM().open() == Result::Ok; }
  void closeTables() override { dormat::KSTOPE_FM().close(); }
  void primeFields() override { dormat::KSTOPE().MGD = kMesecni; }
  bool init() override {
    if (!FormManager::init()) return false;
    enableByLevel();
    return true;
  }
  // The entered level decides which rate entry is open; the others are derived from it.
  void enableByLevel() {
    const std::string& level = dormat::KSTOPE().MGD.str();
    int open = level == kGodisnji ? GStopa : level == kMesecni ? MStopa : level == kDnevni ? DStopa : 0;
    if (open == 0) return;
    for (int c : {GStopa, MStopa, DStopa}) enable(c, c == open);
  }
  void takeAccepted(int control) override {
    switch (control) {
      case Level:
        enableByLevel();
        refresh();
        break;
      case GStopa:
      case MStopa:
      case DStopa:
        if (window().focus == control && !viewOnly()) {
          preracunajStope();
          display();
        }
        break;
      default:
        break;
    }
  }
  // OK: the derived rates are computed from the record as entered, before it is written.
  bool validate() override {
    if (!preracunajStope()) return false;
    display();
    return true;
  }
};

}  // namespace
}  // namespace tolvex

extern "C" void BROWSEVKAM() { tolvex::BrowseVkam().execute(); }
extern "C" void UPDATEVKAM() { tolvex::UpdateVkam().execute(); }
extern "C" void BROWSEKSTOPE() { tolvex::BrowseKstope().execute(); }
extern "C" void UPDATEKSTOPE() { tolvex::UpdateKstope().execute(); }
