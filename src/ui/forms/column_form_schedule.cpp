// ColumnForm: the schedule table, the loading of a column into the hidden editor fields,
// the cell edits that spread over a family, the stack editor round trip and the two
// hidden-editor handlers. Every handler does nothing while the form's own sync guard is
// set, and every rebuild after a cell edit runs on the next turn of the event loop, never
// inside the table's own change notification.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/common/convert.h"
#include "core/common/form_values.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/round_column_payload.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/column_stack_rows.h"
#include "core/geometry/column_values.h"
#include "core/geometry/sketch_rows.h"
#include "ui/forms/column_form.h"
#include "ui/forms/column_stack_editor_dialog.h"
#include "ui/forms/column_stack_table.h"
#include "ui/forms/form_values.h"
#include "ui/forms/round_column_form.h"
#include "ui/forms/round_column_stack_editor_dialog.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

namespace gk = geometry::rows::grid_sketch_keys;

namespace column_keys = engine::column_keys;
namespace round_column_keys = engine::round_column_keys;
namespace stack_keys = column_stack_keys;
namespace item_keys = column_sketch::column_item_keys;

namespace {

using column_form::Shape;

// Sets the flag for the life of the object and restores the earlier value after.
class GuardScope {
 public:
  explicit GuardScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  // Restoring the earlier value instead of writing false lets scopes nest: an inner scope that
  // ends while an outer one is open leaves the flag true, so the outer one stays in force.
  ~GuardScope() { flag_ = previous_; }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

QString mm_text(const Json& value) { return to_qstring(form_values::_mm_text_from_m(value)); }

QString whole_text(const Json& value) {
  return QString::number(column_values::_safe_int(value, 0));
}

// The D is put on for display, so a stored 16 shows as D16. An edited cell therefore comes back
// with the letter and has to go through a diameter parser, not through typed_number.
QString dia_text(const Json& value) { return QString("D%1").arg(form_values::_parse_dia_value(value)); }

// Each cell carries the column id under UserRole, beside its text. The id is set before setItem,
// while the item belongs to no table and can notify nobody; from setItem on the table owns the
// item and deletes it when its row goes.
void set_schedule_cell(QTableWidget* table, int row, int column, const QString& text, const QString& id) {
  auto* item = new QTableWidgetItem(text);
  item->setData(Qt::UserRole, id);
  item->setTextAlignment(Qt::AlignCenter);
  table->setItem(row, column, item);
}

// The typed number of a cell; an empty cell counts 0, other text is no number.
std::optional<double> typed_number(const QString& text) {
  // The callers raise the 0 to their own minimum, so a cleared size cell ends as 10 mm, a cleared
  // bar count as 6 and a cleared pitch as 50.
  if (text.trimmed().isEmpty()) return 0.0;
  return parse_number(to_utf8(text.trimmed()));
}

// Every segment takes the sizes; one segment takes the total height, else the top one
// takes up the difference to it (never below 0.1 m).
void fit_segments(Json& segments, const std::vector<std::pair<std::string_view, double>>& sizes, double total_height) {
  // With two segments of 3.0 m and a total of 7.0, the top one becomes 3.0 + (7.0 - 6.0) = 4.0.
  // With a total of 2.0 it would be 3.0 + (2.0 - 6.0) = -1.0 and is raised to 0.1. The lower
  // segments keep their heights in both cases.
  for (Json& segment : segments) {
    for (const auto& [key, value] : sizes) segment[key] = value;
  }
  // The code below reads segments[0] and back(), which need at least one element.
  if (segments.empty()) return;
  if (segments.size() == 1) {
    segments[0][stack_keys::height] = total_height;
    return;
  }
  const double sum = column_values::positive_height_sum(segments);
  // The last element is the top of the stack and the first its foot. The FROM and TO edits below
  // rest on the same order.
  Json& top = segments.back();
  top[stack_keys::height] = std::max(0.1, _safe_float(top.value(stack_keys::height, Json(0.0))) + (total_height - sum));
}

void set_combo_data_if_listed(QComboBox* combo, const QVariant& data) {
  // findData gives -1 for a value that is not in the list. Passing that on would clear the combo,
  // so an unlisted value leaves the present choice as it is.
  const int index = combo->findData(data);
  if (index >= 0) combo->setCurrentIndex(index);
}

}  // namespace

std::string ColumnForm::_schedule_row_column_id(int row) const {
  if (!colScheduleTable) return {};
  // The id is read from the first cell of the row. A missing table, a row out of range and a cell
  // without an item all give an empty string, which callers treat as no column.
  const QTableWidgetItem* item = colScheduleTable->item(row, 0);
  return item ? to_utf8(item->data(Qt::UserRole).toString()) : std::string();
}

void ColumnForm::fill_schedule(const std::vector<std::pair<QString, QStringList>>& rows, const std::string& selected_id) {
  {
    // Two locks are held while the cells are made: the blocker silences the table's own signals,
    // and the guard makes the form's handlers return early. Without them each new cell would be
    // taken for an edit by the user. Both end with this block, because the selectRow further down
    // needs its signal to get through.
    GuardScope guard(_column_sync_guard);
    const QSignalBlocker blocker(colScheduleTable);
    // Going through zero rows deletes the old items, so no cell of the previous content or of the
    // other shape is left behind in a reused row.
    colScheduleTable->setRowCount(0);
    colScheduleTable->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
      const auto& [id, texts] = rows[row];
      for (int column = 0; column < texts.size(); ++column) {
        set_schedule_cell(colScheduleTable, row, column, texts[column], id);
      }
    }
  }
  _configure_column_schedule_header();
  _refresh_pending_markers();
  for (int row = 0; row < colScheduleTable->rowCount(); ++row) {
    // The row is found by the id kept in its cells, not by position. If no row has the id, none is
    // selected and the editor is not loaded from here.
    if (_schedule_row_column_id(row) == selected_id) {
      colScheduleTable->selectRow(row);  // its selection handler loads the column
      break;
    }
  }
}

