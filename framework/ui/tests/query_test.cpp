// The query form: what typed rows become, and what a list shows once the expression is applied.
#include "framework/ui/query.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/text.h"
#include "framework/data/database.h"
#include "framework/data/filemanager.h"
#include "framework/testing/headless.h"
#include "framework/ui/binding.h"
#include "framework/ui/browse.h"

namespace {

using namespace fw::ui;
using fw::testing::Headless;

// The record of the test table. DATUM holds a day number, with 0 for no date. The order of the
// members matters, because add() fills the struct by position.
struct Nalog {
  std::int32_t BROJ = 0;
  fw::Text<30> PRIMALAC;
  double IZNOS = 0;
  std::int32_t DATUM = 0;
  fw::Text<20> SVRHA;
};

// The single record buffer of each thread. The table definition hands out its address, so a record
// is inserted by filling this buffer and then calling insert() without arguments.
Nalog& nalog() {
  thread_local Nalog n;
  return n;
}

// Names in expressions take the prefix given here, as in TNA:BROJ. The order of the fields is also
// the order in which a form made from the list's table offers them, which the last test checks by
// index.
const fw::TableDef& nalogDef() {
  static const fw::TableDef d = fw::TableBuilder<Nalog>("TNALOG", "TNA")
                                    .field("BROJ", &Nalog::BROJ, "n6")
                                    .field("PRIMALAC", &Nalog::PRIMALAC, "s30")
                                    .field("IZNOS", &Nalog::IZNOS, "n-17.2")
                                    .date("DATUM", &Nalog::DATUM, "D6")
                                    .field("SVRHA", &Nalog::SVRHA, "s20")
                                    .key("PO_BROJU", {"BROJ"}, fw::Unique)
                                    .build([]() -> void* { return &nalog(); });
  return d;
}

// The list that the form queries, with a button that opens the form.
const WindowResource& listWindow() {
  // Controls get their numbers in the order they are added, from 1; the enum in Nalozi repeats
  // that order and must change with it.
  static const WindowResource& w = defineWindow("test$query", "LISTA", "NALOZI")
                                       .add(list("?BROWSE:1", "40R~BROJ~@n6@120L~PRIMALAC~@s30@"))
                                       .add(button("?UPIT", "&Upit"))
                                       .add(button("?CLOSE", "&Close"))
                                       .done();
  return w;
}

// Must follow nalogFields() row by row: QueryForm::entry() takes these numbers, and a row out of
// step would put the text under another field.
enum { Primalac = 1, Iznos, Datum, Broj, Svrha };  // rows of the form, in the order of the fields

// The order differs from the table's on purpose, so the tests can tell form order from table
// order. The last field has no label of its own.
std::vector<QueryField> nalogFields() {
  return {queryField("TNA:PRIMALAC", "Primalac"), queryField("TNA:IZNOS", "Iznos"), queryField("TNA:DATUM", "Datum"),
          queryField("TNA:BROJ", "Broj"), queryField("TNA:SVRHA")};
}

// A small list procedure as the program would have it: a browse on the list control, and a query
// form tied to that browse and opened by the ?UPIT button. It records what each query answered so
// that the tests can look after run() has ended.
class Nalozi : public WindowManager {
 public:
  enum { List = 1, Upit, Close };
  // A non-empty previousQuery is set on the browse before the window opens, as if an earlier query
  // were in force.
  Nalozi(fw::FileManager& fm, fw::ErrorClass& errors, fw::IniClass& settings, std::string previousQuery = {})
      : WindowManager("BrowseTNALOG", listWindow(), {}, errors, settings), brw_(*this, List, fm) {
    brw_.addSortOrder(nalogDef().key("PO_BROJU"));
    brw_.addField("TNA:BROJ");
    brw_.addField("TNA:PRIMALAC");
    brw_.setClose(Close);
    if (!previousQuery.empty()) brw_.setQuery(previousQuery);
  }
  BrowseClass& list() { return brw_; }
  QueryForm& form() { return upit_; }
  std::vector<bool> applied;  // askAndApply's answers
  std::vector<std::string> procedureNames;  // the error object's procedure after each query

 protected:
  void takeAccepted(int control) override {
    if (control != Upit) return;
    // Runs the form as a nested window and returns only when it closes: true after OK, false after
    // a cancel, in which case the browse keeps its query.
    applied.push_back(upit_.askAndApply());
    // Read right after the nested window has closed, to see whose name it left behind.
    procedureNames.push_back(errors().procedureName());
  }

