// BrowsePoverioci, UnosPoverioca and UpdateRPOVER: the creditors (partners of the ledger) with
// their bank accounts, the partner form and the account form.
#include "payorders/creditors.h"

#include <string>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/browse.h"
#include "framework/ui/form.h"
#include "host/dormat/globals.h"
#include "host/dormat/records.h"
#include "host/dormat/tables.h"
#include "payorders/account_form.h"
#include "payorders/checks.h"
#include "payorders/module.h"
#include "payorders/procedures.h"

namespace pavren {

using namespace fw::ui;

// ---- Window resources ----

const WindowResource& browsePoveriociWindow() {
  using namespace browse_poverioci;
  // The sequence of orders() matters: PO_KONTU is order 1 and PO_NAZIVU order 2, the numbers
  // sortByTabs uses. The upper list names five fields but formats three columns; ADRESA and
  // ZIRORACUN are shown by the strings in the panel below.
  static const WindowResource& w =
      defineWindow("pavren$pavren001", "P31$QUICKWINDOW", "KOMITENTI")
          .size(360, 252)
          .add(List, list("?BROWSE:1", "29L(2)|M~Sifra~@n05@125L(2)|M~NAZIV~@s30@108L(2)|M~SEDISTE~@s30@")
                         .orders({{"NAZ:PO_KONTU", Locator::Step}, {"NAZ:PO_NAZIVU", Locator::Step}})
                         .fields({"NAZ:ANALITIKA", "NAZ:NAZIV1", "NAZ:SEDISTE", "NAZ:ADRESA", "NAZ:ZIRORACUN"})
                         .place(8, 20, 344, 128))
          .add(Select, button("?SELECT:2", "&Select").hidden())
          .add(Insert, button("?INSERT:3", "&Insert").hidden())
          .add(Change, button("?CHANGE:3", "&Change").hidden())
          .add(Delete, button("?DELETE:3", "&Delete").hidden())
          .add(Accounts, list("?LIST", "80L(2)|M~Racun~@s20@")
                             .orders({{"RPO:PO_KONTU", Locator::Step}})
                             .fields({"RPO:RACUN", "RPO:ANALITIKA"})
                             .place(8, 158, 140, 86))
          .add(Panel, [] {
            // The group is made with an empty text alone, so its equate is set by hand before it
            // is placed.
            Control c = group("");
            c.equate = "?PANEL1";
            return c;
          }().place(156, 154, 196, 90))
          .add(Naziv, string("NAZ:NAZIV1").flag(Bold).place(164, 166, 180, 10))
          .add(AccInsert, button("?INSERT", "&Insert").hidden())
          .add(AccChange, button("?CHANGE", "&Change").hidden())
          .add(AccDelete, button("?DELETE", "&Delete").hidden())
          .add(Adresa, string("NAZ:ADRESA").place(164, 182, 180, 10))
          .add(Sediste, string("NAZ:SEDISTE").place(164, 198, 180, 10))
          .add(Pib, string("NAZ:ZIRORACUN").place(184, 214, 160, 10))
          .add(PibPrompt, label("PIB:").place(164, 214, 18, 10))
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 4, 352, 148))
          .add(TabNaziv, tab("?TAB:1", "Naziv").in(CurrentTab))
          .add(TabSifra, tab("?TAB:2", "Sifra").in(CurrentTab))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .help("Poverioci (komitenti) i njihovi tekući računi. Gornja lista: Insert dodaje poverioca, Enter ga "
                "menja, Delete ga briše zajedno sa računima; kartice Naziv i Sifra biraju redosled, a kucanje traži "
                "poverioca. Donja lista: računi izabranog poverioca, menjaju se u samoj listi — Insert dodaje red, "
                "Enter ga upisuje, Esc odustaje, Delete briše. Račun se piše kao banka-račun-kontrolni broj "
                "(160-245588-27); neispravan kontrolni broj se javlja pre upisa. Desni taster miša otvara meni "
                "liste, Esc zatvara prozor.")
          .done();
  return w;
}

