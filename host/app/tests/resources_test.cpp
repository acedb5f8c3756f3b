// Every window resource of both modules and of the ledger lookups, checked as data, and the
// declarations of the books' tables.
#include <gtest/gtest.h>

#include "framework/ui/resource.h"
#include "framework/ui/resourcecheck.h"
#include "host/dormat/tables.h"
#include "host/merdal/merdal.h"
#include "interest/module.h"
#include "payorders/module.h"

namespace {

using namespace fw::ui;

// Checks window descriptions and table declarations as plain data, with no window opened and no
// books connected. The window tests first call the modules' frame functions to fill the registry
// behind allWindows, then put each window through resourceFaults or look at its help; two more
// tests declare broken windows on purpose, to show that faults are caught. The table tests walk
// the schema's tables together with three scratch definitions. Fault lists pass through joined,
// one fault to a line, so a failed expectation prints the whole list.
std::string joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const auto& f : faults) out += f + "\n";
  return out;
}

TEST(WindowResources, EveryWindowOfTheProgramIsSound) {
  // Touch the modules so their resources are registered.
  tolvex::frame();
  pavren::frame();
  auto windows = allWindows();
  // An empty registry would let the loop below pass without checking anything, so a floor is
  // asserted first.
  ASSERT_GE(windows.size(), 7u);
  for (const WindowResource* w : windows) {
    SCOPED_TRACE(w->group + " " + w->name);
    auto faults = resourceFaults(*w);
    EXPECT_TRUE(faults.empty()) << joined(faults);
  }
}

TEST(WindowResources, EveryWindowAUserWorksInHasItsHelp) {
  // F1 shows it: what the window is for and its keys. Progress and notice windows only wait.
  tolvex::frame();
  pavren::frame();
  for (const WindowResource* w : allWindows()) {
    // rfind from position 0 can match only at the start, so this skips the groups that begin with
    // test$, which this file uses for its own broken windows.
    if (w->group.rfind("test$", 0) == 0 || w->progress) continue;
    bool works = false;
    // One visible control of these kinds is enough; a window whose only button is hidden doesn't
    // count as one to work in.
    for (const Control& c : w->controls)
      works = works || (!c.has(Hidden) && (c.kind == Kind::Entry || c.kind == Kind::List || c.kind == Kind::Button ||
                                           c.kind == Kind::DropList || c.kind == Kind::Option || c.kind == Kind::Check));
    if (!works) continue;
    EXPECT_FALSE(w->help.empty()) << w->group << " " << w->name << " (\"" << w->title << "\") has no help";
  }
}

TEST(WindowResources, AControlOutOfOrderIsRefusedWhenTheWindowIsDeclared) {
  enum : int { List = 1, Ok, Cancel };
  auto bad = [] {
    defineWindow("test$bad", "REDOSLED", "LOŠ PROZOR")
        .add(List, list("?BROWSE:1", "40L|M~VRSTA~@n02@"))
        .add(Cancel, button("?CANCEL", "&Cancel"))  // lands at 2, its enum says 3
        .add(Ok, button("?OK", "&OK"));
  };
  // Caught by hand because the text matters too: the message must name ?CANCEL, the first control
  // whose place differs from its number.
  try {
    bad();
    FAIL() << "the window was declared";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("?CANCEL"), std::string::npos) << e.what();
  }
}

TEST(WindowResources, TheCheckFindsMisspeltKeysFieldsVariablesAndMirrors) {
  tolvex::frame();
  enum : int { List = 1, Button, Entry, Dates };
  const WindowResource& w =
      defineWindow("test$bad", "IMENA", "LOŠ PROZOR")
          .add(List, list("?BROWSE:1", "40L|M~VRSTA~@n02@")
                         .orders({{"VKAM:PO_VKK", Locator::Step}, {"VKAM:PO_VK", Locator::Step}, {"KST:PO_DATUMU", Locator::Step}})
                         .fields({"VKAM:VK", "VKAM:OPISS"})
                         .withPopup({{"STOPE", Button}}))
          .add(Button, button("?BUTTONNORECORDS", "KAMATNE STOPE"))
          .add(Entry, entry("?VKAM:NEMA", "VKAM:NEMA", "x9"))
          .add(Dates, entry("?VKAM:OPIS", "VKAM:OPIS", "s40").dates(fw::dayFromDate(2000, 1, 1), fw::dayFromDate(2001, 1, 1)))
          .add(button("?TIHO", ""))             // no words and no tip: nothing says what it does
          .add(prompt("&Konto:"))
          .add(button("?KRAJ", "&Kraj"))        // Alt+K is the prompt's
          .done();
  const std::string faults = joined(resourceFaults(w));
  for (const char* expected : {"VKAM:PO_VKK", "KST:PO_DATUMU", "VKAM:OPISS", "STOPE", "VKAM:NEMA", "x9", "raspon datuma",
                               "„KAMATNE STOPE“ nema slovo za Alt", "?TIHO: dugme bez natpisa", "?KRAJ: Alt+K već pripada"})
    EXPECT_NE(faults.find(expected), std::string::npos) << expected << " not found in\n" << faults;
}