 private:
  // Has to be declared before upit_, whose initializer takes a reference to it; members are built
  // in the order of declaration.
  BrowseClass brw_;
  QueryForm upit_{*this, brw_, nalogFields()};
};

// Gives each test a new in-memory database with five records, chosen so that queries overlap: 2
// and 4 both contain "čač" in different case, 1 and 3 share a date, 3 holds an apostrophe, and 5
// has neither amount nor date.
class QueryFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static initializer registers the resolver once for the whole process, although SetUp
    // runs before every test. Without it names such as TNA:IZNOS could not be looked up.
    static const bool resolver = [] {
      addVariableResolver([](std::string_view name) { return resolveField(name, {&nalogDef()}); });
      return true;
    }();
    (void)resolver;
    listWindow();
    db_ = fw::openSqlite(":memory:");
    // The thread gets a plain pointer while db_ keeps ownership, so the pointer has to be cleared
    // before db_ is reset.
    fw::setThreadDatabase(db_.get());
    // The definition may yield several statements, which are run one by one in the order given.
    for (const auto& s : nalogDef().ddl(db_->dialect())) db_->exec(s);
    fm_ = std::make_unique<fw::FileManager>(nalogDef());
    fm_->setErrors(&errors_);
    add(1, "Jugopetrol d.o.o.", 1234.56, fw::dayFromDate(2023, 3, 15));
    add(2, "Čačak promet", 500, fw::dayFromDate(2023, 2, 1));
    add(3, "MC'DONALD", 99.9, fw::dayFromDate(2023, 3, 15));
    add(4, "čačanski sir", 1500, fw::dayFromDate(2023, 4, 20));
    add(5, "Mlekara", 0, 0);
  }
  // Undone in reverse: the file manager first, then the thread's pointer, then the database. The
  // file manager was given the address of errors_, which is declared after fm_ and would be
  // destroyed before it if fm_ were left to the destructor.
  void TearDown() override {
    fm_.reset();
    fw::setThreadDatabase(nullptr);
    db_.reset();
  }
  void add(std::int32_t broj, const char* primalac, double iznos, std::int32_t datum) {
    nalog() = Nalog{broj, primalac, iznos, datum, ""};
    // A failed assertion leaves only this helper, not SetUp; the text caught by the sink says why
    // the insert was refused.
    ASSERT_EQ(fm_->insert(), fw::Result::Ok) << sink_.lastText();
  }
  // Reads the record numbers back from the cells as shown, so it tests what the user sees. BROJ is
  // the first field added to the browse, hence cell 0, and trimming removes any padding from the
  // picture.
  static std::vector<int> numbers(Window& w) {
    std::vector<int> out;
    for (const auto& row : w.at(Nalozi::List).list.cells) out.push_back(std::stoi(fw::trim(row.at(0))));
    return out;
  }

  std::unique_ptr<fw::Database> db_;
  std::unique_ptr<fw::FileManager> fm_;
  // Declared before errors_, which takes its address.
  fw::CaptureSink sink_;
  fw::ErrorClass errors_{&sink_};
  fw::IniClass settings_;
};

struct ExpressionCase {
  const char* name;
  // The row numbers come from the enum above. Rows left out stay empty and add no condition.
  std::vector<std::pair<int, std::string>> typed;  // row, text
  std::string expression;
};