const WindowResource& unosPoveriocaWindow() {
  using namespace unos_poverioca;
  // The entry beside the PIB prompt edits NAZ:ZIRORACUN: the tax number is kept in that field, and
  // the browse shows it from there too.
  static const WindowResource& w =
      defineWindow("pavren$pavren002", "P96$QUICKWINDOW", "Update the NAZIVI File")
          .size(236, 124)
          .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 228, 96))
          .add(Tab1, tab("?Tab:1", "General").in(CurrentTab))
          .add(PromptSifra, prompt("SIFRA").in(Tab1).place(10, 22, 44, 10))
          .add(Sifra, entry("NAZ:ANALITIKA").in(Tab1).place(58, 22, 30, 10))
          .add(PromptNaziv, prompt("NAZIV").in(Tab1).place(10, 36, 44, 10))
          .add(Naziv, entry("NAZ:NAZIV1").in(Tab1).place(58, 36, 166, 10))
          .add(PromptAdresa, prompt("ADRESA").in(Tab1).place(10, 50, 44, 10))
          .add(Adresa, entry("NAZ:ADRESA").in(Tab1).place(58, 50, 166, 10))
          .add(PromptSediste, prompt("SEDISTE").in(Tab1).place(10, 64, 44, 10))
          .add(Sediste, entry("NAZ:SEDISTE").in(Tab1).place(58, 64, 166, 10))
          .add(PromptPib, prompt("PIB").in(Tab1).place(10, 78, 44, 10))
          .add(Pib, entry("NAZ:ZIRORACUN").in(Tab1).place(58, 78, 124, 10))
          .add(Ok, button("?OK", "&OK").isDefault().noEnterMove().place(126, 104, 50, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").noEnterMove().place(180, 104, 50, 16))
          .add(Help, button("?HELP", "&Help").hidden().noEnterMove())
          .help("Poverilac (komitent): šifra od pet cifara (42 se upisuje kao 00042), naziv, adresa, sedište i PIB. "
                "Enter i strelice prelaze na sledeće polje, Ctrl+H vraća vrednost polja iz poslednjeg upisanog "
                "poverioca, OK upisuje, Esc odustaje.")
          .done();
  return w;
}

const WindowResource& updateRpoverWindow() {
  // The values follow the member order of AccountFormSpec: group, name, title, prompt, field,
  // help. The field must carry the RPOVER prefix, since AccountForm cuts it off to find the
  // column.
  static const WindowResource& w = defineAccountForm(
      {"pavren$pavren002", "P59$QUICKWINDOW", "Update the RPOVER File", "Racun:", "RPO:RACUN",
       "Tekući račun poverioca, kao banka-račun-kontrolni broj (160-245588-27); neispravan kontrolni broj se javlja "
       "pre upisa. Ctrl+H vraća račun iz poslednjeg upisa, OK upisuje, Esc odustaje."});
  return w;
}

namespace {

// The creditor in the NAZIVI buffer as the user names it.
std::string creditorName() {
  // Reads the buffer, so the creditor concerned must be loaded. A blank name falls back to the
  // code, as in "Poverilac 00042".
  const std::string name = fw::trim(dormat::NAZIVI().NAZIV1.str());
  return name.empty() ? "Poverilac " + dormat::NAZIVI().ANALITIKA.str() : "Poverilac „" + name + "“";
}

// ---- BrowsePoverioci ----

class BrowsePoverioci : public WindowManager {
 public:
  // Joins the two lists through the NAZIVI buffer: highlighting a partner fills it, onRefill calls
  // partnerShown, and that refreshes the accounts, whose range reads the code from the same
  // buffer.
  BrowsePoverioci()
      : WindowManager(declared(BROWSEPOVERIOCI).window(), {fw::withRelated(dormat::NAZIVI_FM())}, pavren::errors(),
                      pavren::settings()) {
    using namespace browse_poverioci;
    // The partners' form, and the account form for a host that edits an account in a form: the
    // list here edits accounts in place.
    setCalls({UNOSPOVERIOCA, UPDATERPOVER});
    // TabNaziv is not in the map, so it gets the default order 2.
    partners_.sortByTabs(CurrentTab, {{TabSifra, 1}}, 2);  // "Sifra" by code, otherwise by name
    partners_.setUpdate(UNOSPOVERIOCA, Insert, Change, Delete);
    partners_.setSelect(Select);
    partners_.setClose(Close);
    partners_.setLayouts("pavren", {{1, 2}, {2, 1}});
    // The highlighted partner's accounts: read again whenever another partner is highlighted.
    partners_.onRefill = [this] { partnerShown(); };
    // The range is a function, not a fixed value, because the code has to be read at each refresh;
    // a value taken here would tie the list to whatever the buffer held at construction.
    accounts_.addRange([] { return fw::Value{dormat::NAZIVI().ANALITIKA.str()}; });
    accounts_.addResetField([] { return fw::Value{dormat::NAZIVI().ANALITIKA.str()}; });
    accounts_.setEditInPlace(AccInsert, AccChange, AccDelete);
    accounts_.setLayouts("pavren", {{1, 1}});
    // Rows edited in place do not pass through UpdateRpover, so its control number check has to be
    // made here as well.
    accounts_.onSaveRow = [this] { return accountMaySave(); };
  }

 protected:
  bool init() override {
    // A lookup starts at the partner the caller named in the buffer (the creditor of an order).
    if (request == fw::REQ_SELECT) wanted_ = dormat::NAZIVI().NAZIV1.str();
    // The wanted name has to be copied before this call: once the list reads partners, the buffer
    // holds the highlighted one and the caller's name is gone.
    return WindowManager::init();
  }
 private:
  // On a lookup this runs twice. The first pass puts the wanted name back in the buffer and
  // repositions the list; the second finds wanted_ empty and shows the accounts of the partner
  // reached.
  void partnerShown() {
    if (!wanted_.empty()) {
      dormat::NAZIVI().NAZIV1 = wanted_;
      // Must be cleared before positionOnBuffer, which leads back into this method; with the name
      // still set, the same branch would be taken again without end.
      wanted_.clear();
      partners_.positionOnBuffer();  // renders again, and comes back here
      return;
    }
    // No partner at all: no accounts either, and none can be added.
    if (partners_.empty()) dormat::NAZIVI_DEF().clear();
    // Comes after the clearing above because the range takes its code from the buffer. With no
    // partners, a code left over from a deleted one would still bring up accounts.
    accounts_.refresh(false);
    // The name, address, seat and tax number under the list are drawn from the buffer, so they
    // need redrawing for the new partner.
    display();
  }
  // Decides whether an edited account row may be written; false refuses it.
  bool accountMaySave() {
    // Two cases are refused: an empty partner list, and a partner whose code is blank. The code is
    // what ties an account to its partner, so such a row would belong to nobody.
    if (partners_.empty() || fw::trim(dormat::NAZIVI().ANALITIKA.str()).empty()) {
      fw::ui::message("Račun pripada poveriocu: najpre unesite poverioca u gornju listu.");
      return false;
    }
    return keepDespiteControlNumber(dormat::Checked::Account, dormat::RPOVER().RACUN.str());
  }

  // The partner name a lookup starts from; used once, then empty for the rest of the window's
  // life.
  std::string wanted_;
  BrowseClass partners_{*this, browse_poverioci::List, dormat::NAZIVI_FM()};
  BrowseClass accounts_{*this, browse_poverioci::Accounts, dormat::RPOVER_FM()};
};

// ---- UnosPoverioca ----

class UnosPoverioca : public FormManager {
 public:
  UnosPoverioca()
      : FormManager(declared(UNOSPOVERIOCA).window(), {fw::withRelated(dormat::NAZIVI_FM())}, pavren::errors(),
                    pavren::settings(), dormat::NAZIVI_FM(), unos_poverioca::Ok, unos_poverioca::Cancel,
                    TitleStyle::TableName) {}

 protected:
  // Pads the code as soon as it is entered and redraws that entry, so 42 turns into 00042 on the
  // screen. A view leaves the buffer as it was read.
  void takeAccepted(int control) override {
    if (control != unos_poverioca::Sifra || viewOnly()) return;
    fiveDigits();
    display(control);
  }
  bool init() override {
    // Saved before the user can edit the buffer, as keepsItsAccounts needs both the old and the
    // new code.
    original_ = dormat::NAZIVI().ANALITIKA.str();
    return FormManager::init();
  }
  bool validate() override {
    // The code is padded again at the write, so the stored form does not depend on the entry
    // having been accepted first. It must precede keepsItsAccounts, which compares codes as text.
    fiveDigits();
    display();
    // Only a change can part a partner from its accounts, so other requests skip the count.
    return request != fw::REQ_CHANGE || keepsItsAccounts();
  }
  bool confirmDelete() override {
    setTitle(resource().title);
    // Takes the place of the base class's question: the relations of NAZIVI are consulted, and
    // both texts name the creditor from the buffer, which must still hold the record to delete.
    return dormat::confirmDeleteByRelations(file(), errors(), creditorName(),
                                            "Da li zaista želite da obrišete poverioca „" +
                                        fw::trim(dormat::NAZIVI().NAZIV1.str()) + "“?");
  }

 private:
  // The code as a number, stored as five digits with leading zeros: 42 is 00042.
  static void fiveDigits() {
    // A reference, so the assignment below changes the record buffer itself.
    auto& code = dormat::NAZIVI().ANALITIKA;
    auto n = fw::parse(fw::trim(code.str()), "n05");
    // Text that does not parse as a number stays as typed. Padding twice is harmless: 00042 parses
    // to 42 and is written as 00042 again.
    if (n) code = fw::format(*n, "n05");
  }
  // The accounts of a partner carry its code: a partner that has accounts keeps it.
  bool keepsItsAccounts() {
    // Retyping 00042 as 42 is no change, because validate has already padded it.
    if (dormat::NAZIVI().ANALITIKA.str() == original_) return true;
    // The count uses the old code, the one the stored accounts carry.
    const auto accounts = dormat::countWhere(dormat::RPOVER_FM(), {{"ANALITIKA", original_}}, errors());
    // If the accounts cannot be counted the change is refused, since it could leave accounts under
    // a code that no longer exists.
    if (!accounts) return false;
    if (*accounts == 0) return true;
    fw::ui::message("Poverilac " + original_ + " ima " + dormat::RPOVER_DEF().counted(*accounts) +
                    "; njegova šifra ne može da se promeni dok ih ima.");
    // The cursor goes back to the code, the one field that blocks the write.
    select(unos_poverioca::Sifra);
    return false;
  }

  std::string original_;  // the code of the partner changed
};

// ---- UpdateRPOVER ----

class UpdateRpover : public AccountForm {
 public:
  // The window and the table must belong together: the base constructor looks up the window's
  // "RPO:RACUN" in the table given here.
  UpdateRpover() : AccountForm(declared(UPDATERPOVER).window(), dormat::RPOVER_FM()) {}
};

}  // namespace
}  // namespace pavren

// Each call builds a fresh window object and destroys it when execute returns, so nothing in the
// object survives between calls. The caller finds the chosen partner in the shared NAZIVI buffer.
extern "C" void BROWSEPOVERIOCI() { pavren::BrowsePoverioci().execute(); }
extern "C" void UNOSPOVERIOCA() { pavren::UnosPoverioca().execute(); }
extern "C" void UPDATERPOVER() { pavren::UpdateRpover().execute(); }