void ColumnForm::_reload_column_schedule_table(const std::string& selected) {
  if (!colScheduleTable) return;
  // This has to be a copy. The argument may be a reference to _active_column_id, and selecting the
  // row at the end of the fill assigns to that member. The order of choice is the argument, then
  // the selection kept in the payload, then the active column.
  std::string selected_id = selected;
  if (selected_id.empty()) selected_id = value_text(_column_sketch_payload, gk::selected_column_id.key);
  if (selected_id.empty()) selected_id = _active_column_id;
  const Json list = column_form::entries(_column_sketch_payload);
  const Json single = _make_single_segment_from_form();
  std::vector<std::pair<QString, QStringList>> rows;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The seed, not the raw entry, supplies the cell texts, apart from the grid text, which is
    // worked out from the whole payload. The seed is const, so [] cannot add a missing key: total
    // height, width and depth must already be in it.
    const Json seed = column_form::stack_seed(list[i], single);
    const long long row = static_cast<long long>(i);
    // The order of these nine texts has to match _schedule_columns. An edit knows only its column
    // index and looks its key up there, so swapping two texts here alone would send a typed width
    // to the depth.
    rows.emplace_back(
        to_qstring(value_text(seed, column_keys::column_id.key)),
        QStringList{to_qstring(value_text(seed, column_keys::mark.key)),
                    to_qstring(value_text(seed, column_keys::floor.key)),
                    to_qstring(column_form::grid_text(_column_sketch_payload, list[i], row, Shape::rectangular)),
                    to_qstring(value_text(seed, column_keys::template_name.key)),
                    to_qstring(value_text(seed, stack_keys::from_level)),
                    to_qstring(value_text(seed, stack_keys::to_level)),
                    mm_text(seed[item_keys::total_height.key]), mm_text(seed[stack_keys::width]),
                    mm_text(seed[stack_keys::depth])});
  }
  fill_schedule(rows, selected_id);
}

void ColumnForm::_reload_round_schedule_table(const std::string& selected) {
  // The round table is built the same way from the round payload, with eleven texts whose order
  // has to match _round_schedule_columns. It has no template column and adds the bar and spiral
  // values.
  if (!colScheduleTable) return;
  std::string selected_id = selected;
  if (selected_id.empty()) selected_id = value_text(_round_column_sketch_payload, gk::selected_column_id.key);
  if (selected_id.empty()) selected_id = _active_round_column_id;
  const Json list = column_form::entries(_round_column_sketch_payload);
  const Json single = _make_single_round_segment_from_form();
  std::vector<std::pair<QString, QStringList>> rows;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json seed = column_form::round_stack_seed(list[i], single);
    const long long row = static_cast<long long>(i);
    rows.emplace_back(
        to_qstring(value_text(seed, column_keys::column_id.key)),
        QStringList{to_qstring(value_text(seed, round_column_keys::mark.key)),
                    to_qstring(value_text(seed, round_column_keys::floor.key)),
                    to_qstring(column_form::grid_text(_round_column_sketch_payload, list[i], row, Shape::round)),
                    to_qstring(value_text(seed, stack_keys::from_level)),
                    to_qstring(value_text(seed, stack_keys::to_level)),
                    mm_text(seed[item_keys::total_height.key]), mm_text(seed[stack_keys::diameter]),
                    whole_text(seed[stack_keys::main_bar]), dia_text(seed[stack_keys::main_dia]),
                    dia_text(seed[stack_keys::spiral_dia]), whole_text(seed[stack_keys::pitch])});
  }
  fill_schedule(rows, selected_id);
}

