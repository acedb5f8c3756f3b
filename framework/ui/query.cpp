/*
 * Turns what the user types into a form of field rows into one expression of the filter language.
 * A single window resource with the maximum number of rows serves every form; captions, texts and
 * visibility are filled in when it opens. On OK each row passes through queryCondition(), and the
 * conditions that are not empty are joined by AND; a value that cannot be read keeps the form open
 * at its row. QueryForm takes over the typed texts and the expression only after a completed
 * response, and askAndApply() then hands the expression to the list.
 */
#include "framework/ui/query.h"

#include <string_view>

#include "framework/core/daynum.h"
#include "framework/core/picture.h"
#include "framework/core/text.h"
#include "framework/ui/binding.h"
#include "framework/ui/browse.h"
#include "framework/ui/frontend.h"

namespace fw::ui {

namespace {

constexpr const char* kGroup = "framework$query";
constexpr const char* kWindow = "UPIT$QUERYWINDOW";
constexpr int kValueChars = 80;

// Names the row's local variable and, with '?' in front, its entry's equate. The resource and
// QueryWindow must both build the name here, or the form would fill variables its entries do not
// show.
std::string localName(int row) { return "UPIT" + std::to_string(row); }

// One row per field: its caption and its entry; the rows a form does not use are hidden.
const WindowResource& queryWindow() {
  // The static reference runs the builder once; a second done() for the same group and name would
  // throw.
  static const WindowResource& w = []() -> const WindowResource& {
    constexpr int rowHeight = 16;
    // With 16 rows of 16 units the buttons start at 268 and the window is 312 high.
    const int buttons = 12 + rowHeight * QueryForm::MaxFields;
    WindowBuilder b(kGroup, kWindow, "UPIT");
    b.size(320, buttons + 44);
    b.help("Upit po primeru: za polja liste upišite šta tražite, i lista prikazuje samo redove koji to zadovoljavaju; "
           "prazno polje ne ograničava ništa.\n"
           "Tekst: deo teksta bilo gde, početak* za tekst koji tako počinje, =tekst za tačno taj tekst.\n"
           "Brojevi i datumi: =, <>, <, >, <= ili >= ispred vrednosti (>1000, <=31.03.23).\n"
           "Enter, strelica nadole i Tab: sledeće polje; strelica nagore i Shift+Tab: prethodno.\n"
           "„U redu“ primenjuje upit, „Očisti“ briše sve uslove, „Poništi“ i Esc odustaju.");
    for (int r = 1; r <= QueryForm::MaxFields; ++r) b.local(localName(r), FieldType::Text, kValueChars);
    // Each pass must add exactly a prompt and then an entry: QueryForm computes their numbers as
    // 2r-1 and 2r, so row 3 has controls 5 and 6. The buttons follow as 33, 34 and 35. These calls
    // give no number to be checked, so an extra control here would shift everything after it
    // without an exception.
    for (int r = 1; r <= QueryForm::MaxFields; ++r) {
      const int y = 8 + rowHeight * (r - 1);
      b.add(prompt("").place(8, y, 110, 10));
      b.add(entry("?" + localName(r), localName(r), "s" + std::to_string(kValueChars)).place(122, y, 190, 10));
    }
    b.add(button("?OK", "&U redu").isDefault().withIcon("WAOK.ICO").place(140, buttons, 54, 16));
    b.add(button("?CANCEL", "&Poništi").withIcon("WACANCEL.ICO").place(198, buttons, 54, 16));
    b.add(button("?CLEAR", "&Očisti").place(256, buttons, 54, 16));
    b.add(label("Tekst: deo teksta, početak*, =tačno. Brojevi i datumi: = <> < > <= >=").place(8, buttons + 22, 304, 10));
    return b.done();
  }();
  return w;
}

// Only queues the definer during static initialization; the window is built when resources are
// first looked up or a form is opened.
[[maybe_unused]] const bool resources = fw::ui::declareResources([] { queryWindow(); });

// Makes a literal of the filter language: O'Neil becomes 'O''Neil', so a quote in the text cannot
// end it early.
std::string quoted(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// The operator in front of a typed value, as the filter language writes it, and the value.
struct Typed {
  std::string op;
  std::string value;
};

Typed splitOperator(std::string_view typed) {
  const std::string t = trim(typed);
  // The first matching prefix wins, so the two-character operators must come before the single
  // ones; otherwise ">=1000" would split into ">" and "=1000". The spellings =>, =< and != are
  // rewritten to the forms the filter language uses.
  static const std::pair<std::string_view, std::string_view> ops[] = {
      {">=", ">="}, {"<=", "<="}, {"<>", "<>"}, {"=>", ">="}, {"=<", "<="}, {"!=", "<>"},
      {"=", "="},   {">", ">"},   {"<", "<"}};
  for (const auto& [written, op] : ops)
    if (t.rfind(written, 0) == 0) return {std::string(op), trim(std::string_view(t).substr(written.size()))};
  return {"", t};
}

// The field's own picture is used only when it is a number picture; otherwise one is chosen by
// type, with decimals for Real alone.
std::string numberPicture(const QueryField& f) {
  if (!f.picture.empty() && parsePicture(f.picture).kind == Picture::Kind::Number) return f.picture;
  return f.type == FieldType::Real ? "n-25.8" : "n-18";
}

std::string datePicture(const QueryField& f) {
  if (!f.picture.empty() && parsePicture(f.picture).kind == Picture::Kind::Date) return f.picture;
  return "D6";
}

std::string fieldName(const QueryField& f) { return f.caption.empty() ? f.use : f.caption; }

}  // namespace

// Any name that does not resolve to a table with a field index is refused, since type and picture
// come from the table's declaration.
QueryField queryField(std::string use, std::string caption) {
  std::optional<Binding> b = resolveVariable(use);
  if (!b || !b->table || b->field < 0) throw std::invalid_argument("\"" + use + "\" is not a field of a table");
  const FieldDef& f = b->table->fields[static_cast<std::size_t>(b->field)];
  QueryField q;
  q.caption = caption.empty() ? f.name : std::move(caption);
  q.use = std::move(use);
  q.type = f.type;
  q.picture = f.picture;
  return q;
}

// Splits off the operator first, then writes the condition by type: text, date, and everything
// else as a number. Input of blanks alone is trimmed to nothing and yields no condition.
std::string queryCondition(const QueryField& f, std::string_view typed) {
  Typed t = splitOperator(typed);
  if (t.op.empty() && t.value.empty()) return "";
  if (f.type == FieldType::Text) {
    if (t.op.empty()) {
      // The value has at least one character here, because an empty one without an operator
      // returned above. Only trailing asterisks are special; "97 *" gives the prefix 97, a lone
      // "*" gives no condition, and an asterisk elsewhere stays part of the searched text.
      if (t.value.back() == '*') {
        std::string head = t.value;
        while (!head.empty() && head.back() == '*') head.pop_back();
        head = trimRight(head);
        return head.empty() ? std::string() : "BEGINS(" + f.use + "," + quoted(head) + ")";
      }
      return "CONTAINS(" + f.use + "," + quoted(t.value) + ")";
    }
    // An operator without a value compares with blank, so "<>" finds the rows where the field is
    // filled.
    if (t.value.empty()) return f.use + t.op + "''";
    return "UPPER(" + f.use + ")" + t.op + "UPPER(" + quoted(t.value) + ")";
  }
  if (t.op.empty()) t.op = "=";
  if (f.type == FieldType::Date) {
    // Day 0 stands for no date and is reached only by an operator alone; a typed value must give a
    // positive day.
    DayNumber day = 0;
    if (!t.value.empty()) {
      std::optional<Value> v = parse(t.value, datePicture(f));
      if (!v || toInt(*v) <= 0)
        throw QueryValueError("U polju „" + fieldName(f) + "“ vrednost „" + t.value + "“ nije datum (upišite na primer 15.3.23).");
      day = static_cast<DayNumber>(toInt(*v));
    }
    if (day == 0) return f.use + t.op + "0";
    const CivilDate c = dateFromDay(day);
    // DATE takes month, day, year, so 31.12.2024 becomes DATE(12,31,2024).
    return f.use + t.op + "DATE(" + std::to_string(c.month) + "," + std::to_string(c.day) + "," + std::to_string(c.year) + ")";
  }
  // Remains 0 when only an operator was typed. Otherwise the parsed value is written, not the
  // typed text, so separators of the picture do not get into the expression.
  Value number = std::int64_t{0};
  if (!t.value.empty()) {
    std::optional<Value> v = parse(t.value, numberPicture(f));
    if (!v) throw QueryValueError("U polju „" + fieldName(f) + "“ vrednost „" + t.value + "“ nije broj (upišite na primer 1.234,56).");
    number = *v;
  }
  return f.use + t.op + toText(number);
}

// ---- the form's window ----

namespace {

class QueryWindow : public WindowManager {
 public:
  // fields_ refers to the caller's vector, which must outlive the window, while the values are
  // copied so that a cancelled form leaves the caller's texts alone. The error object is the
  // owner's; the settings are whatever store the caller passes.
  QueryWindow(WindowManager& owner, const std::vector<QueryField>& fields, const std::vector<std::string>& values,
              IniClass& settings)
      : WindowManager(owner.procedure(), queryWindow(), {}, owner.errors(), settings), fields_(fields), typed_(values) {}

