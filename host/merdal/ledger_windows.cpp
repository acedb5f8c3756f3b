// The ledger's own windows: the partner's card (BrowseKARTICA) with its posting form
// (UpdateSKPROMET) and its print (IspisKartice), and the chart of accounts (BrowseSINTETIK) with its
// form (UpdateSINTETIK). A posting typed in keeps the rules a posting imported keeps.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/data/view.h"
#include "framework/report/procedure.h"
#include "framework/ui/browse.h"
#include "framework/ui/form.h"
#include "host/dormat/database.h"
#include "host/dormat/globals.h"
#include "host/dormat/ledger.h"
#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"
#include "host/merdal/procedures.h"

namespace merdal {

using namespace fw::ui;

namespace {

// The card as it stands, for its print and its form: account, partner, period and the balance
// carried into the period.
struct Card {
  // Codes in the form the tables hold them; the print uses them as its range and a new posting
  // takes them over.
  std::string konto, partner;
  // Day numbers, both days included. Zero means that side of the period is open.
  fw::DayNumber from = 0, to = 0;
  // Debit less credit of everything dated before from; the printed running balance starts here.
  double opening = 0;
};
// One card per thread. BrowseKartica fills it through storeCard just before it starts the print or
// the posting form, and both read it from here because the entry points take no arguments. Whoever
// reads it must run on the thread that stored it.
Card& card() {
  thread_local Card c;
  return c;
}

}  // namespace

// ---- Window resources ----

const WindowResource& browseKarticaWindow() {
  using namespace browse_kartica;
  // Built on the first call and shared by every later one. The locals declared here hold what no
  // table field holds: the typed account, partner and period, each row's document and balance, and
  // the totals. BrowseKartica must set them by these same names.
  static const WindowResource& w =
      defineWindow("merdal$merdal002", "KARTICA$QUICKWINDOW", "KARTICA KOMITENTA")
          .size(440, 262)
          .help("Kartica komitenta: knjiženja jednog konta i komitenta u periodu, po datumu, sa dugovnim, potražnim "
                "iznosom i saldom posle svakog knjiženja; ispod liste donos iz ranijih dana i zbirovi perioda.\n"
                "Konto i komitent se upisuju ili biraju dugmetom pored polja; u polje komitenta može da se upiše "
                "šifra ili početak naziva. Period je na početku period knjiga (Podaci o firmi).\n"
                "Insert: novo knjiženje; Enter: izmena; Delete: brisanje — uz iste provere kao pri uvozu.\n"
                "„ISPIS“: kartica u pregledu pre štampe, za štampač ili PDF.\n"
                "Upisan datum traži knjiženje; strelice, PgUp, PgDn, Home i End pomeraju izbor. Esc zatvara prozor.")
          .local("KONTO", fw::FieldType::Text, 3)
          .local("PARTNER", fw::FieldType::Text, 30)
          .local("OD", fw::FieldType::Date)
          .local("DO", fw::FieldType::Date)
          .local("DOKUMENT", fw::FieldType::Text, 20)
          .local("SALDO", fw::FieldType::Real)
          .local("DONOS", fw::FieldType::Real)
          .local("UKDUGUJE", fw::FieldType::Real)
          .local("UKPOTRAZUJE", fw::FieldType::Real)
          .local("UKSALDO", fw::FieldType::Real)
          .add(PromptKonto, prompt("&Konto:").place(8, 6, 40, 10))
          .add(Konto, entry("?KONTO", "KONTO", "s3").place(52, 6, 22, 10))
          .add(ButtonKonto, button("?CallLookup", "...").skip().withTip("Izbor konta iz kontnog plana").place(76, 6, 12, 10))
          .add(KontoNaziv, string("SIN:NAZIV").place(92, 6, 180, 10))
          .add(PromptPartner, prompt("Ko&mitent:").place(8, 20, 40, 10))
          .add(Partner, entry("?PARTNER", "PARTNER", "s30").place(52, 20, 60, 10))
          .add(ButtonPartner, button("?CallLookup:2", "...").skip().withTip("Izbor komitenta sa spiska").place(114, 20, 12, 10))
          .add(PartnerNaziv, string("NAZ:NAZIV1").flag(Bold).place(130, 20, 180, 10))
          .add(PromptOd, prompt("Period &od:").place(276, 6, 40, 10))
          .add(Od, entry("?OD", "OD", "D6").place(318, 6, 50, 10))
          .add(PromptDo, prompt("&do:").place(372, 6, 14, 10))
          .add(Do, entry("?DO", "DO", "D6").place(386, 6, 50, 10))
          .add(List, list("?BROWSE:1",
                          "40C|M~DATUM~@D6@30L(2)|M~NALOG~@s6@62L(2)|M~DOKUMENT~@s20@58L(2)|M~OPIS~@s15@40C|M~VALUTA~@D6@"
                          "58R(2)|M~DUGUJE~@n-17.2@58R(2)|M~POTRAŽUJE~@n-17.2@60R(2)|M~SALDO~@n-17.2@")
                         .orders({{"SKP:PO_KONTU_GR", Locator::Step}})
                         .fields({"SKP:DATUM", "SKP:NALOG", "DOKUMENT", "SKP:OPIS", "SKP:VALUTA", "SKP:DUGUJE",
                                  "SKP:POTRAZUJE", "SALDO", "SKP:SINTETIKA", "SKP:ANALITIKA"})
                         .withPopup({{"&ISPIS", ButtonIspis}})
                         .place(8, 36, 424, 170))
          .add(Select, button("?SELECT:2", "&Select").hidden())
          .add(View, button("?VIEW:3", "&View").hidden())
          .add(Insert, button("?INSERT:4", "&Insert").hidden())
          .add(Change, button("?CHANGE:4", "&Change").hidden())
          .add(Delete, button("?DELETE:4", "&Delete").hidden())
          .add(ButtonIspis, button("?BUTTONISPIS", "&ISPIS").place(8, 240, 60, 16))
          .add(PromptDonos, prompt("Donos:").place(8, 212, 40, 10))
          .add(Donos, string("?DONOS", "DONOS", "n-17.2").flag(Right).place(52, 212, 70, 10))
          // The totals stand under their columns.
          .add(PromptUkupno, prompt("Ukupno u periodu:").place(160, 212, 76, 10))
          .add(UkDuguje, string("?UKDUGUJE", "UKDUGUJE", "n-17.2").flag(Right | Bold).place(238, 212, 58, 10))
          .add(UkPotrazuje, string("?UKPOTRAZUJE", "UKPOTRAZUJE", "n-17.2").flag(Right | Bold).place(296, 212, 58, 10))
          .add(PromptSaldo, prompt("Saldo na kraju perioda:").place(238, 226, 114, 10))
          .add(Saldo, string("?UKSALDO", "UKSALDO", "n-17.2").flag(Right | Bold).place(354, 226, 60, 10))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .done();
  return w;
}

// DOKUMENT is a local because the record keeps only the link VEZA. UpdateSkpromet turns the link
// into a document when the form opens and the document back into a link when it writes.
const WindowResource& updateSkprometWindow() {
  using namespace update_skpromet;
  static const WindowResource& w =
      defineWindow("merdal$merdal002", "SKPROMET$QUICKWINDOW", "Form SKPROMET")
          .size(250, 204)
          .help("Jedno knjiženje na kartici komitenta: konto i komitent iz knjiga, nalog, dokument (broj računa kako "
                "ga firma vodi, do 20 znakova), datum, valuta (rok plaćanja, može prazna), opis i iznos na jednoj "
                "strani — duguje ili potražuje. Proverava se isto što i pri uvozu knjiženja.\n"
                "Enter, strelica nadole i Tab: sledeće polje; strelica nagore i Shift+Tab: prethodno.\n"
                "Ctrl+H: vrednost polja iz poslednjeg sačuvanog zapisa.\n"
                "Enter na „OK“ čuva knjiženje, Esc odustaje.")
          .local("DOKUMENT", fw::FieldType::Text, 20)
          .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 242, 174))
          .add(Tab1, tab("?Tab:1", "&1) Knjiženje").in(CurrentTab))
          .add(PromptKonto, prompt("KONTO:").in(Tab1).place(10, 22, 70, 10))
          .add(Konto, entry("SKP:SINTETIKA").in(Tab1).place(86, 22, 24, 10))
          .add(PromptPartner, prompt("KOMITENT:").in(Tab1).place(10, 36, 70, 10))
          .add(Partner, entry("SKP:ANALITIKA").in(Tab1).place(86, 36, 32, 10))
          .add(PromptNalog, prompt("NALOG:").in(Tab1).place(10, 50, 70, 10))
          .add(Nalog, entry("SKP:NALOG").in(Tab1).place(86, 50, 40, 10))
          .add(PromptDokument, prompt("DOKUMENT:").in(Tab1).place(10, 64, 70, 10))
          .add(Dokument, entry("?DOKUMENT", "DOKUMENT", "s20").in(Tab1).place(86, 64, 100, 10))
          .add(PromptVrsta, prompt("VRSTA VEZE:").in(Tab1).place(10, 78, 70, 10))
          .add(Vrsta, entry("SKP:VRSTAVEZE").in(Tab1).place(86, 78, 12, 10))
          .add(PromptDatum, prompt("DATUM:").in(Tab1).place(10, 92, 70, 10))
          .add(Datum, entry("SKP:DATUM").shown("D6").required().in(Tab1).place(86, 92, 50, 10))
          .add(PromptValuta, prompt("VALUTA:").in(Tab1).place(10, 106, 70, 10))
          .add(Valuta, entry("SKP:VALUTA").shown("D6").in(Tab1).place(86, 106, 50, 10))
          .add(PromptOpis, prompt("OPIS:").in(Tab1).place(10, 120, 70, 10))
          .add(Opis, entry("SKP:OPIS").in(Tab1).place(86, 120, 90, 10))
          .add(PromptDuguje, prompt("DUGUJE:").in(Tab1).place(10, 134, 70, 10))
          .add(Duguje, entry("SKP:DUGUJE").flag(Right).in(Tab1).place(86, 134, 80, 10))
          .add(PromptPotrazuje, prompt("POTRAŽUJE:").in(Tab1).place(10, 148, 70, 10))
          .add(Potrazuje, entry("SKP:POTRAZUJE").flag(Right).in(Tab1).place(86, 148, 80, 10))
          .add(Ok, button("?OK", "&OK").isDefault().withIcon("WAOK.ICO").place(140, 184, 48, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").withIcon("WACANCEL.ICO").place(194, 184, 48, 16))
          .add(Help, button("?HELP", "&Help").hidden())
          .done();
  return w;
}

// The chart of accounts as a list of two columns in account order, with an incremental locator, so
// each further digit typed narrows the search. The buttons are hidden; BrowseSintetik ties them to
// the update form, selecting and closing.
const WindowResource& browseSintetikWindow() {
  using namespace browse_sintetik;
  static const WindowResource& w =
      defineWindow("merdal$merdal002", "SINTETIK$QUICKWINDOW", "KONTNI PLAN")
          .size(260, 214)
          .help("Kontni plan: sintetička konta na kojima se vode kartice komitenata (kupci, dobavljači, prihodi od "
                "kamata...), svako sa brojem od tri cifre i nazivom.\n"
                "Insert: novo konto; Enter: izmena; Delete: brisanje (konto na kom ima knjiženja se ne briše).\n"
                "Upisane cifre traže konto; strelice, PgUp, PgDn, Home i End pomeraju izbor. Esc zatvara prozor.")
          .add(List, list("?BROWSE:1", "34C|M~KONTO~@N03@180L(2)|M~NAZIV KONTA~@s40@")
                         .orders({{"SIN:PO_SINT", Locator::Incremental}})
                         .fields({"SIN:SINTETIKA", "SIN:NAZIV"})
                         .place(8, 22, 244, 176))
          .add(Select, button("?SELECT:2", "&Select").hidden())
          .add(View, button("?VIEW:3", "&View").hidden())
          .add(Insert, button("?INSERT:4", "&Insert").hidden())
          .add(Change, button("?CHANGE:4", "&Change").hidden())
          .add(Delete, button("?DELETE:4", "&Delete").hidden())
          .add(CurrentTab, sheet("?CURRENTTAB").place(4, 4, 252, 198))
          .add(Tab1, tab("?TAB:1", "&1) KONTO").in(CurrentTab))
          .add(Close, button("?CLOSE", "&Close").hidden())
          .add(Help, button("?HELP", "&Help").hidden())
          .done();
  return w;
}

// Both entries are bound straight to the record's fields, so the form has no locals to carry over.
// What UpdateSintetik puts into the buffer appears after display().
const WindowResource& updateSintetikWindow() {
  using namespace update_sintetik;
  static const WindowResource& w =
      defineWindow("merdal$merdal002", "FSINTETIK$QUICKWINDOW", "Form SINTETIK")
          .size(250, 90)
          .help("Jedno konto kontnog plana: broj od najviše tri cifre (20 se upisuje kao 020) i naziv.\n"
                "Enter, strelica nadole i Tab: sledeće polje; strelica nagore i Shift+Tab: prethodno.\n"
                "Ctrl+H: vrednost polja iz poslednjeg sačuvanog zapisa.\n"
                "Enter na „OK“ čuva konto, Esc odustaje.")
          .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 242, 62))
          .add(Tab1, tab("?Tab:1", "&1) Konto").in(CurrentTab))
          .add(PromptKonto, prompt("KONTO:").in(Tab1).place(10, 22, 40, 10))
          .add(Konto, entry("SIN:SINTETIKA").in(Tab1).place(56, 22, 24, 10))
          .add(PromptNaziv, prompt("NAZIV:").in(Tab1).place(10, 38, 40, 10))
          .add(Naziv, entry("SIN:NAZIV").in(Tab1).place(56, 38, 180, 10))
          .add(Ok, button("?OK", "&OK").isDefault().withIcon("WAOK.ICO").place(140, 70, 48, 16))
          .add(Cancel, button("?CANCEL", "&Cancel").withIcon("WACANCEL.ICO").place(194, 70, 48, 16))
          .add(Help, button("?HELP", "&Help").hidden())
          .done();
  return w;
}

