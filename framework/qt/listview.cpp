/*
 * Draws a list from a ListState and reports what the user does as Events through the post_
 * callback; the receiver is expected to answer with a new state, given to show(). show() hands the
 * state to ListModel, from which the table and ListDelegate read, and the format to GroupHeader,
 * then sets widths, selection, pager and editors in that order. While it runs, updating_ keeps the
 * view's own changes from being posted as the user's. The last state stays in shown_, and the
 * mouse, Esc and popup handlers decide by it. A row edited in place lives in persistent line
 * edits, whose keys reach ListView::eventFilter() by way of the delegate.
 */
#include "framework/qt/listview.h"

#include <QColor>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/core/keys.h"
#include "framework/core/text.h"
#include "framework/ui/frontend.h"

namespace fw::qt {

using ui::Event;
using ui::EventType;

namespace {

// Decimal columns are simply right-aligned. The return after the switch serves a value that is
// none of the enumerators.
Qt::Alignment alignmentOf(ui::Align a) {
  switch (a) {
    case ui::Align::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case ui::Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ui::Align::Right:
    case ui::Align::Decimal: return Qt::AlignRight | Qt::AlignVCenter;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// An icon the list names but the program does not have: a coloured dot by its number, so rows
// with different icons still differ.
QIcon dotIcon(int number) {
  static const QColor colors[] = {QColor(0x2e, 0x7d, 0x32), QColor(0xc6, 0x28, 0x28), QColor(0x15, 0x65, 0xc0),
                                  QColor(0xef, 0x6c, 0x00), QColor(0x6a, 0x1b, 0x9a), QColor(0x55, 0x55, 0x55)};
  QPixmap pm(12, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Number 1 takes the first colour and number 7 takes it again, since (7 - 1) % 6 is 0. The max()
  // keeps zero or a negative number from turning into a huge unsigned index.
  p.setBrush(colors[static_cast<std::size_t>(std::max(0, number - 1)) % std::size(colors)]);
  p.setPen(Qt::NoPen);
  p.drawEllipse(1, 1, 10, 10);
  return QIcon(pm);
}

// Cells with the column's indent; editors of the row edited in place.
class ListDelegate : public QStyledItemDelegate {
 public:
  ListDelegate(ListView* view) : QStyledItemDelegate(view), view_(view) {}

  // An indented cell is drawn in two passes: first the background over the whole cell without text
  // or icon, then the contents in a rectangle narrowed by the indent. One narrowed pass would
  // leave the strip of the indent without its selection colour. Centred cells keep their full
  // rectangle, so an indent does not move them.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    int indent = view_->listModel()->indentPx(index.column());
    if (indent == 0) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    QStyleOptionViewItem back = o;
    back.text.clear();
    back.icon = QIcon();
    back.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawControl(QStyle::CE_ItemViewItem, &back, p, o.widget);
    if (o.displayAlignment & Qt::AlignRight) o.rect.adjust(0, 0, -indent, 0);
    else if (o.displayAlignment & Qt::AlignLeft) o.rect.adjust(indent, 0, 0, 0);
    // The first pass used a copy made earlier and has drawn the focus frame around the whole cell;
    // without this a second one would appear around the narrowed part.
    o.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
  }

  // Makes the line edit of one cell, checked by the column's picture if it has one. Nothing is
  // connected to its text changes: what was typed is picked up by sendText in
  // ListView::eventFilter() or by collect().
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* e = new QLineEdit(parent);
    const auto& cols = view_->listModel()->format().columns;
    if (index.column() < static_cast<int>(cols.size()) && !cols[static_cast<std::size_t>(index.column())].picture.empty())
      e->setValidator(new PictureValidator(cols[static_cast<std::size_t>(index.column())].picture, e));
    e->setAlignment(view_->listModel()->data(index, Qt::TextAlignmentRole).value<Qt::Alignment>());
    e->setFrame(false);
    // ListView::eventFilter() reads the column back from this property to know where Tab starts
    // from.
    e->setProperty("knjColumn", index.column());
    e->installEventFilter(view_);
    return e;
  }
  // For the edited row cellText() gives the text from editCells. setText() also clears the line
  // edit's modified flag, so only what the user types later counts as a change.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(qs(view_->listModel()->cellText(index.row(), index.column())));
  }
  // Deliberately empty: the model is changed only through take(), so an editor that closes must
  // not write its text into it.
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

 protected:
  // The row's keys are the list's (Enter saves the row, Esc gives it up, Tab goes to the next
  // cell): the delegate sees them first and would otherwise close the editor on the first Esc,
  // leaving the row in editing for a second one.
  bool eventFilter(QObject* o, QEvent* e) override {
    // Called through QObject, where eventFilter() is public; being virtual, the call still reaches
    // ListView's version. A key it does not take goes on to the usual delegate handling.
    if (e->type() == QEvent::KeyPress && static_cast<QObject*>(view_)->eventFilter(o, e)) return true;
    return QStyledItemDelegate::eventFilter(o, e);
  }

 private:
  ListView* view_;
};

}  // namespace

// ---- ListModel ----

bool ListModel::take(const ui::ListState& ls, const Units& units) {
  // Formats are compared by their text form, the same one that is kept in formatText_ for the next
  // call.
  std::string formatText = ls.format.toString();
  units_ = units;
  bool same = formatText == formatText_ && ls.cells == cells_ && ls.icons == icons_ && ls.colours == colours_ &&
              ls.iconFiles == iconFiles_ &&
              ls.editRow == editRow_ && ls.editable == editable_;
  // The texts of the row being edited live in its editors; a change there needs no new rows.
  editCells_ = ls.editCells;
  // A model reset makes the view drop its persistent editors, so an unchanged state must stop
  // here, or the cursor and the text being typed would be lost. The result tells show() whether
  // rows were reset and editors have to be opened again.
  if (same) return false;
  beginResetModel();
  format_ = ls.format;
  formatText_ = std::move(formatText);
  cells_ = ls.cells;
  icons_ = ls.icons;
  colours_ = ls.colours;
  // Icons are loaded again only when the list of files changes. The cache has one entry for each
  // file, in the same order, so icon number n is entry n - 1; a file that gives no icon gets a dot
  // and keeps the numbering whole.
  if (iconFiles_ != ls.iconFiles) {
    iconFiles_ = ls.iconFiles;
    iconCache_.clear();
    for (std::size_t i = 0; i < iconFiles_.size(); ++i) {
      QIcon icon = iconFor(iconFiles_[i]);
      iconCache_.push_back(icon.isNull() ? dotIcon(static_cast<int>(i + 1)) : icon);
    }
  }
  editRow_ = ls.editRow;
  editable_ = ls.editable;
  endResetModel();
  return true;
}

// The edited row may lie past the last filled one: with 5 rows of cells and editRow_ 5 the table
// has 6 rows, the last of them existing only in the editors. A negative editRow_ leaves the count
// at the number of cells.
int ListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  int n = static_cast<int>(cells_.size());
  return editRow_ >= n ? editRow_ + 1 : n;
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(format_.columns.size());
}