  std::string expression;
  const std::vector<std::string>& typed() const { return typed_; }

 protected:
  // Fits the shared resource to this form: unused rows are hidden, the others get their caption
  // and the text typed last time.
  void ask() override {
    for (int r = 1; r <= QueryForm::MaxFields; ++r) {
      const bool used = r <= static_cast<int>(fields_.size());
      hide(QueryForm::prompt(r), !used);
      hide(QueryForm::entry(r), !used);
      if (!used) continue;
      setText(QueryForm::prompt(r), fieldName(fields_[static_cast<std::size_t>(r - 1)]) + ":");
      local(localName(r)) = typed_[static_cast<std::size_t>(r - 1)];
    }
    select(QueryForm::entry(1));
  }

  void takeAccepted(int control) override {
    switch (control) {
      case QueryForm::OkButton: complete(); break;
      case QueryForm::CancelButton: close(RESP_CANCELLED); break;
      case QueryForm::ClearButton:
        // Empties only the locals behind the entries. typed_ changes on OK alone, so Clear
        // followed by Cancel keeps the previous query.
        for (std::size_t i = 0; i < fields_.size(); ++i) local(localName(static_cast<int>(i + 1))) = std::string();
        display();
        select(QueryForm::entry(1));
        break;
      default: break;
    }
  }

