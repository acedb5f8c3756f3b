// The checks of a window resource: equates, where controls stand, Alt letters, variables, pictures,
// date ranges and lists.
#include "framework/ui/resourcecheck.h"

#include <cctype>
#include <functional>
#include <map>
#include <set>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/binding.h"
#include "framework/ui/listformat.h"

namespace fw::ui {

std::string altLetter(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {  // "&&" is an ampersand of the caption itself
      ++i;
      continue;
    }
    std::size_t len = 1;
    const auto lead = static_cast<unsigned char>(caption[i + 1]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    const std::string letter = upper(caption.substr(i + 1, len));
    return letter == " " ? std::string() : letter;
  }
  return {};
}

namespace {

using Fault = std::function<void(const std::string&)>;

// A control stands in one that comes before it and may hold it: a tab in a sheet, a radio in an
// option group, the rest in a tab, group or option group.
void checkParent(const WindowResource& w, int n, const Fault& fault) {
  const Control& c = w.control(n);
  if (c.parent != 0) {
    if (c.parent < 1 || c.parent >= n) {
      fault("kontrola u kojoj stoji (" + std::to_string(c.parent) + ") nije pre nje");
    } else {
      Kind pk = w.control(c.parent).kind;
      bool fits = c.kind == Kind::Tab     ? pk == Kind::Sheet
                  : c.kind == Kind::Radio ? pk == Kind::Option
                                          : (pk == Kind::Tab || pk == Kind::Group || pk == Kind::Option);
      if (!fits) fault(std::string(kindName(c.kind)) + " ne može da stoji u " + std::string(kindName(pk)));
    }
  } else if (c.kind == Kind::Tab || c.kind == Kind::Radio) {
    fault(std::string(kindName(c.kind)) + " mora da stoji u kontroli koja ga drži");
  }
}

// The Alt letters of the window's shown controls, each letter the control's that took it first.
class Letters {
 public:
  explicit Letters(const WindowResource& w) : w_(w) {}
  void claim(const std::string& letter, int n, const Fault& fault) {
    auto [at, fresh] = letters_.emplace(letter, n);
    if (!fresh)
      fault("Alt+" + letter + " već pripada kontroli „" + w_.control(at->second).text + "“ (kontrola " +
            std::to_string(at->second) + ")");
  }

 private:
  const WindowResource& w_;
  std::map<std::string, int> letters_;
};

void checkLetters(const Control& c, int n, Letters& letters, const Fault& fault) {
  if ((c.kind == Kind::Prompt || c.kind == Kind::Tab || c.kind == Kind::Check || c.kind == Kind::Option ||
       c.kind == Kind::Radio) && !c.has(Hidden)) {
    // A prompt's letter goes to its field, a tab's to its page: no button may share it.
    if (const std::string letter = altLetter(c.text); !letter.empty()) letters.claim(letter, n, fault);
  }
  if (c.kind == Kind::Button) {
    // Every button is reached from the keyboard: a caption by its Alt letter, one letter per
    // button of the window; a button without words (an icon, "...") says in its tip what it does.
    bool words = false;
    for (unsigned char ch : c.text) words = words || std::isalnum(ch) || ch >= 0x80;
    const std::string letter = altLetter(c.text);
    if (words && letter.empty()) fault("dugme „" + c.text + "“ nema slovo za Alt (&)");
    if (!words && c.tip.empty()) fault("dugme bez natpisa nema savet koji kaže šta radi");
    if (!letter.empty() && !c.has(Hidden)) letters.claim(letter, n, fault);
  }
}

// A list's format, its orders all of one table, its row fields, and a popup menu whose items are
// the window's buttons with their captions.
void checkList(const WindowResource& w, const Control& c, const std::function<bool(const std::string&)>& known,
               const Fault& fault) {
  if (c.kind == Kind::List || (c.kind == Kind::DropList && !c.format.empty())) {
    try {
      parseListFormat(c.format);
    } catch (const ListFormatError& e) {
      fault(std::string("neispravan format liste: ") + e.what());
    }
  }
  const TableDef* listTable = nullptr;
  for (const auto& o : c.sortOrders) {
    ResolvedKey k = resolveKey(o.key);
    if (!k.key) {
      fault("nepoznat ključ " + o.key);
      continue;
    }
    if (listTable && listTable != k.table) fault("ključ " + o.key + " nije iz tabele ostalih redosleda");
    listTable = k.table;
  }
  for (const auto& f : c.rowFields)
    if (!known(f)) fault("nepoznato polje reda " + f);
  for (const auto& m : c.popup) {
    if (m.control < 1 || m.control > w.count()) {
      fault("stavka menija „" + m.text + "“ ne pokazuje na kontrolu prozora");
      continue;
    }
    if (w.control(m.control).kind != Kind::Button) fault("stavka menija „" + m.text + "“ ne odgovara dugmetu");
    else if (w.control(m.control).text != m.text)
      fault("stavka menija „" + m.text + "“ nema natpis svog dugmeta („" + w.control(m.control).text + "“)");
  }
}

}  // namespace

std::vector<std::string> resourceFaults(const WindowResource& w) {
  std::vector<std::string> out;
  std::set<std::string> equates, locals;
  Letters letters(w);
  for (const auto& l : w.locals) locals.insert(l.name);
  const std::function<bool(const std::string&)> known = [&](const std::string& use) {
    return locals.count(use) > 0 || resolveVariable(use).has_value();
  };
  for (int n = 1; n <= w.count(); ++n) {
    const Control& c = w.control(n);
    const std::string at = "kontrola " + std::to_string(n) + (c.equate.empty() ? "" : " " + c.equate) + ": ";
    const Fault fault = [&](const std::string& what) { out.push_back(at + what); };
    if (!c.equate.empty() && !equates.insert(c.equate).second) fault("oznaka je upotrebljena dva puta");
    checkParent(w, n, fault);
    checkLetters(c, n, letters, fault);
    if (!c.use.empty() && !known(c.use)) fault("nepoznata promenljiva " + c.use);
    if (!c.picture.empty() && !isValidPicture(c.picture)) fault("neispravna slika " + c.picture);
    if (c.hasDateRange()) {
      if (c.kind != Kind::Entry || parsePicture(c.picture).kind != Picture::Kind::Date)
        fault("raspon datuma ima samo polje za datum");
      else if (c.firstDate < 0 || c.lastDate < 0 || (c.firstDate && c.lastDate && c.firstDate > c.lastDate))
        fault("raspon datuma nije ispravan");
    }
    checkList(w, c, known, fault);
  }
  return out;
}

}  // namespace fw::ui