// The flags may be fewer than the columns; a column without one is not editable.
bool ListModel::editable(int column) const {
  return column >= 0 && column < static_cast<int>(editable_.size()) && editable_[static_cast<std::size_t>(column)];
}

// The edited row is looked up first in editCells_, which also covers a row past the end of cells_.
// A row or column outside the data gives an empty text, so callers need no check of their own.
std::string ListModel::cellText(int row, int column) const {
  if (column < 0) return {};
  auto c = static_cast<std::size_t>(column);
  if (row == editRow_ && c < editCells_.size()) return editCells_[c];
  if (row < 0 || row >= static_cast<int>(cells_.size())) return {};
  const auto& r = cells_[static_cast<std::size_t>(row)];
  return c < r.size() ? r[c] : std::string();
}

// The format keeps indents in its own units; they become pixels by the units of the last take().
int ListModel::indentPx(int column) const {
  if (column < 0 || column >= static_cast<int>(format_.columns.size())) return 0;
  return units_.px(format_.columns[static_cast<std::size_t>(column)].indent);
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= static_cast<int>(format_.columns.size())) return {};
  const ui::ListColumn& col = format_.columns[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return qs(cellText(index.row(), index.column()));
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(col.align));
    case Qt::ForegroundRole: {
      const auto r = static_cast<std::size_t>(index.row());
      // A row without an entry, or with a negative one, keeps the normal text colour of the style.
      if (r >= colours_.size() || colours_[r] < 0) return {};
      return QColor(QRgb(static_cast<unsigned>(colours_[r])));
    }
    case Qt::DecorationRole: {
      if (index.row() >= static_cast<int>(icons_.size())) return {};
      const auto& r = icons_[static_cast<std::size_t>(index.row())];
      // Number 0, or a row with fewer entries than columns, means no icon.
      int n = static_cast<std::size_t>(index.column()) < r.size() ? r[static_cast<std::size_t>(index.column())] : 0;
      // A number with a cached icon is shown in whatever column it stands; one beyond the cache
      // becomes a dot, and only in a column marked for icons. With 3 files, number 2 is entry 1
      // and number 5 is a dot.
      if (n >= 1 && n <= static_cast<int>(iconCache_.size())) return iconCache_[static_cast<std::size_t>(n - 1)];
      if (n >= 1 && col.icon) return dotIcon(n);
      return {};
    }
    default: return {};
  }
}