 private:
  // Works on local copies and stores them only when every row has been read, so an error in row 3
  // leaves typed_ and expression as they were.
  void complete() {
    if (!update()) return;  // an entry that does not take its text has said so
    std::vector<std::string> typed;
    std::string expr;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const int row = static_cast<int>(i + 1);
      typed.push_back(toText(local(localName(row))));
      std::string condition;
      try {
        condition = queryCondition(fields_[i], typed.back());
      } catch (const QueryValueError& e) {
        frontEnd().beep();
        message(e.what());
        select(QueryForm::entry(row));
        return;
      }
      if (condition.empty()) continue;
      if (!expr.empty()) expr += " AND ";
      expr += condition;
    }
    typed_ = std::move(typed);
    expression = std::move(expr);
    close(RESP_COMPLETED);
  }

  const std::vector<QueryField>& fields_;
  std::vector<std::string> typed_;
};

// The form's placement sits beside the list's in the list's group of the settings.
std::string placementKey(std::string_view key) { return "Upit" + std::string(key); }

// Gives no placement unless both width and height are stored and positive; a missing position
// counts as 0.
std::optional<WindowPlacement> fetchPlacement(const IniClass& s, const std::string& group) {
  auto w = s.fetch(group, placementKey(keys::Width)), h = s.fetch(group, placementKey(keys::Height));
  if (!w || !h) return std::nullopt;
  WindowPlacement p;
  try {
    p.x = std::stoi(s.fetch(group, placementKey(keys::XPos), "0"));
    p.y = std::stoi(s.fetch(group, placementKey(keys::YPos), "0"));
    p.width = std::stoi(*w);
    p.height = std::stoi(*h);
  } catch (const std::exception&) {
    return std::nullopt;  // a hand-edited value that is no number: the form opens at its own size
  }
  p.maximized = s.fetch(group, placementKey(keys::Maximized), "0") == "1";
  if (p.width <= 0 || p.height <= 0) return std::nullopt;
  return p;
}

bool savePlacement(IniClass& s, const std::string& group, const WindowPlacement& p) {
  bool ok = s.update(group, placementKey(keys::XPos), std::to_string(p.x));
  // The call stands before "&& ok" so that every key is still written after an earlier one has
  // failed.
  ok = s.update(group, placementKey(keys::YPos), std::to_string(p.y)) && ok;
  ok = s.update(group, placementKey(keys::Width), std::to_string(p.width)) && ok;
  ok = s.update(group, placementKey(keys::Height), std::to_string(p.height)) && ok;
  ok = s.update(group, placementKey(keys::Maximized), p.maximized ? "1" : "0") && ok;
  return ok;
}

}  // namespace

QueryForm::QueryForm(WindowManager& owner, std::vector<QueryField> fields) : owner_(owner), fields_(std::move(fields)) {
  if (fields_.empty() || fields_.size() > static_cast<std::size_t>(MaxFields))
    throw std::invalid_argument("a query form has 1 to " + std::to_string(MaxFields) + " fields, not " +
                                std::to_string(fields_.size()));
  // One text per field: QueryWindow indexes both vectors by the same row.
  values_.assign(fields_.size(), std::string());
}

namespace {
// With no fields given, the whole table is taken, so a table with more than MaxFields fields makes
// the constructor throw.
std::vector<QueryField> fieldsOfList(BrowseClass& list, std::vector<QueryField> given) {
  if (!given.empty()) return given;
  const TableDef& def = list.primary().def();
  std::vector<QueryField> all;
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    all.push_back({def.qualified(static_cast<int>(i)), def.fields[i].name, def.fields[i].type, def.fields[i].picture});
  return all;
}
}  // namespace

QueryForm::QueryForm(WindowManager& owner, BrowseClass& list, std::vector<QueryField> fields)
    : QueryForm(owner, fieldsOfList(list, std::move(fields))) {
  list_ = &list;
}

std::optional<std::string> QueryForm::ask() {
  // The nested window manager reads and writes its placement in a store of its own; here it is
  // moved to and from the list's group of the real settings.
  const std::string group = owner_.procedure();
  IniClass scratch;
  if (auto p = fetchPlacement(owner_.settings(), group)) scratch.updateWindow(group, *p);
  // The nested window shares the owner's error object, so the procedure name is kept here and put
  // back after the run.
  const std::string procedureName = owner_.errors().procedureName();
  QueryWindow w(owner_, fields_, values_, scratch);
  const std::uint8_t response = w.run();
  owner_.errors().setProcedureName(procedureName);
  // Done before the response is examined, so a cancelled form also remembers its size and
  // position. A failed save is only a warning and does not discard the query.
  if (auto p = scratch.fetchWindow(group))
    if (!savePlacement(owner_.settings(), group, *p))
      owner_.errors().report("Položaj prozora upita nije sačuvan: " + owner_.settings().lastError(), MsgLevel::Warning);
  if (response != RESP_COMPLETED) return std::nullopt;
  values_ = w.typed();
  expression_ = w.expression;
  return expression_;
}

// An empty expression is a valid answer and is passed to the list too. When the list refuses an
// expression, ask() has already stored the typed texts, so the next opening shows them for
// correction.
bool QueryForm::askAndApply() {
  if (!list_) throw std::logic_error("this query form was made without a list");
  std::optional<std::string> e = ask();
  if (!e) return false;
  try {
    list_->setQuery(*e);
  } catch (const FilterError& x) {
    owner_.errors().report(std::string("Upit nije prihvaćen: ") + x.what());
    return false;
  }
  return true;
}

// Resets the form only; a query already set on the list stays in force.
void QueryForm::clear() {
  values_.assign(fields_.size(), std::string());
  expression_.clear();
}

}  // namespace fw::ui
