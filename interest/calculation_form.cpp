// UpdateKAMOBR: the form of a calculation header. Account, partner and rate type are checked
// against their lists; a new calculation left without a number gets the next free one when it is
// saved, and once saved it takes over the postings of the document chosen in the open-item list
// or those of the whole card between two dates, all of them or none.
#include "interest/calculation_form.h"

#include <cctype>
#include <functional>
#include <optional>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/view.h"
#include "framework/ui/form.h"
#include "host/dormat/globals.h"
#include "host/dormat/numbering.h"
#include "host/dormat/records.h"
#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"
#include "interest/module.h"
#include "interest/posting.h"
#include "interest/procedures.h"
#include "interest/rate_windows.h"
#include "interest/takeover.h"
#include "interest/takeover_sql.h"

namespace tolvex {

using namespace fw::ui;
using fw::REQ_CHANGE, fw::REQ_INSERT, fw::REQ_SELECT, fw::REQ_VIEW, fw::RESP_CANCELLED, fw::RESP_COMPLETED;

const WindowResource& updateKamobrWindow() {
  using namespace update_kamobr;
  static const WindowResource& w =
      defineWindow("tolvex$tolvex002", "P1$QUICKWINDOW", "Form KAMOBR")
          .size(352, 196)
          .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 344, 164))
          .add(TabGeneral, tab("?Tab:1", "&1) General").in(CurrentTab))
          .add(PromptBroj, prompt("BROJ:").in(TabGeneral).place(10, 22, 92, 10))
          .add(Broj, entry("KAMOBR:BROJ").in(TabGeneral).place(106, 22, 30, 10))
          .add(PromptSintetika, prompt("SINTETIKA:").in(TabGeneral).place(10, 36, 92, 10))
          .add(Sintetika, entry("KAMOBR:SINTETIKA").in(TabGeneral).place(106, 36, 22, 10))
          .add(ButtonSintetika, button("?CallLookup", "").skip().withTip("Izbor konta sa spiska").in(TabGeneral).place(130, 36, 12, 10))
          .add(PromptAnalitika, prompt("ANALITIKA:").in(TabGeneral).place(10, 50, 92, 10))
          .add(Analitika, entry("KAMOBR:ANALITIKA").in(TabGeneral).place(106, 50, 30, 10))
          .add(ButtonAnalitika, button("?CallLookup:2", "").skip().withTip("Izbor komitenta sa spiska").in(TabGeneral).place(138, 50, 12, 10))
          .add(Naziv, string("NAZ:NAZIV1").in(TabGeneral).place(154, 50, 186, 10))
          .add(PromptDatum, prompt("DATUM:").in(TabGeneral).place(10, 64, 92, 10))
          .add(Datum, entry("KAMOBR:DATUM").in(TabGeneral).place(106, 64, 44, 10))
          .add(PromptValuta, prompt("VALUTA:").in(TabGeneral).place(10, 78, 92, 10))
          .add(Valuta, entry("KAMOBR:VALUTA").in(TabGeneral).place(106, 78, 44, 10))
          .add(OdDatuma, entry("?ODDATUMA", "ODDATUMA", "d5").in(TabGeneral).hidden().place(290, 80, 44, 10))
          .add(ButtonPreuzmiRacun, button("?PreuzmiStavke", "PREUZMI &STAVKE RAČUNA").in(TabGeneral).hidden()
                                       .place(158, 62, 120, 14))
          .add(ButtonPreuzmiKarticu, button("?PreuzmiKarticu", "PREUZMI CELU &KARTICU").in(TabGeneral).hidden()
                                         .place(158, 78, 120, 14))
          .add(PromptOd, label("Od").in(TabGeneral).hidden().place(278, 80, 12, 10))
          .add(PromptOpis, prompt("OPIS:").in(TabGeneral).place(10, 96, 92, 10))
          .add(Opis, entry("KAMOBR:OPIS").in(TabGeneral).place(106, 96, 160, 10))
          .add(PromptVk, prompt("VRSTA KAMATNIH STOPA:").in(TabGeneral).place(10, 110, 92, 10))
          .add(Vk, entry("KAMOBR:VK").in(TabGeneral).place(106, 110, 18, 10))
          .add(ButtonVk, button("?CallLookup:3", "").skip().withTip("Izbor vrste kamatnih stopa sa spiska").in(TabGeneral).place(126, 110, 12, 10))
          .add(VkOpis, string("VKAM:OPIS").in(TabGeneral).place(142, 110, 198, 10))
          .add(Konf, option("KAMOBR:KONF", "METOD OBRAČUNA").in(TabGeneral).place(10, 122, 332, 22))
          .add(Knjizi, check("KAMOBR:KNJIZI", "DOZVOLI KNJIŽENJE OBRAČUNA").in(TabGeneral)
                           .place(106, 148, 150, 10))
          .add(TabKontiranje, tab("?Tab:2", "&2) Kontiranje").in(CurrentTab))
          .add(LabelKonto, label("KONTO PRIHODA:").in(TabKontiranje).flag(Bold).place(10, 22, 100, 10))
          .add(PromptSinpri, prompt("SINTETIKA").in(TabKontiranje).place(10, 38, 92, 10))
          .add(Sinpri, entry("KAMOBR:SINPRI").in(TabKontiranje).place(106, 38, 22, 10))
          .add(ButtonSinpri, button("?CallLookup:4", "").skip().withTip("Izbor konta prihoda sa spiska").in(TabKontiranje).place(130, 38, 12, 10))
          .add(PromptAnapri, prompt("ANALITIKA").in(TabKontiranje).place(10, 52, 92, 10))
          .add(Anapri, entry("KAMOBR:ANAPRI").in(TabKontiranje).place(106, 52, 30, 10))
          .add(Ok, button("?OK", "&OK").isDefault().withIcon("WAOK.ICO").withTip("Accept data and close the window")
                       .place(244, 174, 48, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").withIcon("WACANCEL.ICO").withTip("Cancel operation")
                           .place(298, 174, 48, 16))
          .add(Help, button("?HELP", "&Help").withTip("See Help Window").hidden())
          // The partner's card on the account, to look at before computing.
          .add(ButtonKartica, button("?Kartica", "K&ARTICA").skip().withTip("Kartica komitenta na kontu")
                                  .in(TabGeneral).place(282, 34, 58, 14))
          .add(MetodProst, radio("prost", "0").in(Konf).place(16, 132, 60, 10))
          .add(MetodKonformni, radio("konformni", "1").in(Konf).place(82, 132, 70, 10))
          .add(MetodUplate, radio("prost, uplate prvo na kamatu", "2").in(Konf).place(158, 132, 176, 10))
          .help("Zaglavlje obračuna kamate: broj (prazan dobija sledeći slobodan pri upisu), konto i komitent, "
                "datum do kog se računa, valuta, opis, vrsta kamatnih stopa i metod: prost (kamata na saldo), "
                "konformni (složeni) ili prost sa uplatama prvo na kamatu, kako ih raspoređuje zakon o "
                "obligacionim odnosima. Za novi obračun, kad je "
                "komitent upisan, PREUZMI STAVKE RAČUNA bira račun čija se knjiženja preuzimaju, a PREUZMI CELU "
                "KARTICU uzima celu karticu od datuma Od do datuma obračuna; preuzima se posle upisa (Alt+S i "
                "Alt+K). Dugmad pored šifara otvaraju spiskove; KARTICA (Alt+A) pokazuje karticu komitenta na kontu, "
                "sa saldom posle svakog knjiženja. Enter prelazi na sledeće polje i preskače dugmad (Tab ih obilazi), "
                "Ctrl+H vraća vrednost iz poslednjeg sačuvanog obračuna. Novi obračun nosi današnji datum ako je u "
                "periodu knjiženja, inače poslednji dan perioda.")
          .done();
  return w;
}