// GroupHeader paints from its own copy of the format; these answers serve QHeaderView itself, for
// instance when resizeColumnToContents() measures a heading.
QVariant ListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(format_.columns.size())) return {};
  const ui::ListColumn& col = format_.columns[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return qs(col.header);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(col.headerAlign));
  return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only cells of the edited row, in columns that allow it, are editable.
  if (index.row() == editRow_ && editable(index.column())) f |= Qt::ItemIsEditable;
  return f;
}

// ---- GroupHeader ----

GroupHeader::GroupHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  // Without clickable sections QHeaderView would not emit sectionClicked, on which ListView's
  // sorting clicks depend.
  setSectionsClickable(true);
  setHighlightSections(false);
  setStretchLastSection(true);
}

// With groups the header is two rows high, the groups above and the columns below: a font 16
// pixels high gives 24 without groups and 48 with them. paintSection() halves this height again.
QSize GroupHeader::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  int row = fontMetrics().height() + 8;
  s.setHeight(format_.groups.empty() ? row : 2 * row);
  return s;
}

// Draws one heading cell, of a column or of a group. A group passes -1 as its section and false
// for sortable, so it never carries the sort arrow.
void GroupHeader::paintCell(QPainter* p, const QRect& r, const QString& text, Qt::Alignment a, int logical,
                            bool sortable) const {
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = r;
  opt.section = logical;
  opt.text = text;
  opt.textAlignment = a;
  opt.position = QStyleOptionHeader::Middle;
  opt.state |= QStyle::State_Raised;
  // Ascending goes with SortDown, the same pairing QHeaderView uses when it draws the arrow
  // itself.
  if (sortable && isSortIndicatorShown() && sortIndicatorSection() == logical)
    opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
  style()->drawControl(QStyle::CE_Header, &opt, p, this);
}

void GroupHeader::paintSection(QPainter* p, const QRect& rect, int logical) const {
  if (logical < 0 || logical >= static_cast<int>(format_.columns.size())) {
    QHeaderView::paintSection(p, rect, logical);
    return;
  }
  const ui::ListColumn& c = format_.columns[static_cast<std::size_t>(logical)];
  const QString text = qs(c.header);
  const Qt::Alignment a = alignmentOf(c.headerAlign);
  // A column outside the groups takes the full height, even next to columns that have a group
  // above them.
  if (c.group < 0 || format_.groups.empty()) {
    paintCell(p, rect, text, a, logical, true);
    return;
  }
  const int half = rect.height() / 2;
  paintCell(p, rect.adjusted(0, half, 0, 0), text, a, logical, true);
  const ui::ListGroup& g = format_.groups[static_cast<std::size_t>(c.group)];
  // Group bounds count columns from 1, sections from 0: a group of columns 2 to 4 runs from the
  // left edge of section 1 to the right edge of section 3.
  int first = g.firstColumn - 1, last = g.lastColumn - 1;
  int left = sectionViewportPosition(first);
  int right = sectionViewportPosition(last) + sectionSize(last);
  p->save();
  // Qt paints section by section, so each column of a group paints the whole group heading again,
  // over its full width. The result is the same each time, and the heading is complete even if
  // only one of its columns needs repainting.
  paintCell(p, QRect(left, rect.top(), right - left, half), qs(g.header), alignmentOf(g.headerAlign), -1, false);
  p->restore();
}

