/*
 * Carries stack records from JSON into table cells and back out as typed rows, then turns those
 * rows into the side panel's preview, summary and warnings. The rectangular and round functions
 * are thin pairs: each hands its own column list, and where needed its own row reader, to one
 * shared helper. Between a write and the next read the cell texts themselves hold the data, so a
 * user's edits need no separate bookkeeping. Cells are matched to fields by column position, so a
 * table must be created with the headers of the same column list that later fills and reads it.
 */
#include "ui/forms/column_stack_table.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/engine/constants.h"
#include "core/geometry/column_stack_review.h"
#include "ui/kit/info_card_helpers.h"

namespace kalvoro::ui {

namespace {

using column_stack::StackColumn;

const char* const STACK_TABLE_STYLE =
    "QTableWidget { background: #fdfefe; border: 1px solid #c7d2e4; border-radius: 12px; gridline-color: #d6deeb;"
    " color: #1f3558; font-size: 12px; }"
    "QHeaderView::section { background: #edf2fb; color: #1f3558; font-weight: bold; font-size: 12px; padding: 8px;"
    " border: none; border-right: 1px solid #d6deeb; border-bottom: 1px solid #d6deeb; }";

// The row has to be inserted before this is called. A freshly inserted row has no items, which is
// why the first write to a cell creates one and later writes reuse it. The table owns the item
// once setItem has taken it.
void set_cell(QTableWidget* table, const std::vector<StackColumn>& columns, int row, int column, const Json& value) {
  if (!table || row < 0 || column < 0) return;
  QTableWidgetItem* item = table->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    table->setItem(row, column, item);
  }
  // The key selects the text rule for the value, and the index gets its meaning from the column
  // list passed in. Handing over the other twin's list would apply the wrong field's rule.
  const std::string key = column_stack::stack_column_key(columns, column);
  item->setText(to_qstring(column_stack::_normalize_stack_table_cell_text(key, value)));
  item->setTextAlignment(Qt::AlignCenter);
}

// The old rows are removed before the records are checked, so input that is not an array leaves an
// empty table. Entries that are not objects are skipped, and the row number comes from the table
// rather than from the loop: for object, null, object the rows are 0 and 1.
void populate(QTableWidget* table, const std::vector<StackColumn>& columns, const Json& segments) {
  if (!table) return;
  table->setRowCount(0);
  if (!segments.is_array()) return;
  for (const Json& segment : segments) {
    if (!segment.is_object()) continue;
    const int row = table->rowCount();
    table->insertRow(row);
    for (std::size_t column = 0; column < columns.size(); ++column) {
      const std::string& key = columns[column].key;
      const auto found = segment.find(key);
      // A missing key still passes through the formatter as an empty string, so the column's own
      // rule decides what a blank shows.
      const Json value = found != segment.end() ? *found : Json("");
      set_cell(table, columns, row, static_cast<int>(column), column_stack::_format_stack_cell_value(key, value));
    }
  }
}

// Returns -1 without a table. A seed that is not an object still adds a row, with an empty string
// handed to each cell.
int append_seed(QTableWidget* table, const std::vector<StackColumn>& columns, const Json& seed) {
  if (!table) return -1;
  const int row = table->rowCount();
  table->insertRow(row);
  for (std::size_t column = 0; column < columns.size(); ++column) {
    const auto found = seed.is_object() ? seed.find(columns[column].key) : seed.end();
    const Json value = seed.is_object() && found != seed.end() ? *found : Json("");
    // Numbers are turned into text here because set_cell would take a number in a length column as
    // metres, while a seed already holds what the cell should display. A seed number 40 therefore
    // goes in as the text of 40, not as a length of 40 m.
    set_cell(table, columns, row, static_cast<int>(column), value.is_string() ? value : Json(to_text(value)));
  }
  // Making column 0 current lets the edit key open the new row's first cell straight away.
  table->setCurrentCell(row, 0);
  table->selectRow(row);
  return row;
}

// Gives exactly count texts in column order, with an empty text for a missing cell, so a row
// reader can rely on positions.
std::vector<std::string> row_texts(const QTableWidget* table, int row, std::size_t count) {
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::size_t column = 0; column < count; ++column) {
    texts.push_back(to_utf8(_stack_text_from_table(table, row, static_cast<int>(column))));
  }
  return texts;
}

