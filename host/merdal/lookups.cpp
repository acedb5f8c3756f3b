// The ledger's lookup lists that other modules open to pick an account or a partner.
#include "framework/ui/browse.h"
#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"
#include "host/merdal/procedures.h"

namespace merdal {

using namespace fw::ui;

// The window is defined on the first call and the same resource is returned from then on; the row
// in procedures() names this function.
const WindowResource& browseSintetikeWindow() {
  using namespace browse_sintetike;
  // The list's format string describes two columns, code and name, and fields() fills them in the
  // same order, so a column added to one needs its partner in the other.
  static const WindowResource& w =
      defineWindow("merdal$merdal001", "SINTETIKE$QUICKWINDOW", "SINTETIČKA KONTA")
          .size(240, 200)
          .help("Sintetička konta glavne knjige, za izbor konta obračuna kamate.\n"
                "Enter ili dvostruki klik bira označeno konto; upisane cifre traže konto.\n"
                "Strelice, PgUp, PgDn, Home i End pomeraju izbor. Esc zatvara prozor bez izbora.")
          .add(List, list("?BROWSE:1", "34C|M~KONTO~@N03@160L(2)|M~NAZIV KONTA~@s40@")
                         .orders({{"SIN:PO_SINT", Locator::Incremental}})
                         .fields({"SIN:SINTETIKA", "SIN:NAZIV"})
                         .place(8, 22, 224, 150))
          .add(Select, button("?SELECT:2", "&Izaberi").hidden().place(128, 178, 50, 16))
          .add(Close, button("?CLOSE", "&Zatvori").place(182, 178, 50, 16))
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 4, 232, 172))
          .add(Tab1, tab("?TAB:1", "&1) KONTO").in(CurrentTab))
          .done();
  return w;
}

const WindowResource& browseNaziviWindow() {
  using namespace browse_nazivi;
  // sortByTabs in BrowseNazivi refers to orders() by position counted from one: 1 is NAZ:PO_KONTU
  // and 2 is NAZ:PO_NAZIVU, so swapping the two entries here would also swap what the tabs sort
  // by.
  static const WindowResource& w =
      defineWindow("merdal$merdal001", "NAZIVI$QUICKWINDOW", "KOMITENTI")
          .size(300, 210)
          .help("Komitenti (partneri) glavne knjige, za izbor partnera obračuna kamate.\n"
                "Kartica „1) ŠIFRA“ ređa po šifri, „2) NAZIV“ po nazivu; upisana slova ili cifre traže komitenta po "
                "redosledu kartice.\n"
                "Enter ili dvostruki klik bira označenog komitenta; strelice, PgUp, PgDn, Home i End pomeraju izbor.\n"
                "Esc zatvara prozor bez izbora.")
          .add(List, list("?BROWSE:1", "29L(2)|M~Sifra~@n05@125L(2)|M~NAZIV~@s30@108L(2)|M~SEDISTE~@s30@")
                         .orders({{"NAZ:PO_KONTU", Locator::Incremental}, {"NAZ:PO_NAZIVU", Locator::Incremental}})
                         .fields({"NAZ:ANALITIKA", "NAZ:NAZIV1", "NAZ:SEDISTE"})
                         .place(8, 22, 284, 158))
          .add(Select, button("?SELECT:2", "&Izaberi").hidden().place(188, 188, 50, 16))
          .add(Close, button("?CLOSE", "&Zatvori").place(242, 188, 50, 16))
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 4, 292, 180))
          .add(TabSifra, tab("?TAB:1", "&1) ŠIFRA").in(CurrentTab))
          .add(TabNaziv, tab("?TAB:2", "&2) NAZIV").in(CurrentTab))
          .done();
  return w;
}

namespace {

class BrowseSintetike : public WindowManager {
 public:
  // The window is found through the export's row in procedures(), so the export named here must be
  // the one whose row holds this window.
  BrowseSintetike()
      : WindowManager(declared(BROWSESINTETIKESAL).window(), {dormat::SINTETIK_FM()}, merdal::errors(),
                      merdal::settings()) {
    brw_.setSelect(browse_sintetike::Select);
    brw_.setClose(browse_sintetike::Close);
  }

 private:
  // Constructed after the WindowManager base and before the constructor's body, so the body can
  // already set its buttons.
  BrowseClass brw_{*this, browse_sintetike::List, dormat::SINTETIK_FM()};
};

class BrowseNazivi : public WindowManager {
 public:
  // errors() and settings() are asked anew for each window, so objects handed over by MERDAL_INIT
  // reach the lists opened after it.
  BrowseNazivi()
      : WindowManager(declared(BROWSENAZIVI).window(), {dormat::NAZIVI_FM()}, merdal::errors(), merdal::settings()) {
    using namespace browse_nazivi;
    brw_.sortByTabs(CurrentTab, {{TabNaziv, 2}}, 1);  // by name on the second tab, else by code
    brw_.setSelect(Select);
    brw_.setClose(Close);
  }

 private:
  BrowseClass brw_{*this, browse_nazivi::List, dormat::NAZIVI_FM()};
};

}  // namespace
}  // namespace merdal

// The window object lives for this one call and nothing is returned: a caller checks for a
// completed response before it copies the code from the SINTETIK buffer, as pickAccount does.
extern "C" void BROWSESINTETIKESAL() { merdal::BrowseSintetike().execute(); }
// Browsing works on the shared NAZIVI buffer, so a caller that needs its earlier row afterwards
// has to save it first.
extern "C" void BROWSENAZIVI() { merdal::BrowseNazivi().execute(); }