// ---- ListView ----

ListView::ListView(int control, std::function<void(Event)> post, QWidget* parent)
    : QTableView(parent), control_(control), post_(std::move(post)) {
  model_ = new ListModel(this);
  header_ = new GroupHeader(this);
  setHorizontalHeader(header_);
  setModel(model_);
  setItemDelegate(new ListDelegate(this));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Editors are opened by openEditors() alone, not by a click or a key on a cell.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The table holds only the rows it was given, so its own bar would say nothing of the whole
  // list; the pager set by setPager() takes that place.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setGridStyle(Qt::DotLine);
  connect(header_, &QHeaderView::sectionClicked, this, [this](int logical) {
    if (updating_) return;
    Event e = makeEvent(EventType::HeaderClick, control_);
    // Events count columns from 1.
    e.item = logical + 1;
    post_(e);
  });
}

void ListView::setPager(QScrollBar* pager) {
  pager_ = pager;
  // The scale is fixed and has nothing to do with the number of rows; show() places the slider on
  // it by the state's thumb.
  pager_->setRange(0, 1000);
  pager_->setPageStep(100);
  pager_->setSingleStep(10);
  pager_->setFocusPolicy(Qt::NoFocus);
  // Each action of the bar is posted as the key that does the same, so the receiver sees no
  // difference between the two. A drag falls under default and posts nothing while it lasts.
  connect(pager_, &QScrollBar::actionTriggered, this, [this](int action) {
    if (updating_) return;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: key(DownKey); break;
      case QAbstractSlider::SliderSingleStepSub: key(UpKey); break;
      case QAbstractSlider::SliderPageStepAdd: key(PgDnKey); break;
      case QAbstractSlider::SliderPageStepSub: key(PgUpKey); break;
      case QAbstractSlider::SliderToMinimum: key(HomeKey); break;
      case QAbstractSlider::SliderToMaximum: key(EndKey); break;
      default: break;
    }
  });
  // After a drag only the two ends count: 0 is Home and 1000 is End. Anywhere between posts
  // nothing, and the next show() puts the slider back by the state.
  connect(pager_, &QScrollBar::sliderReleased, this, [this] {
    if (updating_) return;
    if (pager_->value() <= pager_->minimum()) key(HomeKey);
    else if (pager_->value() >= pager_->maximum()) key(EndKey);
  });
}

// Counts whole rows only: 205 pixels with rows of 20 make 10. Both limits of 1 matter, the first
// against dividing by zero, the second so that a very low view still asks for a row.
int ListView::rowsPerPage() const {
  int row = std::max(1, verticalHeader()->defaultSectionSize());
  return std::max(1, viewport()->height() / row);
}

