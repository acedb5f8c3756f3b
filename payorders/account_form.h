// The form of one bank account, a creditor's (UpdateRPOVER) or the firm's (UnosDuzRacuna): the
// account on one tab, OK and Cancel, the control number checked before the record is written.
#pragma once
#include <string>

#include "framework/data/filemanager.h"
#include "framework/ui/form.h"

namespace pavren {

struct AccountFormSpec {
  std::string group, name, title;  // the resource: "pavren$pavren002", "P59$QUICKWINDOW", "Update the RPOVER File"
  std::string prompt;              // "Racun:"
  std::string field;               // "RPO:RACUN"
  std::string help;
};
// The window of the form; its controls are numbered as update_rpover and unos_duz_racuna name them.
const fw::ui::WindowResource& defineAccountForm(const AccountFormSpec& form);

class AccountForm : public fw::ui::FormManager {
 public:
  AccountForm(const fw::ui::ProcedureWindow& procedure, fw::FileManager& table);

 protected:
  bool validate() override;
  bool confirmDelete() override;

 private:
  int field_;
};

}  // namespace pavren