// ---- The card's print ----

using namespace fw::report;

const Font kHeading{"Arial", 12, true};
const Font kColumn{"Arial", 8};

// Draws a vertical line of the band's full height at each x and one line along its bottom edge.
// The band is taken by value, so the caller's own is unchanged. Bands printed one under another
// join into a grid; the detail passes nine positions for its eight columns, both outer edges
// included.
Band ruled(Band b, std::initializer_list<double> xs, double width) {
  for (double x : xs) b.add(line(x, 0, 0, b.h));
  return b.add(line(0, b.h, width, 0));
}

// The parts of the page must keep fitting: the header starts at 6 mm and is 46 high, so the area
// starts at 52; 52 plus 228 gives 280, where the footer begins. The header's inner lines at 18,
// 32, 64, 96, 114, 140 and 166 repeat those given to ruled(), so moving a column means changing
// both. The group's footer sums debit and credit but prints SALDO as a plain field, since it
// already holds the balance after the last posting.
const ReportResource& karticaReport() {
  static const ReportResource& r =
      defineReport("merdal$merdal002", "KARTICA$REPORT", "Kartica komitenta")
          .units(Unit::Millimetre)
          .paper(Paper::a4())
          .font({"Arial", 9})
          .area(6, 52, 194, 228)
          .pageHeader(band(6, 6, 194, 46)
                          .add(field("NAZIVFIRME", "s50").at(0, 0, 120, 5))
                          .add(field("ADRESA", "s50").at(0, 5, 120, 5))
                          .add(field("MESTO", "s30").at(0, 10, 120, 5))
                          .add(text("KARTICA KOMITENTA").at(0, 16, 194, 6).centre().withFont(kHeading))
                          .add(text("Konto:").at(0, 24, 0, 5))
                          .add(field("SIN:SINTETIKA", "N03").at(18, 24, 10, 5))
                          .add(field("SIN:NAZIV", "s40").at(30, 24, 90, 5))
                          .add(text("Komitent:").at(0, 29, 0, 5))
                          .add(field("NAZ:ANALITIKA", "n05").at(18, 29, 12, 5))
                          .add(field("NAZ:NAZIV1", "s30").at(30, 29, 90, 5).bold())
                          .add(text("Period:").at(124, 24, 0, 5))
                          .add(field("OD", "D6").at(138, 24, 20, 5))
                          .add(text("-").at(158, 24, 4, 5))
                          .add(field("DO", "D6").at(162, 24, 20, 5))
                          .add(text("Donos:").at(124, 29, 0, 5))
                          .add(field("DONOS", "n-17.2").at(150, 29, 44, 5).right())
                          .add(box(0, 36, 194, 10))
                          .add(line(18, 36, 0, 10))
                          .add(line(32, 36, 0, 10))
                          .add(line(64, 36, 0, 10))
                          .add(line(96, 36, 0, 10))
                          .add(line(114, 36, 0, 10))
                          .add(line(140, 36, 0, 10))
                          .add(line(166, 36, 0, 10))
                          .add(text("DATUM").at(1, 39, 0, 4).withFont(kColumn))
                          .add(text("NALOG").at(19, 39, 0, 4).withFont(kColumn))
                          .add(text("DOKUMENT").at(33, 39, 0, 4).withFont(kColumn))
                          .add(text("OPIS").at(65, 39, 0, 4).withFont(kColumn))
                          .add(text("VALUTA").at(97, 39, 0, 4).withFont(kColumn))
                          .add(text("DUGUJE").at(114, 39, 26, 4).centre().withFont(kColumn))
                          .add(text("POTRAŽUJE").at(140, 39, 26, 4).centre().withFont(kColumn))
                          .add(text("SALDO").at(166, 39, 28, 4).centre().withFont(kColumn)))
          .detail(ruled(band(5, 194), {0, 18, 32, 64, 96, 114, 140, 166, 194}, 194)
                      .add(field("SKP:DATUM", "D6").at(1, 0.5, 16, 4))
                      .add(field("SKP:NALOG", "s6").at(19, 0.5, 12, 4))
                      .add(field("DOKUMENT", "s20").at(33, 0.5, 30, 4))
                      .add(field("SKP:OPIS", "s15").at(65, 0.5, 30, 4))
                      .add(field("SKP:VALUTA", "D6b").at(97, 0.5, 16, 4))
                      .add(field("SKP:DUGUJE", "n-17.2b").at(115, 0.5, 24, 4).right())
                      .add(field("SKP:POTRAZUJE", "n-17.2b").at(141, 0.5, 24, 4).right())
                      .add(field("SALDO", "n-17.2").at(167, 0.5, 26, 4).right()))
          .group("KOMITENT", "SKP:ANALITIKA", std::nullopt,
                 band(8, 194)
                     .add(text("UKUPNO:").at(65, 2, 0, 4).bold())
                     .add(sum("SKP:DUGUJE", "n-17.2").at(115, 2, 24, 4).right().bold())
                     .add(sum("SKP:POTRAZUJE", "n-17.2").at(141, 2, 24, 4).right().bold())
                     .add(field("SALDO", "n-17.2").at(167, 2, 26, 4).right().bold()))
          .pageFooter(band(6, 280, 194, 6).add(pageNumber("pStrana <<#p").at(150, 1, 44, 4).right()))
          .done();
  return r;
}