namespace {

// The partner's name and the rate type's description beside their codes, read again whenever the
// window is shown anew; an unknown code shows nothing.
class CodeNames : public EventHandler {
 public:
  bool takeEvent(const Event&) override { return false; }
  void refresh(bool) override {
    const auto& h = dormat::KAMOBR();
    dormat::VKAM_DEF().clear();
    dormat::VKAM().VK = h.VK;
    if (dormat::VKAM_FM().tryFetch("PO_VK") != fw::Result::Ok) dormat::VKAM_DEF().clear();
    dormat::NAZIVI_DEF().clear();
    dormat::NAZIVI().ANALITIKA = h.ANALITIKA.str();
    if (dormat::NAZIVI_FM().tryFetch("PO_KONTU") != fw::Result::Ok) dormat::NAZIVI_DEF().clear();
  }
};

class UpdateKamobr : public FormManager {
 public:
  UpdateKamobr()
      : FormManager(declared(UPDATEKAMOBR).window(),
                    {fw::withRelated(dormat::KAMOBR_FM()), dormat::SINTETIK_FM(), fw::withRelated(dormat::VKAM_FM()),
                     dormat::NAZIVI_FM(), dormat::KAMPRO_FM(), dormat::SKPROMET_FM()},
                    tolvex::errors(), tolvex::settings(), dormat::KAMOBR_FM(), update_kamobr::Ok, update_kamobr::Cancel,
                    TitleStyle::Record) {
    setCalls({BROWSESINTETIKESAL, BROWSENAZIVI, BROWSEVKAM});
    addHandler(&names_);
  }

