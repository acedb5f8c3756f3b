/*
 * Describes the program's commands in one table and drives both the help texts and the argument
 * parser from it, so an option added to the table is accepted and explained with no further change
 * here. A command is looked up with findCommand, its words go through Arguments::parse, and the
 * accessors then read the maps that parse filled. Parsing stops at the first error and returns
 * nothing but a message. It does not check that an option described as mandatory, such as --firm,
 * was given.
 */
#include "host/app/options.h"

#include <cctype>

namespace host {

namespace {
// The last two fields say that the value has no number range and that it is a path, which makes
// parse refuse an empty text. commands() copies this constant and kHelp, so it must not be called
// while static objects of other files are still being constructed.
const OptionSpec kDb{"--db", "BAZA",
                     "knjige u ovoj SQLite datoteci ili u bazi servera na koju vodi ODBC niz "
                     "(\"Driver=...;...\" ili \"DSN=...\"; lozinka u promenljivoj okruženja iz podešavanja)",
                     std::nullopt, true};
// The lowest accepted value is 1, so 0 is refused for a series or a calculation. Callers narrow
// only the upper end, as the rate type does with 255.
NumberSpec number(std::string what, std::int64_t high = 99999) { return NumberSpec{std::move(what), 1, high}; }
// Listed only so that usage() prints it: parse recognises --help before it looks at a command's
// options.
const OptionSpec kHelp{"--help", "", "ova pomoć"};
}  // namespace

// Built once, on the first call, and never changed, so references and pointers into it stay valid.
// The fields are positional: name, operands, summary, options and, for commands whose operands are
// numbers, their range. An empty operands text makes parse refuse every bare word. The entry with
// the empty name is the program run without a command.
const std::vector<CommandSpec>& commands() {
  static const std::vector<CommandSpec> all{
      {"", "", "otvara knjige u glavnom prozoru; bez ekrana ispisuje pregled (prvi put pita koje knjige da napravi)",
       {kDb, kHelp}},
      {"demo", "", "pravi novu bazu sa demo podacima", {kDb, kHelp}},
      {"new",
       "",
       "pravi prazne knjige za firmu: podaci o firmi, radna godina sa periodom od cele godine i zakonska zatezna "
       "kamata sa stopama koje idu uz program",
       {kDb,
        {"--firm", "NAZIV", "naziv firme (obavezan)"},
        {"--address", "ADRESA", "adresa firme"},
        {"--place", "MESTO", "mesto firme"},
        {"--pib", "PIB", "poreski identifikacioni broj firme: devet cifara, poslednja kontrolna"},
        {"--mb", "MB", "matični broj firme: osam cifara"},
        {"--year", "GODINA", "radna godina (bez nje tekuća)", NumberSpec{"radna godina", 1900, 2100, "Godina"}},
        kHelp}},
      {"compute",
       "BROJ...",
       "ponovo računa kamatu obračuna i ispisuje njihove stavke",
       {kDb,
        {"--all", "", "svi obračuni umesto navedenih brojeva"},
        {"--csv", "", "jedan red po stavki: broj, D/P, od i do (brojevi dana), stope, osnovica, kamata, oznaka"},
        kHelp},
       NumberSpec{"broj obračuna", 1, 99999, "Obračun"}},
      {"calculate",
       "[ŠIFRA...]",
       "pravi i računa obračune kamate cele kartice: po jedan za svakog navedenog komitenta, ili za svakog "
       "komitenta konta čija kartica na dan obračuna ima dug",
       {kDb,
        {"--account", "KONTO", "konto kartica, npr. 201"},
        {"--partner", "ŠIFRA", "komitent (još komitenata iza, kao operandi)"},
        {"--all-partners", "", "svi komitenti konta sa dugom na dan --to (ostali se preskaču)"},
        {"--to", "DATUM", "datum obračuna, npr. 31.12.23"},
        {"--from", "DATUM", "od kog dana se uzima kartica (bez njega: od prvog knjiženja komitenta)"},
        {"--rate-type", "N", "vrsta kamatnih stopa (bez nje: prva)", number("broj vrste kamatne stope", 255)},
        {"--method", "simple|conformal|interest-first", "metod: prost, konformni, prost sa uplatama prvo na kamatu"},
        {"--income-account", "KONTO", "konto prihoda: obračuni se mogu knjižiti"},
        {"--csv", "", "jedan red po obračunu: broj, konto, komitent, glavnica, kamata; na kraju ukupno"},
        kHelp}},
      {"post",
       "[BROJ...]",
       "knjiži kamatu obračuna (konto komitenta duguje, konto prihoda potražuje) ili stornira knjiženje",
       {kDb,
        {"--calculation", "N", "obračun (još brojeva iza, kao operandi)", number("broj obračuna")},
        {"--cancel", "", "stornira knjiženje umesto da knjiži"},
        kHelp},
       NumberSpec{"broj obračuna", 1, 99999, "Obračun"}},
      {"export",
       "[postings|partners|accounts [DATOTEKA]]",
       "izvozi naloge serije u datoteku za e-banking (izlaz 3: neki nalozi su izostavljeni; 4: serija je već "
       "izvezena); sa postings, partners ili accounts izvozi knjiženja, komitente ili kontni plan u tabelu koju uvoz "
       "čita (bez DATOTEKE na standardni izlaz)",
       {kDb,
        {"--series", "BROJ", "serija naloga", number("broj serije")},
        {"--format", "halcom|office", "oblik datoteke"},
        {"--file", "DATOTEKA", "datoteka u koju se pišu nalozi", std::nullopt, true},
        {"--query", "IZRAZ", "samo nalozi koji ispunjavaju uslov, npr. \"VIR:IZNOS>1000\""},
        {"--again", "", "izvozi i seriju koja je već izvezena (inače izlaz 4)"},
        {"--from", "DATUM", "izvoz knjiženja: samo ona od ovog datuma (15.03.2024)"},
        {"--to", "DATUM", "izvoz knjiženja: samo ona do ovog datuma"},
        kHelp}},
      {"orders",
       "from-ledger",
       "pravi naloge serije od otvorenih računa dobavljača na kontu (izlaz 3: neki računi nisu uzeti; 4: serija je "
       "već izvezena)",
       {kDb,
        {"--series", "BROJ", "serija u koju idu nalozi", number("broj serije")},
        {"--account", "KONTO", "konto dobavljača, npr. 435"},
        {"--partner", "ŠIFRA...", "samo ovi dobavljači (šifre odvojene zarezom)"},
        {"--due-to", "DATUM", "samo računi koji dospevaju do tog datuma (dd.mm.gggg); račun bez valute je dospeo"},
        kHelp}},
      {"backup",
       "[DATOTEKA]",
       "pravi kopiju knjiga dok drugi rade u njima, čitljivu samo vlasniku (bez DATOTEKE pored knjiga, sa danom i "
       "vremenom u imenu)",
       {kDb, kHelp}},
      {"restore",
       "DATOTEKA",
       "vraća knjige iz kopije: kopiju prvo proverava, a knjige koje zamenjuje čuva pored njih",
       {kDb, {"--replace", "", "zamenjuje knjige koje postoje"}, kHelp}},
      {"import",
       "partners|accounts|postings DATOTEKA",
       "uvozi komitente, kontni plan ili knjiženja iz tabele knjigovodstva firme (CSV sa nazivima kolona), celu ili "
       "ništa; knjiženje koje je već u knjigama se ne upisuje ponovo",
       {kDb,
        {"--replace-period", "OD DO",
         "knjiženja konta iz datoteke od OD do DO se prvo brišu, u istoj transakciji (mesečno osvežavanje)",
         std::nullopt, false, 2},
        kHelp}},
      {"print",
       "IZVEŠTAJ",
       "upisuje izveštaj u PDF datoteku (ili listu u tabelu); IZVEŠTAJ je IspisKSTOPA, IspisObracunaKAM, IspisKamObr, "
       "IspisZaduzenjeKAM, "
       "IspisVirmanav, IspisVirmana1v ili IspisTrake",
       {kDb,
        {"--pdf", "DATOTEKA", "PDF datoteka (bez nastavka imena dobija „.pdf“)", std::nullopt, true},
        {"--xlsx", "DATOTEKA",
         "umesto PDF-a tabela sa redovima liste (.xlsx; CSV za ime sa „.csv“), za izveštaje koji su liste: IspisKSTOPA, "
         "IspisObracunaKAM, IspisTrake",
         std::nullopt, true},
        {"--rate-type", "N", "vrsta kamatne stope (IspisKSTOPA)", number("broj vrste kamatne stope", 255)},
        {"--calculation", "N", "obračun (IspisObracunaKAM, IspisKamObr, IspisZaduzenjeKAM)", number("broj obračuna")},
        {"--series", "N", "serija naloga (IspisVirmanav, IspisTrake, IspisVirmana1v)", number("broj serije")},
        {"--order", "RB", "redni broj naloga u seriji (IspisVirmana1v)", number("redni broj naloga")},
        kHelp}},
      {"rates",
       "import DATOTEKA | export [DATOTEKA]",
       "uvozi tabelu kamatnih stopa (datum, stopa, nivo G/M/D u redu) u vrstu stope, ili stope vrste izvozi u takvu "
       "tabelu (bez DATOTEKE na standardni izlaz); izlaz 3: neke stope već postoje i nisu zamenjene",
       {kDb,
        {"--type", "N", "vrsta kamatne stope (1 do 255)"},
        {"--replace", "", "uvoz zamenjuje stope koje za isti datum već postoje"},
        kHelp}},
  };
  return all;
}

// An empty name finds the entry for running without a command; an unknown name gives null. The
// pointer refers to the shared table, so the caller must not free it.
const CommandSpec* findCommand(const std::string& name) {
  for (const auto& c : commands())
    if (c.name == name) return &c;
  return nullptr;
}

namespace {
// Builds the one-line form from the table; for restore it gives "knjige restore [--db BAZA]
// [--replace] DATOTEKA". --help is left out here because the general usage text mentions it once
// for all commands.
std::string synopsis(const CommandSpec& c) {
  std::string s = "knjige";
  if (!c.name.empty()) s += " " + c.name;
  for (const auto& o : c.options) {
    if (o.name == "--help") continue;
    s += " [" + o.name + (o.value.empty() ? "" : " " + o.value) + "]";
  }
  if (!c.operands.empty()) s += " " + c.operands;
  return s;
}
}  // namespace

std::string usage() {
  std::string out = "Upotreba:\n";
  for (const auto& c : commands()) out += "  " + synopsis(c) + "\n      " + c.summary + "\n";
  out += "\nknjige KOMANDA --help opisuje opcije komande; knjige --version ispisuje verziju programa.\n";
  return out;
}

std::string usage(const CommandSpec& c) {
  std::string out = "Upotreba: " + synopsis(c) + "\n" + c.summary + "\n\nOpcije:\n";
  for (const auto& o : c.options) {
    std::string left = "  " + o.name + (o.value.empty() ? "" : " " + o.value);
    // Help texts start in a common column: "  --db BAZA" has 11 characters and is padded to 28. A
    // left part of 28 or more, such as that of --method, gets two spaces instead, so that it never
    // runs into its help.
    if (left.size() < 28) left.resize(28, ' ');
    else left += "  ";
    out += left + o.help + "\n";
  }
  return out;
}

namespace {
// Quotes the same bounds the check used, so text and check cannot drift apart: "0" for a series
// reports a whole number from 1 to 99999.
std::string notANumber(const std::string& text, const NumberSpec& n) {
  return "„" + text + "“ nije " + n.what + " (ceo broj od " + std::to_string(n.low) + " do " + std::to_string(n.high) + ").";
}
}  // namespace

// Works in two passes: the loop sorts the words into options and operands, then numeric operands
// are converted. `error` is written only on failure, together with an empty result.
std::optional<Arguments> Arguments::parse(const CommandSpec& command, const std::vector<std::string>& args,
                                          std::string& error) {
  Arguments a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Parsing goes on after --help, so a wrong word later in the line still fails. Directly after
    // an option that takes a value, "--help" is consumed as that value and never reaches this
    // test.
    if (arg == "--help" || arg == "-h") {
      a.help_ = true;
      continue;
    }
    // Only a leading "--" marks an option. "-", "-5" and an empty text are operands, while a bare
    // "--" goes on to the lookup and is refused as unknown.
    if (arg.size() < 2 || arg.rfind("--", 0) != 0) {
      if (command.operands.empty()) {
        error = "Komanda " + (command.name.empty() ? std::string("knjige") : command.name) + " ne uzima „" + arg + "“.";
        return std::nullopt;
      }
      a.operands_.push_back(arg);
      continue;
    }
    // Names must match whole: there are no abbreviations, and "--db=x" is an unknown option
    // because the value has to be the next word.
    const OptionSpec* option = nullptr;
    for (const auto& o : command.options)
      if (o.name == arg) option = &o;
    if (!option) {
      error = "Nepoznata opcija „" + arg + "“" + (command.name.empty() ? "" : " komande " + command.name) + ".";
      return std::nullopt;
    }
    // Works for flags too, since every accepted option is entered in values_ at the end of the
    // loop body, a flag with an empty text.
    if (a.values_.count(arg)) {
      error = "Opcija " + arg + " je navedena dva puta.";
      return std::nullopt;
    }
    std::string value;
    if (!option->value.empty() && option->count > 1) {
      // All the values must still follow: with --replace-period at index 1 and a count of 2, the
      // words at 2 and 3 are needed, so four words pass and three are refused.
      if (i + option->count >= args.size()) {
        error = "Iza " + arg + " treba navesti " + option->value + ".";
        return std::nullopt;
      }
      std::vector<std::string>& list = a.lists_[arg];
      // Words are taken as they stand, even ones beginning with "--". The path and number checks
      // belong to the single-value branch and do not apply to these. values() returns the whole
      // list, value() just the first.
      for (std::size_t k = 0; k < option->count; ++k) list.push_back(args[++i]);
      value = list.front();
    } else if (!option->value.empty()) {
      if (i + 1 >= args.size()) {
        error = "Iza " + arg + " treba navesti " + option->value + ".";
        return std::nullopt;
      }
      value = args[++i];
      // Options that are not paths may carry an empty text, so --address "" is accepted and
      // stored; a numeric one is refused by the conversion below.
      if (option->path && value.empty()) {
        error = "Iza " + arg + " treba navesti " + option->value + ", a ne prazan tekst.";
        return std::nullopt;
      }
      if (option->number) {
        const auto n = wholeNumber(value, option->number->low, option->number->high);
        if (!n) {
          error = notANumber(value, *option->number);
          return std::nullopt;
        }
        // The number is kept beside the text: after "--series +7", number() gives 7 and value()
        // gives "+7".
        a.numberValues_[arg] = *n;
      }
    }
    a.values_[arg] = value;
  }
  // Runs after the loop, so a mistake in any option is reported before one in an operand.
  if (command.operandNumber) {
    for (const std::string& o : a.operands_) {
      const auto n = wholeNumber(o, command.operandNumber->low, command.operandNumber->high);
      if (!n) {
        error = notANumber(o, *command.operandNumber);
        return std::nullopt;
      }
      // Duplicates are compared by value, not spelling: "7 007" is refused because both convert to
      // 7. Accepted numbers keep the order in which they were typed.
      for (std::int64_t seen : a.numbers_)
        if (seen == *n) {
          error = command.operandNumber->item + " " + std::to_string(*n) + " je naveden dva puta.";
          return std::nullopt;
        }
      a.numbers_.push_back(*n);
    }
  }
  return a;
}