// The window IspisKartice hands to its base class for showing progress; built once, like the other
// resources.
const WindowResource& karticaProgress() {
  static const auto& w = defineProgressWindow("merdal$merdal002", "KARTICA$PROGRESSWINDOW", "Kartica komitenta");
  return w;
}

namespace {

// Builds the print's filter from the period, leaving out a side that is zero. From 1 January to 31
// December 2023 it gives SKP:DATUM>=DATE(1,1,2023) AND SKP:DATUM<=DATE(12,31,2023). With both
// sides zero the text is empty, and the caller then sets no filter.
std::string dateFilter(fw::DayNumber from, fw::DayNumber to) {
  // DATE takes month, day and year in that order.
  auto date = [](fw::DayNumber d) {
    const fw::CivilDate c = fw::dateFromDay(d);
    return "DATE(" + std::to_string(c.month) + "," + std::to_string(c.day) + "," + std::to_string(c.year) + ")";
  };
  std::string f;
  if (from) f = "SKP:DATUM>=" + date(from);
  if (to) f += (f.empty() ? "" : " AND ") + std::string("SKP:DATUM<=") + date(to);
  return f;
}

// The balance of a partner's postings on an account before a day, read from the books.
double balanceBefore(const std::string& konto, const std::string& partner, fw::DayNumber day) {
  // A period without a start has nothing before it, so there is no balance to carry in.
  if (day == 0) return 0;
  // The comparison is strict: postings of the first day belong to the period and are counted
  // there, not in the opening balance too.
  const fw::Value v = fw::queryValue(dormat::database(),
                                     "SELECT SUM(DUGUJE-POTRAZUJE) FROM SKPROMET WHERE SINTETIKA=? AND ANALITIKA=? AND DATUM<?",
                                     {konto, partner, std::int64_t{day}});
  // SUM over no rows gives NULL, which counts as a balance of zero. The sum is checked as a value
  // of the DUGUJE field, being an amount of the same kind.
  const fw::Value checked = dormat::storedField(dormat::SKPROMET_DEF(), "DUGUJE", v);
  return fw::isNull(checked) ? 0 : fw::toReal(checked);
}

// Prints the card that storeCard left in card(). The base class walks the postings, takeRecord
// carries the balance forward for each, and the variables hand the current values to the report's
// fields.
class IspisKartice : public ReportProcedure {
 public:
  IspisKartice()
      : ReportProcedure("IspisKartice", karticaProgress(), karticaReport(), {dormat::SKPROMET_FM(), dormat::ULKALKUL_FM()},
                        merdal::errors(), merdal::settings(), dormat::SKPROMET_FM()) {
    const Card& c = card();
    // The two ranges fill the key's parts in order, account first and partner second, so their
    // sequence must stay as it is. They leave one partner on one account, hence a single group in
    // the report.
    process().setOrder(dormat::SKPROMET_DEF().key("PO_KONTU_GR"));
    process().addRange([] { return fw::Value{card().konto}; });
    process().addRange([] { return fw::Value{card().partner}; });
    if (const std::string f = dateFilter(c.from, c.to); !f.empty()) process().setFilter(f);
    process().setProgressField(dormat::SKPROMET_DEF().fieldOf("DATUM"));
    targetSelector().addTarget(ReportTarget::Pdf);
    pdf().setDocumentInfo({"", "", "IspisKartice", "Kartica komitenta", "merdal", kProducer});
    // Starts from the opening balance and not from zero, so the printed balances agree with those
    // on the screen.
    saldo_ = c.opening;
    report().setVariable("OD", [] { return fw::Value{std::int64_t{card().from}}; });
    report().setVariable("DO", [] { return fw::Value{std::int64_t{card().to}}; });
    report().setVariable("DONOS", [] { return fw::Value{card().opening}; });
    // This variable and DOKUMENT are read when a band is printed, not when they are set here, so
    // they show what takeRecord last stored.
    report().setVariable("SALDO", [this] { return fw::Value{saldo_}; });
    report().setVariable("DOKUMENT", [this] { return fw::Value{document_}; });
  }

