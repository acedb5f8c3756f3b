// Form behaviour: a window that inserts, changes, deletes or views one record of a table.
// The request decides the title, how the record is primed or fetched, read-only entries in view
// mode, and what OK does; history keys recall a field from the last saved record.
#pragma once
#include <vector>

#include "framework/core/keys.h"
#include "framework/data/filemanager.h"
#include "framework/ui/windowmanager.h"

namespace fw::ui {

// How a form's title names the request.
enum class TitleStyle {
  Record,     // "View Record", "Record Will Be Added", "Record Will Be Changed"
  TableName,  // "View Record", "Adding a NAZIVI Record", "Changing a NAZIVI Record"
};

std::string formTitle(TitleStyle style, std::uint8_t request, const std::string& table);

class FormManager : public WindowManager {
 public:
  FormManager(std::string procedure, const WindowResource& window, TableSet tables, ErrorClass& errors,
              IniClass& settings, FileManager& file, int okControl, int cancelControl, TitleStyle style);
  FormManager(const ProcedureWindow& procedure, TableSet tables, ErrorClass& errors, IniClass& settings,
              FileManager& file, int okControl, int cancelControl, TitleStyle style)
      : FormManager(procedure.name, procedure.window, std::move(tables), errors, settings, file, okControl,
                    cancelControl, style) {}

  FileManager& file() { return file_; }
  bool viewOnly() const { return request == REQ_VIEW; }
  // Ctrl+H recalls a field's last saved value in every form; a form adds a key of its own (the
  // order form keeps the keypad's plus), which then no longer types its character.
  void addHistoryKey(int key);
  bool historyKey(int code) const;

 protected:
  bool init() override;
  bool takeEvent(const Event& e) override;
  // A new record's first values (the record is as the caller left it: a list sets its range fields).
  virtual void primeFields() {}
  // Before the record is written; false keeps the form open.
  virtual bool validate() { return true; }
  // OK: the entries into the record, validate, write; a refused write keeps the form open.
  virtual void takeCompleted();
  // Writes the record: a new one is inserted, an existing one changed; failures are reported. A
  // form that must do more around the write (a number someone else took meanwhile) overrides it;
  // anything but Ok keeps the form open.
  virtual Result write();
  // Asked before a delete request is carried out; false leaves the record as it is. The default
  // refuses a record that restricting relations keep, counting what keeps it, and otherwise asks
  // the user to confirm, saying first how many related records go with it.
  virtual bool confirmDelete();
  // Recalls the field of a control from the last saved record of this table.
  void recallHistory(int control);

 private:
  FileManager& file_;
  std::vector<int> historyKeys_{CtrlH};
  int ok_, cancel_;
  TitleStyle style_;
};

}  // namespace fw::ui