// Read takes one row's texts and returns an optional record; rows without a record are dropped.
// Positions in the result can therefore differ from table rows: if row 1 of three gives nothing,
// result index 1 is table row 2.
template <class Row, class Read>
std::vector<Row> collect(const QTableWidget* table, std::size_t column_count, Read read) {
  std::vector<Row> rows;
  if (!table) return rows;
  for (int row = 0; row < table->rowCount(); ++row) {
    if (auto record = read(row_texts(table, row, column_count))) rows.push_back(std::move(*record));
  }
  return rows;
}

// Does not check its widgets; both callers return early unless all three exist.
void fill_panel(QTextBrowser* preview, QLabel* summary, QLabel* warnings, const std::string& html,
                const std::string& summary_text, const std::vector<std::string>& warning_list) {
  preview->setHtml(to_qstring(html));
  summary->setText(to_qstring(summary_text));
  warnings->setText(to_qstring(column_stack::_stack_warnings_text(warning_list)));
}

}  // namespace

QStringList stack_headers(const std::vector<StackColumn>& columns) {
  QStringList headers;
  for (const StackColumn& column : columns) headers << to_qstring(column.header);
  return headers;
}

void _set_stack_cell_on_table(QTableWidget* table, int row, int column, const Json& value) {
  set_cell(table, column_stack::_stack_columns(), row, column, value);
}

void _set_round_stack_cell_on_table(QTableWidget* table, int row, int column, const Json& value) {
  set_cell(table, column_stack::_round_stack_columns(), row, column, value);
}

// Trimming comes before the emptiness test, so a cell holding just spaces counts as empty. An
// index outside the table has no item and also ends in the fallback, which is returned as given,
// untrimmed.
QString _stack_text_from_table(const QTableWidget* table, int row, int column, const QString& fallback) {
  const QTableWidgetItem* item = table ? table->item(row, column) : nullptr;
  if (!item) return fallback;
  const QString text = item->text().trimmed();
  return text.isEmpty() ? fallback : text;
}

// The numeric fallback goes to the parser, not to the cell read: a missing cell reaches the parser
// as empty text and is handled there together with unreadable text.
double _stack_float_from_table(const QTableWidget* table, int row, int column, double fallback) {
  return column_stack::_stack_float_from_text(to_utf8(_stack_text_from_table(table, row, column)), fallback);
}

long long _stack_int_from_table(const QTableWidget* table, int row, int column, long long fallback) {
  return column_stack::_stack_int_from_text(to_utf8(_stack_text_from_table(table, row, column)), fallback);
}

void _populate_stack_table(QTableWidget* table, const Json& segments) {
  populate(table, column_stack::_stack_columns(), segments);
}

void _populate_round_stack_table(QTableWidget* table, const Json& segments) {
  populate(table, column_stack::_round_stack_columns(), segments);
}

Json _default_stack_seed(const QString& floor_text) {
  return column_stack::_default_stack_seed(engine::element_defaults("column"), to_utf8(floor_text));
}

Json _default_round_stack_seed(const QString& floor_text) {
  return column_stack::_default_round_stack_seed(engine::element_defaults("roundcolumn"), to_utf8(floor_text));
}

int _append_stack_seed_row(QTableWidget* table, const Json& seed) {
  return append_seed(table, column_stack::_stack_columns(), seed);
}

int _append_round_stack_seed_row(QTableWidget* table, const Json& seed) {
  return append_seed(table, column_stack::_round_stack_columns(), seed);
}

// The column list and the row reader must belong to the same twin, since the reader receives bare
// texts without keys.
std::vector<ColumnStackSegmentRow> _collect_stack_segments_from_table(const QTableWidget* table) {
  return collect<ColumnStackSegmentRow>(table, column_stack::_stack_columns().size(), column_stack::_read_stack_row);
}

