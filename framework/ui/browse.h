// BROWSECLASS: a list control over a view, a page at a time. Sort orders chosen by tabs, locators,
// ranges and filters, the update procedure for insert, change, delete and view, select mode, the
// popup menu and the per-user list layouts.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/picture.h"
#include "framework/data/view.h"
#include "framework/ui/formatstore.h"
#include "framework/ui/listformat.h"
#include "framework/ui/windowmanager.h"

namespace fw::ui {

class BrowseClass : public EventHandler {
 public:
  // The list control's resource gives the sort orders and the row fields; a sort key of another
  // table, or one the table does not declare, is a program fault (std::logic_error).
  BrowseClass(WindowManager& wm, int listControl, FileManager& primary);
  ~BrowseClass() override;

  View& view() { return view_; }
  FileManager& primary() { return primary_; }
  int listControl() const { return list_; }

  void addJoin(FileManager& table, std::vector<std::pair<std::string, std::string>> primaryToJoined);
  // Sort orders are numbered from 1 in the order they are added. The locator works on the key's
  // first component after the range (case-insensitive when the key is); on a date it builds up the
  // typed keys into a date, whichever the locator (15.3, 15.3.23, 15.03.2023).
  int addSortOrder(const KeyDef& key, Locator locator = Locator::Step);
  void setSort(int order);
  int sort() const { return sort_; }
  // The selected tab of a sheet chooses the order: tab -> order, any other tab `otherwise`.
  void sortByTabs(int sheet, std::map<int, int> tabToOrder, int otherwise);
  // Range on the leading components of every order: the values are computed each time the range is
  // applied (fields of a parent record in its buffer, for instance).
  void addRange(std::function<Value()> value);
  // Filter in the filter language; throws FilterError.
  void setFilter(std::string expression);
  // A query on top of the filter (from the query form); "" removes it. Throws FilterError. The
  // list is read again from its start.
  void setQuery(std::string expression);
  const std::string& query() const { return query_; }
  // A field whose change refills the list.
  void addResetField(std::function<Value()> value);
  // The values shown in the columns, in column order: fields of the view's tables or locals.
  void addField(std::string use);
  const std::vector<std::string>& fields() const { return fields_; }
  void setIcons(std::vector<std::string> files);
  // Per row, after the row is in the buffers: computed locals and icons (setIcon).
  std::function<void()> onRow;
  void setIcon(int column, int icon);
  // In onRow: the row's text in a colour of its own (0xRRGGBB), a row that needs attention.
  void setRowColour(int rgb) { rowColour_ = rgb; }
  // After every refill: enabling rules and whatever else the page itself needs.
  std::function<void()> onRefill;
  // After a refill once the page is shown: the totals over the whole range, which may take a
  // while over many rows (the front end shows a wait cursor meanwhile).
  std::function<void()> onTotals;

  // Insert, change, delete and view go through procedure `number` of the window with the request;
  // the controls are the (usually hidden) buttons that stand for them (0: none).
  void setUpdate(int number, int insertControl, int changeControl, int deleteControl, int viewControl = 0);
  // The same through the form the window calls (WindowManager::setCalls), named rather than numbered.
  void setUpdate(Export form, int insertControl, int changeControl, int deleteControl, int viewControl = 0);
  void setSelect(int selectControl);
  // The close button; closing the list completes it, or cancels it when it was opened to select.
  void setClose(int closeControl) { close_ = closeControl; }
  // Buttons that are disabled while the list is empty.
  void disableWhenEmpty(std::vector<int> controls);
  // A popup item that mirrors a button: shown, hidden, enabled and pressed with it. The list
  // control's resource names its mirrors; this adds one more.
  void addPopup(std::string text, int mirrors);
  // List layouts: application, procedure and the layout number of each sort order.
  void setLayouts(std::string application, std::map<int, int> orderToLayout = {});
  void setHeaderSorting(bool on) { headerSorting_ = on; }
  // The columns (from 1) whose totals the list shows under it; its spreadsheet gets a total row
  // of them.
  void setTotalColumns(std::vector<int> columns) { totalColumns_ = std::move(columns); }
  // Every row of the list's range in its current order, with its columns, to a spreadsheet (.xlsx,
  // or CSV for a name ending in ".csv"); false with `error` set. The popup's "Izvoz u tabelu…"
  // asks for the name and calls it.
  bool exportTo(const std::string& path, std::string& error, int* rows = nullptr);
  // Rows are inserted, changed and deleted inside the list instead of through a form: Enter saves
  // the row, Esc gives it up, Up and Down save it and move on; a delete asks first.
  void setEditInPlace(int insertControl = 0, int changeControl = 0, int deleteControl = 0);
  bool editing() const { return editRow_ >= 0; }
  // Before a row edited in place is written, with its cells in the record buffer: false keeps the
  // row in editing (the check has told the user why).
  std::function<bool()> onSaveRow;

