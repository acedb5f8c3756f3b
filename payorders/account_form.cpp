// AccountForm: the one form behind UpdateRPOVER and UnosDuzRacuna.
#include "payorders/account_form.h"

#include "payorders/checks.h"
#include "payorders/creditors.h"
#include "payorders/debtor_accounts.h"
#include "payorders/module.h"

namespace pavren {

using namespace fw::ui;

namespace {
namespace form = update_rpover;
// AccountForm and defineAccountForm use the update_rpover numbers for both windows, so a control
// added to or moved in just one of the two enums has to stop the build here. The int{} conversions
// let values of two different enum types be compared.
static_assert(int{form::Racun} == int{unos_duz_racuna::Racun} && int{form::Ok} == int{unos_duz_racuna::Ok} &&
                  int{form::Cancel} == int{unos_duz_racuna::Cancel} && int{form::Help} == int{unos_duz_racuna::Help},
              "both account forms number their controls alike");
}  // namespace

// The field name serves twice: "RPO:RACUN" binds the entry and, with a question mark in front,
// becomes its equate "?RPO:RACUN". Each caller keeps the result in a static, so a window is
// defined once.
const WindowResource& defineAccountForm(const AccountFormSpec& s) {
  using namespace form;
  return defineWindow(s.group, s.name, s.title)
      .size(196, 68)
      .add(CurrentTab, sheet("?CurrentTab").place(4, 4, 188, 40))
      .add(Tab1, tab("?Tab:1", "General").in(CurrentTab))
      .add(PromptRacun, prompt(s.prompt).in(Tab1).place(10, 22, 36, 10))
      .add(Racun, entry("?" + s.field, s.field, "s20").in(Tab1).place(50, 22, 100, 10))
      .add(Ok, button("?OK", "&OK").isDefault().noEnterMove().place(86, 48, 50, 16))
      .add(Cancel, button("?CANCEL", "&Cancel").noEnterMove().place(140, 48, 50, 16))
      .add(Help, button("?HELP", "&Help").hidden().noEnterMove())
      .help(s.help)
      .done();
}

// The field index comes from the entry's own binding: "RPO:RACUN" less the prefix "RPO" and its
// colon leaves "RACUN", which is looked up in the table. The window and the table passed in must
// therefore share a prefix.
AccountForm::AccountForm(const ProcedureWindow& procedure, fw::FileManager& table)
    : FormManager(procedure, {table}, pavren::errors(), pavren::settings(), table, form::Ok,
                  form::Cancel, TitleStyle::TableName),
      field_(table.def().fieldOf(procedure.window.control(form::Racun).use.substr(table.def().prefix.size() + 1))) {}

// The value is read from the record buffer by index, so one check serves both tables. When the
// user declines to keep a faulty number, the cursor returns to the entry.
bool AccountForm::validate() {
  if (keepDespiteControlNumber(dormat::Checked::Account, fw::toText(file().def().get(field_)))) return true;
  select(form::Racun);
  return false;
}

// Other requests than view, insert and change keep the resource's title.
bool AccountForm::confirmDelete() {
  setTitle(resource().title);
  return FormManager::confirmDelete();
}

}  // namespace pavren