TEST_F(QueryFormTest, TypedRowsGiveTheExpression) {
  // Text without an operator becomes CONTAINS, a trailing star BEGINS, and an operator a
  // comparison through UPPER; numbers and dates without an operator mean equality. "1.234,56"
  // loses its grouping dot and gets a decimal point, giving 1234.56, and "15.3.23" becomes
  // DATE(3,15,2023), month first.
  const std::vector<ExpressionCase> cases = {
      {"text without operator: contains, quote doubled", {{Primalac, "Mc'Donald"}}, "CONTAINS(TNA:PRIMALAC,'Mc''Donald')"},
      {"blanks around the value do not count", {{Primalac, "  zakup  "}}, "CONTAINS(TNA:PRIMALAC,'zakup')"},
      {"exact text", {{Primalac, "=Jugopetrol"}}, "UPPER(TNA:PRIMALAC)=UPPER('Jugopetrol')"},
      {"text begins with", {{Svrha, "97*"}}, "BEGINS(TNA:SVRHA,'97')"},
      {"text compared", {{Primalac, "<> Mlekara"}}, "UPPER(TNA:PRIMALAC)<>UPPER('Mlekara')"},
      {"number with a decimal comma and grouping", {{Iznos, "1.234,56"}}, "TNA:IZNOS=1234.56"},
      {"negative number", {{Iznos, "-5,5"}}, "TNA:IZNOS=-5.5"},
      {"date as typed", {{Datum, "15.3.23"}}, "TNA:DATUM=DATE(3,15,2023)"},
      {"comparisons joined by AND in the order of the rows",
       {{Broj, "<>7"}, {Iznos, ">= 1000"}, {Datum, "<31.12.2023"}},
       "TNA:IZNOS>=1000 AND TNA:DATUM<DATE(12,31,2023) AND TNA:BROJ<>7"},
      {"operators written the other way round", {{Broj, "=>10"}, {Iznos, "=<2"}}, "TNA:IZNOS<=2 AND TNA:BROJ>=10"},
      {"an operator alone compares with the empty value", {{Primalac, "="}, {Datum, "="}}, "TNA:PRIMALAC='' AND TNA:DATUM=0"},
      {"a lone star sets no condition", {{Svrha, "*"}}, ""},
      {"empty form", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowManager owner("BrowseTNALOG", listWindow(), {}, errors_, settings_);
    // A new form for each case, because a form remembers what was typed. It has no list behind it,
    // so only ask() can be used here.
    QueryForm form(owner, nalogFields());
    Headless ui;
    ui.on("UPIT");
    // These calls only add steps to the script for "UPIT"; they are played when ask() opens the
    // window below.
    for (const auto& [row, text] : c.typed) ui.type(QueryForm::entry(row), text);
    ui.press(QueryForm::OkButton);
    std::optional<std::string> e = form.ask();
    ASSERT_TRUE(ui.ok()) << ui.report();
    // An empty form still returns a value, the empty string; no value at all would mean a cancel.
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(*e, c.expression);
    EXPECT_EQ(form.expression(), c.expression);
    EXPECT_TRUE(ui.messages.empty());
  }
}

TEST_F(QueryFormTest, TheFormShowsOneRowPerFieldAndRemembersWhatWasTyped) {
  WindowManager owner("BrowseTNALOG", listWindow(), {}, errors_, settings_);
  // The second field gets no label, so its prompt falls back to the field name without the prefix,
  // "IZNOS:".
  QueryForm form(owner, {queryField("TNA:PRIMALAC", "Primalac"), queryField("TNA:IZNOS")});
  Headless ui;
  ui.on("UPIT")
      .check([](Window& w) {
        EXPECT_EQ(w.at(QueryForm::prompt(1)).text, "Primalac:");
        EXPECT_EQ(w.at(QueryForm::prompt(2)).text, "IZNOS:");
        EXPECT_FALSE(w.at(QueryForm::entry(2)).hidden);
        // Rows beyond the number of fields exist in the window but are hidden, prompt and entry
        // alike.
        EXPECT_TRUE(w.at(QueryForm::prompt(3)).hidden);
        EXPECT_TRUE(w.at(QueryForm::entry(3)).hidden);
        EXPECT_EQ(w.focus, QueryForm::entry(1));
      })
      .type(QueryForm::entry(1), "sir")
      .type(QueryForm::entry(2), ">10")
      .press(QueryForm::OkButton);
  ui.on("UPIT")  // opened again: the last query is there
      .check([](Window& w) {
        EXPECT_EQ(w.at(QueryForm::entry(1)).screen, "sir");
        EXPECT_EQ(w.at(QueryForm::entry(2)).screen, ">10");
      })
      .type(QueryForm::entry(1), "promenjeno")
      .press(QueryForm::CancelButton);
  ui.on("UPIT")  // a cancelled change is not remembered; "Očisti" empties the rows
      .check([](Window& w) { EXPECT_EQ(w.at(QueryForm::entry(1)).screen, "sir"); })
      .press(QueryForm::ClearButton)
      .check([](Window& w) {
        EXPECT_EQ(w.at(QueryForm::entry(1)).screen, "");
        EXPECT_EQ(w.at(QueryForm::entry(2)).screen, "");
      })
      .press(QueryForm::OkButton);
  // Each ask() plays the next "UPIT" script from above: this one OK with text, the next one the
  // cancel, the third the cleared form.
  EXPECT_EQ(form.ask(), std::optional<std::string>("CONTAINS(TNA:PRIMALAC,'sir') AND TNA:IZNOS>10"));
  EXPECT_EQ(form.ask(), std::nullopt);
  EXPECT_EQ(form.expression(), "CONTAINS(TNA:PRIMALAC,'sir') AND TNA:IZNOS>10") << "a cancel keeps the last query";
  // Clearing and pressing OK is a real answer, an empty expression, and so differs from the cancel
  // two lines up.
  EXPECT_EQ(form.ask(), std::optional<std::string>(""));
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(ui.opened, (std::vector<std::string>{"UPIT", "UPIT", "UPIT"}));
  form.clear();
  // There is still one value per field after clearing, not an empty vector.
  EXPECT_EQ(form.values(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(form.expression(), "");
}

struct ListCase {
  const char* name;
  std::vector<std::pair<int, std::string>> typed;
  std::vector<int> rows;
};

// Takes the whole path from typed text through the expression and the database to the cells of the
// list. For "<=500" with ">1.1.23" the amount lets through 2, 3 and 5, and the date then drops 5,
// whose day number is 0, leaving 2 and 3.
TEST_F(QueryFormTest, TheAppliedQueryListsExactlyTheMatchingRows) {
  const std::vector<ListCase> cases = {
      {"contains, any case, with č and Č", {{Primalac, "čač"}}, {2, 4}},
      {"contains in capitals", {{Primalac, "ČAČ"}}, {2, 4}},
      {"exact text in another case", {{Primalac, "=čačak PROMET"}}, {2}},
      {"a quote in the text", {{Primalac, "mc'd"}}, {3}},
      {"begins with", {{Primalac, "jugo*"}}, {1}},
      {"number above, with grouping", {{Iznos, ">1.000,00"}}, {1, 4}},
      {"number with decimals", {{Iznos, "1234,56"}}, {1}},
      {"date", {{Datum, "15.3.23"}}, {1, 3}},
      {"several rows together", {{Iznos, "<=500"}, {Datum, ">1.1.23"}}, {2, 3}},
      {"no date", {{Datum, "="}}, {5}},
      {"nothing matches", {{Primalac, "nema ga"}}, {}},
      {"empty form lists everything", {}, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new procedure for each case, so no query is carried over from the one before.
    Nalozi proc(*fm_, errors_, settings_);
    Headless ui;
    ui.on("NALOZI").press(Nalozi::Upit);
    ui.on("UPIT");
    for (const auto& [row, text] : c.typed) ui.type(QueryForm::entry(row), text);
    ui.press(QueryForm::OkButton);
    std::vector<int> shown;
    // The second part for "NALOZI" goes on in the same list window after the form has closed. The
    // numbers are copied out here, while the window is open, and compared after run().
    ui.on("NALOZI").check([&](Window& w) { shown = numbers(w); }).close();
    proc.run();
    ASSERT_TRUE(ui.ok()) << ui.report();
    EXPECT_EQ(shown, c.rows) << proc.list().query();
    EXPECT_EQ(proc.applied, std::vector<bool>{true});
    EXPECT_TRUE(sink_.empty()) << sink_.lastText();
  }
}

// Starts from a list already limited to numbers above 2 and cancels twice, by the button and by
// the close box; the rows shown must be the same three after each.
TEST_F(QueryFormTest, CancelLeavesTheListsQueryAsItWas) {
  Nalozi proc(*fm_, errors_, settings_, "TNA:BROJ>2");
  Headless ui;
  ui.on("NALOZI").check([](Window& w) { EXPECT_EQ(numbers(w), (std::vector<int>{3, 4, 5})); }).press(Nalozi::Upit);
  ui.on("UPIT").type(QueryForm::entry(Primalac), "čač").press(QueryForm::CancelButton);
  ui.on("NALOZI").check([](Window& w) { EXPECT_EQ(numbers(w), (std::vector<int>{3, 4, 5})); }).press(Nalozi::Upit);
  ui.on("UPIT").type(QueryForm::entry(Primalac), "čač").close();  // the close box cancels too
  ui.on("NALOZI").check([](Window& w) { EXPECT_EQ(numbers(w), (std::vector<int>{3, 4, 5})); }).close();
  proc.run();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(proc.applied, (std::vector<bool>{false, false}));
  EXPECT_EQ(proc.list().query(), "TNA:BROJ>2");
  // The query given to the list beforehand does not count as the form's own, and neither cancelled
  // text became one.
  EXPECT_EQ(proc.form().expression(), "");
  // The nested form leaves the list's name on the error object for the list's own messages.
  EXPECT_EQ(proc.procedureNames, (std::vector<std::string>{"BrowseTNALOG", "BrowseTNALOG"}));
}

TEST_F(QueryFormTest, ABadValueIsReportedAndTheFormStaysOpen) {
  Nalozi proc(*fm_, errors_, settings_);
  Headless ui;
  ui.on("NALOZI").press(Nalozi::Upit);
  ui.on("UPIT")
      .type(QueryForm::entry(Primalac), "čač")
      .type(QueryForm::entry(Iznos), "12a")
      .press(QueryForm::OkButton)
      .check([&](Window& w) {
        // An assertion inside this lambda leaves just the lambda; it guards the access to
        // messages[0] below.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find("Iznos"), std::string::npos) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find("12a"), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(w.focus, QueryForm::entry(Iznos));
      })
      .type(QueryForm::entry(Datum), "32.1.23")
      .type(QueryForm::entry(Iznos), "1500")
      .press(QueryForm::OkButton)
      .check([&](Window& w) {
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_NE(ui.messages[1].text.find("Datum"), std::string::npos) << ui.messages[1].text;
        EXPECT_EQ(w.focus, QueryForm::entry(Datum));
      })
      .type(QueryForm::entry(Datum), "")
      .press(QueryForm::OkButton);
  // Records 2 and 4 contain "čač", but only 4 has the amount 1500. The emptied date row sets no
  // condition.
  ui.on("NALOZI").check([](Window& w) { EXPECT_EQ(numbers(w), (std::vector<int>{4})); }).close();
  proc.run();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(proc.list().query(), "CONTAINS(TNA:PRIMALAC,'čač') AND TNA:IZNOS=1500");
}

TEST_F(QueryFormTest, ThePlacementIsKeptUnderTheListsNameBesideTheListsOwn) {
  // The form's keys carry the prefix "Upit" inside the list's section, so two windows can keep
  // their places under one procedure name.
  settings_.update("BrowseTNALOG", "UpitXPos", "40");
  settings_.update("BrowseTNALOG", "UpitYPos", "30");
  settings_.update("BrowseTNALOG", "UpitWidth", "400");
  settings_.update("BrowseTNALOG", "UpitHeight", "350");
  Nalozi proc(*fm_, errors_, settings_);
  Headless ui;
  ui.on("NALOZI").press(Nalozi::Upit);
  ui.on("UPIT")
      .check([](Window& w) {
        EXPECT_EQ(w.placement.width, 400);
        EXPECT_EQ(w.placement.x, 40);
        // Changes the window as a user would; the new width has to reach the settings when the
        // form closes.
        w.placement.width = 420;  // the user widens the form
      })
      .press(QueryForm::OkButton);
  ui.on("NALOZI").close();
  proc.run();
  ASSERT_TRUE(ui.ok()) << ui.report();
  EXPECT_EQ(settings_.fetch("BrowseTNALOG", "UpitWidth"), std::optional<std::string>("420"));
  auto own = settings_.fetchWindow("BrowseTNALOG");
  ASSERT_TRUE(own.has_value());
  // The list must still have the width of its resource: neither the stored 400 nor the new 420 may
  // end up in its own placement.
  EXPECT_EQ(own->width, listWindow().at.w) << "the list's own placement is not the form's";
}

TEST_F(QueryFormTest, FieldsAreCheckedWhenTheFormIsMade) {
  WindowManager owner("BrowseTNALOG", listWindow(), {}, errors_, settings_);
  // The name is checked as soon as the field is described, before any form exists.
  EXPECT_THROW(queryField("TNA:NEMA"), std::invalid_argument);
  EXPECT_THROW(QueryForm(owner, std::vector<QueryField>{}), std::invalid_argument);
  // One field more than the window has room for; the vector holds MaxFields + 1 copies of the same
  // field.
  EXPECT_THROW(QueryForm(owner, std::vector<QueryField>(QueryForm::MaxFields + 1, queryField("TNA:BROJ"))),
               std::invalid_argument);
  QueryForm form(owner, nalogFields());
  // This form was made without a list, so there is nothing to apply an expression to.
  EXPECT_THROW(form.askAndApply(), std::logic_error);
  // A list's form without fields of its own offers every field of the list's table.
  BrowseClass list(owner, 1, *fm_);
  QueryForm all(owner, list);
  // Here the fields come in the table's order, BROJ, PRIMALAC, IZNOS, DATUM, SVRHA, so index 3 is
  // the date and index 2 the amount.
  ASSERT_EQ(all.fields().size(), nalogDef().fields.size());
  EXPECT_EQ(all.fields()[3].use, "TNA:DATUM");
  EXPECT_EQ(all.fields()[3].type, fw::FieldType::Date);
  EXPECT_EQ(all.fields()[2].picture, "n-17.2");
}

}  // namespace