 protected:
  // The balance and the document are brought up to date before the base class takes the record, so
  // the line shows the balance after its own posting. With an opening of 1000, a debit of 200
  // prints 1200 and a credit of 500 after it prints 700. This needs one call for each posting, in
  // key order.
  bool takeRecord() override {
    const auto& p = dormat::SKPROMET();
    saldo_ += p.DUGUJE - p.POTRAZUJE;
    document_ = dormat::documentOf(p.VEZA.str());
    return ReportProcedure::takeRecord();
  }

 private:
  // Balance up to and including the posting taken last.
  double saldo_ = 0;
  std::string document_;
};

// ---- BrowseKARTICA ----

class BrowseKartica : public WindowManager {
 public:
  // Ties the list to the window. Ranges and reset fields are functions over the members, so a
  // change of konto_, partner_ or the period reaches the list at the next reset without setting it
  // up again.
  BrowseKartica()
      : WindowManager(declared(BROWSEKARTICA).window(),
                      {dormat::SKPROMET_FM(), dormat::SINTETIK_FM(), dormat::NAZIVI_FM(), dormat::ULKALKUL_FM()},
                      merdal::errors(), merdal::settings()) {
    using namespace browse_kartica;
    brw_.addRange([this] { return fw::Value{konto_}; });
    brw_.addRange([this] { return fw::Value{partner_}; });
    // A changed value here tells the list that its rows belong to another card and must be read
    // again.
    brw_.addResetField([this] { return fw::Value{konto_ + "/" + partner_}; });
    // Packs both days into one number so that a change of either shows. Days 81000 and 81364 give
    // 810000081364; the factor leaves seven digits for the end day. The start is widened to 64
    // bits before multiplying, as the product doesn't fit in 32.
    brw_.addResetField([this] { return fw::Value{std::int64_t{from_} * 10000000 + to_}; });
    setCalls({UPDATESKPROMET, BROWSESINTETIKESAL, BROWSENAZIVI});
    brw_.setUpdate(UPDATESKPROMET, Insert, Change, Delete, View);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    // Printing starts from a loaded row, so the button is off while the card has none.
    brw_.disableWhenEmpty({ButtonIspis});
    brw_.setLayouts("merdal", {{1, 1}});
    // The two callbacks share row_: rowShown counts the rows of a page with it, and refilled sets
    // it back to zero for the next page.
    brw_.onRow = [this] { rowShown(); };
    brw_.onRefill = [this] { refilled(); };
  }

