// UvozStopa: the import of a rate table into a rate type, a form of the runtime.
#include "host/app/rate_import_window.h"

#include <string>
#include <vector>

#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/filedrop.h"
#include "framework/ui/windowmanager.h"
#include "host/app/modules.h"
#include "host/app/procedures.h"
#include "host/dormat/tables.h"

namespace host {

using namespace fw::ui;

// The window is defined on the first call, and later calls return the same resource. The address
// of this function is also the key by which declaredWith() finds the table row. The names VRSTA,
// DATOTEKA and ZAMENI tie the controls to the local fields that the class below reads and sets, so
// they must change together.
const WindowResource& uvozStopaWindow() {
  using namespace uvoz_stopa;
  static const WindowResource& w =
      defineWindow("knjige$knjige001", "UVOZSTOPA$FORM", "Uvoz tabele kamatnih stopa")
          .size(300, 88)
          .help("Uvoz tabele kamatnih stopa u izabranu vrstu stope: u svakom redu datum (15.03.2023, 15.03.2023. ili "
                "2023-03-15), stopa u procentima i nivo (G, M, D ili godišnja, mesečna, dnevna), odvojeni tačkom i "
                "zarezom kada stopa ima decimalni zarez, zarezom kada ima decimalnu tačku (ili decimalni zarez pod "
                "navodnicima, kako piše tabelarni program), ili tabulatorom (tabela preneta sa veb stranice). Naslov i "
                "nazivi kolona iznad stopa se preskaču. Ostali nivoi se izračunavaju kao u obrascu stope; za stopu od "
                "0 % program pita pre uvoza. Stope iste kao u knjigama ostaju. Neispravan red se navodi sa brojem i "
                "tada se ne uvozi ništa.\n"
                "Enter, strelica nadole i Tab: sledeće polje; strelica nagore i Shift+Tab: prethodno.\n"
                "„Izaberi...“ otvara izbor datoteke; Enter na „Uvezi“ uvozi tabelu, Esc odustaje.")
          .local("VRSTA", fw::FieldType::Long)
          .local("DATOTEKA", fw::FieldType::Text, 1000)
          .local("ZAMENI", fw::FieldType::Long)
          .add(PromptVrsta, prompt("&Vrsta kamatne stope:").place(8, 8, 84, 10))
          .add(Vrsta, dropList("?VRSTA", "VRSTA", "16L~VRSTA~@n02@120L~OPIS~@s40@")
                          .orders({{"VKAM:PO_VK", Locator::Step}})
                          .fields({"VKAM:VK", "VKAM:OPIS"})
                          .place(96, 7, 196, 12))
          .add(PromptDatoteka, prompt("&Datoteka:").place(8, 24, 84, 10))
          .add(Datoteka, entry("?DATOTEKA", "DATOTEKA", "s1000").place(96, 24, 140, 10))
          .add(Izaberi, button("?IZABERI", "&Izaberi...").skip().place(240, 22, 52, 14))
          .add(Zameni, check("?ZAMENI", "&Zameni stope koje za isti datum već postoje", "ZAMENI").place(96, 40, 196, 10))
          .add(Ok, button("?OK", "&Uvezi").isDefault().withIcon("WAOK.ICO").place(184, 64, 52, 16))
          .add(Cancel, button("?CANCEL", "&Odustani").withIcon("WACANCEL.ICO").place(240, 64, 52, 16))
          .done();
  return w;
}

namespace {

// TOLVEX_IMPORTRATES, as the module exports it.
using NoteFn = void (*)(void* context, int line, const char* text);
using ImportFn = int (*)(int type, const char* file, int replace, long* counts, NoteFn note, void* context);
using ZeroFn = int (*)(const char* file, NoteFn note, void* context);

// The limit holds for each list in a message, and the rest is only counted: 18 notes show 15 lines
// and "... i još 3".
constexpr std::size_t kNotesShown = 15;

// The form stays open through every refusal, so the user can correct a field and press the button
// again; only a successful import closes it from here with RESP_COMPLETED.
class UvozStopa : public WindowManager {
 public:
  // The current rate type is copied while the members are built, before the drop list over the
  // same file is constructed, since highlighted_ is declared ahead of types_.
  UvozStopa(const Module& tolvex, fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser)
      : WindowManager(declaredWith(uvozStopaWindow).window(), {dormat::VKAM_FM()}, errors, settings),
        tolvex_(tolvex),
        chooser_(std::move(chooser)),
        highlighted_(dormat::VKAM()) {
    addItem(uvoz_stopa::Cancel, fw::RESP_CANCELLED);
  }

 protected:
  // The form starts with the type that was highlighted in the buffer when it was created.
  void ask() override { local("VRSTA") = std::int64_t{highlighted_.VK}; }
  // The buffer is put back after the base class has finished, so nothing done during its closing
  // can overwrite the restored row.
  void kill() override {
    WindowManager::kill();
    dormat::VKAM() = highlighted_;  // the rate types list keeps its highlighted row
  }
  void takeAccepted(int control) override {
    using namespace uvoz_stopa;
    if (control == Izaberi) chooseFile();
    if (control == Ok) import();
  }

