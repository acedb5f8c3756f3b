// BrowseDuzRacuni and UnosDuzRacuna: the firm's own bank accounts, which the order form offers
// for the debtor's account.
#include "payorders/debtor_accounts.h"

#include "framework/ui/browse.h"
#include "host/dormat/tables.h"
#include "payorders/account_form.h"
#include "payorders/checks.h"
#include "payorders/module.h"
#include "payorders/procedures.h"

namespace pavren {

using namespace fw::ui;

// ---- Window resources ----

const WindowResource& browseDuzRacuniWindow() {
  using namespace browse_duz_racuni;
  // The hidden buttons are still needed: the browse is given their numbers for select, insert,
  // change, delete and close. Removing one from the window would leave such a number without its
  // control.
  static const WindowResource& w =
      defineWindow("pavren$pavren001", "P21$QUICKWINDOW", "LISTA TEKUCIH RACUNA")
          .size(240, 170)
          .add(List, list("?BROWSE:1", "80L(2)|M~RACUN~@s20@")
                         .orders({{"RAC:PO_RACUNU", Locator::Step}})
                         .fields({"RAC:RACUN"})
                         .place(8, 20, 224, 142))
          .add(Select, button("?SELECT:2", "&Select").hidden())
          .add(Insert, button("?INSERT:3", "&Insert").hidden())
          .add(Change, button("?CHANGE:3", "&Change").hidden())
          .add(Delete, button("?DELETE:3", "&Delete").hidden())
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 4, 232, 162))
          .add(Tab1, tab("?TAB:1", "Racuni").in(CurrentTab))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .help("Tekući računi firme, sa kojih idu plaćanja; nalog nudi jedan od njih za račun dužnika. Računi se "
                "menjaju u samoj listi: Insert dodaje red, Enter ga upisuje, Esc odustaje, strelice upisuju i "
                "prelaze na drugi red, Delete briše. Račun se piše kao banka-račun-kontrolni broj (160-245588-27); "
                "neispravan kontrolni broj se javlja pre upisa. Desni taster miša otvara meni liste, Esc zatvara "
                "prozor.")
          .done();
  return w;
}

const WindowResource& unosDuzRacunaWindow() {
  // The prefix in "RAC:RACUN" has to be that of RACUNI: AccountForm drops "RAC:" and looks up
  // RACUN in the table. The controls get the update_rpover numbers, which the assertion in
  // account_form.cpp holds equal to those of unos_duz_racuna.
  static const WindowResource& w = defineAccountForm(
      {"pavren$pavren002", "P11$QUICKWINDOW", "Update the RACUNI File", "RACUN", "RAC:RACUN",
       "Tekući račun firme, kao banka-račun-kontrolni broj (160-245588-27); neispravan kontrolni broj se javlja pre "
       "upisa. Ctrl+H vraća račun iz poslednjeg upisa, OK upisuje, Esc odustaje."});
  return w;
}

namespace {

// ---- BrowseDuzRacuni ----

class BrowseDuzRacuni : public WindowManager {
 public:
  // One list over one table, with no dependent list to refresh.
  BrowseDuzRacuni()
      : WindowManager(declared(BROWSEDUZRACUNI).window(), {dormat::RACUNI_FM()}, pavren::errors(),
                      pavren::settings()) {
    using namespace browse_duz_racuni;
    // Accounts are edited in the rows themselves, so a save from here does not run
    // AccountForm::validate.
    brw_.setEditInPlace(Insert, Change, Delete);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    brw_.setLayouts("pavren", {{1, 1}});
    // Makes the same check as the form, on the row being saved. It reads the shared RACUNI buffer
    // and so captures nothing; answering No refuses the save.
    brw_.onSaveRow = [] { return keepDespiteControlNumber(dormat::Checked::Account, dormat::RACUNI().RACUN.str()); };
  }

 protected:
  // Whatever the number, the update procedure of this window is the account form.
  void callProcedure(int) override { UNOSDUZRACUNA(); }

 private:
  // Built after the WindowManager base and before the constructor body, which is why the body can
  // already configure it.
  BrowseClass brw_{*this, browse_duz_racuni::List, dormat::RACUNI_FM()};
};

// ---- UnosDuzRacuna ----

class UnosDuzRacuna : public AccountForm {
 public:
  // Only the window and the table differ from the creditor's form; the check before writing and
  // the title on a delete are inherited from AccountForm. A change there affects both forms.
  UnosDuzRacuna() : AccountForm(declared(UNOSDUZRACUNA).window(), dormat::RACUNI_FM()) {}
};

}  // namespace
}  // namespace pavren

// The window lives for this one statement: it is built, run and destroyed before the function
// returns. What the user chose or entered reaches the caller through the RACUNI buffer.
extern "C" void BROWSEDUZRACUNI() { pavren::BrowseDuzRacuni().execute(); }
extern "C" void UNOSDUZRACUNA() { pavren::UnosDuzRacuna().execute(); }