void ColumnForm::_load_active_column_into_editor(const std::string& id) {
  // An id that is not in the payload changes nothing: the active column, the stored selection and
  // the fields all stay as they were.
  const std::optional<Json> entry = column_form::entry_by_id(_column_sketch_payload, id);
  if (!entry) return;
  {
    // The active id already names the new column while the fields still hold the old one.
    // Unguarded, a sync started by the new mark text would store the previous column's floor,
    // quantity and grade under the new id. The guard covers the whole block for that reason.
    GuardScope guard(_column_sync_guard);
    _active_column_id = id;
    _column_sketch_payload[gk::selected_column_id.key] = id;
    // The form's single segment is read here, before the stack table below is filled again, so it
    // still comes from the rows of the column shown until now.
    const Json seed = column_form::stack_seed(*entry, _make_single_segment_from_form());
    colMark->setText(to_qstring(value_text(seed, column_keys::mark.key)));
    colFloor->setText(to_qstring(value_text(seed, column_keys::floor.key)));
    colGrid->setText(to_qstring(value_text(seed, column_keys::grid.key)));
    colQty->setValue(static_cast<int>(value_int(seed, column_keys::qty.key, 1)));
    set_combo_data_if_listed(colConcrete, to_qstring(value_text(seed, column_keys::concrete.key)));
    colEmbedDepth->setValue(_m_to_mm_value(seed[column_keys::embed_depth.key]));
    _populate_stack_table(colStackTable, seed[item_keys::segments.key]);
    if (colStackTable->rowCount() > 0) colStackTable->selectRow(0);
  }
  // The views are refreshed last, when the stack table holds the rows of the new column.
  _refresh_stack_review_views();
}

void ColumnForm::_load_active_round_column_into_editor(const std::string& id) {
  const std::optional<Json> entry = column_form::entry_by_id(_round_column_sketch_payload, id);
  if (!entry) return;
  // The guard lasts to the end of the function here, since no view refresh follows the field
  // writes.
  GuardScope guard(_column_sync_guard);
  _active_round_column_id = id;
  _round_column_sketch_payload[gk::selected_column_id.key] = id;
  // The active id and the stored selection are already set at this point, so the choice of column
  // holds even when there is no round form to show it.
  if (!_round_column_form) return;
  const Json seed = column_form::round_stack_seed(*entry, _make_single_round_segment_from_form());
  RoundColumnForm& round = *_round_column_form;
  round.roundColMark->setText(to_qstring(value_text(seed, round_column_keys::mark.key)));
  round.roundColFloor->setText(to_qstring(value_text(seed, round_column_keys::floor.key)));
  round.roundColGrid->setText(to_qstring(value_text(seed, round_column_keys::grid.key)));
  round.roundColQty->setValue(static_cast<int>(value_int(seed, round_column_keys::qty.key, 1)));
  set_combo_data_if_listed(round.roundColConcrete, to_qstring(value_text(seed, round_column_keys::concrete.key)));
  round.roundColHeight->setValue(_m_to_mm_value(seed[item_keys::total_height.key]));
  round.roundColDiameter->setValue(_m_to_mm_value(seed[stack_keys::diameter]));
  round.roundColEmbedDepth->setValue(_m_to_mm_value(seed[round_column_keys::embed_depth.key]));
  // The defaults from here on (10 bars, pitch 150, no hooks, spacings 100 and 150) equal those in
  // _make_single_round_segment_from_form. Change them in both places together.
  round.roundColMainBar->setValue(static_cast<int>(value_int(seed, stack_keys::main_bar, 10)));
  // The diameter combos are searched by the parsed diameter, while the grade above is searched by
  // its text. The value handed over has to be of the kind the combo items hold as data, or
  // findData will not match it.
  set_combo_data_if_listed(round.roundColMainDia, form_values::_parse_dia_value(seed[stack_keys::main_dia]));
  set_combo_data_if_listed(round.roundColSpiralDia, form_values::_parse_dia_value(seed[stack_keys::spiral_dia]));
  round.roundColPitch->setValue(static_cast<int>(value_int(seed, stack_keys::pitch, 150)));
  set_combo_data_if_listed(round.roundColHookDia, form_values::_parse_dia_value(seed[stack_keys::hook_dia]));
  round.roundColHookCountX->setValue(static_cast<int>(value_int(seed, stack_keys::hook_count_x, 0)));
  round.roundColHookCountY->setValue(static_cast<int>(value_int(seed, stack_keys::hook_count_y, 0)));
  round.roundColHookSupportSpace->setValue(static_cast<int>(value_int(seed, stack_keys::hook_support_space, 100)));
  round.roundColHookMidSpace->setValue(static_cast<int>(value_int(seed, stack_keys::hook_mid_space, 150)));
}