 protected:
  bool init() override {
    using namespace update_kamobr;
    chosen().forget();
    if (!FormManager::init()) return false;
    // The title names the table; the status bar says what happens to the record.
    setTitle(resource().title);
    setStatus(0, formTitle(TitleStyle::Record, request, "KAMOBR"));
    if (viewOnly())
      for (int b : {ButtonSintetika, ButtonAnalitika, ButtonPreuzmiRacun, ButtonPreuzmiKarticu, ButtonVk, ButtonSinpri})
        disable(b);
    // The changes and lines belong to the number: it stays what it is.
    if (request == REQ_CHANGE) setReadOnly(Broj);
    hide(TabKontiranje, dormat::KAMOBR().KNJIZI == 0);
    return true;
  }
  // The numbering table of this form: a name of its own for a new calculation.
  bool openTables() override {
    dormat::G().AINC_DAT = dormat::aincName("kam", request == REQ_INSERT);
    return dormat::createAinc();
  }
  // A numbering table that cannot be removed stays in the books, harmless; it is said once, by
  // its name.
  void closeTables() override {
    fw::FileManager& fm = dormat::AINC_FM();
    const std::string name = dormat::G().AINC_DAT.str();
    const dormat::HeldBack said = dormat::heldBack(fm, [] { dormat::dropAinc(); });
    if (!said.empty())
      errors().report("Pomoćna tabela za brojeve (" + name + ") nije obrisana: " +
                          (fm.lastError().empty() ? said.last() : fm.lastError()),
                      fw::MsgLevel::Warning);
  }

  void primeFields() override {
    auto& h = dormat::KAMOBR();
    if (h.DATUM == 0) h.DATUM = dormat::dateInWorkingPeriod();
    if (h.VK == 0)
      h.VK = static_cast<std::uint8_t>(fw::toInt(fw::queryValue(fw::threadDatabase(), "SELECT MIN(VK) FROM VKAM")));
  }

  void takeAccepted(int control) override {
    using namespace update_kamobr;
    switch (control) {
      case Sintetika:
      case Sinpri:
      case Analitika:
      case Vk:
        if (!takeTyped(control)) return;
        break;
      case ButtonSintetika:
      case ButtonSinpri:
      case ButtonAnalitika:
      case ButtonVk:
        if (!update()) return;
        pick(control);
        break;
      case ButtonKartica:
        if (!update()) return;
        showCard();
        break;
      case ButtonPreuzmiRacun:
      case ButtonPreuzmiKarticu:
        if (!update()) return;
        chooseTakeover(control);
        break;
      case Knjizi:
        hide(TabKontiranje, dormat::KAMOBR().KNJIZI == 0);
        break;
      default:
        return;
    }
    reset();
  }

