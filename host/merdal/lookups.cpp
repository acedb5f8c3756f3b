// The ledger's lookup lists that other modules open to pick an account or a partner.
#include "framework/ui/browse.h"
#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"

namespace merdal {

using namespace fw::ui;
using fw::Result;

namespace {

fw::ErrorClass& errors() {
  static fw::ErrorClass own;
  return state().errors ? *state().errors : own;
}
fw::IniClass& settings() {
  static fw::IniClass own(".\\merdal.INI");
  return state().settings ? *state().settings : own;
}

struct Resources {
  Resources() {
    defineWindow("merdal$merdal001", "SINTETIKE$QUICKWINDOW", "SINTETIČKA KONTA")
        .size(240, 200)
        .add(list("?BROWSE:1", "34C|M~KONTO~@N03@160L(2)|M~NAZIV KONTA~@s40@").place(8, 22, 224, 150))
        .add(button("?SELECT:2", "&Izaberi").hidden().place(128, 178, 50, 16))
        .add(button("?CLOSE", "&Zatvori").place(182, 178, 50, 16))
        .add(sheet("?CURRENTTAB").place(4, 4, 232, 172))
        .add(tab("?TAB:1", "&1) KONTO").in(4))
        .done();
    defineWindow("merdal$merdal001", "NAZIVI$QUICKWINDOW", "KOMITENTI")
        .size(300, 210)
        .add(list("?BROWSE:1", "29L(2)|M~Sifra~@n05@125L(2)|M~NAZIV~@s30@108L(2)|M~SEDISTE~@s30@").place(8, 22, 284, 158))
        .add(button("?SELECT:2", "&Izaberi").hidden().place(188, 188, 50, 16))
        .add(button("?CLOSE", "&Zatvori").place(242, 188, 50, 16))
        .add(sheet("?CURRENTTAB").place(4, 4, 292, 180))
        .add(tab("?TAB:1", "&1) ŠIFRA").in(4))
        .add(tab("?TAB:2", "&2) NAZIV").in(4))
        .done();
  }
} resources;

class BrowseSintetike : public WindowManager {
 public:
  enum { List = 1, Select, Close, CurrentTab, Tab1 };
  BrowseSintetike()
      : WindowManager("BrowseSintetikeSAL", "merdal$merdal001", "SINTETIKE$QUICKWINDOW", merdal::errors(),
                      merdal::settings()) {
    brw_.addSortOrder(*dormat::SINTETIK_DEF().key("PO_SINT"), Locator::Incremental);
    brw_.addField("SIN:SINTETIKA");
    brw_.addField("SIN:NAZIV");
    brw_.setSelect(Select);
    brw_.setClose(Close);
  }

 protected:
  bool openTables() override { return dormat::SINTETIK_FM().open() == Result::Ok; }
  void closeTables() override { dormat::SINTETIK_FM().close(); }

 private:
  BrowseClass brw_{*this, List, dormat::SINTETIK_FM()};
};

class BrowseNazivi : public WindowManager {
 public:
  enum { List = 1, Select, Close, CurrentTab, TabSifra, TabNaziv };
  BrowseNazivi()
      : WindowManager("BrowseNAZIVI", "merdal$merdal001", "NAZIVI$QUICKWINDOW", merdal::errors(), merdal::settings()) {
    int byCode = brw_.addSortOrder(*dormat::NAZIVI_DEF().key("PO_KONTU"), Locator::Incremental);
    int byName = brw_.addSortOrder(*dormat::NAZIVI_DEF().key("PO_NAZIVU"), Locator::Incremental);
    brw_.sortByTabs(CurrentTab, {{TabNaziv, byName}}, byCode);
    for (const char* f : {"NAZ:ANALITIKA", "NAZ:NAZIV1", "NAZ:SEDISTE"}) brw_.addField(f);
    brw_.setSelect(Select);
    brw_.setClose(Close);
  }

 protected:
  bool openTables() override { return dormat::NAZIVI_FM().open() == Result::Ok; }
  void closeTables() override { dormat::NAZIVI_FM().close(); }

 private:
  BrowseClass brw_{*this, List, dormat::NAZIVI_FM()};
};

}  // namespace
}  // namespace merdal

extern "C" void BROWSESINTETIKESAL() { merdal::BrowseSintetike().execute(); }
extern "C" void BROWSENAZIVI() { merdal::BrowseNazivi().execute(); }