void ListView::show(const ui::ListState& ls, const Units& units) {
  // Until this is cleared at the end, key(), editorChanged() and the header and pager handlers
  // drop whatever reaches them.
  updating_ = true;
  const std::string formatText = ls.format.toString();
  bool formatChanged = formatText != widthsOf_;
  // The model comes before the header work below: the sections must exist before their modes and
  // widths can be set.
  bool reset = model_->take(ls, units);
  // Widths are set only for a format not shown before this call. Doing it at each refresh of the
  // rows would undo a column the user has dragged.
  if (formatChanged) {
    widthsOf_ = formatText;
    header_->setFormat(ls.format);
    for (std::size_t c = 0; c < ls.format.columns.size(); ++c) {
      const ui::ListColumn& col = ls.format.columns[c];
      const int logical = static_cast<int>(c);
      header_->setSectionResizeMode(logical, col.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
      // A width of 0 means fitted to the contents, which is why the branch below fits such columns
      // again after new rows have come.
      if (col.width > 0) setColumnWidth(logical, units.px(col.width));
      else resizeColumnToContents(logical);
    }
    // The new format may have gained or lost its groups, and with them half of the header's
    // height.
    updateGeometries();
  } else if (reset) {
    for (std::size_t c = 0; c < ls.format.columns.size(); ++c)
      if (ls.format.columns[c].width == 0) resizeColumnToContents(static_cast<int>(c));
  }
  // The sign is the direction and the number the column, from 1: -3 marks section 2 as descending,
  // 0 hides the arrow. A column beyond the format hides it too.
  if (ls.sortColumn != 0 && std::abs(ls.sortColumn) <= static_cast<int>(ls.format.columns.size())) {
    header_->setSortIndicatorShown(true);
    header_->setSortIndicator(std::abs(ls.sortColumn) - 1, ls.sortColumn > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  } else {
    header_->setSortIndicatorShown(false);
  }
  const int rows = model_->rowCount();
  // While a row is edited it is the current one, whatever the state says is selected.
  const int current = ls.editRow >= 0 ? ls.editRow : ls.selected;
  if (current >= 0 && current < rows) {
    // The current column is kept where there is one; without a current index column() is -1 and
    // the first column is taken.
    QModelIndex i = model_->index(current, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
  } else {
    selectionModel()->clearSelection();
  }
  if (pager_) {
    QSignalBlocker block(pager_);
    pager_->setEnabled(!(ls.atTop && ls.atBottom));
    // The ends win over the thumb, so the slider stands at an end only when the list does or the
    // thumb says so. A thumb of 0.25 gives 250; without a thumb the slider stands in the middle.
    int v = ls.atTop ? 0 : ls.atBottom ? 1000 : ls.thumb > 0 ? static_cast<int>(ls.thumb * 1000) : 500;
    pager_->setValue(v);
  }
  // A reset has closed the editors, so they are opened again even when the edited row is the same.
  if (reset || ls.editRow != editRow_) {
    editRow_ = ls.editRow;
    openEditors();
  }
  // The whole state, so what the popup menu and its dialogs offer (the saved layouts among them)
  // is what the runtime last said.
  shown_ = ls;
  updating_ = false;
}

// Opens an editor in each editable cell of the edited row and puts the cursor in the first. The
// Tab focus reason makes a QLineEdit select its text, so typing replaces it.
void ListView::openEditors() {
  if (editRow_ < 0) return;
  QWidget* first = nullptr;
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (!model_->editable(c)) continue;
    QModelIndex i = model_->index(editRow_, c);
    openPersistentEditor(i);
    if (!first) first = indexWidget(i);
  }
  if (first) first->setFocus(Qt::TabFocusReason);
}

// Gives the first open editor of the edited row, or null when no row is edited or no cell has one.
QWidget* ListView::rowEditor() const {
  if (editRow_ < 0) return nullptr;
  for (int c = 0; c < model_->columnCount(); ++c)
    if (model_->editable(c))
      if (QWidget* e = indexWidget(model_->index(editRow_, c))) return e;
  return nullptr;
}

// Copies the texts standing in the editors into a state. It does so only if that state edits the
// row the editors belong to; columns without an editor keep the text they had.
void ListView::collect(ui::ListState& ls) const {
  if (ls.editRow < 0 || ls.editRow != editRow_) return;
  for (int c = 0; c < model_->columnCount() && c < static_cast<int>(ls.editCells.size()); ++c)
    if (auto* e = qobject_cast<QLineEdit*>(indexWidget(model_->index(editRow_, c))))
      ls.editCells[static_cast<std::size_t>(c)] = utf8(e->text());
}

void ListView::editorChanged(int column, const QString& text) {
  if (updating_) return;
  Event e = makeEvent(EventType::EditCell, control_);
  e.item = column + 1;
  e.text = utf8(text);
  post_(e);
}

// Code 0 with a text stands for typed characters, a code without a text for a key.
void ListView::key(int code, std::string text) {
  if (updating_) return;
  Event e = makeEvent(EventType::Key, control_);
  e.key = code;
  e.text = std::move(text);
  post_(e);
}

void ListView::keyPressEvent(QKeyEvent* e) {
  const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // nextFocus picks the control to go to, backward for Shift+Tab, and 0 means nowhere. Either
      // way the key ends here and the table does not act on it.
      if (nextFocus) {
        Event s = makeEvent(EventType::Selected, nextFocus(e->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier)));
        if (s.control) post_(s);
      }
      return;
    case Qt::Key_Escape:
      // Esc gives up the edited row if there is one; only otherwise does it ask to close the
      // window.
      if (shown_.editRow >= 0) key(EscKey);
      else post_(makeEvent(EventType::CloseWindow, control_));
      return;
    case Qt::Key_Menu: {
      // The menu opens at the selected row. An empty list has no such cell, and a point near the
      // corner is used instead.
      QRect r = visualRect(model_->index(std::max(0, shown_.selected), 0));
      popupAt(r.isValid() ? r.center() : QPoint(4, 4));
      return;
    }
    case Qt::Key_Insert: case Qt::Key_Delete: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Up:
    case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
      // The table does not move its own selection for these keys; the row changes when the next
      // state is shown.
      key(keyCode(*e));
      return;
    default:
      break;
  }
  const QString text = e->text();
  if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    key(0, utf8(text));  // typed characters go to the locator
    return;
  }
  // Keys without a code, such as those for which keyCode() gives 0, are left to QTableView.
  if (int code = keyCode(*e)) {
    key(code);
    return;
  }
  QTableView::keyPressEvent(e);
}