  // A code typed into its entry: padded to its width, looked up in its list, and refused when the
  // calculation cannot do without it. False when the focus has been sent back to the entry.
  bool takeTyped(int control) {
    using namespace update_kamobr;
    auto& h = dormat::KAMOBR();
    switch (control) {
      case Sintetika:
        h.SINTETIKA = zeroPadded(h.SINTETIKA.str(), 3);
        return h.SINTETIKA.empty() || lookUpAccount(Sintetika, h.SINTETIKA);
      case Sinpri:
        return h.SINPRI.empty() || lookUpAccount(Sinpri, h.SINPRI);
      case Analitika:
        h.ANALITIKA = zeroPadded(h.ANALITIKA.str(), 5);
        if (!lookUpPartner()) return false;
        if (h.ANALITIKA.empty()) return required("Šifra komitenta je obavezna.", Analitika);
        offerTakeover();
        return true;
      default:
        if (!lookUpType()) return false;
        return h.VK != 0 || required("Vrsta kamatnih stopa je obavezna.", Vk);
    }
  }
  bool required(const char* text, int control) {
    reset();
    message(text);
    select(control);
    return false;
  }

  // The button beside a code: the code chosen from its list.
  void pick(int control) {
    using namespace update_kamobr;
    auto& h = dormat::KAMOBR();
    if (control == ButtonSintetika || control == ButtonSinpri) {
      pickAccount(control == ButtonSintetika ? h.SINTETIKA : h.SINPRI);
    } else if (control == ButtonAnalitika) {
      if (run(BROWSENAZIVI, REQ_SELECT) == RESP_COMPLETED) h.ANALITIKA = dormat::NAZIVI().ANALITIKA.str();
      offerTakeover();
    } else if (run(BROWSEVKAM, REQ_SELECT) == RESP_COMPLETED) {
      h.VK = dormat::VKAM().VK;
    }
  }

  // The card of the account and partner typed; the lists' buffers stay as the form had them.
  void showCard() {
    const auto& h = dormat::KAMOBR();
    const dormat::NaziviRecord partner = dormat::NAZIVI();
    const dormat::SintetikRecord account = dormat::SINTETIK();
    dormat::SKPROMET_DEF().clear();
    dormat::SKPROMET().SINTETIKA = h.SINTETIKA.str();
    dormat::SKPROMET().ANALITIKA = h.ANALITIKA.str();
    BROWSEKARTICA();
    dormat::NAZIVI() = partner;
    dormat::SINTETIK() = account;
  }

  // What a new calculation takes over once it is saved: the postings of a document chosen in the
  // open-item list now, or those of the card from the date typed next.
  void chooseTakeover(int control) {
    using namespace update_kamobr;
    auto& h = dormat::KAMOBR();
    if (control == ButtonPreuzmiRacun) {
      dormat::G().GLOBALREQUEST = REQ_SELECT;
      PREUZMISTAVKEKAM();
    }
    if (request != REQ_INSERT) return;
    h.OPIS = chosen().IZB_OPIS.str();
    if (control == ButtonPreuzmiRacun) {
      mode_ = Mode::Document;
      hide(PromptOd);
      hide(OdDatuma);
    } else {
      mode_ = Mode::Card;
      hide(ButtonPreuzmiKarticu);
      unhide(PromptOd);
      unhide(OdDatuma);
      select(OdDatuma);
    }
  }