 protected:
  bool init() override {
    // The card the caller names in the postings' buffer (the calculation's account and partner),
    // else the first account of the chart and its first partner; the books' period.
    const auto& p = dormat::SKPROMET();
    // A code that isn't valid becomes empty, which sends it to the fallbacks below.
    konto_ = dormat::accountCode(p.SINTETIKA.str()).value_or("");
    partner_ = dormat::partnerCode(p.ANALITIKA.str()).value_or("");
    try {
      if (konto_.empty()) konto_ = first("SELECT MIN(SINTETIKA) FROM SINTETIK", {}, "SINTETIKA");
      // Takes the lowest partner code with a posting on this account. Without any posting the
      // query gives NULL, first() turns it into an empty string, and the card opens with no
      // partner.
      if (partner_.empty() && !konto_.empty())
        partner_ = first("SELECT MIN(ANALITIKA) FROM SKPROMET WHERE SINTETIKA=?", {konto_}, "ANALITIKA");
    } catch (const fw::DbError& e) {
      errors().report(std::string("Kartica ne može da se otvori: ") + e.what());
      // If the books can't be read the window doesn't open, since it would have no card to show.
      return false;
    }
    from_ = dormat::G().ODDATUMA;
    to_ = dormat::G().DODATUMA;
    // The bounds are set before the base class starts the window, so the first rows read already
    // keep to the period.
    setBounds();
    if (!WindowManager::init()) return false;
    return true;
  }
  // Copies the members into the entry fields. The members are the card in force; the locals are
  // only what the user sees or is typing, and takeAccepted moves a value back once it has been
  // checked.
  void ask() override {
    local("KONTO") = konto_;
    local("PARTNER") = partner_;
    local("OD") = std::int64_t{from_};
    local("DO") = std::int64_t{to_};
    showNames();
  }
  // A case that may change the card breaks out to the common end, which writes the members back to
  // the fields, sets the bounds and reads everything again. A case that returns leaves list and
  // totals as they are.
  void takeAccepted(int control) override {
    using namespace browse_kartica;
    switch (control) {
      case Konto: {
        const std::string typed = fw::trim(fw::toText(local("KONTO")));
        const auto code = dormat::accountCode(typed);
        // The code must be well formed and also be in the chart. If not, the old account goes back
        // into the field and keeps the focus; konto_ is untouched, so the steps at the end show
        // the same card again.
        if (!code || !dormat::LedgerKnown().account(*code)) {
          message("Konto „" + typed + "“ nije u kontnom planu.");
          local("KONTO") = konto_;
          select(Konto);
          break;
        }
        konto_ = *code;
        break;
      }
      case ButtonKonto:
        dormat::SINTETIK_DEF().clear();
        // Hands the current account to the chart through its record buffer, and the chosen one
        // comes back the same way. If the choice is abandoned the response isn't RESP_COMPLETED,
        // and konto_ stays.
        dormat::SINTETIK().SINTETIKA = konto_;
        if (run(BROWSESINTETIKESAL, fw::REQ_SELECT) == fw::RESP_COMPLETED) konto_ = dormat::SINTETIK().SINTETIKA.str();
        break;
      case Partner:
        findPartner(fw::trim(fw::toText(local("PARTNER"))));
        break;
      case ButtonPartner:
        dormat::NAZIVI_DEF().clear();
        dormat::NAZIVI().ANALITIKA = partner_;
        if (run(BROWSENAZIVI, fw::REQ_SELECT) == fw::RESP_COMPLETED) partner_ = dormat::NAZIVI().ANALITIKA.str();
        break;
      case Od:
      case Do: {
        const auto from = static_cast<fw::DayNumber>(fw::toInt(local("OD"))), to = static_cast<fw::DayNumber>(fw::toInt(local("DO")));
        // Order matters only when both days are given, since zero leaves a side open. On a wrong
        // order the typed days stay in the fields for mending, while from_ and to_ keep the last
        // good period.
        if (from && to && from > to) {
          message("Početak perioda je posle njegovog kraja.");
          select(control);
          return;
        }
        from_ = static_cast<std::int32_t>(from);
        to_ = static_cast<std::int32_t>(to);
        break;
      }
      case ButtonIspis:
        if (!brw_.loadSelected()) return;
        // The print reads card() and not this window, so the card must be stored before the report
        // is made. Printing walks the postings through the same file manager, and the steps at the
        // end then bring the list back.
        storeCard();
        IspisKartice().runReport();
        select(List);
        break;
      default:
        return;
    }
    // Puts the accepted codes into the fields in their stored form, also when the user typed a
    // partner's name or chose from a list.
    local("KONTO") = konto_;
    local("PARTNER") = partner_;
    setBounds();
    // Must be set before reset(), because refilling the list calls totals(), which would otherwise
    // return the previous card's sums.
    stale_ = true;
    showNames();
    reset();
  }
  // The posting form works on the card shown; the totals follow what it wrote.
  void callProcedure(int number) override {
    const bool form = number == callNumber(UPDATESKPROMET);
    // Stored before the call, because a new posting takes its account and partner from card() when
    // its fields are primed.
    if (form) storeCard();
    WindowManager::callProcedure(number);
    // Set whether or not the form saved anything; a cancelled form costs one more reading of the
    // sums.
    if (form) stale_ = true;
  }