bool ListView::eventFilter(QObject* o, QEvent* ev) {
  // The editors of the row edited in place: the row's keys go to the list, with what was typed.
  auto* editor = qobject_cast<QLineEdit*>(o);
  if (!editor || ev->type() != QEvent::KeyPress) return QTableView::eventFilter(o, ev);
  auto* e = static_cast<QKeyEvent*>(ev);
  const int column = editor->property("knjColumn").toInt();
  // Posts the changed cells, one event each. Clearing the modified flag keeps the same text from
  // being sent again with the next key.
  auto sendText = [&] {
    int c = 0;
    for (; c < model_->columnCount(); ++c)
      if (auto* other = qobject_cast<QLineEdit*>(indexWidget(model_->index(editRow_, c))))
        if (other->isModified()) {
          editorChanged(c, other->text());
          other->setModified(false);
        }
  };
  switch (e->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Up: case Qt::Key_Down:
      // The texts must go before the key, so that a receiver saving the row on Enter already has
      // them. Esc below sends none, as the row is given up.
      sendText();
      key(keyCode(*e));
      return true;
    case Qt::Key_Escape:
      key(EscKey);
      return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
      const bool back = e->key() == Qt::Key_Backtab;
      // Columns without an editor are skipped: with editors in columns 0 and 2, Tab goes from 0
      // straight to 2. At either end the focus stays where it is, and the key is still taken so
      // that it does not leave the row.
      for (int c = column + (back ? -1 : 1); c >= 0 && c < model_->columnCount(); c += back ? -1 : 1)
        if (QWidget* w = indexWidget(model_->index(editRow_, c))) {
          w->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
          break;
        }
      return true;
    }
    default:
      // All other keys are typing and stay with the line edit.
      return false;
  }
}

