#pragma once
// Read-only result tables: navy headers, alternating rows, numbers aligned right.
#include <QHeaderView>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>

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

}  // namespace kalvoro::ui