void ColumnForm::_handle_schedule_selection_changed() {
  if (_column_sync_guard || !colScheduleTable) return;
  const int row = colScheduleTable->currentRow();
  // currentRow is -1 when the table has no current cell, for example after it was emptied.
  if (row < 0) return;
  const std::string id = _schedule_row_column_id(row);
  if (id.empty()) return;
  if (_is_round_column_shape()) {
    _load_active_round_column_into_editor(id);
  } else {
    _load_active_column_into_editor(id);
  }
}

void ColumnForm::_handle_schedule_item_changed(QTableWidgetItem* item) {
  if (_column_sync_guard || !item || !colScheduleTable) return;
  const int row = item->row();
  const int column = item->column();
  const bool round = _is_round_column_shape();
  // The column index means different things in the two tables, so the list that turns it into a
  // key follows the shape. The row editors after that compare keys and do not depend on column
  // positions.
  const auto& columns = round ? _round_schedule_columns : _schedule_columns;
  if (column < 0 || column >= static_cast<int>(columns.size())) return;
  if (round) {
    handle_round_cell_edit(row, columns[column].key, item->text().trimmed());
  } else {
    handle_rectangular_cell_edit(row, columns[column].key, item->text().trimmed());
  }
}

void ColumnForm::handle_rectangular_cell_edit(int row, const std::string& key, const QString& text) {
  const std::string id = _schedule_row_column_id(row);
  std::optional<Json> stored = column_form::entry_by_id(_column_sketch_payload, id);
  if (!stored) return;
  Json entry = *stored;
  // The family mark is taken before the branches touch the entry. A MARK edit rewrites the base
  // mark, and apply_shared_entry needs the mark the family had until now to be told which family
  // is meant.
  const std::string source = _column_base_mark(entry, row);
  const Json seed = column_form::stack_seed(entry, _make_single_segment_from_form());
  const std::string typed = to_utf8(text);
  auto schedule_refresh = [this, id] {
    // The id is captured by value because this function has returned by the time the timer fires.
    // Naming the form as context drops the call if the form is destroyed first.
    QTimer::singleShot(0, this, [this, id] { _refresh_column_schedule_after_edit(id); });
  };

  if (key == column_keys::mark.key) {
    // The typed text goes into the base mark, not into the mark shown in the cell. The refresh
    // then fills the cell from the seed again, so what appears may differ from what was typed.
    entry[column_keys::base_mark.key] = column_sketch::_normalize_column_base_mark(Json(typed), row);
  } else if (key == column_keys::floor.key || key == column_keys::template_name.key) {
    entry[key] = typed;
  } else if (key == column_keys::grid.key) {
    entry[column_keys::grid.key] = typed;
    // A grid position belongs to one column. This branch replaces the single entry and returns
    // before apply_shared_entry, which would carry the edit to the family.
    column_form::replace_entry(_column_sketch_payload, entry, Shape::rectangular);
    schedule_refresh();
    return;
  } else if (key == stack_keys::from_level || key == stack_keys::to_level) {
    Json segments = seed[item_keys::segments.key];
    // front() and back() need at least one segment, which the seed has to provide. FROM belongs to
    // the foot of the stack and TO to its top; with one segment both are the same element.
    Json& segment = key == stack_keys::from_level ? segments.front() : segments.back();
    const std::string kept = value_text(segment, key);
    const std::string fallback = key == stack_keys::from_level ? "GF" : "LT1";
    // Clearing the cell does not clear the level. A stored LT3 comes back when the text is
    // deleted, and GF or LT1 steps in only when nothing was stored either.
    segment[key] = !typed.empty() ? typed : (!kept.empty() ? kept : fallback);
    entry[item_keys::segments.key] = segments;
  } else if (key == stack_keys::width || key == stack_keys::depth || key == item_keys::total_height.key) {
    const std::optional<double> number = typed_number(text);
    if (!number) {
      schedule_refresh();  // not a number: the stored value shows again
      return;
    }
    // The cell is in millimetres and the entry in metres: 400 becomes 0.4, while 5 or an empty
    // cell is raised to 10 and becomes 0.01.
    const double metres = std::max(10.0, *number) / 1000.0;
    // The seed gives the three present sizes, and the conditional below picks one of the variables
    // by reference and overwrites it. Typing a width of 500 into a 0.4 x 0.4 column of 3.0 m thus
    // hands 0.5, 0.4 and 3.0 to fit_segments.
    double width = value_double(seed, stack_keys::width);
    double depth = value_double(seed, stack_keys::depth);
    double total = value_double(seed, item_keys::total_height.key);
    (key == stack_keys::width ? width : key == stack_keys::depth ? depth : total) = metres;
    entry[key] = metres;
    Json segments = seed[item_keys::segments.key];
    // Width and depth are written to each segment even when the height was the cell edited, so
    // after a size edit the whole stack has one cross-section.
    fit_segments(segments, {{stack_keys::width, width}, {stack_keys::depth, depth}}, total);
    entry[item_keys::segments.key] = segments;
  } else {
    return;
  }
  // The level, size, mark, floor and template edits meet here. The payload is changed first and
  // the table rebuilt later from it, so the refresh shows the stored values and not the typed
  // ones.
  column_form::apply_shared_entry(_column_sketch_payload, entry, source);
  schedule_refresh();
}