 private:
  // Reads a single value as trimmed text, with an empty string for NULL. The value is checked
  // against the posting table's field of the given name, even when the query reads the chart,
  // since both tables have SINTETIKA.
  static std::string first(const char* sql, const std::vector<fw::Value>& params, const char* field) {
    const fw::Value checked = dormat::storedField(dormat::SKPROMET_DEF(), field, fw::queryValue(dormat::database(), sql, params));
    return fw::isNull(checked) ? std::string() : fw::trim(fw::toText(checked));
  }
  // A partner by its code, or the first whose name begins with what was typed.
  void findPartner(const std::string& typed) {
    if (typed.empty() || typed == partner_) return;
    // Text that makes a valid partner code is treated as a code only: if it is unknown, the user
    // is told so and no name is searched. On every failure partner_ keeps its value.
    if (const auto code = dormat::partnerCode(typed)) {
      if (dormat::LedgerKnown().partner(*code)) {
        partner_ = *code;
        return;
      }
      message("Komitent " + *code + " nije u knjigama.");
      select(browse_kartica::Partner);
      return;
    }
    fw::View names(dormat::NAZIVI_FM());
    names.setOrder(dormat::NAZIVI_DEF().key("PO_NAZIVU"));
    // In name order, the first row from the typed text on is the only one to look at: if that name
    // doesn't begin with the text, no later one will.
    const auto rows = names.from({typed}, 1);
    if (!rows.empty()) {
      names.load(rows.front());
      const std::string name = dormat::NAZIVI().NAZIV1.str();
      // Compares as many characters as were typed, ignoring case: agro finds Agrohemija.
      // Characters are counted, not bytes, as letters such as Č take more than one byte in UTF-8.
      if (fw::upper(fw::firstChars(name, fw::charCount(typed))) == fw::upper(typed)) {
        partner_ = dormat::NAZIVI().ANALITIKA.str();
        return;
      }
    }
    message("Nijedan komitent se ne zove „" + typed + "...“.");
    select(browse_kartica::Partner);
  }
  void setBounds() {
    // A zero day becomes no bound on that side. These bounds must admit the same days as
    // dateFilter does for the print, or paper and screen would differ.
    brw_.view().setBounds(from_ ? std::optional<fw::Value>(std::int64_t{from_}) : std::nullopt,
                          to_ ? std::optional<fw::Value>(std::int64_t{to_}) : std::nullopt);
  }
  void showNames() {
    dormat::SINTETIK_DEF().clear();
    dormat::SINTETIK().SINTETIKA = konto_;
    // If the code is empty or not found the whole buffer is cleared, so the window doesn't show
    // the typed key or an earlier name beside it.
    if (konto_.empty() || dormat::SINTETIK_FM().tryFetch("PO_SINT") != fw::Result::Ok) dormat::SINTETIK_DEF().clear();
    dormat::NAZIVI_DEF().clear();
    dormat::NAZIVI().ANALITIKA = partner_;
    if (partner_.empty() || dormat::NAZIVI_FM().tryFetch("PO_KONTU") != fw::Result::Ok) dormat::NAZIVI_DEF().clear();
  }
  void storeCard() {
    Card& c = card();
    c.konto = konto_;
    c.partner = partner_;
    c.from = from_;
    c.to = to_;
    // The opening balance as totals() last read it, so the print starts from the figure shown in
    // the window.
    c.opening = opening_;
    // The report prints the names straight from the chart and partner buffers, which a lookup or
    // another window may have moved since.
    showNames();
  }
  // The balance after each row: what stands before the page's first row, then row by row.
  void rowShown() {
    const auto& p = dormat::SKPROMET();
    // The first row of a page needs a starting balance: the opening balance plus the debit less
    // credit of the card's rows before this page. With 100 carried in, and 500 debit and 300
    // credit on earlier pages, it starts from 300; a first row of 50 debit then shows 350.
    if (row_ == 0) {
      const auto& t = dormat::SKPROMET_DEF();
      try {
        const auto before = brw_.view().sumsBefore(brw_.page().front(), {t.fieldOf("DUGUJE"), t.fieldOf("POTRAZUJE")});
        running_ = totals().opening + before[0] - before[1];
      } catch (const fw::DbError& e) {
        // Anything added to NaN stays NaN, so after a failed read no row of the page shows a
        // balance that looks right but isn't.
        running_ = std::nan("");
        errors().report(std::string("Saldo kartice ne može da se izračuna: ") + e.what());
      }
    }
    ++row_;
    running_ += p.DUGUJE - p.POTRAZUJE;
    local("SALDO") = running_;
    try {
      local("DOKUMENT") = dormat::documentOf(p.VEZA.str());
    } catch (const fw::DbError&) {
      local("DOKUMENT") = p.VEZA.str();  // the link is what there is
    }
  }
  // Sums of one card: the balance before the period, then debit and credit within it. The closing
  // balance is worked out from these three and not stored.
  struct Totals {
    double opening = 0, debit = 0, credit = 0;
  };
  // The card's totals, read again when the card or its rows change, not at every page.
  const Totals& totals() {
    if (stale_) {
      // Cleared before reading, so a failed read is reported once and not again for each row that
      // asks. The next change of the card sets it again.
      stale_ = false;
      const auto& t = dormat::SKPROMET_DEF();
      try {
        totals_.opening = balanceBefore(konto_, partner_, from_);
        const auto s = brw_.view().sums({t.fieldOf("DUGUJE"), t.fieldOf("POTRAZUJE")});
        totals_.debit = s[0];
        totals_.credit = s[1];
      } catch (const fw::DbError& e) {
        errors().report(std::string("Zbirovi kartice ne mogu da se pročitaju: ") + e.what());
        // All three go back to zero together, so a new opening balance can't stand beside the old
        // card's sums.
        totals_ = {};
      }
      opening_ = totals_.opening;
    }
    return totals_;
  }
  // Runs when the list has been filled again, and brings the line under it up to date. The closing
  // balance is opening plus debit less credit: 100, 500 and 300 give 300.
  void refilled() {
    row_ = 0;  // the next page's first row starts from what stands before it
    const Totals& t = totals();
    local("DONOS") = t.opening;
    local("UKDUGUJE") = t.debit;
    local("UKPOTRAZUJE") = t.credit;
    local("UKSALDO") = t.opening + t.debit - t.credit;
    showNames();
    using namespace browse_kartica;
    // Setting a local or a buffer doesn't redraw its control, so each figure and both names are
    // displayed here.
    for (int c : {Donos, UkDuguje, UkPotrazuje, Saldo, KontoNaziv, PartnerNaziv}) display(c);
  }