  // Before the record is written: the due date, what a calculation cannot do without, and for a
  // new one its number.
  bool validate() override {
    using namespace update_kamobr;
    auto& h = dormat::KAMOBR();
    if (h.VALUTA == 0) h.VALUTA = h.DATUM;
    display();
    auto refuse = [&](const char* text, int control) {
      message(text);
      select(control);
      return false;
    };
    if (h.SINTETIKA.empty()) return refuse("Konto je obavezan.", Sintetika);
    if (h.ANALITIKA.empty()) return refuse("Šifra komitenta je obavezna.", Analitika);
    if (h.DATUM == 0) return refuse("Datum obračuna je obavezan.", Datum);
    if (!typeFound(h.VK)) return refuse("Vrsta kamatnih stopa ne postoji.", Vk);
    if (request != REQ_INSERT) return true;
    if (mode_ == Mode::Card) {
      if (const std::string empty = emptyCardRange(dormat::G().ODDATUMA, h.DATUM); !empty.empty()) {
        message(empty);
        select(OdDatuma);
        return false;
      }
    }
    if (h.BROJ == 0 || (allocated_ && h.BROJ == allocatedNumber_)) {
      // A number the form took itself is taken anew on every save.
      std::optional<int> n = allocate();
      if (!n) return false;
      h.BROJ = *n;
      allocated_ = true;
      allocatedNumber_ = *n;
      display(Broj);
      return true;
    }
    allocated_ = false;
    return dormat::keyFree(*this, "PO_BROJU", Cancel);
  }

  // A number the form allocated and another user saved first meanwhile is allocated anew; one
  // the user typed is refused by the unique key. Once the header is saved the postings follow.
  fw::Result write() override {
    if (request == REQ_CHANGE) return writeChange();
    if (request != REQ_INSERT) return FormManager::write();
    auto& h = dormat::KAMOBR();
    fw::Result r;
    if (!allocated_) {
      r = file().insert();
    } else {
      r = dormat::insertRenumbering(file(), [&] {
        const int refused = h.BROJ;
        std::optional<int> n = allocate();
        if (!n) return false;
        if (*n <= refused) {
          message("Nema slobodnog broja obračuna: brojevi idu do 99999.");
          return false;
        }
        h.BROJ = *n;
        allocatedNumber_ = *n;
        display(update_kamobr::Broj);
        return true;
      });
    }
    if (r == fw::Result::Ok) {
      display(update_kamobr::Broj);
      refresh();  // the number it got shows before the take-over says how it went
      takeOver();
    }
    return r;
  }

 private:
  enum class Mode { Document, Card };

  // The next number as the numbering statement gives it; its failure is said once, with the
  // server's code and text, and the focus goes to the number.
  std::optional<int> allocate() {
    fw::FileManager& fm = dormat::AINC_FM();
    std::optional<int> n;
    const dormat::HeldBack said = dormat::heldBack(fm, [&] { n = dormat::nextCalculationNumber(); });
    if (n && *n >= 1) return n;
    const std::string text = !fm.lastError().empty() ? fm.lastError() : said.empty() ? "broj nije pročitan." : said.last();
    frontEnd().beep();
    // The database's failure with its code; a refusal of the numbering itself (no number past
    // 99999) as it stands.
    const bool database = fm.lastErrorCode() != 0 || !fm.lastError().empty() || said.empty();
    errors().report(database ? std::to_string(fm.lastErrorCode()) + " # " + text : text);
    select(update_kamobr::Broj);
    return std::nullopt;
  }

  // A posted calculation is not deleted while its posting stands.
  bool confirmDelete() override {
    if (postedNow(dormat::KAMOBR().BROJ)) {
      message(postedRefusal("briše"));
      return false;
    }
    return FormManager::confirmDelete();
  }

  static std::string postedRefusal(const char* what) {
    return "Obračun " + fw::format(std::int64_t{dormat::KAMOBR().BROJ}, "n05") + " je proknjižen: " + what +
           " se tek kad se njegovo knjiženje stornira.";
  }
  // A change is written over the header as it stands, locked to the end: a posted calculation is
  // refused, and what a run and a posting wrote meanwhile (principal, interest, the posted mark)
  // is kept rather than the form's older copy of it.
  fw::Result writeChange() {
    auto& h = dormat::KAMOBR();
    fw::Database& db = fw::threadDatabase();
    try {
      fw::Transaction tx(db);
      fw::execute(db, "UPDATE KAMOBR SET PROKNJIZEN=PROKNJIZEN WHERE BROJ=?", {std::int64_t{h.BROJ}});
      fw::View v(file());
      v.setOrder(dormat::KAMOBR_DEF().key("PO_BROJU"));
      v.setRange({std::int64_t{h.BROJ}});
      dormat::KamobrRecord stored;
      bool found = false;
      v.scanInto({&stored}, [&](std::int64_t, const std::vector<fw::StoredFault>&) { return !(found = true); });
      if (found && stored.PROKNJIZEN != 0) {
        message(postedRefusal("menja"));
        return fw::Result::Failed;
      }
      if (found) {
        h.GLAVNICA = stored.GLAVNICA;
        h.KAMATA = stored.KAMATA;
        h.PROKNJIZEN = stored.PROKNJIZEN;
      }
      const fw::Result r = FormManager::write();
      if (r == fw::Result::Ok) tx.commit();
      return r;
    } catch (const fw::DbError& e) {
      message(std::string("Obračun nije upisan: ") + e.what());
      return fw::Result::Failed;
    }
  }