void ColumnForm::handle_round_cell_edit(int row, const std::string& key, const QString& text) {
  const std::string id = _schedule_row_column_id(row);
  std::optional<Json> stored = column_form::entry_by_id(_round_column_sketch_payload, id);
  if (!stored) return;
  Json entry = *stored;
  const std::string source = _round_column_base_mark(entry, row);
  const Json seed = column_form::round_stack_seed(entry, _make_single_round_segment_from_form());
  const std::string typed = to_utf8(text);
  auto schedule_refresh = [this, id] {
    QTimer::singleShot(0, this, [this, id] { _refresh_round_schedule_after_edit(id); });
  };
  // This is a working copy of the seed's segments. A branch that changes it has to put it back
  // into the entry, or the change is lost.
  Json segments = seed[item_keys::segments.key];
  // The value is written both to the entry and to each segment, so that the schedule, the editor
  // and the stack agree on it. The lambda holds references to locals and must not outlive this
  // call, unlike schedule_refresh, which copies the id.
  auto set_everywhere = [&](const char* entry_key, const char* segment_key, const Json& value) {
    entry[entry_key] = value;
    for (Json& segment : segments) segment[segment_key] = value;
    entry[item_keys::segments.key] = segments;
  };

  if (key == round_column_keys::mark.key) {
    entry[round_column_keys::base_mark.key] = column_sketch::_normalize_column_base_mark(Json(typed), row);
  } else if (key == round_column_keys::floor.key) {
    // An emptied floor cell is stored as GF.
    entry[round_column_keys::floor.key] = typed.empty() ? std::string("GF") : typed;
  } else if (key == round_column_keys::grid.key) {
    entry[round_column_keys::grid.key] = typed;
    column_form::replace_entry(_round_column_sketch_payload, entry, Shape::round);
    schedule_refresh();
    return;
  } else if (key == stack_keys::from_level || key == stack_keys::to_level) {
    Json& segment = key == stack_keys::from_level ? segments.front() : segments.back();
    const std::string kept = value_text(segment, key);
    const std::string fallback = key == stack_keys::from_level ? "GF" : "LT1";
    segment[key] = !typed.empty() ? typed : (!kept.empty() ? kept : fallback);
    entry[item_keys::segments.key] = segments;
  } else if (key == stack_keys::diameter || key == item_keys::total_height.key) {
    const std::optional<double> number = typed_number(text);
    if (!number) {
      schedule_refresh();
      return;
    }
    const double metres = std::max(10.0, *number) / 1000.0;
    double diameter = value_double(seed, stack_keys::diameter);
    double total = value_double(seed, item_keys::total_height.key);
    (key == stack_keys::diameter ? diameter : total) = metres;
    entry[key] = metres;
    // The diameter takes the place of width and depth; the height is shared out over the segments
    // as for a rectangular column.
    fit_segments(segments, {{stack_keys::diameter, diameter}}, total);
    entry[item_keys::segments.key] = segments;
  } else if (key == stack_keys::main_bar || key == stack_keys::pitch) {
    const std::optional<double> number = typed_number(text);
    if (!number) {
      schedule_refresh();
      return;
    }
    const long long floor = key == stack_keys::main_bar ? 6 : 50;
    // The number is rounded to a whole one first and then raised to the minimum: 4 bars become 6
    // and a pitch of 30 becomes 50. In the default rounding mode nearbyint takes a half to the
    // even neighbour, so 12.5 gives 12.
    const long long whole = std::max(floor, static_cast<long long>(std::nearbyint(*number)));
    set_everywhere(key.c_str(), key.c_str(), whole);
  } else if (key == stack_keys::main_dia || key == stack_keys::spiral_dia) {
    // No number test comes first, because text such as D16 is normal in these cells and
    // typed_number is not meant for it.
    set_everywhere(key.c_str(), key.c_str(), BaseForm::_parse_dia_value(Json(typed)));
  } else {
    return;
  }
  column_form::apply_shared_round_entry(_round_column_sketch_payload, entry, source);
  schedule_refresh();
}

