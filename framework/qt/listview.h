// A list control: the page of rows the runtime shows, with the list format's columns, a two-row
// header for column groups, icon columns, the popup menu and the list layout items. Every key,
// click and wheel turn goes to the runtime as an event; the runtime pages and moves the highlight.
#pragma once
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/qt/support.h"
#include "framework/ui/event.h"
#include "framework/ui/window.h"

class QScrollBar;

namespace fw::qt {

class ListModel : public QAbstractTableModel {
 public:
  explicit ListModel(QObject* parent) : QAbstractTableModel(parent) {}
  // Takes the list's state; false when the rows and columns are the same as before.
  bool take(const ui::ListState& ls, const Units& units);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  const ui::ListFormat& format() const { return format_; }
  int editRow() const { return editRow_; }
  bool editable(int column) const;
  std::string cellText(int row, int column) const;
  int indentPx(int column) const;

 private:
  ui::ListFormat format_;
  std::string formatText_;
  std::vector<std::vector<std::string>> cells_;
  std::vector<std::vector<int>> icons_;
  std::vector<int> colours_;  // text colour per row, -1: the list's own
  std::vector<std::string> iconFiles_;
  std::vector<QIcon> iconCache_;
  int editRow_ = -1;
  std::vector<std::string> editCells_;
  std::vector<bool> editable_;
  Units units_;
};

// Column headers under the headers of their groups: a group's header spans its columns in the
// upper half, columns outside a group take the full height.
class GroupHeader : public QHeaderView {
 public:
  explicit GroupHeader(QWidget* parent);
  void setFormat(const ui::ListFormat& f) { format_ = f; updateGeometry(); viewport()->update(); }
  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logical) const override;

 private:
  void paintCell(QPainter* p, const QRect& r, const QString& text, Qt::Alignment a, int logical, bool sortable) const;
  ui::ListFormat format_;
};

class ListView : public QTableView {
 public:
  // `post` hands an event to the window's queue.
  ListView(int control, std::function<void(ui::Event)> post, QWidget* parent);

  int control() const { return control_; }
  // The model's list as it is now.
  void show(const ui::ListState& ls, const Units& units);
  // The cells of the row edited in place, as typed.
  void collect(ui::ListState& ls) const;
  // Rows a page of this size holds.
  int rowsPerPage() const;
  // Where the list's next focus goes for Tab and Shift+Tab; set by the window.
  std::function<int(bool backward)> nextFocus;
  std::function<void()> resized;
  // The scroll bar beside the list: its thumb shows where the page is, its steps page the list.
  void setPager(QScrollBar* pager);
  QScrollBar* pager() const { return pager_; }
  ListModel* listModel() const { return model_; }
  // The popup menu at a place of the viewport (right click, the menu key).
  void popupAt(const QPoint& viewportPos);
  void key(int code, std::string text = {});
  // The texts an editor of the row edited in place holds now (column from 0).
  void editorChanged(int column, const QString& text);
  // The first editor of the row edited in place, where the list's focus belongs; null when none.
  QWidget* rowEditor() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void choosePopupItem(int item);
  void openEditors();
  int control_;
  std::function<void(ui::Event)> post_;
  ListModel* model_;
  GroupHeader* header_;
  QScrollBar* pager_ = nullptr;
  int wheel_ = 0;
  ui::ListState shown_;  // popup items and paging state of the last refresh
  std::string widthsOf_;
  int editRow_ = -1;
  bool updating_ = false;
};

// The list in its frame, with the pager beside it.
class ListControl : public QFrame {
 public:
  ListControl(int control, std::function<void(ui::Event)> post, QWidget* parent);
  ListView* view() const { return view_; }

 private:
  ListView* view_;
};

// "Format Setup...": the name of a layout and the widths of the columns; "name=format" or nothing.
std::optional<std::string> formatSetup(QWidget* parent, const ui::ListFormat& format);

}  // namespace fw::qt
