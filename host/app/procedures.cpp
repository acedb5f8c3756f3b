// The program's own windows and the main window's entries: the tables of the modules and this
// one, ordered menu by menu, and the keys of its help.
#include "host/app/procedures.h"

#include <algorithm>
#include <stdexcept>

#include "framework/ui/resource.h"
#include "host/app/ledger_windows.h"
#include "host/app/rate_import_window.h"

namespace host {

using dormat::Menu;
using Kind = FileDialog::Kind;

// The table is built on the first call and lives until the program ends, so the references and
// pointers that declaredWith() and menuEntries() hand out stay valid. In each row the first window
// is the one declaredWith() looks for. A row without menu places, such as NoveKnjige, gives no
// menu entry, and its null function must not be called.
const std::vector<HostProcedure>& hostProcedures() {
  static const std::vector<HostProcedure> table{
      {{"UpdateFirma", nullptr, {updateFirmaWindow}, {},
        {{Menu::Podesavanja, Menu::Podesavanja, "Podaci o &firmi...", "F8", "Naziv, adresa, PIB, radna godina i period."}}},
       {},
       [](const HostCall& c) { return updateFirma(c.errors, c.settings); }},
      // The first start's form for the firm of new books.
      {{"NoveKnjige", nullptr, {noveKnjigeWindow}}, {}, nullptr},
      {{"UpdateBaza", nullptr, {updateBazaWindow}, {},
        {{Menu::Podesavanja, Menu::Podesavanja, "&Baza podataka...", "F9",
          "Gde se nalaze knjige; važi od sledećeg pokretanja."}}},
       {Kind::Books, "Datoteka baze", "Baze (*.db);;Sve datoteke (*)"},
       [](const HostCall& c) { return updateBaza(c.errors, c.settings, c.chooser); }},
      // In the settings' menu, and on the panel beside the ledger it brings in.
      {{"UvozKnjigovodstva", nullptr, {uvozKnjigovodstvaWindow, uvozUTokuWindow}, {},
        {{Menu::Podesavanja, Menu::Knjigovodstvo, "&Uvoz iz knjigovodstva...", "Ctrl+U",
          "Komitenti, konta i knjiženja iz programa firme."}}},
       {Kind::Existing, "Tabela iz knjigovodstva", "Tabele (*.csv *.txt);;Sve datoteke (*)"},
       [](const HostCall& c) { return uvozKnjigovodstva(c.errors, c.settings, c.chooser); }},
      {{"RezervnaKopija", nullptr, {rezervnaKopijaWindow}, {},
        {{Menu::Podesavanja, Menu::Podesavanja, "&Rezervna kopija knjiga...", "Ctrl+B",
          "Kopija knjiga dok drugi rade u njima."}}},
       {Kind::New, "Kopija knjiga", "Kopije (*.db);;Sve datoteke (*)"},
       [](const HostCall& c) { return rezervnaKopija(c.errors, c.settings, c.chooser); }},
      {{"VracanjeIzKopije", nullptr, {vracanjeKopijeWindow}, {},
        {{Menu::Podesavanja, Menu::Podesavanja, "&Vraćanje knjiga iz kopije...", "Ctrl+R",
          "Knjige iz proverene kopije; sadašnje se čuvaju."}}},
       {Kind::Existing, "Kopija knjiga", "Kopije (*.db);;Sve datoteke (*)"},
       [](const HostCall& c) { return vracanjeIzKopije(c.errors, c.settings, c.chooser); }},
      // In the interest module's menu, not on the start panel.
      {{"UvozStopa", nullptr, {uvozStopaWindow}, {},
        {{Menu::Kamate, Menu::None, "&Uvoz tabele kamatnih stopa...", "", ""}}},
       {Kind::Existing, "Tabela kamatnih stopa", "Tabele stopa (*.csv *.txt);;Sve datoteke (*)", true},
       [](const HostCall& c) { return uvozStopa(c.tolvex, c.errors, c.settings, c.chooser); }},
  };
  return table;
}

const dormat::Procedure& declaredWith(dormat::WindowDefiner window) {
  // Windows are compared by the address of their defining function, and only the first of a row
  // counts: uvozUTokuWindow, second in its row, would end in the exception.
  for (const HostProcedure& p : hostProcedures())
    if (!p.procedure.windows.empty() && p.procedure.windows.front() == window) return p.procedure;
  throw std::logic_error("prozor programa nije u tabeli njegovih procedura");
}

namespace {

// The variable serves only to have its initializer run at program start; its value is not read.
// Each row's procedure is passed on as a list of one.
[[maybe_unused]] const bool resources = fw::ui::declareResources([] {
  for (const HostProcedure& p : hostProcedures()) dormat::defineResources({p.procedure});
});

// Where an entry stands in its menu: the function keys by their number, the others after them.
int keyRank(const std::string& key) {
  // At least one digit must follow the F and nothing but digits may, so std::stoi has a number to
  // read: "F8" gives 8 and "F12" gives 12, while "Ctrl+U", "F" and an empty key fall through to
  // 100.
  if (key.size() >= 2 && key[0] == 'F' && key.find_first_not_of("0123456789", 1) == std::string::npos)
    return std::stoi(key.substr(1));
  // One shared rank puts all other entries after the usual function keys and leaves their mutual
  // order to the stable sort.
  return 100;
}

}  // namespace

// A procedure with several menu places gives an entry for each. The entries point into the tables
// instead of copying them, so the modules' tables must outlive the result.
std::vector<MenuEntry> menuEntries(const std::vector<const dormat::Procedures*>& modules) {
  std::vector<MenuEntry> out;
  for (const dormat::Procedures* table : modules)
    for (const dormat::Procedure& p : *table)
      for (const dormat::MenuPlace& m : p.menu) out.push_back({&p, &m, nullptr});
  for (const HostProcedure& h : hostProcedures())
    for (const dormat::MenuPlace& m : h.procedure.menu) out.push_back({&h.procedure, &m, &h});
  // The sort must be stable, because entries of equal rank keep the order of the tables. Keys F9,
  // Ctrl+B, F8 and Ctrl+R in one menu rank 9, 100, 8 and 100 and come out as F8, F9, Ctrl+B,
  // Ctrl+R.
  std::stable_sort(out.begin(), out.end(), [](const MenuEntry& a, const MenuEntry& b) {
    if (a.place->menu != b.place->menu) return a.place->menu < b.place->menu;
    return keyRank(a.place->key) < keyRank(b.place->key);
  });
  return out;
}

std::string plainText(const std::string& menuText) {
  std::string plain;
  for (char c : menuText)
    if (c != '&') plain += c;
  // The length test keeps the subtraction from wrapping below zero on a short text. Dots are cut
  // only at the very end.
  if (plain.size() >= 3 && plain.compare(plain.size() - 3, 3, "...") == 0) plain.resize(plain.size() - 3);
  return plain;
}

// The entries must come grouped by menu, as menuEntries() returns them; a menu met again later
// would get a second line.
std::string keysHelp(const std::vector<MenuEntry>& entries) {
  std::string out, line;
  Menu menu = Menu::None;
  // An empty line adds nothing, so neither the first change from Menu::None nor a menu without
  // keys leaves a lone full stop.
  auto endLine = [&] {
    if (!line.empty()) out += line + ".\n";
    line.clear();
  };
  for (const MenuEntry& e : entries) {
    if (e.place->menu != menu) endLine();
    menu = e.place->menu;
    // The skip comes after the change of menu, so an entry without a key still closes the line of
    // the menu before it.
    if (e.place->key.empty()) continue;
    std::string what = plainText(e.place->text);
    // Only the ASCII letters A to Z are lowered; a text that begins with a letter such as Š,
    // several bytes in UTF-8, stays as it is.
    if (!what.empty() && what[0] >= 'A' && what[0] <= 'Z') what[0] = static_cast<char>(what[0] - 'A' + 'a');
    line += (line.empty() ? "" : "; ") + e.place->key + ": " + what;
  }
  // No change of menu follows the last entry, so its line is closed here.
  endLine();
  return out;
}

}  // namespace host