void ColumnForm::_refresh_column_schedule_after_edit(const std::string& id) {
  if (!colScheduleTable) return;
  _reload_column_schedule_table(id);
  // The column is loaded explicitly too, so the editor fields do not depend on the rebuilt table
  // sending a selection change.
  _load_active_column_into_editor(id);
  _update_column_sketch_summary();
}

void ColumnForm::_refresh_round_schedule_after_edit(const std::string& id) {
  if (!colScheduleTable) return;
  _reload_round_schedule_table(id);
  _load_active_round_column_into_editor(id);
  _update_round_column_sketch_summary();
}

// ---- stack editor ------------------------------------------------------------------------------

ColumnStackEditorDialog* ColumnForm::_create_stack_editor_dialog(const std::string& id, QWidget* parent) {
  const std::optional<Json> entry = column_form::entry_by_id(_column_sketch_payload, id);
  if (!entry) return nullptr;
  return new ColumnStackEditorDialog(this, id, *entry, parent);
}

RoundColumnStackEditorDialog* ColumnForm::_create_round_stack_editor_dialog(const std::string& id, QWidget* parent) {
  const std::optional<Json> entry = column_form::entry_by_id(_round_column_sketch_payload, id);
  if (!entry) return nullptr;
  return new RoundColumnStackEditorDialog(this, id, *entry, parent);
}

void ColumnForm::_open_stack_editor_from_item(QTableWidgetItem* item) {
  if (!item) return;
  // The id is copied out of the item at once. An accepted dialog ends in a rebuild of the table,
  // which deletes the item this pointer refers to.
  const std::string id = _schedule_row_column_id(item->row());
  if (id.empty()) return;
  if (_is_round_column_shape()) {
    _open_round_stack_editor_for_column(id);
  } else {
    _open_stack_editor_for_column(id);
  }
}

void ColumnForm::_open_stack_editor_for_column(const std::string& id) {
  const std::optional<Json> stored = column_form::entry_by_id(_column_sketch_payload, id);
  if (!stored) return;
  // The family mark is read before the dialog opens, since the entry that comes back may carry a
  // new one.
  const std::string source = _column_base_mark(*stored, 0);
  // The dialog has the form as parent but is owned by the unique_ptr. Deleting a child takes it
  // off its parent's list, so it is not deleted a second time with the form.
  std::unique_ptr<ColumnStackEditorDialog> dialog(_create_stack_editor_dialog(id, this));
  // A cancelled dialog ends here, before its entry is applied to the payload.
  if (!dialog || exec_dialog(*dialog) != QDialog::Accepted) return;
  column_form::apply_shared_entry(_column_sketch_payload, dialog->entry, source);
  _reload_column_schedule_table(id);
  _load_active_column_into_editor(id);
  _update_column_sketch_summary();
}