// A control of a field names it once: the equate and the picture come from the table's declaration,
// and a field no table has, or one its table shows without a picture, stops the window's definition.
TEST(WindowResources, AFieldsControlTakesItsEquateAndPictureFromItsTable) {
  struct Case {
    Control control;
    const char* equate;
    const char* use;
    const char* picture;
  };
  const Case cases[] = {
      {entry("KAMPRO:DUGUJE"), "?KAMPRO:DUGUJE", "KAMPRO:DUGUJE", "n-17.2"},
      {entry("KST:DATUM"), "?KST:DATUM", "KST:DATUM", "D5"},
      {string("KAMOBR:BROJ"), "?KAMOBR:BROJ", "KAMOBR:BROJ", "n05"},
      {entry("SKP:DATUM").shown("D6"), "?SKP:DATUM", "SKP:DATUM", "D6"},
      {check("KAMOBR:KNJIZI", "DOZVOLI KNJIŽENJE OBRAČUNA"), "?KAMOBR:KNJIZI", "KAMOBR:KNJIZI", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equate);
    EXPECT_EQ(c.control.equate, c.equate);
    EXPECT_EQ(c.control.use, c.use);
    EXPECT_EQ(c.control.picture, c.picture);
  }
  EXPECT_THROW(entry("KAMPRO:DUGUJ"), std::logic_error);   // no such field
  EXPECT_THROW(entry("KAMOBR:KNJIZI"), std::logic_error);  // declared without a picture
}

TEST(TableDeclarations, EveryKeyAndRelationOfTheBooksIsKnown) {
  EXPECT_TRUE(dormat::schema().faults().empty()) << joined(dormat::schema().faults());
  std::vector<const fw::TableDef*> tables = dormat::schema().tables();
  // The vector is a local copy, so adding the scratch tables puts them through the same checks
  // without changing the schema.
  for (const fw::TableDef* scratch : {&dormat::AINC_DEF(), &dormat::STANJA_DEF(), &dormat::OSTAVKE_DEF()}) tables.push_back(scratch);
  for (const fw::TableDef* t : tables) {
    SCOPED_TRACE(t->name);
    for (const auto& k : t->keys) {
      EXPECT_FALSE(k.fields.empty()) << k.name;
      // Key fields are positions in the table's field list: with five fields, 0 to 4 pass and 5
      // fails.
      for (int f : k.fields) EXPECT_TRUE(f >= 0 && f < static_cast<int>(t->fields.size())) << k.name;
      // Addresses are compared, so of two keys sharing a name in one table, the one the lookup
      // doesn't return fails here.
      EXPECT_EQ(&t->key(t->prefix + ":" + k.name), &k);
    }
    for (const auto& r : t->relations)
      for (const auto& f : r.parentFields) EXPECT_GE(t->fieldIndex(f), 0) << r.child << " " << f;
  }
}

// Every table names its records as the user knows them, and every refusal has its own sentence
// or counts the records that cause it, so no message shows a table, key or field name; the records
// a delete takes along are counted in its question.
TEST(TableDeclarations, EveryTableOfTheBooksSaysItsRefusalsInTheUsersWords) {
  std::vector<const fw::TableDef*> tables = dormat::schema().tables();
  for (const fw::TableDef* scratch : {&dormat::AINC_DEF(), &dormat::STANJA_DEF(), &dormat::OSTAVKE_DEF()}) tables.push_back(scratch);
  for (const fw::TableDef* t : tables) {
    SCOPED_TRACE(t->name);
    EXPECT_FALSE(t->description.empty());
    for (const auto& k : t->keys)
      if (k.unique) { EXPECT_FALSE(k.says.empty()) << k.name; }
    for (const auto& r : t->relations) {
      const fw::TableDef* child = dormat::schema().find(r.child);
      ASSERT_NE(child, nullptr) << r.child;
      if (r.onDelete == fw::DeleteRule::Restrict) { EXPECT_TRUE(!r.says.empty() || child->countsItself()) << r.child; }
      if (r.onDelete == fw::DeleteRule::Cascade) { EXPECT_TRUE(child->countsItself()) << r.child; }
    }
  }
}

}  // namespace