void ListView::mousePressEvent(QMouseEvent* e) {
  QModelIndex i = indexAt(e->position().toPoint());
  // A selection is posted only for a filled row other than the selected one, and not during
  // editing, when a click must not move away from the edited row.
  if (i.isValid() && i.row() != shown_.selected && i.row() < static_cast<int>(shown_.cells.size()) && shown_.editRow < 0) {
    Event s = makeEvent(EventType::NewSelection, control_);
    s.row = i.row();
    post_(s);
  }
  if (e->button() == Qt::RightButton) {
    // Noted at once, without waiting for a new state, so that popupAt() does not post the same
    // selection a second time.
    if (i.isValid()) shown_.selected = i.row();
    setFocus(Qt::MouseFocusReason);
    return;  // the context menu follows
  }
  QTableView::mousePressEvent(e);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
  QModelIndex i = indexAt(e->position().toPoint());
  if (e->button() == Qt::LeftButton && i.isValid() && i.row() < static_cast<int>(shown_.cells.size()))
    post_(makeEvent(EventType::Accepted, control_));
}

void ListView::contextMenuEvent(QContextMenuEvent* e) { popupAt(viewport()->mapFromGlobal(e->globalPos())); }

// Takes viewport coordinates. The item chosen is carried out by choosePopupItem().
void ListView::popupAt(const QPoint& pos) {
  // The menu acts on the row under the pointer: it is highlighted first.
  const int row = rowAt(pos.y());
  if (row >= 0 && row != shown_.selected && row < static_cast<int>(shown_.cells.size()) && shown_.editRow < 0) {
    Event s = makeEvent(EventType::NewSelection, control_);
    s.row = row;
    post_(s);
    shown_.selected = row;
  }
  if (shown_.popup.empty()) return;
  QMenu menu(this);
  for (std::size_t i = 0; i < shown_.popup.size(); ++i) {
    const ui::PopupItem& p = shown_.popup[i];
    if (p.hidden) continue;
    if (p.text == "-") {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(qs(p.text));
    a->setEnabled(!p.disabled);
    // The number is the place in the whole popup list, hidden items and separators included: with
    // the second of three items hidden, the third still carries 3.
    a->setData(static_cast<int>(i + 1));
  }
  QAction* chosen = menu.exec(viewport()->mapToGlobal(pos));
  if (chosen) choosePopupItem(chosen->data().toInt());
}

void ListView::choosePopupItem(int item) {
  // The menu runs its own event loop, in which show() may have replaced shown_, so the number is
  // checked against the list as it is now.
  if (item < 1 || item > static_cast<int>(shown_.popup.size())) return;
  const int action = shown_.popup[static_cast<std::size_t>(item - 1)].action;
  Event e = makeEvent(EventType::PopupChoice, control_);
  e.item = item;
  if (action == ui::PopupFormats) {
    // The saved layouts of this list, the one in use chosen.
    if (shown_.layouts.empty()) {
      ui::message("Za ovu listu još nema sačuvanih rasporeda: raspored se čuva kroz „Format Setup...“.",
                  ui::MessageIcon::Information);
      return;
    }
    QStringList names;
    int current = 0;
    for (std::size_t i = 0; i < shown_.layouts.size(); ++i) {
      names << QString::fromStdString(shown_.layouts[i]);
      // If the layout in use is not among the saved ones, the first is offered.
      if (shown_.layouts[i] == shown_.layout) current = static_cast<int>(i);
    }
    QInputDialog chooser(this);
    chooser.setObjectName(QStringLiteral("layouts"));
    chooser.setWindowTitle(QStringLiteral("Rasporedi liste"));
    chooser.setLabelText(QStringLiteral("Raspored:"));
    chooser.setComboBoxItems(names);
    chooser.setComboBoxEditable(false);
    chooser.setTextValue(names[current]);
    chooser.setOkButtonText(QStringLiteral("U redu"));
    chooser.setCancelButtonText(QStringLiteral("Otkaži"));
    const bool ok = chooser.exec() == QDialog::Accepted;
    window()->activateWindow();
    const QString name = chooser.textValue();
    // Giving up the dialog posts nothing at all, so the receiver does not see a choice without its
    // text.
    if (!ok || name.isEmpty()) return;
    e.text = utf8(name);
  } else if (action == ui::PopupSetup) {
    auto text = formatSetup(this, shown_.format);
    window()->activateWindow();
    if (!text) return;
    // The text has the form name=format, as formatSetup() makes it. Any other action is posted
    // with the item number alone.
    e.text = *text;
  }
  post_(e);
}

void ListView::wheelEvent(QWheelEvent* e) {
  // A notch of an ordinary wheel is 120, but fine wheels and touchpads send less at a time, so the
  // rest is kept: three turns of 50 add up to 150, which makes one notch and leaves 30. Each notch
  // is posted as three arrow keys.
  wheel_ += e->angleDelta().y();
  while (std::abs(wheel_) >= 120) {
    const bool up = wheel_ > 0;
    wheel_ += up ? -120 : 120;
    for (int i = 0; i < 3; ++i) key(up ? UpKey : DownKey);
  }
  // Accepted even when no notch is complete, so that the parent does not scroll with the same
  // turn.
  e->accept();
}

void ListView::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  // Called after QTableView has handled the new size, when rowsPerPage() already counts by it.
  if (resized) resized();
}