 private:
  void chooseFile() {
    const std::string current = fw::trim(fw::toText(local("DATOTEKA")));
    // The chooser handed in by the desktop has precedence; without one the front end's own dialog
    // is asked, with the file now in the field as its starting point.
    std::optional<std::string> f = chooser_ ? chooser_(current)
                                            : frontEnd().askFileName("Tabela kamatnih stopa", current,
                                                                     "Tabele stopa (*.csv *.txt);;Sve datoteke (*)");
    // A cancelled dialog or an empty name leaves the field as it was.
    if (!f || f->empty()) return;
    local("DATOTEKA") = *f;
    display(uvoz_stopa::Datoteka);
    select(uvoz_stopa::Datoteka);
  }
  // The checks run from the form's own fields to the module, and each one that fails returns
  // before anything is imported.
  void import() {
    using namespace uvoz_stopa;
    if (!update()) return;
    // This is tested before the selection, because with an empty list the advice to choose a type
    // could not be followed.
    if (types_.items().empty()) {
      message("U knjigama nema nijedne vrste kamatne stope: prvo je upišite.");
      return;
    }
    const int type = static_cast<int>(fw::toInt(local("VRSTA")));
    // The list's current row decides here, not the number in VRSTA, which could hold a value that
    // no row stands for.
    if (types_.current() == 0) {
      message("Izaberite vrstu kamatne stope.");
      select(Vrsta);
      return;
    }
    const std::string path = fw::trim(fw::toText(local("DATOTEKA")));
    if (path.empty()) {
      message("Izaberite datoteku sa tabelom kamatnih stopa.");
      select(Datoteka);
      return;
    }
    // The entry is looked up by name at the moment of import, so a module without it gives a
    // message and the form stays open.
    auto run = tolvex_.function<ImportFn>("TOLVEX_IMPORTRATES");
    if (!run) {
      message("Modul TOLVEX nema uvoz kamatnih stopa.", MessageIcon::Hand);
      return;
    }
    // The module writes its counts through this array, so its size is part of the agreement with
    // it. The summary uses index 0 for new rates, 1 for replaced ones and 3 for those equal to the
    // books.
    long counts[4] = {0, 0, 0, 0};
    std::vector<std::string> kept;
    // The lambda captures nothing, which lets it pass as a plain NoteFn. It serves both module
    // calls, and the context decides which vector receives the line.
    auto collect = [](void* context, int line, const char* text) {
      static_cast<std::vector<std::string>*>(context)->push_back("red " + std::to_string(line) + ": " + text);
    };
    // As the rate form asks of a rate of 0 %: more often a forgotten figure than a rate.
    if (auto zeros = tolvex_.function<ZeroFn>("TOLVEX_ZERORATES")) {
      std::vector<std::string> zero;
      // This check is optional, unlike the import itself: without the export the question is
      // skipped. Only a positive result asks; any other goes on to the import, which reports its
      // own failures.
      if (zeros(path.c_str(), collect, &zero) > 0) {
        std::string question = "U tabeli je stopa od 0 %:";
        for (std::size_t i = 0; i < zero.size() && i < kNotesShown; ++i) question += "\n" + zero[i];
        if (zero.size() > kNotesShown) question += "\n... i još " + std::to_string(zero.size() - kNotesShown);
        // "No" is the default button, and every answer but "Yes" returns to the file field with
        // nothing imported.
        if (message(question + "\n\nUvesti tabelu ipak?", MessageIcon::Question, BtnYes | BtnNo, BtnNo) != BtnYes) {
          select(Datoteka);
          return;
        }
      }
    }
    const bool replace = fw::toInt(local("ZAMENI")) != 0;
    if (run(type, path.c_str(), replace ? 1 : 0, counts, collect, &kept) != 0) return;  // the module said why
    // The count of equal rates is named only when it is not zero. For type 3 with counts 12, 2
    // and, at index 3, 5, the text tells of 12 new, 2 replaced and 5 equal rates in type 03.
    std::string summary = "Stope su uvezene u vrstu " + fw::format(std::int64_t{type}, "n02") + ": novih " +
                          std::to_string(counts[0]) + ", zamenjenih " + std::to_string(counts[1]) +
                          (counts[3] ? ", istih kao u knjigama " + std::to_string(counts[3]) : "") + ".";
    // These notes come from the import call alone; those about zero rates went into a vector of
    // their own and do not appear here.
    if (!kept.empty()) {
      summary += "\n\nVeć postoje i nisu zamenjene (" + std::to_string(kept.size()) + "):";
      for (std::size_t i = 0; i < kept.size() && i < kNotesShown; ++i) summary += "\n" + kept[i];
      if (kept.size() > kNotesShown) summary += "\n... i još " + std::to_string(kept.size() - kNotesShown);
    }
    message(summary, MessageIcon::Information);
    close(fw::RESP_COMPLETED);
  }

  // Held by reference, so the module must outlive the window.
  const Module& tolvex_;
  DatabaseFileChooser chooser_;
  const dormat::VkamRecord highlighted_;
  // Declared last, so the list is built after the copy in highlighted_ has been taken; moving it
  // above would reverse that.
  FileDrop types_{*this, uvoz_stopa::Vrsta, dormat::VKAM_FM(), "VKAM:VK"};
};

}  // namespace

// The window is a temporary that lives until run() has returned, so the references it holds need
// to last only for this call.
std::uint8_t uvozStopa(const Module& tolvex, fw::ErrorClass& errors, fw::IniClass& settings, DatabaseFileChooser chooser) {
  return UvozStopa(tolvex, errors, settings, std::move(chooser)).run();
}

}  // namespace host
