#pragma once
// The column stack tables on a QTableWidget: building the table and its side panel,
// writing cells, filling from records, appending a seed row, reading cells and rows back,
// and filling the side panel from a review. The text rules themselves are headless
// (core/geometry/column_stack_table.h, column_stack_review.h); these functions only move
// texts between those rules and the widgets, for the column form, the stack editors and
// the round column's twins alike.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/column_stack_rows.h"
#include "core/geometry/column_stack_table.h"

class QLabel;
class QTableWidget;
class QTextBrowser;
class QWidget;

namespace kalvoro::ui {

// The header texts of a column list.
QStringList stack_headers(const std::vector<column_stack::StackColumn>& columns);

// Writes a program-handed value into a cell (created when missing, centred): numbers of
// lengths are metres, texts are cell texts already (see column_stack_table.h).
void _set_stack_cell_on_table(QTableWidget* table, int row, int column, const Json& value);
void _set_round_stack_cell_on_table(QTableWidget* table, int row, int column, const Json& value);

// A cell's text, trimmed; a missing cell or an empty text gives the fallback.
QString _stack_text_from_table(const QTableWidget* table, int row, int column, const QString& fallback = {});
// A cell's text as a number; unreadable gives the fallback.
double _stack_float_from_table(const QTableWidget* table, int row, int column, double fallback = 0.0);
// As _stack_float_from_table, rounded half to even to a whole number.
long long _stack_int_from_table(const QTableWidget* table, int row, int column, long long fallback = 0);

// Empties the table and writes one row per map entry of the records, each value
// formatted for its column (a missing length shows "0").
void _populate_stack_table(QTableWidget* table, const Json& segments);
void _populate_round_stack_table(QTableWidget* table, const Json& segments);

// The default rows of a new stack from the element defaults, as cell texts.
Json _default_stack_seed(const QString& floor_text);
Json _default_round_stack_seed(const QString& floor_text);

// Appends one row of seed texts (written unformatted: a seed holds cell texts) and makes
// it the current row; returns its index.
int _append_stack_seed_row(QTableWidget* table, const Json& seed);
int _append_round_stack_seed_row(QTableWidget* table, const Json& seed);

// Every row that holds something, in row order.
std::vector<ColumnStackSegmentRow> _collect_stack_segments_from_table(const QTableWidget* table);
std::vector<RoundStackSegmentRow> _collect_round_stack_segments_from_table(const QTableWidget* table);

// An empty stack table with one column per header, at least min_height px high.
QTableWidget* _create_stack_segments_table(const QStringList& headers, int min_height, QWidget* parent = nullptr);

// The side panel of a stack table: a preview, a summary card and a warning card.
struct StackAuxPanel {
  QWidget* panel = nullptr;
  QTextBrowser* preview = nullptr;
  QLabel* summary = nullptr;
  QLabel* warnings = nullptr;
};
StackAuxPanel _create_stack_aux_panel(int preview_min_height, int min_width, std::optional<int> max_width = {},
                                      QWidget* parent = nullptr);

// Reviews the segments and fills a side panel; does nothing when a widget is missing.
void _update_stack_aux_views(const std::vector<ColumnStackSegmentRow>& segments, QTextBrowser* preview,
                             QLabel* summary, QLabel* warnings);
void _update_round_stack_aux_views(const std::vector<RoundStackSegmentRow>& segments, QTextBrowser* preview,
                                   QLabel* summary, QLabel* warnings);

}  // namespace kalvoro::ui
