// UnosVirmana: one payment order. The debtor is the firm, the creditor is looked up among the
// partners by name, both accounts come from drop lists, the purpose lines are remembered, and a
// new order is numbered within its series when it is saved.
#include "payorders/order_form.h"

#include <array>
#include <set>
#include <string>
#include <utility>

#include "framework/core/daynum.h"
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/filedrop.h"
#include "framework/ui/form.h"
#include "host/dormat/globals.h"
#include "host/dormat/numbering.h"
#include "host/dormat/tables.h"
#include "payorders/checks.h"
#include "payorders/creditors.h"
#include "payorders/module.h"
#include "payorders/numbering.h"

namespace pavren {

using namespace fw::ui;

namespace {

// ---- Window resource ----

const WindowResource& unosVirmanaWindow() {
  using namespace unos_virmana;
  static const WindowResource& w =
      defineWindow("pavren$pavren002", "P83$QUICKWINDOW", "Update the VIRMANI File")
          .size(364, 204)
          .add(CurrentTab, sheet("?CurrentTab").place(2, 2, 360, 176))
          .add(Tab1, tab("?Tab:1", "General").in(CurrentTab))
          .add(Broj, entry("?VIR:BROJ", "VIR:BROJ", "n05").disabled().place(8, 18, 28, 10))
          .add(Rb, entry("?VIR:RB", "VIR:RB", "n3").disabled().place(40, 18, 22, 10))
          .add(String1, label("DUZNIK").flag(Bold).place(12, 32, 60, 8))
          .add(PromptSh, prompt("Sifra placanja").place(186, 18, 54, 8))
          .add(Sh, entry("?VIR:SH", "VIR:SH", "n03B").place(186, 28, 28, 10))
          .add(PromptValuta, prompt("valuta").place(244, 18, 26, 8))
          .add(Valuta, entry("?VIR:VALUTA", "VIR:VALUTA", "s3").skip().place(244, 28, 24, 10))
          .add(PromptIznos, prompt("IZNOS").place(274, 18, 40, 8))
          .add(Iznos, entry("?VIR:IZNOS", "VIR:IZNOS", "n16.2B").flag(Right).place(274, 28, 80, 10))
          .add(RacRacun, dropList("?RAC:RACUN", "VIR:RACUND", "80L(2)|M~RACUN~@s20@")
                             .orders({{"RAC:PO_RACUNU", Locator::None}})
                             .fields({"RAC:RACUN"})
                             .place(186, 54, 168, 12))
          .add(D1, entry("?VIR:D1", "VIR:D1", "s30").disabled().place(12, 42, 160, 10))
          .add(D2, entry("?VIR:D2", "VIR:D2", "s30").disabled().place(12, 54, 160, 10))
          .add(String3, label("racun duznika (nalogodavca)").place(186, 44, 140, 8))
          .add(D3, entry("?VIR:D3", "VIR:D3", "s30").disabled().place(12, 66, 160, 10))
          .add(Mz, entry("?VIR:MZ", "VIR:MZ", "n2B").place(186, 80, 22, 10))
          .add(Pozivz, entry("?VIR:POZIVZ", "VIR:POZIVZ", "s25").place(214, 80, 140, 10))
          .add(PromptS1, prompt("SVRHA (1)").place(8, 86, 40, 10))
          .add(S1, entry("?VIR:S1", "VIR:S1", "s30").place(50, 86, 110, 10))
          .add(Button5, button("?BUTTON5", "").skip().withTip("Svrha (1) iz prethodnog naloga").place(162, 86, 12, 10))
          .add(PromptS2, prompt("SVRHA (2)").place(8, 98, 40, 10))
          .add(S2, entry("?VIR:S2", "VIR:S2", "s30").place(50, 98, 110, 10))
          .add(Button6, button("?BUTTON6", "").skip().withTip("Svrha (2) iz prethodnog naloga").place(162, 98, 12, 10))
          .add(String6, label("racun poverioca (primaoca)").place(186, 96, 140, 8))
          .add(Button7, button("?BUTTON7", "").skip().withTip("Svrha (3) iz prethodnog naloga").place(162, 110, 12, 10))
          .add(PromptS3, prompt("SVRHA (3)").place(8, 110, 40, 10))
          .add(S3, entry("?VIR:S3", "VIR:S3", "s30").place(50, 110, 110, 10))
          .add(P1, entry("?VIR:P1", "VIR:P1", "s30").place(12, 138, 144, 10))
          .add(CallLookup, button("?CALLLOOKUP", "...").withTip("Izbor poverioca sa spiska").place(158, 138, 16, 10))
          .add(RpoRacun, dropList("?RPO:RACUN", "VIR:RACUNP", "80L|M~Racun~L(2)@s20@")
                             .orders({{"RPO:PO_KONTU", Locator::None}})
                             .fields({"RPO:RACUN"})
                             .place(186, 106, 168, 12))
          .add(Mo, entry("?VIR:MO", "VIR:MO", "n2B").place(186, 132, 22, 10))
          .add(Pozivo, entry("?VIR:POZIVO", "VIR:POZIVO", "s25").place(214, 132, 140, 10))
          .add(String2, label("POVERIOC").flag(Bold).place(12, 128, 60, 8))
          .add(P2, entry("?VIR:P2", "VIR:P2", "s30").disabled().place(12, 150, 160, 10))
          .add(P3, entry("?VIR:P3", "VIR:P3", "s30").disabled().place(12, 162, 160, 10))
          .add(PromptDatumv, prompt("Datum valute").place(186, 154, 48, 10))
          .add(Datumv, entry("?VIR:DATUMV", "VIR:DATUMV", "D5").place(236, 154, 40, 10))
          .add(Button8, button("?BUTTON8", "").withTip("Današnji datum").place(278, 154, 12, 10))
          .add(PromptHitno, prompt("HITNO").place(300, 154, 28, 10))
          .add(Hitno, entry("?VIR:HITNO", "VIR:HITNO", "s1").place(330, 154, 14, 10))
          .add(Ok, button("?OK", "&OK").isDefault().noEnterMove().place(252, 184, 52, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").noEnterMove().place(308, 184, 52, 16))
          .add(Help, button("?HELP", "&Help").hidden().noEnterMove())
          // The frames of the debtor and creditor blocks and the captions of the reference numbers.
          .add(group("").place(6, 28, 172, 52))
          .add(group("").place(6, 124, 172, 52))
          .add(label("model i").place(186, 70, 26, 8))
          .add(label("poziv na broj (zaduzenje)").place(214, 70, 120, 8))
          .add(label("model i").place(186, 122, 26, 8))
          .add(label("poziv na broj (odobrenje)").place(214, 122, 120, 8))
          .help("Nalog za prenos. Dužnik je firma. Poverilac se bira po nazivu: tačan naziv popunjava adresu i "
                "mesto, a drugačiji (ili dugme ...) otvara listu poverilaca. Računi dužnika i poverioca biraju se iz "
                "padajućih lista. Dugmad pored svrhe vraćaju svrhu iz prethodnog naloga, dugme pored datuma valute "
                "stavlja današnji datum. Neispravan kontrolni broj računa ili poziva na broj po modelu 97 se javlja. "
                "Broj naloga dodeljuje se pri upisu. Enter i strelice prelaze na sledeće polje (dugmad preskaču; Tab ih obilazi), "
                "Ctrl+H ili + na numeričkoj tastaturi vraća vrednost polja iz poslednjeg upisanog naloga, Alt+O "
                "upisuje, Esc odustaje.")
          .done();
  return w;
}

[[maybe_unused]] const bool resources = fw::ui::declareResources([] { unosVirmanaWindow(); });

// The purpose lines last typed, one per line, for as long as the module is loaded.
std::array<std::string, 3>& purposeMemory() {
  static std::array<std::string, 3> lines;
  return lines;
}

bool sameName(const std::string& a, const std::string& b) { return fw::upper(fw::trim(a)) == fw::upper(fw::trim(b)); }

// The partner whose name is the creditor name of the order, in the NAZIVI buffer, so the creditor
// accounts are that partner's; an empty buffer (and no accounts) when no partner has the name. A
// partner already in the buffer under that name stays (of two namesakes, the one chosen).
void creditorOfOrder() {
  const std::string name = dormat::VIRMANI().P1.str();
  if (!fw::trim(name).empty() && sameName(dormat::NAZIVI().NAZIV1.str(), name) &&
      !fw::trim(dormat::NAZIVI().ANALITIKA.str()).empty())
    return;
  dormat::NAZIVI_DEF().clear();
  dormat::NAZIVI().NAZIV1 = name;
  if (fw::trim(name).empty() || dormat::NAZIVI_FM().tryFetch("PO_NAZIVU") != fw::Result::Ok) {
    dormat::NAZIVI_DEF().clear();
    dormat::NAZIVI().NAZIV1 = name;
  }
}

// Runs at every refresh of the window, before the drop lists read their rows.
class CreditorOfOrder : public EventHandler {
 public:
  explicit CreditorOfOrder(WindowManager& wm) { wm.addHandler(this); }
  bool takeEvent(const Event&) override { return false; }
  void refresh(bool) override { creditorOfOrder(); }
};

class UnosVirmana : public FormManager {
 public:
  UnosVirmana()
      : FormManager("UnosVirmana", unosVirmanaWindow(),
                    {dormat::RACUNI_FM(), dormat::RPOVER_FM(), dormat::NAZIVI_FM(), fw::withRelated(dormat::SERIJE_FM())},
                    pavren::errors(), pavren::settings(), dormat::VIRMANI_FM(), unos_virmana::Ok, unos_virmana::Cancel,
                    TitleStyle::TableName) {
    creditorAccounts_.addRange([] { return fw::Value{dormat::NAZIVI().ANALITIKA.str()}; });
    addHistoryKey(fw::KeypadPlus);  // beside Ctrl+H, as the order form has always taken it
  }

 protected:
  bool openTables() override { return numbering_.open(request == fw::REQ_INSERT); }
  void closeTables() override { numbering_.close(); }
  void primeFields() override {
    const dormat::Globals& g = dormat::G();
    dormat::VirmaniRecord& v = dormat::VIRMANI();
    v.D1 = fw::firstChars(g.NAZIVFIRME.str(), 30);
    v.D2 = fw::firstChars(g.ADRESA.str(), 30);
    v.D3 = fw::firstChars(g.MESTO.str(), 30);
    v.VALUTA = "RSD";
    v.DATUMV = dormat::dateInWorkingPeriod();
  }
  bool takeEvent(const Event& e) override {
    // The accounts come from their lists, never from the last order.
    if (e.type == EventType::Key && historyKey(e.key)) {
      const int c = e.control ? e.control : window().focus;
      if (c == unos_virmana::RacRacun || c == unos_virmana::RpoRacun) return true;
    }
    return FormManager::takeEvent(e);
  }
  void takeAccepted(int control) override;
  void callProcedure(int number) override {
    if (number == 1) BROWSEPOVERIOCI();
  }
  bool validate() override;
  fw::Result write() override;
  bool confirmDelete() override {
    setTitle("");
    return FormManager::confirmDelete();
  }

 private:
  void lookUpCreditor();
  bool chooseCreditor();
  bool controlNumbersKept(int control);
  bool numbered();
  bool allocate() {
    auto n = numbering_.nextOrder(dormat::VIRMANI().BROJ);
    if (!n) return false;
    dormat::VIRMANI().RB = *n;
    allocated_ = *n;
    display(unos_virmana::Rb);
    return true;
  }

  CreditorOfOrder creditor_{*this};  // before the drop lists, so they list the creditor's accounts
  FileDrop ownAccounts_{*this, unos_virmana::RacRacun, dormat::RACUNI_FM(), "RAC:RACUN"};
  FileDrop creditorAccounts_{*this, unos_virmana::RpoRacun, dormat::RPOVER_FM(), "RPO:RACUN"};
  FormNumbering numbering_{errors()};
  std::int16_t allocated_ = 0;  // the number this form gave the new order, 0 before it gave one
  // Values whose failing control number the user chose to keep: (control, value).
  std::set<std::pair<int, std::string>> kept_;
};

void UnosVirmana::takeAccepted(int control) {
  using namespace unos_virmana;
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  switch (control) {
    case S1:
    case S2:
    case S3:
      purposeMemory()[control == S1 ? 0 : control == S2 ? 1 : 2] = fw::firstChars((control == S1 ? v.S1 : control == S2 ? v.S2 : v.S3).str(), 30);
      break;
    case Button5:
    case Button6:
    case Button7:
      update();
      if (request == fw::REQ_INSERT) {
        const std::string& line = purposeMemory()[control == Button5 ? 0 : control == Button6 ? 1 : 2];
        (control == Button5 ? v.S1 : control == Button6 ? v.S2 : v.S3) = line;
        display();
      }
      break;
    case P1:
      lookUpCreditor();
      break;
    case CallLookup:
      update();
      if (chooseCreditor()) reset(true);
      break;
    case Button8:
      if (viewOnly()) break;
      update();
      v.DATUMV = fw::today();
      display();
      break;
    case RacRacun:
    case RpoRacun:
    case Mz:
    case Pozivz:
    case Mo:
    case Pozivo:
      if (!viewOnly()) controlNumbersKept(control);
      break;
    default:
      break;
  }
}

// The partner named in P1: an exact name fills address and place, another opens the partner list.
void UnosVirmana::lookUpCreditor() {
  using namespace unos_virmana;
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  if (fw::trim(v.P1.str()).empty()) {
    reset();
    return;
  }
  dormat::NAZIVI_DEF().clear();
  dormat::NAZIVI().NAZIV1 = v.P1.str();
  if (dormat::NAZIVI_FM().tryFetch("PO_NAZIVU") == fw::Result::Ok) {
    v.P2 = dormat::NAZIVI().ADRESA.str();
    v.P3 = dormat::NAZIVI().SEDISTE.str();
    reset(true);
    return;
  }
  if (chooseCreditor()) {
    reset(true);
    return;
  }
  v.P2 = "";
  v.P3 = "";
  display();
  select(P1);
  post(Event{EventType::Selected, P1});  // the cursor stays on the name, also after Enter
}

// The partner list for selection, starting at the name typed; the chosen partner fills the creditor.
bool UnosVirmana::chooseCreditor() {
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  dormat::NAZIVI().NAZIV1 = v.P1.str();
  if (run(1, fw::REQ_SELECT) != fw::RESP_COMPLETED) return false;
  v.P1 = dormat::NAZIVI().NAZIV1.str();
  v.P2 = dormat::NAZIVI().ADRESA.str();
  v.P3 = dormat::NAZIVI().SEDISTE.str();
  return true;
}

// The accounts and the model 97 references against their control numbers: each failing value is
// shown once, and the user keeps it or goes back to it. `control`: the control just accepted, whose
// value alone is looked at (a reference with its model); 0 at OK: every value, and a reference left
// empty under model 97 too.
bool UnosVirmana::controlNumbersKept(int control) {
  using namespace unos_virmana;
  const dormat::VirmaniRecord& v = dormat::VIRMANI();
  struct Item {
    int control, model;  // the entry of the value, and the model entry beside a reference
    dormat::Checked what;
    std::string value;
    bool applies;
  };
  const Item items[] = {
      {RacRacun, 0, dormat::Checked::Account, v.RACUND.str(), true},
      {Pozivz, Mz, dormat::Checked::Model97Reference, v.POZIVZ.str(), v.MZ == 97},
      {RpoRacun, 0, dormat::Checked::Account, v.RACUNP.str(), true},
      {Pozivo, Mo, dormat::Checked::Model97Reference, v.POZIVO.str(), v.MO == 97},
  };
  const bool all = control == 0;
  for (const Item& it : items) {
    if (!all && control != it.control && control != it.model) continue;
    if (!it.applies || kept_.count({it.control, it.value})) continue;
    if (it.what == dormat::Checked::Model97Reference && fw::trim(it.value).empty()) {
      if (!all) continue;
      if (fw::ui::message("Uz model 97 poziv na broj nije upisan. Banka može da odbije takav nalog.\n\nDa li ipak "
                          "želite da ga sačuvate?",
                          MessageIcon::Exclamation, BtnYes | BtnNo, BtnNo) != BtnYes) {
        select(it.control);
        return false;
      }
      kept_.insert({it.control, it.value});
      continue;
    }
    if (!dormat::controlNumberFault(it.what, it.value)) continue;
    if (!keepDespiteControlNumber(it.what, it.value)) {
      select(it.control);
      if (!all) post(Event{EventType::Selected, it.control});  // back to it, also after Enter
      return false;
    }
    kept_.insert({it.control, it.value});
  }
  return true;
}

bool UnosVirmana::validate() {
  using namespace unos_virmana;
  if (request == fw::REQ_INSERT && !numbered()) return false;
  return controlNumbersKept(0);
}

// A new order without a number, or with the one this form gave it earlier, gets the next number of
// its series, read now; a number it came with is refused when the series already has it.
bool UnosVirmana::numbered() {
  using namespace unos_virmana;
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  if (v.RB == 0 || v.RB == allocated_) return allocate();
  const auto found = countWhere(file(), {{"BROJ", std::int64_t{v.BROJ}}, {"RB", std::int64_t{v.RB}}}, errors());
  if (!found) return false;
  if (*found > 0) {
    frontEnd().beep();
    fw::ui::message("Virman sa tim rednim brojem već postoji!");
    select(Cancel);
    return false;
  }
  return true;
}

// A number the form gave the order that another user has taken meanwhile is given anew; a number
// set before the form opened is written as it is and a duplicate refused.
fw::Result UnosVirmana::write() {
  if (request != fw::REQ_INSERT || allocated_ == 0 || dormat::VIRMANI().RB != allocated_) return FormManager::write();
  return dormat::insertRenumbering(file(), [this] { return allocate(); });
}

}  // namespace

void forgetPurposeLines() { purposeMemory() = {}; }

}  // namespace pavren

extern "C" void UNOSVIRMANA() { pavren::UnosVirmana().execute(); }