std::vector<RoundStackSegmentRow> _collect_round_stack_segments_from_table(const QTableWidget* table) {
  return collect<RoundStackSegmentRow>(table, column_stack::_round_stack_columns().size(),
                                       column_stack::_read_round_stack_row);
}

QTableWidget* _create_stack_segments_table(const QStringList& headers, int min_height, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // A first click on a row just selects it. Editing starts with a double click, a click on an
  // already selected row or the platform's edit key; plain typing does not overwrite a cell.
  table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed);
  table->verticalHeader()->setVisible(true);
  QHeaderView* header = table->horizontalHeader();
  header->setDefaultAlignment(Qt::AlignCenter);
  for (int column = 0; column < table->columnCount(); ++column) {
    // The first two columns share the spare width and the others fit their contents: with five
    // headers, columns 0 and 1 stretch and 2 to 4 are sized to their text.
    header->setSectionResizeMode(column, column < 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
  table->setAlternatingRowColors(true);
  table->setMinimumHeight(min_height);
  table->setStyleSheet(STACK_TABLE_STYLE);
  return table;
}

// The browser, labels and layout belong to the panel, so deleting it deletes them and the returned
// pointers then dangle. Without a parent, the caller owns the panel.
StackAuxPanel _create_stack_aux_panel(int preview_min_height, int min_width, std::optional<int> max_width,
                                      QWidget* parent) {
  StackAuxPanel parts;
  parts.panel = new QWidget(parent);
  parts.panel->setMinimumWidth(min_width);
  if (max_width) parts.panel->setMaximumWidth(*max_width);
  auto* layout = new QVBoxLayout(parts.panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);

  CardStyle preview_style = preview_browser_style();
  preview_style.minimum_height = preview_min_height;
  parts.preview = create_readonly_preview_browser(preview_style, parts.panel);
  // Lines break between their parts only; a narrow block grows rather than splitting words.
  parts.preview->setWordWrapMode(QTextOption::WordWrap);
  // The dash stands in until the first update of the side panel replaces it.
  parts.summary = create_info_card_label("-", {}, parts.panel);
  CardStyle warning_style;
  warning_style.background = "#fff9ef";
  warning_style.border_color = "#ebd9a8";
  warning_style.text_color = "#6c5420";
  warning_style.weight = 400;
  parts.warnings = create_info_card_label("-", warning_style, parts.panel);

  layout->addWidget(create_section_title_label("Preview Vertikal", {}, parts.panel));
  layout->addWidget(parts.preview);
  layout->addWidget(create_section_title_label("Ringkasan Stack", {}, parts.panel));
  layout->addWidget(parts.summary);
  layout->addWidget(create_section_title_label("Warning Ringan", {}, parts.panel));
  layout->addWidget(parts.warnings);
  layout->addStretch();
  return parts;
}

void _update_stack_aux_views(const std::vector<ColumnStackSegmentRow>& segments, QTextBrowser* preview,
                             QLabel* summary, QLabel* warnings) {
  if (!preview || !summary || !warnings) return;
  const column_stack::ColumnStackReview review = column_stack::_build_stack_review(segments);
  // The preview is drawn from the review's segments rather than from the argument, so preview,
  // summary and warnings come from one and the same review.
  fill_panel(preview, summary, warnings, column_stack::_build_stack_preview_html(review.segments),
             column_stack::_stack_summary_text(review), review.warnings);
}

void _update_round_stack_aux_views(const std::vector<RoundStackSegmentRow>& segments, QTextBrowser* preview,
                                   QLabel* summary, QLabel* warnings) {
  if (!preview || !summary || !warnings) return;
  const column_stack::RoundStackReview review = column_stack::_build_round_stack_review(segments);
  fill_panel(preview, summary, warnings, column_stack::_build_round_stack_preview_html(review.segments),
             column_stack::_round_stack_summary_text(review), review.warnings);
}

}  // namespace kalvoro::ui
