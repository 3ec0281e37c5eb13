/*
 * Builds and fills read-only tables, shows cut cell text as a tooltip, and lets one column take
 * the width the others leave. Both populate functions end in the one for texts, where
 * is_numeric_cell_text picks the side each cell is aligned to. The tooltip delegate and the width
 * filler are separate helpers attached to an existing view. Each is a child of that view, which
 * deletes it. The filler works from events and header signals, and stops for good once user_sized_
 * is set.
 */
#include "ui/kit/table_ui_helpers.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QToolTip>

#include <algorithm>

namespace kalvoro::ui {

QTableWidget* create_readonly_table(const QStringList& headers, QWidget* parent, const ReadonlyTableStyle& style) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->setVisible(false);
  // The vertical header is hidden but still sets the row heights; the fixed mode keeps every row
  // at the default size.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(style.row_height);
  table->setAlternatingRowColors(style.alternating_rows);
  table->setStyleSheet(QString("QTableWidget { background: #ffffff; alternate-background-color: #f6f9fd; "
                               "gridline-color: #d7e0ec; border: 1px solid #d0d9e6; border-radius: 12px; }"
                               "QHeaderView::section { background: #203a63; color: #ffffff; font-weight: 700; "
                               "font-size: %1px; padding: 6px 4px; border: none; "
                               "border-right: 1px solid #35527c; }")
                           .arg(style.header_font_size));
  return table;
}

void set_table_resize_modes(QTableWidget& table, const std::map<int, QHeaderView::ResizeMode>& modes,
                            std::optional<QHeaderView::ResizeMode> default_mode) {
  QHeaderView* header = table.horizontalHeader();
  // Going through the table's columns instead of the map means a map entry for a column the table
  // doesn't have is ignored.
  for (int column = 0; column < table.columnCount(); ++column) {
    const auto found = modes.find(column);
    if (found != modes.end()) {
      header->setSectionResizeMode(column, found->second);
    } else if (default_mode) {
      header->setSectionResizeMode(column, *default_mode);
    }
  }
}

bool is_numeric_cell_text(const QString& text) {
  // Takes "-5", "5.", ".5" and "1e-3" but not "." or "12 kg". It is static so that the pattern is
  // built once, not for each cell.
  static const QRegularExpression number(
      R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$|^[+-]?(inf|infinity|nan)$)",
      QRegularExpression::CaseInsensitiveOption);
  QString value = text;
  // Commas go wherever they stand, so "1,234.50" is tested as "1234.50", and a list such as
  // "1,2,3" also counts as a number.
  value.remove(',');
  value = value.trimmed();
  if (value.isEmpty()) return false;
  return number.match(value).hasMatch();
}

// Sorting must be off while this runs: with it on, setting an item can move its row, and the cells
// that follow would land in another one.
void populate_readonly_table(QTableWidget& table, const QList<QStringList>& rows) {
  table.setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < rows.size(); ++row) {
    const QStringList& cells = rows.at(row);
    // Cells beyond the last column are dropped.
    const int columns = std::min(static_cast<int>(cells.size()), table.columnCount());
    for (int column = 0; column < columns; ++column) {
      auto* item = new QTableWidgetItem(cells.at(column));
      const Qt::Alignment horizontal = is_numeric_cell_text(cells.at(column)) ? Qt::AlignRight : Qt::AlignLeft;
      item->setTextAlignment(horizontal | Qt::AlignVCenter);
      // The table takes ownership of the item and deletes the one that was in the cell before.
      table.setItem(row, column, item);
    }
  }
}

void populate_readonly_table(QTableWidget& table, const QList<QVariantList>& rows) {
  QList<QStringList> texts;
  texts.reserve(rows.size());
  for (const QVariantList& cells : rows) {
    QStringList line;
    // Alignment is decided from the text, so a number and a string that reads as a number are
    // treated alike; an invalid value becomes an empty text and is left-aligned.
    for (const QVariant& cell : cells) line.append(cell.toString());
    texts.append(line);
  }
  populate_readonly_table(table, texts);
}