  std::string konto_, partner_;
  // Day numbers of the period in force, with zero for an open side.
  std::int32_t from_ = 0, to_ = 0;
  // True from the start, so the first use of totals() reads the books.
  bool stale_ = true;
  Totals totals_;
  // opening_ repeats the opening balance for storeCard; running_ is the balance after the row
  // shown last.
  double opening_ = 0, running_ = 0;
  int row_ = 0;
  // Declared last, so it is destroyed before the members its callbacks and range functions read.
  BrowseClass brw_{*this, browse_kartica::List, dormat::SKPROMET_FM()};
};

// ---- UpdateSKPROMET ----

class UpdateSkpromet : public FormManager {
 public:
  // The form saves the posting in the SKPROMET buffer. The base class runs the form, and the
  // overrides add the account and partner codes, the typed document and the rules for a posting.
  UpdateSkpromet()
      : FormManager(declared(UPDATESKPROMET).window(), {dormat::SKPROMET_FM(), dormat::ULKALKUL_FM()},
                    merdal::errors(), merdal::settings(), dormat::SKPROMET_FM(), update_skpromet::Ok,
                    update_skpromet::Cancel, TitleStyle::Record) {}

 protected:
  void primeFields() override {
    // A new posting on the card it is added to, dated inside the working period, linked as the
    // ledger links.
    auto& p = dormat::SKPROMET();
    // Needs the card that BrowseKartica stored just before calling the form; the user may still
    // change both codes.
    p.SINTETIKA = card().konto;
    p.ANALITIKA = card().partner;
    p.VRSTAVEZE = "1";
    p.DATUM = dormat::dateInWorkingPeriod();
  }
  bool init() override {
    if (!FormManager::init()) return false;
    try {
      // A new posting has no link yet, so its document starts empty. For an existing one the link
      // is turned back into the document's text.
      local("DOKUMENT") = request == fw::REQ_INSERT ? std::string() : dormat::documentOf(dormat::SKPROMET().VEZA.str());
    } catch (const fw::DbError& e) {
      errors().report(std::string("Dokument knjiženja ne može da se pročita: ") + e.what());
      // The form doesn't open with the document unread: saving makes the link anew from this
      // field, and an empty one would replace the posting's real link.
      return false;
    }
    display();
    return true;
  }
  void takeAccepted(int control) override {
    using namespace update_skpromet;
    auto& p = dormat::SKPROMET();
    if (viewOnly()) return;
    // Brings a typed code to its stored form at once. Text that is no code is kept, only trimmed,
    // so the user can see and mend what validate() will refuse.
    if (control == Konto) p.SINTETIKA = dormat::accountCode(p.SINTETIKA.str()).value_or(fw::trim(p.SINTETIKA.str()));
    if (control == Partner) p.ANALITIKA = dormat::partnerCode(p.ANALITIKA.str()).value_or(fw::trim(p.ANALITIKA.str()));
    if (control == Konto || control == Partner) display(control);
  }
  // The rules every posting keeps, as the import checks them; the field to mend gets the focus.
  bool validate() override {
    using namespace update_skpromet;
    auto& p = dormat::SKPROMET();
    // Done again here because OK can be reached without leaving the field first, and the checks
    // below compare stored forms.
    p.SINTETIKA = dormat::accountCode(p.SINTETIKA.str()).value_or(fw::trim(p.SINTETIKA.str()));
    p.ANALITIKA = dormat::partnerCode(p.ANALITIKA.str()).value_or(fw::trim(p.ANALITIKA.str()));
    const std::string document = fw::trim(fw::toText(local("DOKUMENT")));
    if (p.VRSTAVEZE.empty()) p.VRSTAVEZE = "1";
    // The checks run on a copy, as the typed document has to stand in for the link while they do.
    // The posting's own VEZA stays as it was if a rule refuses it.
    dormat::SkprometRecord checked = p;
    checked.VEZA = document;  // its own link is given when the posting is written
    if (const auto f = dormat::postingFault(checked)) {
      message(f->text);
      // Turns the name of the faulty field into a control of this window. A field not named here,
      // the credit amount among them, leads to Potrazuje.
      const int control = f->field == "SKP:SINTETIKA" ? Konto
                          : f->field == "SKP:ANALITIKA" ? Partner
                          : f->field == "SKP:VEZA"      ? Dokument
                          : f->field == "SKP:DATUM"     ? Datum
                          : f->field == "SKP:DUGUJE"    ? Duguje
                                                        : Potrazuje;
      select(control);
      return false;
    }
    // The side and the single amount follow from the two entries and aren't typed: debit 0 and
    // credit 31000 give P and 31000. They are worked out on every save, so moving an amount to the
    // other side changes them too.
    p.DUGPOT = p.DUGUJE != 0 ? "D" : "P";
    p.IZNOS = p.DUGUJE != 0 ? p.DUGUJE : p.POTRAZUJE;
    // A posting that already has an identity keeps it through every later change.
    if (p.RECNO.empty()) {
      // A row identity no import and no other form gives.
      char recno[40];
      // RU, the time in microseconds and the process number, both in hexadecimal. At
      // 1700000000000000 microseconds, process 4660 gives RU60a24181e40001234. At most 2 + 16 + 8
      // characters and the closing zero are needed, so the 40 bytes suffice.
      std::snprintf(recno, sizeof recno, "RU%llx%x",
                    static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                        std::chrono::system_clock::now().time_since_epoch())
                                                        .count()),
                    static_cast<unsigned>(::getpid()));
      p.RECNO = recno;
    }
    display();
    return true;
  }
  // The document's link and the posting in one transaction.
  fw::Result write() override {
    try {
      fw::Transaction tx(dormat::database());
      // The link is made inside the transaction and before the posting is written, because the row
      // must carry it. The posting's date is part of what it is made from, so a changed date is
      // taken into account on saving.
      dormat::SKPROMET().VEZA = dormat::DocumentLinks().link(fw::trim(fw::toText(local("DOKUMENT"))), dormat::SKPROMET().DATUM);
      const fw::Result r = FormManager::write();
      // Commits only when the posting was written. On any other result, or when an error is
      // thrown, tx goes out of scope uncommitted, so no link is kept for a posting that wasn't
      // saved.
      if (r == fw::Result::Ok) tx.commit();
      return r;
    } catch (const fw::DbError& e) {
      errors().report(std::string("Knjiženje nije upisano: ") + e.what());
      return fw::Result::Failed;
    }
  }
};