  // Whether the books have rate type `vk`: the lookup takes a type they have, OK refuses another.
  bool typeFound(std::uint8_t vk) {
    if (vk == 0) return false;
    const auto n = dormat::countWhere(dormat::VKAM_FM(), {{"VK", std::int64_t{vk}}}, errors());
    return n && *n > 0;
  }

  // Looking a code up: a code its table has is taken as it is; another opens the table's list,
  // whose pick goes into the field; a cancelled list leaves the focus on the field.
  template <class Found, class Pick>
  bool lookUp(int control, Export list, Found found, Pick pick) {
    if (found()) return true;
    if (run(list, REQ_SELECT) != RESP_COMPLETED) {
      reset();
      select(control);
      return false;
    }
    pick();
    return true;
  }
  template <int N>
  bool lookUpAccount(int control, fw::Text<N>& field) {
    return lookUp(
        control, BROWSESINTETIKESAL,
        [&] {
          dormat::SINTETIK_DEF().clear();
          dormat::SINTETIK().SINTETIKA = field.str();
          return dormat::SINTETIK_FM().tryFetch("PO_SINT") == fw::Result::Ok;
        },
        [&] { field = dormat::SINTETIK().SINTETIKA.str(); });
  }
  template <int N>
  void pickAccount(fw::Text<N>& field) {
    dormat::SINTETIK_DEF().clear();
    dormat::SINTETIK().SINTETIKA = field.str();
    if (run(BROWSESINTETIKESAL, REQ_SELECT) == RESP_COMPLETED) field = dormat::SINTETIK().SINTETIKA.str();
  }
  bool lookUpPartner() {
    auto& h = dormat::KAMOBR();
    return lookUp(
        update_kamobr::Analitika, BROWSENAZIVI,
        [&] {
          dormat::NAZIVI_DEF().clear();
          dormat::NAZIVI().ANALITIKA = h.ANALITIKA.str();
          return !h.ANALITIKA.empty() && dormat::NAZIVI_FM().tryFetch("PO_KONTU") == fw::Result::Ok;
        },
        [&] { h.ANALITIKA = dormat::NAZIVI().ANALITIKA.str(); });
  }
  bool lookUpType() {
    auto& h = dormat::KAMOBR();
    return lookUp(
        update_kamobr::Vk, BROWSEVKAM, [&] { return typeFound(h.VK); },
        [&] { h.VK = dormat::VKAM().VK; });
  }

  // A new calculation with a partner can take its postings over.
  void offerTakeover() {
    if (request != REQ_INSERT || dormat::KAMOBR().ANALITIKA.empty()) return;
    unhide(update_kamobr::ButtonPreuzmiRacun);
    unhide(update_kamobr::ButtonPreuzmiKarticu);
  }

  // Once the header is saved: the chosen document's postings or the card's, and what came of it.
  void takeOver() {
    const Chosen& c = chosen();
    const bool document = mode_ == Mode::Document && c.documentChosen();
    if (mode_ == Mode::Document && !document) return;
    const bool taken = document ? takeOverDocument(c.IZB_VRSTAVEZE.str(), c.IZB_VEZA.str())
                                : takeOverCard(dormat::G().ODDATUMA);
    if (taken)
      message(document ? "Preuzete su stavke računa za obračun kamate" : "Preuzete su stavke sa kartice za obračun kamate",
              MessageIcon::Information);
  }