bool CutTextTooltipDelegate::is_text_cut(const QAbstractItemView& view, const QModelIndex& index) const {
  if (!index.isValid()) return false;
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.rect = view.visualRect(index);
  option.textElideMode = view.textElideMode();
  option.widget = &view;
  // Comes after the view's defaults because the cell's own data, such as its font, must win over
  // them; the measurements below depend on that font.
  initStyleOption(&option, index);
  // A cell with no visible area, such as one in a hidden column, counts as not cut.
  if (option.text.isEmpty() || option.rect.isEmpty()) return false;
  // The text area and margin the style paints the text in (as the common style does).
  QStyle* style = view.style();
  const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  // The margin is taken off both sides: a text area 100 wide with a focus margin of 2 leaves 100 -
  // 2 * 3 = 94, and a text of exactly 94 still fits.
  const int room = text_rect.width() - 2 * margin;
  for (const QString& line : option.text.split(QChar::LineFeed)) {
    if (option.fontMetrics.horizontalAdvance(line) > room) return true;
  }
  return false;
}

bool CutTextTooltipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
  // Other events, and cells with a tooltip of their own, keep the standard behaviour.
  if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid() ||
      index.data(Qt::ToolTipRole).isValid()) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  if (is_text_cut(*view, index)) {
    // The rectangle is in viewport coordinates, so the viewport is the widget passed; the tip goes
    // away when the mouse leaves the cell.
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                       view->visualRect(index));
  } else {
    // Removes a tip still showing from a neighbouring cell.
    QToolTip::hideText();
  }
  return true;
}

CutTextTooltipDelegate* show_cut_text_as_tooltip(QAbstractItemView& view) {
  auto* delegate = new CutTextTooltipDelegate(&view);
  // The view doesn't take ownership here; the parent given above is what frees the delegate. A
  // delegate set for a single row or column still takes precedence over this one.
  view.setItemDelegate(delegate);
  return delegate;
}

namespace {

// Watches the view's width and the other columns' widths. A resize of the column while a
// mouse button is down on the header, or a double click on its handle, is the user's: from
// then on the column keeps its width.
class RemainingWidthFiller : public QObject {
 public:
  RemainingWidthFiller(QTableView& table, int column, int minimum_width)
      : QObject(&table),
        table_(&table),
        viewport_(table.viewport()),
        header_viewport_(table.horizontalHeader()->viewport()),
        column_(column),
        minimum_width_(minimum_width) {
    QHeaderView* header = table.horizontalHeader();
    // In the stretch or fit-to-contents modes the header sets the width itself, and neither fit()
    // nor the user could change it.
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    table.viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int) {
      if (logical != column_) {
        fit();
      } else if (pressed_on_header_) {
        user_sized_ = true;
      }
    });
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int logical) {
      if (logical == column_) user_sized_ = true;
    });
    // Sets the first width now, without waiting for a resize event.
    fit();
  }

  // The watched viewports are told apart by the pointers kept when they were watched: the
  // table destroys its viewports while it is itself half destroyed, and their last events
  // must not reach into it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == viewport_ && event->type() == QEvent::Resize) {
      fit();
    } else if (watched == header_viewport_) {
      if (event->type() == QEvent::MouseButtonPress) pressed_on_header_ = true;
      if (event->type() == QEvent::MouseButtonRelease) pressed_on_header_ = false;
    }
    // The filter only watches; the events go on to their viewports.
    return QObject::eventFilter(watched, event);
  }

 private:
  void fit() {
    if (user_sized_ || !table_) return;
    QHeaderView* header = table_->horizontalHeader();
    int others = 0;
    for (int section = 0; section < header->count(); ++section) {
      if (section != column_ && !header->isSectionHidden(section)) others += header->sectionSize(section);
    }
    // With a viewport of 600 and a minimum of 120, others of 450 give 150. Others of 520 would
    // leave 80, so the column gets 120 and the table scrolls sideways.
    const int width = std::max(minimum_width_, table_->viewport()->width() - others);
    // The signal this sends is for column_ itself, which doesn't call fit() again, so there is no
    // loop.
    if (header->sectionSize(column_) != width) header->resizeSection(column_, width);
  }

  QPointer<QTableView> table_;
  QPointer<QObject> viewport_;
  QPointer<QObject> header_viewport_;
  int column_;
  int minimum_width_;
  bool pressed_on_header_ = false;
  bool user_sized_ = false;
};

}  // namespace

void fill_remaining_width_until_resized(QTableView& table, int column, int minimum_width) {
  new RemainingWidthFiller(table, column, minimum_width);
}

}  // namespace kalvoro::ui
