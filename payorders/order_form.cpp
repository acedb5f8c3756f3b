// UnosVirmana: one payment order. The debtor is the firm, the creditor is looked up among the
// partners by name, both accounts come from drop lists, the purpose lines are remembered, and a
// new order is numbered within its series when it is saved.
#include "payorders/order_form.h"

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "framework/core/daynum.h"
#include "framework/core/keys.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/filedrop.h"
#include "framework/ui/form.h"
#include "host/dormat/globals.h"
#include "host/dormat/numbering.h"
#include "host/dormat/records.h"
#include "host/dormat/tables.h"
#include "payorders/checks.h"
#include "payorders/creditors.h"
#include "payorders/exports.h"
#include "payorders/ips_qr.h"
#include "payorders/module.h"
#include "payorders/numbering.h"
#include "payorders/procedures.h"

namespace pavren {

using namespace fw::ui;

// ---- Window resource ----

// What F1 says in the order form.
const char* const kUnosVirmanaHelp =
    "Nalog za prenos. Dužnik je firma. Poverilac se bira po nazivu: tačan naziv popunjava adresu i "
    "mesto, a drugačiji (ili dugme ...) otvara listu poverilaca. Računi dužnika i poverioca biraju se iz "
    "padajućih lista. Dugmad pored svrhe vraćaju svrhu iz prethodnog naloga, dugme pored datuma valute "
    "stavlja današnji datum. Neispravan kontrolni broj računa ili poziva na broj po modelu 97 se javlja. "
    "Broj naloga dodeljuje se pri upisu.\n"
    "Račun primaoca, iznos veći od nule, šifra plaćanja i poznata valuta su obavezni; nalog bez primaoca "
    "ili svrhe, na račun same firme, sa svrhom ili pozivom na broj dužim od datoteke za e-banking, ili "
    "nalog koji verovatno ponavlja plaćanje pita pre upisa.\n"
    "Alt+9 (dugme 97) stavlja kontrolni broj po modelu 97 ispred upisanog poziva na broj. Za račun trezora "
    "(840-...) predlažu se šifra 253 (254 za poreze i doprinose po odbitku) i model 97.\n"
    "Ispod naloga piše da li će nalog imati IPS QR kod i zašto ne; svrha duža od 35 znakova dobija "
    "kraću svrhu za kod (Alt+K), koju možete promeniti.\n"
    "Enter i strelice prelaze na sledeće polje (dugmad preskaču; Tab ih obilazi), Ctrl+H ili + na "
    "numeričkoj tastaturi vraća vrednost polja iz poslednjeg upisanog naloga, Alt+O upisuje, Esc odustaje.";

const WindowResource& unosVirmanaWindow() {
  using namespace unos_virmana;
  static const WindowResource& w =
      defineWindow("pavren$pavren002", "P83$QUICKWINDOW", "Update the VIRMANI File")
          .size(364, 234)
          .add(CurrentTab, sheet("?CurrentTab").place(2, 2, 360, 206))
          .add(Tab1, tab("?Tab:1", "General").in(CurrentTab))
          .add(Broj, entry("VIR:BROJ").disabled().place(8, 18, 28, 10))
          .add(Rb, entry("VIR:RB").disabled().place(40, 18, 22, 10))
          .add(String1, label("DUZNIK").flag(Bold).place(12, 32, 60, 8))
          .add(PromptSh, prompt("Sifra placanja").place(186, 18, 54, 8))
          .add(Sh, entry("VIR:SH").place(186, 28, 28, 10))
          .add(PromptValuta, prompt("valuta").place(244, 18, 26, 8))
          .add(Valuta, entry("VIR:VALUTA").skip().place(244, 28, 24, 10))
          .add(PromptIznos, prompt("IZNOS").place(274, 18, 40, 8))
          .add(Iznos, entry("VIR:IZNOS").flag(Right).place(274, 28, 80, 10))
          .add(RacRacun, dropList("?RAC:RACUN", "VIR:RACUND", "80L(2)|M~RACUN~@s20@")
                             .orders({{"RAC:PO_RACUNU", Locator::None}})
                             .fields({"RAC:RACUN"})
                             .place(186, 54, 168, 12))
          .add(D1, entry("VIR:D1").disabled().place(12, 42, 160, 10))
          .add(D2, entry("VIR:D2").disabled().place(12, 54, 160, 10))
          .add(String3, label("racun duznika (nalogodavca)").place(186, 44, 140, 8))
          .add(D3, entry("VIR:D3").disabled().place(12, 66, 160, 10))
          .add(Mz, entry("VIR:MZ").place(186, 80, 22, 10))
          .add(Pozivz, entry("VIR:POZIVZ").place(214, 80, 140, 10))
          .add(PromptS1, prompt("SVRHA (1)").place(8, 86, 40, 10))
          .add(S1, entry("VIR:S1").place(50, 86, 110, 10))
          .add(Button5, button("?BUTTON5", "").skip().withTip("Svrha (1) iz prethodnog naloga").place(162, 86, 12, 10))
          .add(PromptS2, prompt("SVRHA (2)").place(8, 98, 40, 10))
          .add(S2, entry("VIR:S2").place(50, 98, 110, 10))
          .add(Button6, button("?BUTTON6", "").skip().withTip("Svrha (2) iz prethodnog naloga").place(162, 98, 12, 10))
          .add(String6, label("racun poverioca (primaoca)").place(186, 96, 140, 8))
          .add(Button7, button("?BUTTON7", "").skip().withTip("Svrha (3) iz prethodnog naloga").place(162, 110, 12, 10))
          .add(PromptS3, prompt("SVRHA (3)").place(8, 110, 40, 10))
          .add(S3, entry("VIR:S3").place(50, 110, 110, 10))
          .add(P1, entry("VIR:P1").place(12, 138, 144, 10))
          .add(CallLookup, button("?CALLLOOKUP", "...").withTip("Izbor poverioca sa spiska").place(158, 138, 16, 10))
          .add(RpoRacun, dropList("?RPO:RACUN", "VIR:RACUNP", "80L|M~Racun~L(2)@s20@")
                             .orders({{"RPO:PO_KONTU", Locator::None}})
                             .fields({"RPO:RACUN"})
                             .place(186, 106, 168, 12))
          .add(Mo, entry("VIR:MO").place(186, 132, 22, 10))
          .add(Pozivo, entry("VIR:POZIVO").place(214, 132, 124, 10))
          .add(Button97, button("?BUTTON97", "&97").skip().withTip("Kontrolni broj po modelu 97 ispred poziva na broj (Alt+9)")
                             .place(340, 132, 16, 10))
          .add(String2, label("POVERIOC").flag(Bold).place(12, 128, 60, 8))
          .add(P2, entry("VIR:P2").disabled().place(12, 150, 160, 10))
          .add(P3, entry("VIR:P3").disabled().place(12, 162, 160, 10))
          .add(PromptDatumv, prompt("Datum valute").place(186, 154, 48, 10))
          .add(Datumv, entry("VIR:DATUMV").place(236, 154, 40, 10))
          .add(Button8, button("?BUTTON8", "").withTip("Današnji datum").place(278, 154, 12, 10))
          .add(PromptHitno, prompt("HITNO").place(300, 154, 28, 10))
          .add(Hitno, entry("VIR:HITNO").place(330, 154, 14, 10))
          .add(PromptQrSvrha, prompt("Svrha u IPS QR &kodu:").place(186, 170, 100, 8))
          .add(QrSvrha, entry("VIR:QRSVRHA").place(186, 180, 168, 10))
          .add(Note, label("").place(8, 180, 170, 22))
          .add(Ok, button("?OK", "&OK").isDefault().noEnterMove().place(252, 214, 52, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").noEnterMove().place(308, 214, 52, 16))
          .add(Help, button("?HELP", "&Help").hidden().noEnterMove())
          // The frames of the debtor and creditor blocks and the captions of the reference numbers.
          .add(group("").place(6, 28, 172, 52))
          .add(group("").place(6, 124, 172, 52))
          .add(label("model i").place(186, 70, 26, 8))
          .add(label("poziv na broj (zaduzenje)").place(214, 70, 120, 8))
          .add(label("model i").place(186, 122, 26, 8))
          .add(label("poziv na broj (odobrenje)").place(214, 122, 120, 8))
          .help(kUnosVirmanaHelp)
          .done();
  return w;
}

namespace {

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

// A note refreshed with the window.
class OrderNote : public EventHandler {
 public:
  OrderNote(WindowManager& wm, std::function<void()> show) : show_(std::move(show)) { wm.addHandler(this); }
  bool takeEvent(const Event&) override { return false; }
  void refresh(bool) override { show_(); }

 private:
  std::function<void()> show_;
};

// The currencies in use (ISO 4217).
constexpr std::string_view kCurrencies =
    "AED AFN ALL AMD ANG AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF BMD BND BOB BRL BSD BTN BWP BYN BZD CAD CDF CHF "
    "CLP CNY COP CRC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB EUR FJD FKP GBP GEL GHS GIP GMD GNF GTQ GYD HKD HNL HTG "
    "HUF IDR ILS INR IQD IRR ISK JMD JOD JPY KES KGS KHR KMF KPW KRW KWD KYD KZT LAK LBP LKR LRD LSL LYD MAD MDL MGA "
    "MKD MMK MNT MOP MRU MUR MVR MWK MXN MYR MZN NAD NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP PKR PLN PYG QAR RON RSD "
    "RUB RWF SAR SBD SCR SDG SEK SGD SHP SLE SOS SRD SSP STN SVC SYP SZL THB TJS TMT TND TOP TRY TTD TWD TZS UAH UGX "
    "USD UYU UZS VES VND VUV WST XAF XCD XOF XPF YER ZAR ZMW ZWL";

// The e-bank files take the first line of the purpose and the first 20 characters of the
// reference (23 in HALCOM): what is longer would be cut there.
constexpr std::size_t kFileReference = 20;

// "21 znak", "23 znaka", "25 znakova": a count of characters as Serbian says it.
std::string characters(std::size_t n) { return fw::counted(static_cast<long long>(n), "znak", "znaka", "znakova"); }

// A payment to the Treasury's accounts of public revenue.
bool treasury(const std::string& account) { return fw::trim(account).rfind("840-", 0) == 0; }

std::string joinedPurpose(const dormat::VirmaniRecord& v) {
  std::string out;
  for (const auto* line : {&v.S1, &v.S2, &v.S3}) {
    const std::string part = fw::trim(line->str());
    if (!part.empty()) out += (out.empty() ? "" : " ") + part;
  }
  return out;
}

// The line under the order: whether the printed order carries an IPS QR code (when the module
// prints them) and why not, and what a payment to the Treasury takes.
std::string noteOf(const dormat::VirmaniRecord& v) {
  std::string note;
  if (ipsQrOn() && !fw::trim(v.RACUNP.str()).empty()) {
    const IpsText t = pavren::ipsText(v);
    note = t.reason.empty() ? "IPS QR kod: biće odštampan na nalogu." : "IPS QR kod neće biti na nalogu: " + t.reason + ".";
  }
  if (treasury(v.RACUNP.str()))
    note += std::string(note.empty() ? "" : " ") +
            "Račun trezora: šifra plaćanja 253 (254 za poreze i doprinose po odbitku), model 97.";
  return note;
}

class UnosVirmana : public FormManager {
 public:
  UnosVirmana()
      : FormManager(declared(UNOSVIRMANA).window(),
                    {dormat::RACUNI_FM(), dormat::RPOVER_FM(), dormat::NAZIVI_FM(), fw::withRelated(dormat::SERIJE_FM())},
                    pavren::errors(), pavren::settings(), dormat::VIRMANI_FM(), unos_virmana::Ok, unos_virmana::Cancel,
                    TitleStyle::TableName) {
    creditorAccounts_.addRange([] { return fw::Value{dormat::NAZIVI().ANALITIKA.str()}; });
    addHistoryKey(fw::KeypadPlus);  // beside Ctrl+H, as the order form has always taken it
    setCalls({BROWSEPOVERIOCI});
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
  bool validate() override;
  fw::Result write() override;
  bool confirmDelete() override {
    setTitle("");
    if (!exportedSeriesKept()) return false;
    return FormManager::confirmDelete();
  }

 private:
  void lookUpCreditor();
  bool chooseCreditor();
  bool controlNumbersKept(int control);
  bool required();
  bool warningsKept(int control);
  bool kept(int control, const std::string& value, const std::string& why, bool atEntry);
  bool duplicatesKept();
  bool exportedSeriesKept();
  void model97();
  void treasuryProposed();
  void proposeCodePurpose();
  void showNote() { setText(unos_virmana::Note, noteOf(dormat::VIRMANI())); }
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
  OrderNote note_{*this, [this] { showNote(); }};
  FileDrop ownAccounts_{*this, unos_virmana::RacRacun, dormat::RACUNI_FM(), "RAC:RACUN"};
  FileDrop creditorAccounts_{*this, unos_virmana::RpoRacun, dormat::RPOVER_FM(), "RPO:RACUN"};
  FormNumbering numbering_{errors()};
  std::int16_t allocated_ = 0;  // the number this form gave the new order, 0 before it gave one
  // Values whose failing control number the user chose to keep: (control, value).
  std::set<std::pair<int, std::string>> kept_;
  bool duplicateKept_ = false, exportKept_ = false;  // asked once, at the first OK
};


void UnosVirmana::takeAccepted(int control) {
  using namespace unos_virmana;
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  switch (control) {
    case S1:
    case S2:
    case S3:
      purposeMemory()[control == S1 ? 0 : control == S2 ? 1 : 2] = fw::firstChars((control == S1 ? v.S1 : control == S2 ? v.S2 : v.S3).str(), 30);
      if (!viewOnly()) {
        proposeCodePurpose();
        if (control != S1) warningsKept(control);
      }
      break;
    case Button97:
      if (!viewOnly()) model97();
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
    case RpoRacun:
      if (viewOnly()) break;
      treasuryProposed();
      if (controlNumbersKept(control)) warningsKept(control);
      break;
    case Pozivo:
      if (!viewOnly() && controlNumbersKept(control)) warningsKept(control);
      break;
    case RacRacun:
    case Mz:
    case Pozivz:
    case Mo:
      if (!viewOnly()) controlNumbersKept(control);
      break;
    default:
      break;
  }
  showNote();
}

// Alt+9: the model 97 control digits in front of the reference typed, and the model 97.
void UnosVirmana::model97() {
  using namespace unos_virmana;
  update(Pozivo);
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  std::string body = fw::trim(v.POZIVO.str());
  // A reference that already carries its control digits gets them anew.
  if (v.MO == 97 && !dormat::controlNumberFault(dormat::Checked::Model97Reference, body) && body.size() > 2)
    body = body.substr(2);
  const auto reference = dormat::model97Reference(body);
  if (!reference || fw::charCount(*reference) > 25) {
    message(reference ? "Poziv na broj sa kontrolnim brojem bi imao više od 25 znakova."
                      : "Za poziv na broj „" + body + "“ kontrolni broj po modelu 97 ne može da se izračuna: upišite cifre, "
                        "slova i crtice.");
    select(Pozivo);
    return;
  }
  v.POZIVO = *reference;
  v.MO = 97;
  display(Pozivo);
  display(Mo);
  select(Pozivo);
}

// A payment to the Treasury: the payment code of public revenue and model 97, unless the order
// has them.
void UnosVirmana::treasuryProposed() {
  using namespace unos_virmana;
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  if (!treasury(v.RACUNP.str())) return;
  if (v.SH != 253 && v.SH != 254) v.SH = 253;
  if (v.MO == 0) v.MO = 97;
  display(Sh);
  display(Mo);
}

// A purpose longer than the code takes gets a shorter one for the code, which the user may change.
void UnosVirmana::proposeCodePurpose() {
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  const std::string purpose = joinedPurpose(v);
  if (!fw::trim(v.QRSVRHA.str()).empty() || fw::charCount(purpose) <= 35) return;
  v.QRSVRHA = shortPurpose(purpose);
  display(unos_virmana::QrSvrha);
}

// A value the user is asked about once: kept, or the form goes back to it.
bool UnosVirmana::kept(int control, const std::string& value, const std::string& why, bool atEntry) {
  if (kept_.count({control, value})) return true;
  if (message(why + "\n\nDa li ipak želite da ga zadržite?", MessageIcon::Exclamation, BtnYes | BtnNo, BtnNo) != BtnYes) {
    select(control);
    if (atEntry) post(Event{EventType::Selected, control});  // back to it, also after Enter
    return false;
  }
  kept_.insert({control, value});
  return true;
}

// What the order must have: an account to pay to, an amount, a payment code and a known
// currency. Refused with the field to mend.
bool UnosVirmana::required() {
  using namespace unos_virmana;
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  auto refuse = [this](const std::string& text, int control) {
    message(text);
    select(control);
    return false;
  };
  if (fw::trim(v.RACUNP.str()).empty())
    return refuse("Upišite račun poverioca (primaoca): bez njega nalog ne može da se plati.", RpoRacun);
  if (!(v.IZNOS > 0)) return refuse("Iznos naloga mora biti veći od nule.", Iznos);
  if (v.SH == 0) return refuse("Upišite šifru plaćanja (na primer 221 za promet robe i usluga).", Sh);
  if (v.SH < 100) return refuse("Šifra plaćanja je trocifren broj (na primer 221).", Sh);
  const std::string currency = fw::upper(fw::trim(v.VALUTA.str()));
  if (!knownCurrency(currency))
    return refuse(currency.empty() ? "Upišite valutu naloga (RSD za dinare)."
                                   : "Valuta „" + currency + "“ nije poznata: upišite oznaku valute, na primer RSD ili EUR.",
                  Valuta);
  v.VALUTA = currency;
  return true;
}

// What the order may lack or hold with a reason, asked once per value: no creditor, no purpose,
// the firm's own account, a purpose or reference longer than the e-bank file takes. `control`:
// the entry accepted, whose warnings alone are looked at; 0 at OK: all of them.
bool UnosVirmana::warningsKept(int control) {
  using namespace unos_virmana;
  const dormat::VirmaniRecord& v = dormat::VIRMANI();
  const bool all = control == 0;
  if (all && fw::trim(v.P1.str()).empty() && !kept(P1, "", "Nalog nema naziv poverioca (primaoca).", false)) return false;
  if (all && joinedPurpose(v).empty() && !kept(S1, "", "Nalog nema svrhu plaćanja.", false)) return false;
  if (all || control == RpoRacun) {
    const std::string account = fw::trim(v.RACUNP.str());
    if (!account.empty()) {
      const auto own = dormat::countWhere(dormat::RACUNI_FM(), {{"RACUN", account}}, errors());
      if (!own) return false;
      if (*own > 0 && !kept(RpoRacun, account, "Račun primaoca " + account + " je račun same firme: nalog plaća firmi.", !all))
        return false;
    }
  }
  for (int line : {S2, S3}) {
    if (!all && control != line) continue;
    const std::string text = fw::trim((line == S2 ? v.S2 : v.S3).str());
    if (!text.empty() &&
        !kept(line, text, "U datoteku za e-banking ide samo prvi red svrhe; „" + text + "“ u njoj neće biti.", !all))
      return false;
  }
  if (all || control == Pozivo) {
    const std::string reference = fw::trim(v.POZIVO.str());
    const std::size_t n = fw::charCount(reference);
    if (n > kFileReference &&
        !kept(Pozivo, reference,
              "Poziv na broj ima " + characters(n) + ", a datoteka za e-banking prima " +
                  std::to_string(kFileReference) + " (OFFICE), odnosno 23 (HALCOM): ostatak se ne bi izvezao.",
              !all))
      return false;
  }
  return true;
}

// Another order with the same account, amount and reference in the last days: asked once.
bool UnosVirmana::duplicatesKept() {
  if (duplicateKept_) return true;
  const auto others = probableDuplicates(dormat::VIRMANI(), errors());
  if (!others) return false;
  if (others->empty()) return true;
  if (message("Nalog verovatno ponavlja plaćanje: isti račun primaoca, iznos i poziv na broj ima " + otherOrdersText(*others) +
                  ".\n\nDa li ipak želite da sačuvate nalog?",
              MessageIcon::Exclamation, BtnYes | BtnNo, BtnNo) != BtnYes) {
    select(unos_virmana::Iznos);
    return false;
  }
  duplicateKept_ = true;
  return true;
}

// An order of a series already exported changes nothing in the file the bank may have: asked once.
bool UnosVirmana::exportedSeriesKept() {
  if (exportKept_) return true;
  bool failed = false;
  const auto last = lastExportOf(dormat::VIRMANI().BROJ, errors(), &failed);
  if (failed) return false;
  if (!last) return true;
  const std::string series = fw::format(std::int64_t{dormat::VIRMANI().BROJ}, "n05");
  const std::string what = request == fw::REQ_INSERT ? "Novi nalog" : request == fw::REQ_DELETE ? "Brisanje naloga" : "Izmena naloga";
  if (message("Serija " + series + " je već izvezena: " + describeExport(*last) + ".\n" + what +
                  " ne menja tu datoteku, a ona je možda već predata banci.\n\nDa li ipak želite da nastavite?",
              MessageIcon::Question, BtnYes | BtnNo, BtnNo) != BtnYes)
    return false;
  exportKept_ = true;
  return true;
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
  if (run(BROWSEPOVERIOCI, fw::REQ_SELECT) != fw::RESP_COMPLETED) return false;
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
  return required() && controlNumbersKept(0) && warningsKept(0) && duplicatesKept() && exportedSeriesKept();
}

// A new order without a number, or with the one this form gave it earlier, gets the next number of
// its series, read now; a number it came with is refused when the series already has it.
bool UnosVirmana::numbered() {
  using namespace unos_virmana;
  dormat::VirmaniRecord& v = dormat::VIRMANI();
  if (v.RB == 0 || v.RB == allocated_) return allocate();
  return dormat::keyFree(*this, "PO_RB", Cancel);
}

// A number the form gave the order that another user has taken meanwhile is given anew; a number
// set before the form opened is written as it is and a duplicate refused.
fw::Result UnosVirmana::write() {
  if (request != fw::REQ_INSERT || allocated_ == 0 || dormat::VIRMANI().RB != allocated_) return FormManager::write();
  return dormat::insertRenumbering(file(), [this] { return allocate(); });
}

}  // namespace

void forgetPurposeLines() { purposeMemory() = {}; }

bool knownCurrency(const std::string& code) {
  if (code.size() != 3) return false;
  for (std::size_t at = 0; at + 3 <= kCurrencies.size(); at += 4)
    if (kCurrencies.substr(at, 3) == code) return true;
  return false;
}

std::string shortPurpose(const std::string& purpose) {
  const std::string p = fw::trim(purpose);
  if (fw::charCount(p) <= 35) return p;
  const std::string cut = fw::firstChars(p, 36);  // a blank right after 35 characters keeps them all
  const std::size_t blank = cut.rfind(' ');
  if (blank != std::string::npos && blank > 0) return fw::trim(cut.substr(0, blank));
  return fw::firstChars(p, 35);
}

}  // namespace pavren

extern "C" void UNOSVIRMANA() { pavren::UnosVirmana().execute(); }