// Empty both when the option was not given and when its table entry has no number range; in the
// second case the text is still available from value().
std::optional<std::int64_t> Arguments::number(const std::string& option) const {
  auto it = numberValues_.find(option);
  if (it == numberValues_.end()) return std::nullopt;
  return it->second;
}

// Filled only for options that take more than one value. For others the list is empty even when
// the option was given.
std::vector<std::string> Arguments::values(const std::string& option) const {
  auto it = lists_.find(option);
  return it == lists_.end() ? std::vector<std::string>{} : it->second;
}

// A flag that was given returns an empty text, so test whether there is a result, not whether the
// text is empty.
std::optional<std::string> Arguments::value(const std::string& option) const {
  auto it = values_.find(option);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// Both bounds are included. An optional plus is skipped, so "+42" gives 42, while a minus, a space
// or a decimal point fails the digit test.
std::optional<std::int64_t> wholeNumber(const std::string& text, std::int64_t first, std::int64_t last) {
  std::size_t i = !text.empty() && text[0] == '+' ? 1 : 0;
  // Refuses an empty text and a lone "+". Eighteen digits reach at most 999999999999999999, which
  // fits in 64 signed bits, so the sum below cannot overflow before the range is checked. Leading
  // zeros count towards the eighteen.
  if (i >= text.size() || text.size() - i > 18) return std::nullopt;
  std::int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    n = n * 10 + (text[i] - '0');
  }
  if (n < first || n > last) return std::nullopt;
  return n;
}

}  // namespace host