  bool empty() const { return page_.empty(); }
  const std::vector<View::Row>& page() const { return page_; }
  int selected() const { return selected_; }
  // Puts the highlighted row into the record buffers; false when the list is empty.
  bool loadSelected();
  // Runs the update procedure with a request for the highlighted row (or a new one).
  std::uint8_t ask(std::uint8_t request);
  // Re-reads the list keeping the highlighted row where it still exists; a row that is gone gives
  // its place to the one that followed it (the one before when it was the last).
  void refill();
  // Positions the list on the record in the buffers (after a form saved it).
  void positionOnBuffer();

  bool takeEvent(const Event& e) override;
  void refresh(bool force) override;
  void closing() override;
  bool followUpPending() const override { return detailsPending_ || totalsPending_; }
  bool followUpSlow() const override { return totalsPending_; }
  void followUp() override;

  // The format the list shows now (the program's or a saved layout).
  const ListFormat& format() const;
  const std::string& application() const { return app_; }
  int layoutNumber() const;

 private:
  struct Order {
    const KeyDef* key;
    Locator locator;
  };
  void applyOrder();
  void applyRange();
  void fillFrom(std::optional<View::Row> at, int keepIndex = 0);
  void render();
  void bindFields();
  void renderCells(ListState& ls);
  Value heldValue(const Binding& b, const Value& v) const;
  void scroll(int rows);
  void page(int direction);
  void locate(const std::string& text);  // typed characters for the locator
  void unlocate();                         // Backspace: the locator's last character off
  void moveToLocator();
  void clearLocator();
  void select();
  void buildPopup();
  double thumbPosition();
  void applyLayout();
  bool isSelectMode() const;
  bool updatesAllowed() const;
  void popupChoice(int item, const std::string& text);
  void exportAsked();
  void beginEdit(bool insert);
  bool saveEdit();
  void endEdit();
  bool takeEditEvent(const Event& e);
  bool takeAccepted(int control);
  bool takeToolbar(ToolbarAction action);
  bool takeKey(const Event& e);
  void sortByHeader(int column);
  void lastPage();

  WindowManager& wm_;
  int list_;
  FileManager& primary_;
  View view_;
  std::vector<Order> orders_;
  int sort_ = 0;
  int sheet_ = 0;
  std::map<int, int> tabToOrder_;
  int otherwiseOrder_ = 1;
  void applyFilter();
  std::string filter_, query_;
  std::vector<std::function<Value()>> range_;
  std::vector<std::function<Value()>> resetFields_;
  std::vector<Value> resetValues_;
  std::vector<std::string> fields_;
  std::vector<Binding> bindings_;
  std::vector<int> rowColumns_;  // each field's place in a row of the view, -1 for no field of it
  const ListState* formatShownIn_ = nullptr;  // the list state that has the shown format
  std::vector<std::string> iconFiles_;
  std::vector<int> rowIcons_;
  int rowColour_ = -1;
  int updateProcedure_ = 0;
  int insert_ = 0, change_ = 0, delete_ = 0, view_Control_ = 0, select_ = 0, close_ = 0;
  std::vector<int> disableWhenEmpty_;
  struct Mirror {
    std::string text;
    int control;
  };
  std::vector<Mirror> mirrors_;
  std::string app_;
  std::map<int, int> orderToLayout_;
  std::unique_ptr<ListFormatStore> store_;
  ListFormat programFormat_;
  ListFormat shownFormat_;
  bool headerSorting_ = true;
  std::vector<int> totalColumns_;
  std::optional<KeyDef> headerKey_;
  std::vector<View::Row> page_;
  int selected_ = -1;
  std::string locatorText_;
  bool locatorShown_ = false;  // the status bar shows the locator's text
  bool filled_ = false;
  bool detailsPending_ = false;  // the page is new: its thumb and popup menu are still to be made
  bool totalsPending_ = false;   // the page is new and its totals have not been computed
  std::optional<bool> atTop_, atBottom_;  // what the read of a page found out about its ends
  std::vector<Picture> pictures_;  // the shown columns' pictures, read once
  int filledPageSize_ = 0;
  bool eip_ = false;
  int editRow_ = -1;
  bool editNew_ = false;
};

}  // namespace fw::ui
