#include "ui/kit/table_ui_helpers.h"

#include <QRegularExpression>
#include <QTableWidget>

#include <algorithm>

namespace kalvoro::ui {

QTableWidget* create_readonly_table(const QStringList& headers, QWidget* parent, const ReadonlyTableStyle& style) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->setVisible(false);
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
  static const QRegularExpression number(
      R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$|^[+-]?(inf|infinity|nan)$)",
      QRegularExpression::CaseInsensitiveOption);
  QString value = text;
  value.remove(',');
  value = value.trimmed();
  if (value.isEmpty()) return false;
  return number.match(value).hasMatch();
}

void populate_readonly_table(QTableWidget& table, const QList<QStringList>& rows) {
  table.setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < rows.size(); ++row) {
    const QStringList& cells = rows.at(row);
    const int columns = std::min(static_cast<int>(cells.size()), table.columnCount());
    for (int column = 0; column < columns; ++column) {
      auto* item = new QTableWidgetItem(cells.at(column));
      const Qt::Alignment horizontal = is_numeric_cell_text(cells.at(column)) ? Qt::AlignRight : Qt::AlignLeft;
      item->setTextAlignment(horizontal | Qt::AlignVCenter);
      table.setItem(row, column, item);
    }
  }
}

void populate_readonly_table(QTableWidget& table, const QList<QVariantList>& rows) {
  QList<QStringList> texts;
  texts.reserve(rows.size());
  for (const QVariantList& cells : rows) {
    QStringList line;
    for (const QVariant& cell : cells) line.append(cell.toString());
    texts.append(line);
  }
  populate_readonly_table(table, texts);
}

}  // namespace kalvoro::ui
