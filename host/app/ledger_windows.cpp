// UvozKnjigovodstva with its progress window, RezervnaKopija and VracanjeIzKopije: the firm's
// ledger brought in, and the books copied and brought back, as forms of the runtime.
#include "host/app/ledger_windows.h"

#include <memory>
#include <string>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/windowmanager.h"
#include "host/app/backup.h"
#include "host/app/procedures.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/ledger.h"

namespace host {

using namespace fw::ui;

namespace {
constexpr const char* kGroup = "knjige$knjige001";
// A quarter of the 20000 records the command line takes per step: the progress window is updated
// only between batches, so a larger number makes the bar move in coarser jumps.
constexpr int kRecordsPerTick = 5000;
}  // namespace

// Built once, on the first call, and the same object is returned afterwards. The names given to
// local() are the keys under which UvozKnjigovodstva reads and writes the fields, so a renamed
// field has to change in both places. The drop list takes its items from the constants that
// postings() and import() compare with, which keeps the shown words and the choice in step.
const WindowResource& uvozKnjigovodstvaWindow() {
  using namespace uvoz_knjigovodstva;
  static const WindowResource& w =
      defineWindow(kGroup, "UVOZKNJIGOVODSTVA$FORM", "Uvoz iz knjigovodstva")
          .size(300, 112)
          .help("Komitenti, kontni plan ili knjiženja iz knjigovodstvenog programa firme, iz tabele (CSV) čiji prvi "
                "red navodi kolone: za komitente Šifra i Naziv (po izboru Naziv2, Adresa, Mesto, PIB, Račun), za "
                "kontni plan Konto i Naziv, za knjiženja Konto, Partner, Nalog, Dokument, Datum i Duguje i Potražuje "
                "(po izboru Valuta i Opis). Polja su odvojena tačkom i zarezom, zarezom ili tabulatorom. Prvo se "
                "uvoze komitenti i konta, pa knjiženja.\n"
                "Tabela se uvozi cela ili nikako: neispravan red se navodi sa brojem reda i kolonom. Knjiženje koje "
                "je već u knjigama se ne upisuje ponovo. „Zameni knjiženja perioda“ prvo briše knjiženja konta iz "
                "tabele u tom periodu (mesečno osvežavanje); pre toga program nudi rezervnu kopiju knjiga.\n"
                "Enter, strelica nadole i Tab: sledeće polje; razmak otvara spisak izbora; „Izaberi...“ otvara izbor "
                "datoteke. Enter na „Uvezi“ uvozi, Esc odustaje.")
          .local("VRSTA", fw::FieldType::Text, 20)
          .local("DATOTEKA", fw::FieldType::Text, 1000)
          .local("ZAMENI", fw::FieldType::Long)
          .local("OD", fw::FieldType::Date)
          .local("DO", fw::FieldType::Date)
          .add(PromptVrsta, prompt("&Šta se uvozi:").place(8, 8, 80, 10))
          .add(Vrsta, dropList("?VRSTA", "VRSTA").withItems({kKomitenti, kKonta, kKnjizenja}).place(92, 7, 100, 12))
          .add(PromptDatoteka, prompt("&Datoteka:").place(8, 24, 80, 10))
          .add(Datoteka, entry("?DATOTEKA", "DATOTEKA", "s1000").place(92, 24, 144, 10))
          .add(Izaberi, button("?IZABERI", "&Izaberi...").skip().place(240, 22, 52, 14))
          .add(Zameni, check("?ZAMENI", "&Zameni knjiženja perioda", "ZAMENI").place(92, 42, 140, 10))
          .add(PromptOd, prompt("&Period od:").place(8, 56, 80, 10))
          .add(Od, entry("?OD", "OD", "D6").place(92, 56, 50, 10))
          .add(PromptDo, prompt("do:").place(148, 56, 14, 10))
          .add(Do, entry("?DO", "DO", "D6").place(164, 56, 50, 10))
          .add(Ok, button("?OK", "&Uvezi").isDefault().withIcon("WAOK.ICO").place(184, 88, 52, 16))
          .add(Cancel, button("?CANCEL", "&Odustani").withIcon("WACANCEL.ICO").place(240, 88, 52, 16))
          .done();
  return w;
}

// UvozUToku fills this window on each tick: it sets the progress of Bar directly and writes the
// row count into TEKST.
const WindowResource& uvozUTokuWindow() {
  using namespace uvoz_u_toku;
  static const WindowResource& w =
      defineWindow(kGroup, "UVOZUTOKU$WINDOW", "Uvoz u toku")
          .size(220, 64)
          .help("Traka pokazuje koliki deo tabele je pročitan i upisan. „Prekini“ zaustavlja uvoz; tada se ne uvozi "
                "ništa i knjige ostaju kakve su bile.")
          .local("TEKST", fw::FieldType::Text, 80)
          .add(Bar, progress("?PROGRESS").place(10, 10, 200, 12))
          .add(Tekst, string("?TEKST", "TEKST", "s80").place(10, 26, 200, 10))
          .add(Cancel, button("?CANCEL", "&Prekini").place(158, 42, 52, 16))
          .done();
  return w;
}

// DATOTEKA is filled with a proposed name by RezervnaKopija::ask() when the form opens.
const WindowResource& rezervnaKopijaWindow() {
  using namespace rezervna_kopija;
  static const WindowResource& w =
      defineWindow(kGroup, "REZERVNAKOPIJA$FORM", "Rezervna kopija knjiga")
          .size(300, 60)
          .help("Kopija knjiga u jednoj datoteci, napravljena dok drugi korisnici rade u njima: ona je knjige kakve su "
                "bile u jednom trenutku, čitljiva samo vlasniku. Predloženo ime je pored knjiga, sa danom i vremenom; "
                "datoteka koja postoji se ne zamenjuje. Knjige na serveru kopira alat servera.\n"
                "„Izaberi...“ otvara izbor datoteke; Enter na „Napravi kopiju“ pravi kopiju, Esc odustaje.")
          .local("DATOTEKA", fw::FieldType::Text, 1000)
          .add(PromptDatoteka, prompt("&Datoteka:").place(8, 10, 50, 10))
          .add(Datoteka, entry("?DATOTEKA", "DATOTEKA", "s1000").place(62, 10, 174, 10))
          .add(Izaberi, button("?IZABERI", "&Izaberi...").skip().place(240, 8, 52, 14))
          .add(Ok, button("?OK", "&Napravi kopiju").isDefault().withIcon("WAOK.ICO").place(170, 36, 66, 16))
          .add(Cancel, button("?CANCEL", "&Odustani").withIcon("WACANCEL.ICO").place(240, 36, 52, 16))
          .done();
  return w;
}

// KOPIJA gets no proposal, unlike the file of the backup form: the user has to name the copy that
// will replace the books.
const WindowResource& vracanjeKopijeWindow() {
  using namespace vracanje_kopije;
  static const WindowResource& w =
      defineWindow(kGroup, "VRACANJEKOPIJE$FORM", "Vraćanje knjiga iz kopije")
          .size(300, 60)
          .help("Knjige se zamenjuju rezervnom kopijom: kopija se prvo proverava (cela, knjige ovog programa, verzija "
                "koju program zna), a knjige koje se zamenjuju čuvaju se pored njih pod svojim imenom. Dok ih drugi "
                "program drži otvorene, knjige se ne zamenjuju.\n"
                "„Izaberi...“ otvara izbor datoteke; Enter na „Vrati knjige“ pita još jednom, Esc odustaje.")
          .local("KOPIJA", fw::FieldType::Text, 1000)
          .add(PromptKopija, prompt("&Kopija:").place(8, 10, 50, 10))
          .add(Kopija, entry("?KOPIJA", "KOPIJA", "s1000").place(62, 10, 174, 10))
          .add(Izaberi, button("?IZABERI", "&Izaberi...").skip().place(240, 8, 52, 14))
          .add(Ok, button("?OK", "&Vrati knjige").isDefault().withIcon("WAOK.ICO").place(170, 36, 66, 16))
          .add(Cancel, button("?CANCEL", "&Odustani").withIcon("WACANCEL.ICO").place(240, 36, 52, 16))
          .done();
  return w;
}

namespace {

// Trimming makes a field of nothing but blanks count as empty in the checks of the forms.
std::string textOf(const fw::Value& v) { return fw::trim(fw::toText(v)); }

// The line break goes in front of a line once there is text before it, so "a" and "b" give "a\nb"
// with no break at the end. Empty lines at the very start therefore vanish.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

// The import a batch of records a tick, with the bar and what has been read.
class UvozUToku : public WindowManager {
 public:
  // Only a reference to the import is kept: the caller owns it, must have started it successfully,
  // and reads its error or summary after the window has closed.
  UvozUToku(dormat::LedgerImport& import, fw::ErrorClass& errors, fw::IniClass& settings)
      : WindowManager("UvozUToku", uvozUTokuWindow(), {}, errors, settings), import_(import) {
    addItem(uvoz_u_toku::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  // The timer and the first text are set only after the base class has initialised the window.
  // From then on the import advances solely through takeTimer().
  bool init() override {
    if (!WindowManager::init()) return false;
    window().timer = 1;
    local("TEKST") = std::string("Čita se tabela...");
    return true;
  }
  // Takes one batch, shows its result and only then looks at whether the import is over, so the
  // last count is drawn before the window closes. A failed import closes with the same
  // RESP_CANCELLED as the Cancel button; the caller tells them apart with failed().
  void takeTimer() override {
    const dormat::LedgerImport::Step s = import_.step(kRecordsPerTick);
    window().at(uvoz_u_toku::Bar).progress = static_cast<int>(import_.progress() * 100);
    local("TEKST") = "Pročitano redova: " + std::to_string(import_.records());
    display(uvoz_u_toku::Tekst);
    refresh();
    if (s != dormat::LedgerImport::More) close(s == dormat::LedgerImport::Done ? fw::RESP_COMPLETED : fw::RESP_CANCELLED);
  }

 private:
  dormat::LedgerImport& import_;
};

// The form gathers the table, the file and the period. takeAccepted() sends each control to its
// action, and import() checks the input, offers a copy, and runs the import inside UvozUToku. Only
// a completed import closes the form; after a refusal, an error or an interruption it stays open
// with its fields, so the user can correct them and try again.
class UvozKnjigovodstva : public WindowManager {
 public:
  UvozKnjigovodstva(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser)
      : WindowManager(declaredWith(uvozKnjigovodstvaWindow).window(), {}, errors, settings), chooser_(std::move(chooser)) {
    addItem(uvoz_knjigovodstva::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  // The period is proposed from the program's global dates. VRSTA must be set before
  // enableByChoice(), which reads it: with partners chosen, the check box and the period start
  // disabled.
  void ask() override {
    using namespace uvoz_knjigovodstva;
    local("VRSTA") = std::string(kKomitenti);
    local("OD") = std::int64_t{dormat::G().ODDATUMA};
    local("DO") = std::int64_t{dormat::G().DODATUMA};
    enableByChoice();
  }
  void takeAccepted(int control) override {
    using namespace uvoz_knjigovodstva;
    switch (control) {
      // Both the kind of table and the check box decide which fields can be used, so a change of
      // either recomputes them.
      case Vrsta:
      case Zameni: enableByChoice(); break;
      case Izaberi: chooseFile(); break;
      case Ok: import(); break;
      default: break;
    }
  }

 private:
  bool postings() { return textOf(local("VRSTA")) == uvoz_knjigovodstva::kKnjizenja; }
  // Both conditions are needed because the check box keeps its value when the kind changes: ticked
  // for postings and then switched to partners, it must not ask for a period or pass one to the
  // import.
  bool replacing() { return postings() && fw::toInt(local("ZAMENI")) != 0; }
  void enableByChoice() {
    using namespace uvoz_knjigovodstva;
    // The check box depends on the kind alone, the four period controls on the kind and the tick
    // together.
    enable(Zameni, postings());
    for (int c : {PromptOd, Od, PromptDo, Do}) enable(c, replacing());
  }
  void chooseFile() {
    const std::string current = textOf(local("DATOTEKA"));
    // A chooser passed in by the opener takes precedence; the file dialog of the front end is used
    // when none was given.
    std::optional<std::string> f = chooser_ ? chooser_(current)
                                            : frontEnd().askFileName("Tabela iz knjigovodstva", current,
                                                                     "Tabele (*.csv *.txt);;Sve datoteke (*)");
    // A dismissed dialog or an empty name leaves the path already in the field.
    if (!f || f->empty()) return;
    local("DATOTEKA") = *f;
    display(uvoz_knjigovodstva::Datoteka);
    select(uvoz_knjigovodstva::Datoteka);
  }
  // Shows the text and moves to the control to be corrected. The result is constantly false, and
  // import() casts it away to refuse and leave in one statement.
  bool refuse(const std::string& text, int control) {
    message(text);
    select(control);
    return false;
  }
  void import() {
    using namespace uvoz_knjigovodstva;
    // Brings what is on the screen into the locals before any of them is read. Control numbers
    // start at 1, controls without a binding are passed over, and the first field that does not
    // update stops the import.
    for (int n = 1; n <= window().count(); ++n)
      if (binding(n) && !update(n)) return;
    const std::string kind = textOf(local("VRSTA")), path = textOf(local("DATOTEKA"));
    if (path.empty()) {
      refuse("Izaberite datoteku sa tabelom iz knjigovodstva.", Datoteka);
      return;
    }
    // Whatever is neither of the first two names is taken as postings, which holds while the drop
    // list has just these three items. A fourth item would need its own case here.
    const dormat::LedgerTable table = kind == kKomitenti ? dormat::LedgerTable::Partners
                                      : kind == kKonta   ? dormat::LedgerTable::Accounts
                                                         : dormat::LedgerTable::Postings;
    dormat::LedgerImportOptions options;
    if (replacing()) {
      // A date left empty reads as 0, so each end is tested for that before the two are compared.
      // Equal ends pass as a period of one day.
      const auto from = static_cast<fw::DayNumber>(fw::toInt(local("OD"))), to = static_cast<fw::DayNumber>(fw::toInt(local("DO")));
      if (from == 0) return (void)refuse("Upišite početak perioda koji se zamenjuje.", Od);
      if (to == 0) return (void)refuse("Upišite kraj perioda koji se zamenjuje.", Do);
      if (from > to) return (void)refuse("Početak perioda je posle njegovog kraja.", Od);
      options.replacePeriod = std::make_pair(from, to);
      // The knjiženja of the period go: a copy of the books first, if the user wants one.
      const unsigned answer =
          message("Knjiženja konta iz tabele od " + fw::format(std::int64_t{from}, "D6") + " do " +
                      fw::format(std::int64_t{to}, "D6") +
                      " biće zamenjena knjiženjima iz tabele.\n\nDa li da pre toga napravim rezervnu kopiju knjiga?",
                  MessageIcon::Question, BtnYes | BtnNo | BtnCancel, BtnYes);
      // Cancel leaves with nothing changed, while No goes on to the import without a copy.
      if (answer == BtnCancel) return;
      if (answer == BtnYes) {
        const std::string copy = defaultCopyName(dormat::connectedSettings().file);
        std::string error;
        // A user who asked for a copy does not get the replacement without one: when copying
        // fails, the import is not started and the old postings stay.
        if (!copyBooks(copy, error)) {
          message("Kopija nije napravljena, pa ni uvoz: " + error, MessageIcon::Hand);
          return;
        }
        message("Kopija knjiga je u datoteci " + copy + ".", MessageIcon::Information);
      }
    }
    // The import lives in this function because the progress window works on it by reference and
    // its error and summary are read after that window is gone.
    dormat::LedgerImport in(table, path, options);
    // A table that cannot be started is reported here, before a progress window appears, and the
    // cursor returns to the file field.
    if (!in.start()) {
      message(in.error(), MessageIcon::Hand);
      select(Datoteka);
      return;
    }
    const std::uint8_t done = UvozUToku(in, errors(), settings()).run();
    // This test must come before the one on the response code: a failure also closes the progress
    // window with RESP_CANCELLED, and in the other order a faulty row would be reported as an
    // import the user stopped.
    if (in.failed()) {
      message(in.error(), MessageIcon::Hand);
      select(Datoteka);
      return;
    }
    if (done != fw::RESP_COMPLETED) {
      message("Uvoz je prekinut: ništa nije uvezeno.", MessageIcon::Information);
      return;
    }
    message(joined(in.summary()), MessageIcon::Information);
    close(fw::RESP_COMPLETED);
  }

  DatabaseFileChooser chooser_;
};

// Choosing a file only fills the field; the copy is made when Ok is accepted. A failed copy keeps
// the form open for another name, and a successful one closes it with RESP_COMPLETED.
class RezervnaKopija : public WindowManager {
 public:
  RezervnaKopija(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser)
      : WindowManager(declaredWith(rezervnaKopijaWindow).window(), {}, errors, settings), chooser_(std::move(chooser)) {
    addItem(rezervna_kopija::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  // The proposal is derived from the file of the books now connected, the same way import() names
  // its copy.
  void ask() override { local("DATOTEKA") = defaultCopyName(dormat::connectedSettings().file); }
  void takeAccepted(int control) override {
    using namespace rezervna_kopija;
    if (control == Izaberi) {
      std::optional<std::string> f = chooser_ ? chooser_(textOf(local("DATOTEKA")))
                                              : frontEnd().askFileName("Kopija knjiga", textOf(local("DATOTEKA")),
                                                                       "Kopije (*.db);;Sve datoteke (*)");
      if (f && !f->empty()) {
        local("DATOTEKA") = *f;
        display(Datoteka);
      }
      return;
    }
    // The field is brought into DATOTEKA before it is read, and a value that does not update ends
    // the attempt here.
    if (control != Ok || !update(Datoteka)) return;
    const std::string target = textOf(local("DATOTEKA"));
    if (target.empty()) {
      message("Upišite datoteku u koju ide kopija.");
      select(Datoteka);
      return;
    }
    std::string error;
    if (!copyBooks(target, error)) {
      message("Kopija nije napravljena: " + error, MessageIcon::Hand);
      select(Datoteka);
      return;
    }
    message("Kopija knjiga je u datoteci " + target + ".", MessageIcon::Information);
    close(fw::RESP_COMPLETED);
  }

 private:
  DatabaseFileChooser chooser_;
};

// Swaps the open books for a copy. All checks and the question come while the books are still
// connected; then the connection is closed, the file replaced and the connection opened again,
// whatever the outcome of the replacement.
class VracanjeIzKopije : public WindowManager {
 public:
  VracanjeIzKopije(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser)
      : WindowManager(declaredWith(vracanjeKopijeWindow).window(), {}, errors, settings), chooser_(std::move(chooser)) {
    addItem(vracanje_kopije::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  void takeAccepted(int control) override {
    using namespace vracanje_kopije;
    if (control == Izaberi) {
      std::optional<std::string> f = chooser_ ? chooser_(textOf(local("KOPIJA")))
                                              : frontEnd().askFileName("Kopija knjiga", textOf(local("KOPIJA")),
                                                                       "Kopije (*.db);;Sve datoteke (*)");
      if (f && !f->empty()) {
        local("KOPIJA") = *f;
        display(Kopija);
      }
      return;
    }
    if (control != Ok || !update(Kopija)) return;
    restore();
  }

 private:
  void restore() {
    using namespace vracanje_kopije;
    const std::string copy = textOf(local("KOPIJA"));
    // The settings are kept in a local copy because they are needed after the connection is
    // closed, both for the file to replace and for connecting again.
    const dormat::DbSettings books = dormat::connectedSettings();
    if (copy.empty()) {
      message("Izaberite kopiju iz koje se knjige vraćaju.");
      select(Kopija);
      return;
    }
    // Books behind ODBC are not a file this program could replace, so the user is pointed to the
    // tools of the server.
    if (books.driver == "odbc") {
      message("Knjige na serveru vraća alat servera: za PostgreSQL pg_restore ili psql, za SQL Server RESTORE DATABASE.",
              MessageIcon::Hand);
      return;
    }
    // An empty string means that no fault was found. Checking before the question and before the
    // close means an unusable copy never interrupts work on the current books.
    if (const std::string fault = copyFault(copy); !fault.empty()) {
      message(fault, MessageIcon::Hand);
      select(Kopija);
      return;
    }
    // Anything but Yes leaves the books untouched and connected.
    if (message("Knjige " + books.file + " biće zamenjene kopijom " + copy +
                    ". Sadašnje knjige se čuvaju pored njih.\n\nDa li da ih zamenim?",
                MessageIcon::Question, BtnYes | BtnNo, BtnNo) != BtnYes)
      return;
    // This program lets go of the books while they are replaced, and takes them up again.
    std::string error, kept;
    // If the books do not close cleanly, nothing is replaced: the error is shown and the same
    // books are connected again.
    if (!dormat::close(error)) {
      message(error, MessageIcon::Hand);
      reopen(books);
      return;
    }
    // The result is held back until the books are open again, since the program needs a connection
    // after a failed replacement as much as after a successful one. error keeps the reason for the
    // message below.
    const bool restored = restoreBooks(copy, books.file, kept, error);
    // reopen() has already told the user and closed the form when it returns false, so there is
    // nothing more to do here.
    if (!reopen(books)) return;
    if (!restored) {
      message("Knjige nisu vraćene iz kopije: " + error, MessageIcon::Hand);
      return;
    }
    // The second sentence is added only when kept holds a name, that is, when the replaced books
    // were put aside in a file.
    message("Knjige su vraćene iz kopije " + copy + "." + (kept.empty() ? "" : " Knjige koje su bile tu su u datoteci " + kept + "."),
            MessageIcon::Information);
    close(fw::RESP_COMPLETED);
  }
  // Connects with MustExist, so that a missing file is an error and not an occasion to make empty
  // books in its place. On failure it shows the reason, closes the form with RESP_CANCELLED and
  // returns false; the caller must then stop.
  bool reopen(const dormat::DbSettings& books) {
    try {
      dormat::connect(books, dormat::Books::MustExist);
      return true;
    } catch (const std::exception& e) {
      message(std::string("Knjige ne mogu ponovo da se otvore: ") + e.what(), MessageIcon::Hand);
      close(fw::RESP_CANCELLED);
      return false;
    }
  }

  DatabaseFileChooser chooser_;
};

}  // namespace

// The form exists only for this call. The chooser is moved into it, and the code returned is the
// one the form was closed with, RESP_COMPLETED only after a finished import.
std::uint8_t uvozKnjigovodstva(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser) {
  return UvozKnjigovodstva(errors, settings, std::move(chooser)).run();
}

std::uint8_t rezervnaKopija(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser) {
  return RezervnaKopija(errors, settings, std::move(chooser)).run();
}

// RESP_COMPLETED comes back only when the copy is in place and connected. RESP_CANCELLED covers
// the Cancel button and also books that could not be opened again, in which case the program is
// left without a connection.
std::uint8_t vracanjeIzKopije(fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser) {
  return VracanjeIzKopije(errors, settings, std::move(chooser)).run();
}

}  // namespace host