// ---- BrowseSINTETIK and UpdateSINTETIK ----

class BrowseSintetik : public WindowManager {
 public:
  // Opens the chart together with the tables related to it, where the card names each of its
  // tables. One window serves for upkeep and for choosing an account, which is why it sets both an
  // update form and a select button.
  BrowseSintetik()
      : WindowManager(declared(BROWSESINTETIK).window(), {fw::withRelated(dormat::SINTETIK_FM())}, merdal::errors(),
                      merdal::settings()) {
    using namespace browse_sintetik;
    setCalls({UPDATESINTETIK});
    brw_.setUpdate(UPDATESINTETIK, Insert, Change, Delete, View);
    brw_.setSelect(Select);
    brw_.setClose(Close);
    brw_.setLayouts("merdal", {{1, 1}});
  }

 private:
  BrowseClass brw_{*this, browse_sintetik::List, dormat::SINTETIK_FM()};
};

// The form for one account. The code is brought to its stored form when the field is left and
// again on OK, so 20 and 020 can't become two accounts.
class UpdateSintetik : public FormManager {
 public:
  UpdateSintetik()
      : FormManager(declared(UPDATESINTETIK).window(), {fw::withRelated(dormat::SINTETIK_FM())}, merdal::errors(),
                    merdal::settings(), dormat::SINTETIK_FM(), update_sintetik::Ok, update_sintetik::Cancel,
                    TitleStyle::Record) {}

 protected:
  void takeAccepted(int control) override {
    if (control != update_sintetik::Konto || viewOnly()) return;
    auto& a = dormat::SINTETIK();
    a.SINTETIKA = dormat::accountCode(a.SINTETIKA.str()).value_or(fw::trim(a.SINTETIKA.str()));
    display(control);
  }
  bool validate() override {
    auto& a = dormat::SINTETIK();
    a.SINTETIKA = dormat::accountCode(a.SINTETIKA.str()).value_or(fw::trim(a.SINTETIKA.str()));
    // The first broken rule stops the save. The focus goes to the name if the fault lies there,
    // and to the account number for anything else.
    if (const auto f = dormat::accountFault(a)) {
      message(f->text);
      select(f->field == "SIN:NAZIV" ? update_sintetik::Naziv : update_sintetik::Konto);
      return false;
    }
    display();
    return true;
  }
};

}  // namespace
}  // namespace merdal

// Each entry point builds its window, runs it until it closes and then destroys it, so nothing in
// the object lasts between calls. What has to pass from one procedure to another goes through
// card() and the record buffers.
extern "C" void BROWSEKARTICA() { merdal::BrowseKartica().execute(); }
extern "C" void UPDATESKPROMET() { merdal::UpdateSkpromet().execute(); }
extern "C" void BROWSESINTETIK() { merdal::BrowseSintetik().execute(); }
extern "C" void UPDATESINTETIK() { merdal::UpdateSintetik().execute(); }