  CodeNames names_;
  Mode mode_ = Mode::Document;
  bool allocated_ = false;
  int allocatedNumber_ = 0;
};

// The calculation's header, locked to the end of the transaction where the database locks rows,
// as an engine run locks it: a run of the calculation at the same time reads its changes as they
// were before the take-over or after it, never a part of them. False when the header is gone.
bool headerHeld(fw::Database& db, std::int32_t broj) {
  std::string sql = db.dialect().lockRowsSql("KAMOBR", "BROJ=?");
  if (sql.empty()) sql = "SELECT 1 FROM KAMOBR WHERE BROJ=?";  // SQLite: the writing transaction holds it all
  auto st = db.prepare(sql);
  st->bind(1, std::int64_t{broj});
  return st->step();
}

// The statements of one take-over, all of them or none; the header stays saved either way.
bool takeOver(const std::function<void(fw::Database&, const TakeoverSql&)>& statements) {
  const auto& h = dormat::KAMOBR();
  fw::Database& db = fw::threadDatabase();
  const TakeoverSql* sql = takeoverSql(db.dialect().name());
  const std::string number = fw::format(std::int64_t{h.BROJ}, "n05");
  if (!sql) {
    errors().report("Stavke nisu preuzete: baza " + db.description() + " nema naredbe za preuzimanje.");
    return false;
  }
  try {
    fw::Transaction tx(db);
    // Changes of a calculation another user has deleted meanwhile would wait for the next
    // calculation of that number.
    if (!headerHeld(db, h.BROJ)) {
      errors().report("Obračun " + number + " više ne postoji: stavke nisu preuzete.");
      return false;
    }
    statements(db, *sql);
    tx.commit();
    return true;
  } catch (const fw::DbError& e) {
    errors().report(std::to_string(e.code()) + " " + e.what() + "\nNijedna stavka nije preuzeta; obračun " + number +
                    " je upisan bez stavki.");
    return false;
  }
}

}  // namespace

bool takeOverDocument(const std::string& vrstaVeze, const std::string& veza) {
  const auto& h = dormat::KAMOBR();
  return takeOver([&](fw::Database& db, const TakeoverSql& sql) {
    fw::execute(db, sql.documentChanges(h.BROJ),
                {fw::Value{h.SINTETIKA.str()}, fw::Value{h.ANALITIKA.str()}, fw::Value{vrstaVeze}, fw::Value{veza}});
  });
}

std::string emptyCardRange(std::int32_t from, std::int32_t to) {
  if (from <= to) return {};
  return "Datum Od (" + fw::format(std::int64_t{from}, "D5") + ") je posle datuma obračuna (" +
         fw::format(std::int64_t{to}, "D5") + "): sa kartice ne bi bila preuzeta nijedna stavka.";
}

void insertCardChanges(fw::Database& db, const TakeoverSql& sql, const dormat::KamobrRecord& h, std::int32_t from) {
  const std::vector<fw::Value> partner{fw::Value{h.SINTETIKA.str()}, fw::Value{h.ANALITIKA.str()}};
  fw::execute(db, sql.cardDebits(h.BROJ, from, h.DATUM), partner);
  fw::execute(db, sql.cardCredits(h.BROJ, from, h.DATUM), partner);
}

bool takeOverCard(std::int32_t from) {
  const auto& h = dormat::KAMOBR();
  if (const std::string empty = emptyCardRange(from, h.DATUM); !empty.empty()) {
    errors().report(empty);
    return false;
  }
  return takeOver([&](fw::Database& db, const TakeoverSql& sql) { insertCardChanges(db, sql, h, from); });
}

std::string zeroPadded(const std::string& typed, std::size_t width) {
  const std::string t = fw::trim(typed);
  if (t.empty() || t.size() >= width) return t;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return t;
  return std::string(width - t.size(), '0') + t;
}

}  // namespace tolvex

extern "C" void UPDATEKAMOBR() { tolvex::UpdateKamobr().execute(); }