// ---- ListControl ----

ListControl::ListControl(int control, std::function<void(Event)> post, QWidget* parent) : QFrame(parent) {
  // The frame is drawn here and not by the view, which has none, so that the table and its pager
  // stand within one border.
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
  box->setSpacing(0);
  view_ = new ListView(control, std::move(post), this);
  auto* pager = new QScrollBar(Qt::Vertical, this);
  box->addWidget(view_, 1);
  box->addWidget(pager);
  view_->setPager(pager);
  // Focus given to the control goes to the table, which takes the keys.
  setFocusProxy(view_);
}

// ---- Format setup ----

std::optional<std::string> formatSetup(QWidget* parent, const ui::ListFormat& format) {
  // Asks for a name and a width for each column, and returns name=format, or nothing if the user
  // gives up.
  QDialog d(parent);
  d.setObjectName(QStringLiteral("formatSetup"));
  d.setWindowTitle(QStringLiteral("Podešavanje rasporeda liste"));
  auto* form = new QFormLayout;
  auto* name = new QLineEdit(&d);
  name->setObjectName(QStringLiteral("name"));
  form->addRow(QStringLiteral("Naziv rasporeda:"), name);
  // One box for each column in the same order, which lets the loop after exec() use one index for
  // both. The dialog owns the boxes and is still alive there.
  std::vector<QSpinBox*> widths;
  for (std::size_t c = 0; c < format.columns.size(); ++c) {
    const ui::ListColumn& col = format.columns[c];
    auto* w = new QSpinBox(&d);
    w->setObjectName(QStringLiteral("width%1").arg(c + 1));
    // 0 is allowed because show() reads it as fitted to the contents.
    w->setRange(0, 2000);
    w->setValue(col.width);
    w->setSuffix(QStringLiteral(" jed."));
    QString label = col.header.empty() ? QStringLiteral("Kolona %1").arg(c + 1) : qs(trim(col.header));
    form->addRow(QStringLiteral("Širina – %1:").arg(label), w);
    widths.push_back(w);
  }
  auto* buttons = new QDialogButtonBox(&d);
  buttons->addButton(QStringLiteral("U redu"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Otkaži"), QDialogButtonBox::RejectRole);
  // The dialog closes only through this check: with a name that is empty or all blanks it warns
  // and stays open, keeping the widths already entered.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
    if (name->text().trimmed().isEmpty()) {
      QMessageBox::warning(&d, QStringLiteral("Raspored liste"), QStringLiteral("Upišite naziv rasporeda."));
      return;
    }
    d.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  auto* all = new QVBoxLayout(&d);
  all->addLayout(form);
  all->addWidget(buttons);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  // Only the widths change, and in a copy; headers, pictures and groups go into the text as they
  // were. A name entered as " Kratko " gives a text beginning with "Kratko=".
  ui::ListFormat f = format;
  for (std::size_t c = 0; c < f.columns.size(); ++c) f.columns[c].width = widths[c]->value();
  return utf8(name->text().trimmed()) + "=" + f.toString();
}

}  // namespace fw::qt