void ColumnForm::_open_round_stack_editor_for_column(const std::string& id) {
  const std::optional<Json> stored = column_form::entry_by_id(_round_column_sketch_payload, id);
  if (!stored) return;
  const std::string source = _round_column_base_mark(*stored, 0);
  std::unique_ptr<RoundColumnStackEditorDialog> dialog(_create_round_stack_editor_dialog(id, this));
  if (!dialog || exec_dialog(*dialog) != QDialog::Accepted) return;
  column_form::apply_shared_round_entry(_round_column_sketch_payload, dialog->entry, source);
  _reload_round_schedule_table(id);
  _load_active_round_column_into_editor(id);
  _update_round_column_sketch_summary();
}

// ---- hidden editor -----------------------------------------------------------------------------

void ColumnForm::_sync_active_column_form_fields() {
  // With the guard set, the field changes come from a load and not from the user, and writing them
  // back would store a half-loaded column. Without an active column there is no entry to write to.
  if (_column_sync_guard || _active_column_id.empty()) return;
  std::optional<Json> stored = column_form::entry_by_id(_column_sketch_payload, _active_column_id);
  if (!stored) return;
  Json entry = *stored;
  const std::string source = _column_base_mark(entry, 0);
  entry[column_keys::base_mark.key] =
      column_sketch::_normalize_column_base_mark(Json(to_utf8(colMark->text().trimmed())), 0);
  const QString floor = colFloor->text().trimmed();
  entry[column_keys::floor.key] = floor.isEmpty() ? std::string("GF") : to_utf8(floor);
  // A column counts at least once: a quantity of 0 or less is stored as 1.
  entry[column_keys::qty.key] = colQty->value() > 0 ? colQty->value() : 1;
  const QString grade = colConcrete->currentData().toString();
  entry[column_keys::concrete.key] = grade.isEmpty() ? std::string("K250") : to_utf8(grade);
  entry[column_keys::embed_depth.key] = _mm_to_m_value(colEmbedDepth->value());
  // The grid belongs to this column alone, as a GRID cell edit does.
  Json grid_only = *stored;
  grid_only[column_keys::grid.key] = to_utf8(colGrid->text().trimmed());
  column_form::replace_entry(_column_sketch_payload, grid_only, Shape::rectangular);
  // The shared entry gets the new grid as well. It was copied from the stored entry before the
  // edit, and applying it with the old grid could undo the replacement just made.
  entry[column_keys::grid.key] = grid_only[column_keys::grid.key];
  column_form::apply_shared_entry(_column_sketch_payload, entry, source);
  _reload_column_schedule_table(_active_column_id);
}

void ColumnForm::_handle_stack_table_item_changed() {
  if (_column_sync_guard) return;
  // The views are refreshed before the test for an active column, so a stack typed without any
  // sketch is shown too.
  _refresh_stack_review_views();
  if (_active_column_id.empty()) return;
  std::optional<Json> stored = column_form::entry_by_id(_column_sketch_payload, _active_column_id);
  if (!stored) return;
  const std::string source = _column_base_mark(*stored, 0);
  const std::vector<ColumnStackSegmentRow> rows = _collect_stack_segments();
  // If no row could be collected, the stored segments stay; an empty stack is not written over
  // them.
  if (rows.empty()) return;
  Json entry = *stored;
  const Json segments = stack_segments_json(rows);
  entry[item_keys::segments.key] = segments;
  double width = 0.0;
  double depth = 0.0;
  // The column's own width and depth are the largest of the stack, each taken separately: segments
  // of 0.5 x 0.4 and 0.4 x 0.6 give 0.5 and 0.6, a section that no single segment has to have. The
  // total height below is a sum instead.
  for (const ColumnStackSegmentRow& row : rows) {
    width = std::max(width, row.width);
    depth = std::max(depth, row.depth);
  }
  entry[stack_keys::width] = width;
  entry[stack_keys::depth] = depth;
  entry[item_keys::total_height.key] = column_values::positive_height_sum(segments);
  column_form::apply_shared_entry(_column_sketch_payload, entry, source);
  _reload_column_schedule_table(_active_column_id);
  _update_column_sketch_summary();
}

}  // namespace kalvoro::ui
