// FILEDROPCLASS: a drop list filled from a table. Each item shows fields of a row; choosing an
// item sets the control's use variable from a field of that row and loads the row into the
// table's buffer.
//
//   FileDrop racuni_{*this, DropRacun, dormat::RAC_FM(), "RAC:RACUN"};  // the control uses VIR:RACUND
//   racuni_.setOrder(dormat::RAC_DEF().key("PO_RACUNU"));
//   racuni_.addRange([] { return fw::Value{dormat::FIR().SIFRA}; });   // the accounts of one firm
//   racuni_.addField("RAC:RACUN");
//   racuni_.addField("RAC:BANKA");
//
// The list is read in the order within the range and filter whenever the window is reset with
// force or the range's values have changed. An item shows its fields with the pictures of the
// control's list format (column n for field n) or else of the fields' declarations, joined by two
// blanks. A bound value that is no item's value is still shown as it is: an order keeps the account
// it was written with even when that account is gone from the table.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/data/view.h"
#include "framework/ui/listformat.h"
#include "framework/ui/windowmanager.h"

namespace fw::ui {

class FileDrop : public EventHandler {
 public:
  // `valueField` names the field of `table` ("RAC:RACUN") whose value the control's use variable
  // takes. Throws std::invalid_argument for a field the table does not have.
  FileDrop(WindowManager& wm, int dropControl, FileManager& table, std::string valueField);

  View& view() { return view_; }
  void setOrder(const KeyDef& key) { view_.setOrder(key); }
  // Range on the leading components of the order, computed at every refill.
  void addRange(std::function<Value()> value) { range_.push_back(std::move(value)); }
  // Filter in the filter language; throws FilterError.
  void setFilter(std::string expression) { view_.setFilter(expression); }
  // A field an item shows, in column order; without any the item shows the value field. Throws
  // std::invalid_argument for a field the table does not have.
  void addField(std::string use);

  // Reads the items again.
  void refill();
  const std::vector<View::Row>& rows() const { return rows_; }
  const std::vector<std::string>& items() const { return items_; }
  // The item whose value the use variable holds (from 1), 0 when none has it.
  int current() const;

  bool takeEvent(const Event& e) override;
  void refresh(bool force) override;
  void closing() override;

 private:
  int fieldOf(const std::string& use) const;
  std::string itemText(const View::Row& row) const;
  int itemOfValue(const Value& v) const;
  int itemOfText(const std::string& text) const;
  void attach();
  void show();

  WindowManager& wm_;
  int control_;
  FileManager& table_;
  View view_;
  int valueField_;
  std::vector<int> fields_;
  std::vector<std::function<Value()>> range_;
  std::vector<Value> rangeValues_;
  ListFormat format_;
  std::vector<View::Row> rows_;
  std::vector<std::string> items_;
  std::vector<Value> values_;
  Binding variable_;      // the use variable itself
  bool attached_ = false; // the control's binding goes through this list for the current window
  bool filled_ = false;
};

}  // namespace fw::ui
