// UpdateFirma and UpdateBaza: the settings forms of the program, as window resources and window
// managers, so they keep the keyboard, focus and entry rules of every other form.
#include "host/app/settings_windows.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "framework/core/daynum.h"
#include "framework/core/text.h"
#include "framework/ui/windowmanager.h"
#include "host/app/procedures.h"
#include "host/dormat/control_number.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"

namespace host {

using namespace fw::ui;

namespace {

constexpr const char* kGroup = "knjige$knjige001";

}  // namespace

namespace {

// The firm's form, for the books that are open and for new ones.
const WindowResource& firmWindow(const char* name, const char* title, const char* ok, const char* help) {
  using namespace update_firma;
  // One layout serves both firm forms: only the window name, title, OK text and help come from the
  // caller. Because the locals and control numbers are the same, UpdateFirma can run either window
  // without asking which one it has. A field added here also needs its place in FirmData, ask(),
  // typed() and putFirm().
  return defineWindow(kGroup, name, title)
      .size(264, 198)
      .help(help)
      .local("NAZIV", fw::FieldType::Text, 255)
      .local("ADRESA", fw::FieldType::Text, 50)
      .local("MESTO", fw::FieldType::Text, 50)
      .local("PIB", fw::FieldType::Text, 9)
      .local("MB", fw::FieldType::Text, 8)
      .local("GODINA", fw::FieldType::Long)
      .local("OD", fw::FieldType::Date)
      .local("DO", fw::FieldType::Date)
      .local("SISTEM", fw::FieldType::Text, 50)
      .local("ROK", fw::FieldType::Long)
      .add(PromptNaziv, prompt("&Naziv firme:").place(8, 8, 76, 10))
      .add(Naziv, entry("?NAZIV", "NAZIV", "s255").required().place(88, 8, 168, 10))
      .add(PromptAdresa, prompt("&Adresa:").place(8, 24, 76, 10))
      .add(Adresa, entry("?ADRESA", "ADRESA", "s50").place(88, 24, 168, 10))
      .add(PromptMesto, prompt("&Mesto:").place(8, 40, 76, 10))
      .add(Mesto, entry("?MESTO", "MESTO", "s50").place(88, 40, 168, 10))
      .add(PromptPib, prompt("&PIB:").place(8, 56, 76, 10))
      .add(Pib, entry("?PIB", "PIB", "s9").place(88, 56, 50, 10))
      .add(PromptMb, prompt("Matični &broj:").place(8, 72, 76, 10))
      .add(Mb, entry("?MB", "MB", "s8").place(88, 72, 50, 10))
      .add(PromptGodina, prompt("Radna &godina:").place(8, 88, 76, 10))
      .add(Godina, entry("?GODINA", "GODINA", "n_4").required().place(88, 88, 30, 10))
      .add(PromptOd, prompt("Period &od:").place(8, 104, 76, 10))
      .add(Od, entry("?OD", "OD", "D6").required().place(88, 104, 50, 10))
      .add(PromptDo, prompt("Period &do:").place(8, 120, 76, 10))
      .add(Do, entry("?DO", "DO", "D6").required().place(88, 120, 50, 10))
      .add(PromptSistem, prompt("Operativni &sistem:").place(8, 136, 76, 10))
      .add(Sistem, entry("?SISTEM", "SISTEM", "s50").place(88, 136, 168, 10))
      .add(PromptRok, prompt("&Rok zaduženja (dana):").place(8, 152, 76, 10))
      .add(Rok, entry("?ROK", "ROK", "n_3").required().place(88, 152, 24, 10))
      .add(Ok, button("?OK", ok).isDefault().withIcon("WAOK.ICO").place(136, 174, 66, 16))
      .add(Cancel, button("?CANCEL", "O&tkaži").withIcon("WACANCEL.ICO").place(206, 174, 52, 16))
      .done();
}

}  // namespace

const WindowResource& updateFirmaWindow() {
  // The resource is built on the first call and the same object is handed out afterwards, so
  // callers may keep the reference.
  static const WindowResource& w = firmWindow(
      "FIRMA$FORM", "Podaci o firmi", "&U redu",
      "Podaci o firmi koji stoje na svakom ispisu i u zaglavlju glavnog prozora: naziv, adresa i mesto, PIB i "
      "matični broj, radna godina i period knjiženja, i rok plaćanja koji daje knjižno zaduženje za kamatu. "
      "Čuvaju se u knjigama, pa važe za svakog korisnika iste baze.\n"
      "PIB ima devet cifara, poslednja je kontrolna; matični broj ima osam cifara.\n"
      "Enter, strelica nadole i Tab: sledeće polje; strelica nagore i Shift+Tab: prethodno.\n"
      "Datumi se upisuju kao 15.06.2024 ili 15.6.24.\n"
      "Enter na dugmetu „U redu“ čuva podatke, Esc odustaje bez promena.");
  return w;
}

const WindowResource& noveKnjigeWindow() {
  // A resource of its own, separate from the one for the open books, though firmWindow lays out
  // both.
  static const WindowResource& w = firmWindow(
      "NOVEKNJIGE$FORM", "Nove knjige – podaci o firmi", "Napravi &knjige",
      "Prazne knjige za vašu firmu: upišite naziv firme, adresu, PIB i matični broj, radnu godinu i period "
      "(podrazumevano cela godina). Knjige dobijaju zakonsku zateznu kamatu sa tabelom stopa koja ide uz program; "
      "komitente, kontni plan i knjiženja zatim uvozite iz svog knjigovodstva (Podešavanja, Uvoz iz "
      "knjigovodstva).\n"
      "Enter, strelica nadole i Tab: sledeće polje; strelica nagore i Shift+Tab: prethodno.\n"
      "Enter na dugmetu „Napravi knjige“ pravi knjige, Esc odustaje.");
  return w;
}

const WindowResource& updateBazaWindow() {
  using namespace update_baza;
  // The drop lists offer the constants of update_baza, and odbc() and kDialects compare the
  // local's text with those same constants, so the shown text is also the value. The longer driver
  // text has 33 characters and fits the 40 of VRSTA; a longer wording needs a longer local.
  static const WindowResource& w =
      defineWindow(kGroup, "BAZA$FORM", "Baza podataka")
          .size(304, 118)
          .help("Gde se nalaze knjige: u datoteci na ovom računaru, ili u zajedničkoj bazi firme na serveru (SQL "
                "Server ili PostgreSQL). Za server se upisuje adresa baze, kao što je daje administrator (na primer "
                "Driver={PostgreSQL Unicode};Server=server;Database=knjige;Uid=knjigovodja), bez lozinke: lozinku "
                "program čita iz sistema, iz promenljive okruženja čije je ime u polju „Lozinka iz okruženja“, i "
                "nikad je ne upisuje ni ne prikazuje. „Proveri vezu“ se odmah povezuje sa ovim podacima i kaže šta je "
                "našao; nova podešavanja važe od sledećeg pokretanja programa.\n"
                "Enter, strelica nadole i Tab: sledeće polje; strelica nagore i Shift+Tab: prethodno.\n"
                "Enter na dugmetu „U redu“ upisuje podešavanja, Esc odustaje bez promena.")
          .local("VRSTA", fw::FieldType::Text, 40)
          .local("DATOTEKA", fw::FieldType::Text, 1000)
          .local("JEZIK", fw::FieldType::Text, 20)
          .local("VEZA", fw::FieldType::Text, 1000)
          .local("LOZINKA", fw::FieldType::Text, 60)
          .add(PromptVrsta, prompt("&Vrsta baze:").place(8, 8, 92, 10))
          .add(Vrsta, dropList("?VRSTA", "VRSTA").withItems({kSqlite, kOdbc}).place(104, 7, 192, 12))
          .add(PromptDatoteka, prompt("&Datoteka knjiga:").place(8, 24, 92, 10))
          .add(Datoteka, entry("?DATOTEKA", "DATOTEKA", "s1000").place(104, 24, 136, 10))
          .add(Izaberi, button("?IZABERI", "&Izaberi...").skip().place(244, 22, 52, 14))
          .add(PromptJezik, prompt("Vrsta &servera:").place(8, 40, 92, 10))
          .add(Jezik, dropList("?JEZIK", "JEZIK").withItems({kSqlServer, kPostgres}).place(104, 39, 80, 12))
          .add(PromptVeza, prompt("&Adresa baze (bez lozinke):").place(8, 56, 92, 10))
          .add(Veza, entry("?VEZA", "VEZA", "s1000").place(104, 56, 192, 10))
          .add(PromptLozinka, prompt("&Lozinka iz okruženja:").place(8, 72, 92, 10))
          .add(Lozinka, entry("?LOZINKA", "LOZINKA", "s60").place(104, 72, 120, 10))
          .add(Ok, button("?OK", "&U redu").isDefault().withIcon("WAOK.ICO").place(190, 96, 52, 16))
          .add(Cancel, button("?CANCEL", "O&tkaži").withIcon("WACANCEL.ICO").place(246, 96, 52, 16))
          .add(Proveri, button("?PROVERI", "&Proveri vezu").withTip("Povezuje se sa ovim podacima i kaže šta je našao")
                            .place(8, 96, 70, 16))
          .done();
  return w;
}

namespace {

// Trimming here means an entry holding only spaces counts as empty in the checks that follow.
std::string textOf(const fw::Value& v) { return fw::trim(fw::toText(v)); }

// Every entry into its variable; the first one whose text it cannot take (said in a message) gets
// the focus.
bool updateAll(WindowManager& wm) {
  // Control numbers start at 1, as the enums do, and a control without a binding is passed over.
  // This has to run before typed() or checked(), which read the locals and not the text still
  // standing in the entries.
  for (int n = 1; n <= wm.window().count(); ++n)
    if (wm.binding(n) && !wm.update(n)) {
      wm.select(n);
      return false;
    }
  return true;
}

// ---- UpdateFirma ----

// The firm's form: the books' own firm (UpdateFirma), or the firm of new books (NoveKnjige), whose
// data the caller takes.
class UpdateFirma : public WindowManager {
 public:
  // The pointer chooses the mode for the object's whole life: null edits the firm of the open
  // books, otherwise the caller's data are edited. It is not owned, so the caller's FirmData must
  // outlive run().
  UpdateFirma(fw::ErrorClass& errors, fw::IniClass& settings, FirmData* newBooks = nullptr)
      : WindowManager(declaredWith(newBooks ? noveKnjigeWindow : updateFirmaWindow).window(), {}, errors, settings),
        newBooks_(newBooks) {
    // Cancel gets its response here, which is why takeAccepted has no branch for it.
    addItem(update_firma::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  // Fills the locals from the caller's data or from the globals, and touches neither source: what
  // the user types stays in the form until save().
  void ask() override {
    FirmData f;
    if (newBooks_) {
      f = *newBooks_;
      // Zero stands for not given, so values the caller has set are kept. The year must be settled
      // first because both dates are derived from it: opened during 2024 with empty data, the form
      // gets 2024, 1 January 2024 and 31 December 2024.
      if (f.year == 0) f.year = static_cast<std::int32_t>(fw::yearOf(fw::today()));
      if (f.from == 0) f.from = static_cast<std::int32_t>(fw::dayFromDate(f.year, 1, 1));
      if (f.to == 0) f.to = static_cast<std::int32_t>(fw::dayFromDate(f.year, 12, 31));
    } else {
      const dormat::Globals& g = dormat::G();
      // The values go in by position, in the order of FirmData's members, as they do in typed().
      // The first six are all strings, so swapping two of them would still compile and would put
      // data in the wrong field.
      f = {g.NAZIVFIRME.str(), g.ADRESA.str(), g.MESTO.str(), g.PIB.str(), g.MB.str(), g.OP_SISTEM.str(),
           g.RAD_GOD, g.ODDATUMA, g.DODATUMA, g.ROK_ZADUZENJA};
    }
    local("NAZIV") = f.name;
    local("ADRESA") = f.address;
    local("MESTO") = f.place;
    local("PIB") = f.pib;
    local("MB") = f.mb;
    local("GODINA") = std::int64_t{f.year};
    local("OD") = std::int64_t{f.from};
    local("DO") = std::int64_t{f.to};
    local("SISTEM") = f.system;
    local("ROK") = std::int64_t{f.dueDays};
    // Remembers the year the form opened with, so followYear can tell whether the period shown is
    // still the whole of that year.
    year_ = f.year;
  }
  void takeAccepted(int control) override {
    if (control == update_firma::Godina) followYear();
    if (control == update_firma::Ok) save();
  }

 private:
  FirmData typed() {
    return {textOf(local("NAZIV")), textOf(local("ADRESA")), textOf(local("MESTO")), textOf(local("PIB")),
            textOf(local("MB")), textOf(local("SISTEM")), static_cast<std::int32_t>(fw::toInt(local("GODINA"))),
            static_cast<std::int32_t>(fw::toInt(local("OD"))), static_cast<std::int32_t>(fw::toInt(local("DO"))),
            static_cast<std::int32_t>(fw::toInt(local("ROK")))};
  }
  // A period of the whole working year moves with the year.
  void followYear() {
    // The local holds the old year until the entry is taken into it; when the text cannot be
    // taken, the period stays as it is.
    if (!update(update_firma::Godina)) return;
    const std::int64_t year = fw::toInt(local("GODINA"));
    // A year out of range leaves year_ alone too. After 2024, typing 20 and then 2025 still
    // compares the period with 2024, so it moves correctly.
    if (year < 1900 || year > 2100 || year == year_) return;
    const std::int64_t from = fw::toInt(local("OD")), to = fw::toInt(local("DO"));
    // Only an untouched full-year period moves. With year_ 2024 and a period of 1 January to 31
    // December 2024, typing 2025 gives 1 January to 31 December 2025; a period starting on 1 April
    // 2024 is left as the user set it. The lower bound on year_ keeps a year of 0 from the books
    // out of the date calculation.
    if (year_ >= 1900 && from == fw::dayFromDate(year_, 1, 1) && to == fw::dayFromDate(year_, 12, 31)) {
      local("OD") = std::int64_t{fw::dayFromDate(static_cast<int>(year), 1, 1)};
      local("DO") = std::int64_t{fw::dayFromDate(static_cast<int>(year), 12, 31)};
      // The locals were changed by code, so the two entries must be redrawn to show the new dates.
      display(update_firma::Od);
      display(update_firma::Do);
    }
    year_ = static_cast<std::int32_t>(year);
  }
  void save() {
    // Entries first, then the rules: firmFault judges the values in the locals, which are current
    // only after updateAll.
    if (!updateAll(*this)) return;
    const FirmData f = typed();
    // One fault is shown at a time, with the focus on its control, and the form stays open.
    if (const auto fault = firmFault(f)) {
      message(fault->text);
      select(fault->control);
      return;
    }
    // The caller's data are overwritten only here, after every check has passed, so a cancelled
    // form leaves them as they were. The globals are not touched in this mode.
    if (newBooks_) {
      *newBooks_ = f;
      close(fw::RESP_COMPLETED);
      return;
    }
    dormat::Globals& g = dormat::G();
    // The copy must be taken before putFirm changes the globals. saveFirmSettings has no
    // parameters, so the new data have to be in the globals before it is called, and the copy is
    // the way back if it throws.
    const dormat::Globals before = g;
    putFirm(f);
    try {
      dormat::saveFirmSettings();
    } catch (const std::exception& e) {
      g = before;  // the books keep what they had, and so does the program
      message(std::string("Podaci o firmi nisu sačuvani: ") + e.what(), MessageIcon::Hand);
      // Returns without closing, so what was typed remains in the form and OK can be tried again.
      return;
    }
    close(fw::RESP_COMPLETED);
  }

  FirmData* newBooks_;
  std::int32_t year_ = 0;  // the year the period was last set for
};

// ---- UpdateBaza ----

struct Dialect {
  const char* shown;
  const char* stored;
};
// Read in both directions: ask() turns the stored name into the shown one, checked() turns it
// back. A text found in neither column passes through both unchanged.
constexpr Dialect kDialects[] = {{update_baza::kSqlServer, "sqlserver"}, {update_baza::kPostgres, "postgresql"}};

// Control flows from takeAccepted to one action per control. Saving and trying the connection
// share updateAll and checked(), so both work on the same settings and refuse the same entries;
// they differ only in what they do with the result.
class UpdateBaza : public WindowManager {
 public:
  UpdateBaza(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser)
      : WindowManager(declaredWith(updateBazaWindow).window(), {}, errors, settings), chooser_(std::move(chooser)) {
    addItem(update_baza::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  void ask() override {
    const dormat::DbSettings s = dormat::DbSettings::fromIni(settings());
    // Any driver other than "odbc" is shown as the SQLite choice, and checked() will then write it
    // as "sqlite".
    local("VRSTA") = std::string(s.driver == "odbc" ? update_baza::kOdbc : update_baza::kSqlite);
    local("DATOTEKA") = s.file;
    // A dialect the list does not offer (one set by hand) is kept as it is written.
    std::string dialect = s.dialect;
    for (const Dialect& d : kDialects)
      if (s.dialect == d.stored) dialect = d.shown;
    local("JEZIK") = dialect;
    local("VEZA") = s.connection;
    local("LOZINKA") = s.passwordVariable;
    // Comes last because it reads VRSTA, which must already be set.
    enableByDriver();
  }
  void takeAccepted(int control) override {
    using namespace update_baza;
    switch (control) {
      case Vrsta: enableByDriver(); break;
      case Izaberi: chooseFile(); break;
      case Ok: save(); break;
      case Proveri: tryConnection(); break;
      default: break;
    }
  }

 private:
  bool odbc() { return textOf(local("VRSTA")) == update_baza::kOdbc; }
  void enableByDriver() {
    using namespace update_baza;
    const bool o = odbc();
    // The two groups are exact opposites, prompts included, so just one driver's fields are open
    // at a time. Disabled fields keep their contents, and switching back brings them into use
    // again.
    for (int c : {PromptDatoteka, Datoteka, Izaberi}) enable(c, !o);
    for (int c : {PromptJezik, Jezik, PromptVeza, Veza, PromptLozinka, Lozinka}) enable(c, o);
  }
  void chooseFile() {
    const std::string current = textOf(local("DATOTEKA"));
    // The chooser, when given, replaces the front end's own question; either way it starts from
    // the file now in the form.
    std::optional<std::string> f =
        chooser_ ? chooser_(current) : frontEnd().askFileName("Datoteka baze", current, "Baze (*.db);;Sve datoteke (*)");
    // No answer and an empty name are treated alike: the field keeps its file.
    if (!f || f->empty()) return;
    local("DATOTEKA") = *f;
    display(update_baza::Datoteka);
    select(update_baza::Datoteka);
  }
  // Returns false in every case, so checked() can show the message, move the focus and fail in a
  // single return expression.
  bool refuse(const std::string& text, int control) {
    message(text);
    select(control);
    return false;
  }
  // The settings as the form has them; false (said in a message, the field to mend chosen) when
  // they cannot be written.
  bool checked(dormat::DbSettings& s) {
    using namespace update_baza;
    // Starts from the stored settings and overwrites only the members the form edits, so anything
    // else in DbSettings keeps its stored value.
    s = dormat::DbSettings::fromIni(settings());
    s.driver = odbc() ? "odbc" : "sqlite";
    // Both drivers' fields are taken whichever is chosen, so saving with SQLite does not drop the
    // server's address, and the other way round.
    s.file = textOf(local("DATOTEKA"));
    s.connection = textOf(local("VEZA"));
    s.passwordVariable = textOf(local("LOZINKA"));
    s.dialect = textOf(local("JEZIK"));
    // "PostgreSQL" becomes "postgresql" here. It has to happen before the settings are written,
    // since the file holds the stored names.
    for (const Dialect& d : kDialects)
      if (s.dialect == d.shown) s.dialect = d.stored;
    // SQLite needs nothing but a file name, so the rules for the server fields below are reached
    // only with ODBC.
    if (!odbc()) return !s.file.empty() || refuse("Upišite datoteku baze.", Datoteka);
    if (s.dialect.empty()) return refuse("Izaberite vrstu servera.", Jezik);
    if (s.connection.empty()) return refuse("Upišite adresu baze na serveru.", Veza);
    // The password is never written to a file: it comes from the environment variable named here.
    std::string upper = fw::upper(s.connection);
    // Capitals and the removal of spaces let one search find every spelling: "Pwd = x" becomes
    // "PWD=X" and matches "PWD=". Only this copy is altered; the connection string itself keeps
    // its case and spaces.
    upper.erase(std::remove(upper.begin(), upper.end(), ' '), upper.end());
    for (const char* key : {"PWD=", "PASSWORD="})
      if (upper.find(key) != std::string::npos)
        return refuse("Lozinka se ne upisuje u adresu baze: program je čita iz promenljive okruženja čije je ime u polju "
                      "„Lozinka iz okruženja“.", Veza);
    const std::string& v = s.passwordVariable;
    // The ranges are spelled out so that the answer does not depend on the locale, and bytes of
    // accented letters fail.
    auto plain = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    // An empty name is accepted. "DB_KEY1" passes, while "1KEY" fails on its first digit and
    // "DB-KEY" on the hyphen. The cast is needed because isdigit is undefined for negative char
    // values.
    if (!v.empty() && (std::isdigit(static_cast<unsigned char>(v[0])) || !std::all_of(v.begin(), v.end(), plain)))
      return refuse("Ime promenljive okruženja sme da ima samo slova engleske abecede, cifre i „_“, i ne počinje cifrom.",
                    Lozinka);
    return true;
  }
  // Connects with what the form holds, without saving it, and says what it found.
  void tryConnection() {
    dormat::DbSettings s;
    // The order matters: checked() runs only when every entry has reached its local, and s is
    // complete only when checked() returns true.
    if (!updateAll(*this) || !checked(s)) return;
    const dormat::ConnectionCheck c = dormat::checkConnection(s);
    // The text of the check is shown for success and failure alike; only the icon tells them
    // apart.
    message(c.text, c.reached ? MessageIcon::Information : MessageIcon::Hand);
  }
  void save() {
    dormat::DbSettings s;
    if (!updateAll(*this) || !checked(s)) return;
    // When the settings cannot be written, the reason is shown and the form stays open with its
    // entries.
    if (!s.toIni(settings())) {
      message("Podešavanja baze nisu upisana: " + settings().lastError(), MessageIcon::Hand);
      return;
    }
    message("Nova podešavanja baze važe od sledećeg pokretanja programa.", MessageIcon::Information);
    close(fw::RESP_COMPLETED);
  }
  // Empty when the caller gave none; chooseFile then asks the front end.
  DatabaseFileChooser chooser_;
};

}  // namespace

// The rules run in the order of the form's fields and the first broken one is returned, so the
// user is led from top to bottom. It reads only its argument, and can therefore judge data before
// they reach the globals.
std::optional<FirmFault> firmFault(const FirmData& f) {
  using namespace update_firma;
  if (fw::trim(f.name).empty()) return FirmFault{"Upišite naziv firme.", Naziv};
  // The inner check gives a reason or nothing; the prefix tells the user which of the two numbers
  // it concerns.
  if (auto why = dormat::controlNumberFault(dormat::Checked::TaxNumber, f.pib)) return FirmFault{"PIB firme: " + *why, Pib};
  if (auto why = dormat::controlNumberFault(dormat::Checked::RegistrationNumber, f.mb))
    return FirmFault{"Matični broj firme: " + *why, Mb};
  if (f.year < 1900 || f.year > 2100) return FirmFault{"Radna godina mora biti između 1900. i 2100.", Godina};
  // A day number of 0 means no date. Both dates are tested for it before they are compared, so a
  // missing end is reported as missing and not as an end before the start.
  if (f.from == 0) return FirmFault{"Upišite početak perioda.", Od};
  if (f.to == 0) return FirmFault{"Upišite kraj perioda.", Do};
  // Equal dates pass, giving a period of one day.
  if (f.from > f.to) return FirmFault{"Početak perioda je posle njegovog kraja.", Od};
  // Both ends are allowed: 0 and 365 pass, -1 and 366 do not.
  if (f.dueDays < 0 || f.dueDays > 365) return FirmFault{"Rok plaćanja knjižnog zaduženja je od 0 do 365 dana.", Rok};
  return std::nullopt;
}

// Applies no rules of its own, so firmFault comes first, as in save(). This changes the running
// program only; the books change when saveFirmSettings is called.
void putFirm(const FirmData& f) {
  dormat::Globals& g = dormat::G();
  g.NAZIVFIRME = f.name;
  g.ADRESA = f.address;
  g.MESTO = f.place;
  // The two numbers are trimmed here for callers whose data did not pass through typed(), which
  // trims already.
  g.PIB = fw::trim(f.pib);
  g.MB = fw::trim(f.mb);
  g.RAD_GOD = f.year;
  g.ODDATUMA = f.from;
  g.DODATUMA = f.to;
  g.OP_SISTEM = f.system;
  g.ROK_ZADUZENJA = f.dueDays;
}

std::uint8_t updateFirma(fw::ErrorClass& errors, fw::IniClass& settings) { return UpdateFirma(errors, settings).run(); }

std::uint8_t noveKnjige(fw::ErrorClass& errors, fw::IniClass& settings, FirmData& firm) {
  // Passing the address selects the new-books mode. The form writes into firm only on an accepted
  // OK, so the response tells the caller whether the data are the user's.
  return UpdateFirma(errors, settings, &firm).run();
}

std::uint8_t updateBaza(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser) {
  return UpdateBaza(errors, settings, std::move(chooser)).run();
}

}  // namespace host
