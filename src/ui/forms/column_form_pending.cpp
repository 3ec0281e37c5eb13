/*
 * Finds the sketched columns whose edits differ from what the project stores and shows them in the
 * schedule table. Results are first indexed by stored_columns; pending_column_ids then pairs each
 * sketch entry with its own item, looks up the stored payload and compares both with
 * same_stored_value. ColumnForm::_refresh_pending_markers runs that comparison for the current
 * shape, tints and numbers the table rows from the returned ids, and passes the marks it collects
 * to pending_status_text for the label. The comparison functions keep no state between calls, so
 * markers change only when the refresh runs again.
 */
#include "ui/forms/column_form_pending.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>

#include <cmath>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/engine/round_column_payload.h"
#include "ui/forms/column_form.h"

namespace kalvoro::ui {

namespace column_keys = engine::column_keys;
namespace round_column_keys = engine::round_column_keys;

namespace column_form {

namespace {

const char* element_key_of(Shape shape) { return shape == Shape::round ? "roundcolumn" : "column"; }
std::string_view mark_key_of(Shape shape) {
  return shape == Shape::round ? round_column_keys::mark.key : column_keys::mark.key;
}
std::string_view rows_key_of(Shape shape) {
  return shape == Shape::round ? round_column_keys::sketch_columns.key : column_keys::sketch_columns.key;
}

std::string id_of(const Json& payload) { return trim(value_text(payload, column_keys::column_id.key)); }

// The row of the stored sketch that holds the column's id.
const Json* stored_row(const Json& payload, const std::string& id, Shape shape) {
  const Json* rows = find_key(payload, rows_key_of(shape));
  if (!rows || !rows->is_array()) return nullptr;
  for (const Json& row : *rows) {
    if (row.is_object() && id_of(row) == id) return &row;
  }
  return nullptr;
}

}  // namespace

StoredColumns stored_columns(const std::vector<engine::CalculationResult>& results, Shape shape) {
  StoredColumns stored;
  for (const engine::CalculationResult& result : results) {
    if (ascii_lower(trim(result.element_key)) != element_key_of(shape)) continue;
    // A live result's source_data already reflects the unsaved sketch, so comparing with it would
    // hide the very edits being looked for.
    const Json& payload = result.from_live_draft ? result.stored_source_data : result.source_data;
    if (!payload.is_object()) continue;
    const std::string id = id_of(payload);
    // When two results share an id, the later one replaces the earlier; an empty id is not indexed
    // and so can never match.
    if (!id.empty()) stored.by_id[id] = payload;
    const std::string mark = trim(value_text(payload, mark_key_of(shape)));
    if (!mark.empty()) stored.by_mark[mark] = payload;
  }
  return stored;
}

bool same_stored_value(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>();
    const double y = b.get<double>();
    // The tolerance is relative above 1 and absolute below it: 6000 and 6000.000001 differ by
    // 1e-6, within 6e-6, and count as equal.
    return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
  }
  if (a.is_object() && b.is_object()) {
    // With equal sizes, finding every key of a in b proves that b has no extra keys.
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end() || !same_stored_value(value, *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_stored_value(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

std::set<std::string> pending_column_ids(const Json& state, const Json& own_items, const StoredColumns& stored,
                                         Shape shape) {
  std::set<std::string> pending;
  const Json list = entries(state);
  // Entries and items are paired by index, so own_items must follow entry order; the loop stops at
  // the shorter list.
  for (std::size_t i = 0; i < list.size() && i < own_items.size(); ++i) {
    const Json& item = own_items[i];
    const std::string id = id_of(list[i]);
    const Json* payload = nullptr;
    // The id wins over the mark, so a renamed column is still compared with its own stored item.
    // The mark serves only when the id is empty or not stored.
    if (auto found = stored.by_id.find(id); !id.empty() && found != stored.by_id.end()) {
      payload = &found->second;
    } else if (auto by_mark = stored.by_mark.find(trim(value_text(item, mark_key_of(shape))));
               by_mark != stored.by_mark.end()) {
      payload = &by_mark->second;
    }
    bool same = payload != nullptr;
    // Only the item's keys are checked; extra keys in the stored payload, such as the sketch keys,
    // do not make a column pending.
    for (auto key = item.begin(); same && key != item.end(); ++key) {
      if (key.key() == "__element_type__") continue;
      const auto value = payload->find(key.key());
      same = value != payload->end() && same_stored_value(key.value(), *value);
    }
    if (same) {
      // The row is sought by the entry's id even after a match by mark, so a stored sketch without
      // that id leaves the column pending.
      const Json* row = stored_row(*payload, id, shape);
      same = row && same_stored_value(list[i], *row);
    }
    if (!same) pending.insert(id);
  }
  return pending;
}

std::string pending_status_text(const std::vector<std::string>& marks) {
  if (marks.empty()) return {};
  return "Belum di-INPUT: " + join(marks, ", ") +
         ". Tabel, ringkasan dan output sudah memakai perubahan ini; buka Sketch Workspace lalu tekan INPUT agar "
         "tersimpan di project.";
}

}  // namespace column_form

namespace {

constexpr const char* kPendingMarker = "\u25CF";  // a filled dot before the row number
const QColor kPendingRowColour("#fff1cc");
const QColor kPendingMarkerColour("#b35c00");

}  // namespace

void ColumnForm::_refresh_pending_markers() {
  if (!colScheduleTable) return;
  const column_form::Shape shape = current_shape();
  const std::set<std::string> pending = column_form::pending_column_ids(
      state(shape), own_items_of_current_shape(), shape == column_form::Shape::round ? _stored_round_columns : _stored_columns,
      shape);
  std::vector<std::string> marks;
  {
    // The earlier guard value is restored afterwards, so a refresh inside an already guarded
    // update does not lift the guard early.
    const bool previous = _column_sync_guard;
    _column_sync_guard = true;
    const QSignalBlocker blocker(colScheduleTable);
    for (int row = 0; row < colScheduleTable->rowCount(); ++row) {
      const bool marked = pending.count(_schedule_row_column_id(row)) > 0;
      auto* header = new QTableWidgetItem(marked ? QString("%1 %2").arg(QString::fromUtf8(kPendingMarker)).arg(row + 1)
                                                 : QString::number(row + 1));
      if (marked) {
        header->setForeground(kPendingMarkerColour);
        header->setToolTip("Belum di-INPUT");
      }
      // The table takes ownership of the header item and deletes the one it replaces.
      colScheduleTable->setVerticalHeaderItem(row, header);
      for (int column = 0; column < colScheduleTable->columnCount(); ++column) {
        QTableWidgetItem* item = colScheduleTable->item(row, column);
        if (!item) continue;
        // An invalid QVariant clears the role, so a row that is no longer pending gets its default
        // background back.
        item->setData(Qt::BackgroundRole, marked ? QVariant(QBrush(kPendingRowColour)) : QVariant());
        item->setToolTip(marked ? "Belum di-INPUT" : QString());
      }
      if (marked && colScheduleTable->item(row, 0)) marks.push_back(to_utf8(colScheduleTable->item(row, 0)->text()));
    }
    _column_sync_guard = previous;
  }
  if (colPendingLabel) {
    colPendingLabel->setText(to_qstring(column_form::pending_status_text(marks)));
    colPendingLabel->setVisible(!marks.empty());
  }
}

}  // namespace kalvoro::ui
