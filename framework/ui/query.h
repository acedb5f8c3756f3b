// QUERYFORMCLASS: query by example over the fields of a list. The form "UPIT" shows one row per
// field, a caption and an entry; what the user types becomes an expression of the filter language
// (framework/data/filter.h), the conditions of the filled rows joined by AND. The caller applies it
// with BrowseClass::setQuery, and may carry the text to other procedures in a text global.
//
//   QueryForm upit_{*this, brw_, {queryField("VIR:P1", "Primalac"), queryField("VIR:IZNOS", "Iznos")}};
//   void takeAccepted(int control) override { if (control == ButtonUpit) upit_.askAndApply(); }
//
// What may be typed into a row (blanks around the value do not count; an empty row sets no
// condition):
//
//   field     typed          condition                          meaning
//   text      zakup          CONTAINS(VIR:S1,'zakup')           holds the text, any case
//   text      97*            BEGINS(VIR:S1,'97')                begins with it, any case
//   text      =Jugopetrol    UPPER(VIR:P1)=UPPER('Jugopetrol')  exactly this, any case
//   text      <> > < >= <=   UPPER(VIR:P1)<>UPPER('...')        compared without regard to case
//   number    1.234,56       VIR:IZNOS=1234.56                  equal (the field's picture reads it)
//   number    >= 1000        VIR:IZNOS>=1000                    = <> > < >= <= as written
//   date      15.3.23        VIR:DATUM=DATE(3,15,2023)          that day; the operators as for numbers
//   any       =              VIR:P1='' / VIR:IZNOS=0            an operator alone compares with the
//                                                               empty value: blank, zero, no date
//
// Numbers are read as a bookkeeper types them (1234,56 1.234,56 1234.56, by the field's picture);
// dates as 15.3.23, 15.3.2023, 15/3/23. A value that cannot be read keeps the form open with a
// message that names the field. Quotes in a text are doubled in the expression.
//
// The form remembers what was typed while the object lives, so opening it again shows the last
// query. Its window placement is kept in the settings under the list's procedure name.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/schema.h"
#include "framework/ui/windowmanager.h"

namespace fw::ui {

class BrowseClass;

struct QueryField {
  std::string use;      // the field as the filter language names it: "VIR:P1"
  std::string caption;  // the row's prompt: "Primalac"
  FieldType type = FieldType::Text;
  std::string picture;  // how a typed number or date is read; empty: by the type
};

// A field of a table that the window runtime knows (resolveVariable), with its type and picture
// from the table's declaration; the caption is the field's name when none is given. Throws
// std::invalid_argument for a name that is no field of a table.
QueryField queryField(std::string use, std::string caption = {});

// A typed value that cannot be read for its field; what() is the Serbian message.
class QueryValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The condition of one row by the rules above: "" for an empty row. Throws QueryValueError.
std::string queryCondition(const QueryField& field, std::string_view typed);

class QueryForm {
 public:
  static constexpr int MaxFields = 16;
  // Controls of the form: row r (from 1) has its prompt and its entry, then come the buttons.
  static constexpr int prompt(int row) { return 2 * row - 1; }
  static constexpr int entry(int row) { return 2 * row; }
  enum { OkButton = 2 * MaxFields + 1, CancelButton, ClearButton, Hint };

  // The form of a procedure over the given fields (at most MaxFields; else std::invalid_argument).
  QueryForm(WindowManager& owner, std::vector<QueryField> fields);
  // The form of a list: the given fields, or every field of the list's table when none are given.
  QueryForm(WindowManager& owner, BrowseClass& list, std::vector<QueryField> fields = {});

  // Opens the form: the expression on "U redu" (possibly "" when every row is empty), nothing when
  // the form is cancelled.
  std::optional<std::string> ask();
  // Asks and sets the list's query; false when cancelled or when the list refuses the expression
  // (reported). Throws std::logic_error for a form made without a list.
  bool askAndApply();

  // The last expression given by "U redu" ("" before any).
  const std::string& expression() const { return expression_; }
  // Forgets what was typed and the expression.
  void clear();

  const std::vector<QueryField>& fields() const { return fields_; }
  // What is typed in the rows, one text per field.
  const std::vector<std::string>& values() const { return values_; }

 private:
  WindowManager& owner_;
  BrowseClass* list_ = nullptr;
  std::vector<QueryField> fields_;
  std::vector<std::string> values_;
  std::string expression_;
};

}  // namespace fw::ui
