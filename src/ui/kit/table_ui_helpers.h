#pragma once
// Read-only result tables: navy headers, alternating rows, numbers aligned right.
#include <QHeaderView>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

#include <map>
#include <optional>

class QAbstractItemView;
class QTableView;
class QTableWidget;
class QWidget;

namespace kalvoro::ui {

struct ReadonlyTableStyle {
  int header_font_size = 11;
  int row_height = 28;
  bool alternating_rows = true;
};

QTableWidget* create_readonly_table(const QStringList& headers, QWidget* parent = nullptr,
                                    const ReadonlyTableStyle& style = {});

// Each column takes its mode from the map, else the default mode; a column with neither
// keeps the mode it has.
void set_table_resize_modes(QTableWidget& table, const std::map<int, QHeaderView::ResizeMode>& modes,
                            std::optional<QHeaderView::ResizeMode> default_mode = std::nullopt);

// True when the text, without its commas and surrounding blanks, is a whole decimal
// number (sign, digits, point, exponent) or inf, infinity or nan in any case.
bool is_numeric_cell_text(const QString& text);

// Sets the row count and fills every cell with its value's text; numbers right-aligned,
// the rest left-aligned, all vertically centred.
void populate_readonly_table(QTableWidget& table, const QList<QVariantList>& rows);
void populate_readonly_table(QTableWidget& table, const QList<QStringList>& rows);

// Paints cells as usual and answers the tooltip request of a cell whose text it shows cut
// with the whole text; a cell shown whole gets no tooltip, unless it carries its own.
class CutTextTooltipDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // True when the view shows the cell's text cut at the cell's present size.
  bool is_text_cut(const QAbstractItemView& view, const QModelIndex& index) const;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

// Gives the view a CutTextTooltipDelegate (owned by the view) and returns it.
CutTextTooltipDelegate* show_cut_text_as_tooltip(QAbstractItemView& view);

// Keeps an interactive column as wide as the room the other columns leave, never below
// the minimum width, until the user resizes it by hand; from then on it keeps the user's
// width (wider than the view gives a horizontal scroll bar).
void fill_remaining_width_until_resized(QTableView& table, int column, int minimum_width);

}  // namespace kalvoro::ui
