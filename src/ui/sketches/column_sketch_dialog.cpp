// Construction, the row model hooks, the column commands (insert, size prompts, dimension
// labels, rotation, moving a column to another family, the context menu, reset), the
// custom profile editor, the summary, the payload and INPUT of the column sketch.
#include <QMenu>

#include <cmath>
#include <memory>

#include "core/common/convert.h"
#include "core/common/custom_profile_keys.h"
#include "core/common/text.h"
#include "core/geometry/column_marks.h"
#include "core/geometry/column_sketch_families.h"
#include "core/geometry/column_sketch_rows.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/sketch_rows.h"
#include "core/store/database.h"
#include "ui/kit/headless.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/column_custom_profile_dialog.h"
#include "ui/sketches/column_sketch_dialog.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/sketch_launcher.h"

namespace kalvoro::ui {

namespace gk = geometry::rows::grid_sketch_keys;

namespace grid = geometry::grid_sketch;
namespace col = column_sketch;
namespace rk = column_sketch::column_row_keys;

namespace {

// Degrees; a rotation within this distance of zero counts as not rotated, both for the menu and
// for the reset.
constexpr double kRotationTolerance = 1e-9;

// Millimetres of a stored size in metres, the fallback when zero or unreadable.
double mm_or(const Json& row, std::string_view key, double fallback_mm) {
  // A missing key is passed on as null. With a fallback of 400, a stored 0.45 gives 450, while a
  // stored 0 gives 400, so a prompt never opens at zero.
  const double mm = col::_m_to_mm_value(row.value(key, Json()));
  return mm > 0.0 ? mm : fallback_mm;
}

}  // namespace

// Quantity belongs to the single column, so it must not be among the keys copied across a family.
// The order of the remaining keys is kept.
std::vector<std::string> shared_keys_without_quantity(const std::vector<std::string>& keys) {
  std::vector<std::string> result;
  for (const std::string& key : keys) {
    if (key != rk::qty.key) result.push_back(key);
  }
  return result;
}

namespace {

FootingSketchOptions footing_options_of(const ColumnSketchOptions& options) {
  FootingSketchOptions base;
  // Axes are set only when the caller gave them; otherwise the footing options keep their own
  // defaults. Columns, selection and template are left out here because initialise() converts them
  // first.
  if (options.x_axes) base.x_axes = Json(*options.x_axes);
  if (options.y_axes) base.y_axes = Json(*options.y_axes);
  base.axis_segments = options.axis_segments;
  base.launcher_form = options.launcher_form;
  base.parent = options.parent;
  return base;
}

}  // namespace

// The base receives the translated options, while the full column options are kept for
// initialise() to read.
ColumnSketchDialog::ColumnSketchDialog(const ColumnSketchOptions& options)
    : FootingSketchDialog(footing_options_of(options)), _db(options.database), column_options_(options) {}

ColumnSketchDialog::~ColumnSketchDialog() = default;

// Shared guard of the commands that take an index. It also rejects -1, the value that stands for
// no selection.
bool ColumnSketchDialog::valid_column(int index) const {
  return index >= 0 && index < static_cast<int>(_footings.size());
}

void ColumnSketchDialog::initialise() {
  // The rows, selection and template must be in the base's options before its initialise() runs,
  // because that call builds the workspace from them.
  FootingSketchOptions& base = footing_options();
  base.footings = _normalize_column_rows(column_options_.columns);
  // Stays -1 when no id was asked for or none matches. Ids are compared trimmed on both sides, and
  // the first match wins.
  base.selected_footing_index = -1;
  const std::string wanted = trim(column_options_.selected_column_id);
  if (!wanted.empty()) {
    for (size_t i = 0; i < base.footings.size(); ++i) {
      if (trim(to_text(base.footings[i].value(rk::column_id.key, Json("")))) == wanted) {
        base.selected_footing_index = static_cast<int>(i);
        break;
      }
    }
  }
  base.template_props = _to_internal_template_props(column_options_.template_props);
  FootingSketchDialog::initialise();
  // Retitling and syncing touch widgets, so they come after the base has built them.
  _retitle_ui_for_columns();
  _sync_selection_to_widgets();
  _refresh_view();
}

Database* ColumnSketchDialog::database() {
  // A store given in the options wins. Otherwise the shared one is fetched on first use and
  // remembered.
  if (_db == nullptr) _db = &get_database();
  return _db;
}

double ColumnSketchDialog::minimum_item_dimension() const {
  // Before the canvas exists, the fixed column minimum stands in for the canvas's own value.
  return canvas ? canvas->_min_item_dimension : grid::kColumnMinItemDimension;
}

// ---- row model ------------------------------------------------------------------------------

Json ColumnSketchDialog::_to_internal_template_props(const Json& props) { return col::_to_internal_template_props(props); }

Json ColumnSketchDialog::_normalize_column_rows(const Json& rows) { return col::_normalize_column_rows(rows); }

Json ColumnSketchDialog::_sync_row_segments(const Json& row, const Json& previous_segments, bool force_rebar_sync) {
  return col::_sync_row_segments(row, previous_segments, force_rebar_sync);
}

bool ColumnSketchDialog::_segments_have_uniform_rebar(const Json& segments) {
  return col::_segments_have_uniform_rebar(segments);
}

// original_base_mark is the code the family had before the edit, which matters when template_row
// already carries another. The template props then follow the edited row, so the next column
// inserted starts from the same values.
void ColumnSketchDialog::_apply_template_to_group(int source_index, const Json& template_row,
                                                  const std::string& original_base_mark) {
  col::_apply_template_to_group(_footings, source_index, template_row, original_base_mark,
                                shared_keys_without_quantity(col::_COLUMN_SHARED_KEYS));
  _update_template_props_from_row(template_row);
}

std::string ColumnSketchDialog::_column_id_prefix() const { return "column-"; }

std::pair<QString, QString> ColumnSketchDialog::_reset_question() const {
  return {"Reset Column Sketch", "Reset sketch column?"};
}

void ColumnSketchDialog::_renumber_footings() { col::_renumber_column_rows(_footings); }

std::string ColumnSketchDialog::_row_base_mark(const Json& row, long long fallback_index) {
  return col::_row_base_mark(row, fallback_index);
}

// The row count is handed over as the number to fall back on.
void ColumnSketchDialog::_update_template_props_from_row(const Json& row) {
  _template_props = col::template_from_column_row(row, static_cast<long long>(_footings.size()));
}

Json ColumnSketchDialog::_family_template_row(const Json& base_mark) {
  return col::_family_template_row(_footings, base_mark);
}

Json ColumnSketchDialog::_build_template_row_from_props(const Json& source_row, const Json& props,
                                                        bool force_rebar_sync) {
  Json row = source_row.is_object() ? source_row : Json::object();
  // Keys in props replace those of the source row, and the row's other keys survive.
  if (props.is_object()) row.update(props);
  row[rk::base_mark.key] =
      col::_normalize_column_base_mark(props.value(rk::base_mark.key, Json("")), static_cast<long long>(_footings.size()));
  // The segments are cloned from source_row, not from the merged row, so the sync compares the new
  // sizes with the segments as they were before props was applied.
  row[rk::segments.key] = _sync_row_segments(row, col::_clone_segments(source_row.value(rk::segments.key, Json::array())),
                                       force_rebar_sync);
  return row;
}

Json ColumnSketchDialog::_reassigned_column_row(const Json& source_row, const Json& target_base_mark) {
  return col::_reassigned_column_row(_footings, source_row, target_base_mark);
}

// ---- inserting and editing ------------------------------------------------------------------

void ColumnSketchDialog::_insert_footing_at_node(const Json& node) {
  // The base may return without adding a row, so the count tells whether there is a new row to
  // give an id.
  const size_t before = _footings.size();
  FootingSketchDialog::_insert_footing_at_node(node);
  if (_footings.size() > before) {
    // An id one past the highest in use: positional ids collide after deletions, and the
    // form finds its entries by id.
    Json others = _footings;
    // The new row is taken out of the copy so that its provisional id does not count as in use.
    // With column-1 and column-4 left after deletions the new column gets column-5, where its
    // position would have suggested column-3.
    others.erase(others.end() - 1);
    _footings.back()[rk::column_id.key] = col::next_column_id(others, _column_id_prefix());
  }
  _selected_axis_index = -1;
  _sync_selection_to_widgets();
  _refresh_view();
}

// Records no undo step of its own: callers push history first, once their prompts have been
// answered. Keys missing from sizes keep their values in the row.
void ColumnSketchDialog::apply_column_sizes(int index, const Json& sizes) {
  if (!valid_column(index)) return;
  Json& row = _footings[static_cast<size_t>(index)];
  // Code and segments are taken before the update: the code finds the family, and the old segments
  // are the starting point for the sync.
  const std::string code = _row_base_mark(row, index);
  const Json previous = col::_clone_segments(row.value(rk::segments.key, Json::array()));
  row.update(sizes);
  row[rk::segments.key] = _sync_row_segments(row, previous, false);
  // A copy is needed because row refers into _footings, which the group update rewrites while it
  // reads the template.
  const Json template_row = row;
  _apply_template_to_group(index, template_row, code);
  _select_footing(index);
}

void ColumnSketchDialog::_edit_footing_via_dialog(int index) {
  if (!valid_column(index)) return;
  // In a column row, rk::length holds b and rk::width holds h, so the first prompt edits length
  // and the second width.
  const Json& row = _footings[static_cast<size_t>(index)];
  const auto width = themed_get_double(this, "Edit Column", "Lebar b (mm):", mm_or(row, rk::length.key, 400.0), 200.0,
                                       5000.0, 0);
  if (!width) return;
  const auto depth = themed_get_double(this, "Edit Column", "Panjang h (mm):", mm_or(row, rk::width.key, 400.0), 200.0,
                                       5000.0, 0);
  if (!depth) return;
  const auto height = themed_get_double(this, "Edit Column", "Tinggi Total (mm):", mm_or(row, rk::thick.key, 3000.0),
                                        500.0, 100000.0, 0);
  if (!height) return;
  // History is pushed only after all three answers. Cancelling at the second or third prompt
  // leaves neither a partial change nor an empty undo step.
  _push_history();
  // Prompts work in millimetres and rows in metres: 450 is stored as 0.45. The sizes then spread
  // to the column's whole family.
  apply_column_sizes(index, Json{{rk::length.key, *width / 1000.0},
                                 {rk::width.key, *depth / 1000.0},
                                 {rk::thick.key, *height / 1000.0}});
}

void ColumnSketchDialog::_edit_dimension_from_hit(const Json& hit) {
  namespace kinds = dimension_kinds;
  const auto [kind, index] = DimensionRequest::from_json(hit);
  // Axis dimensions are the same in both workspaces, so the base handles them.
  if (kind == kinds::axis_length) {
    FootingSketchDialog::_edit_dimension_from_hit(hit);
    return;
  }
  if ((kind != kinds::footing_width && kind != kinds::footing_length) || !valid_column(index)) return;
  // The kind called footing_width measures along x and therefore edits rk::length; footing_length
  // edits rk::width.
  const bool along_x = kind == kinds::footing_width;
  const std::string_view key = along_x ? rk::length.key : rk::width.key;
  const auto value = themed_get_double(this, "Edit Dimensi Column", along_x ? "Lebar b (mm):" : "Panjang h (mm):",
                                       mm_or(_footings[static_cast<size_t>(index)], key, 400.0), 200.0, 5000.0, 0);
  if (!value) return;
  _push_history();
  // Only the dimension that was clicked is passed on, so the other one stays as stored.
  apply_column_sizes(index, Json{{key, *value / 1000.0}});
}

void ColumnSketchDialog::_rotate_column_via_dialog(int index) {
  if (!valid_column(index)) return;
  const double current = col::_normalize_rotation_deg(_footings[static_cast<size_t>(index)].value(rk::rotation_deg.key, Json()));
  const auto value = themed_get_double(this, "Rotate Column", "Sudut rotasi (deg):", current, -180.0, 180.0, 1);
  if (!value) return;
  _push_history();
  // Rotation is written to this row alone and not to its family, so columns with the same type
  // code can stand at different angles.
  _footings[static_cast<size_t>(index)][rk::rotation_deg.key] = col::_normalize_rotation_deg(Json(*value));
  _select_footing(index);
}

void ColumnSketchDialog::_reset_column_rotation(int index) {
  if (!valid_column(index)) return;
  const double current = col::_normalize_rotation_deg(_footings[static_cast<size_t>(index)].value(rk::rotation_deg.key, Json()));
  // Returns before pushing history, so resetting an unrotated column adds no undo step.
  if (std::fabs(current) <= kRotationTolerance) return;
  _push_history();
  _footings[static_cast<size_t>(index)][rk::rotation_deg.key] = 0.0;
  _select_footing(index);
}

void ColumnSketchDialog::_show_footing_context_menu(int index, const QPoint& global_position) {
  if (!valid_column(index)) return;
  // Selecting first shows which column the menu is about and brings the side fields in line with
  // it.
  _select_footing(index);
  const Json& row = _footings[static_cast<size_t>(index)];
  const Json rotation = row.value(rk::rotation_deg.key, Json());
  const bool rotated = std::fabs(col::_normalize_rotation_deg(rotation)) > kRotationTolerance;
  const bool round = trim(value_text(row, rk::item_shape.key)) == "round";
  QMenu menu(this);
  QAction* edit = menu.addAction("Edit Column");
  QAction* code = menu.addAction("Ganti Type Code...");
  QAction* rotate =
      menu.addAction(QString("Rotate Column... (%1)").arg(to_qstring(col::_format_rotation_label(rotation))));
  // A round section looks the same at every angle, so rotation is disabled for it.
  rotate->setEnabled(!round);
  // The reset entry exists only for a rotated column, so the pointer can still be null when the
  // choice is compared below.
  QAction* reset = nullptr;
  if (rotated) {
    reset = menu.addAction("Reset Rotation (0°)");
    reset->setEnabled(!round);
  }
  QAction* remove = menu.addAction("Hapus Column");
  QAction* chosen = exec_context_menu(menu, global_position);
  // Null means the menu was dismissed without a choice.
  if (chosen == nullptr) return;
  if (chosen == edit) _edit_footing_via_dialog(index);
  else if (chosen == code) _reassign_column_base_mark_via_dialog(index);
  else if (chosen == rotate) _rotate_column_via_dialog(index);
  else if (reset && chosen == reset) _reset_column_rotation(index);
  else if (chosen == remove) {
    // The delete command works on the current selection and takes no index, so the selection is
    // set just before the call.
    _selected_footing_index = index;
    _delete_selected_footing();
  }
}

void ColumnSketchDialog::_reassign_column_base_mark_via_dialog(int index) {
  if (!valid_column(index)) return;
  const QString current = to_qstring(_row_base_mark(_footings[static_cast<size_t>(index)], index));
  const auto answer = themed_get_text(this, "Ganti Type Code", "Type Code baru:", current);
  // Cancelling and entering only spaces both leave the type code as it is.
  if (!answer || answer->trimmed().isEmpty()) return;
  _reassign_column_base_mark(index, Json(to_utf8(answer->trimmed())));
}

void ColumnSketchDialog::_reassign_column_base_mark(int index, const Json& target_base_mark) {
  if (!valid_column(index)) return;
  const long long count = static_cast<long long>(_footings.size());
  const std::string target = col::_normalize_column_base_mark(target_base_mark, count);
  // The column already has this code. It is selected and the template takes the code, but no rows
  // move and no undo step is recorded.
  if (target == _row_base_mark(_footings[static_cast<size_t>(index)], index)) {
    _selected_footing_index = index;
    _selected_axis_index = -1;
    _template_props[rk::base_mark.key] = target;
    _sync_selection_to_widgets();
    _refresh_view();
    return;
  }
  _push_history();
  // The move is worked out on a copy, and _footings is replaced once it is complete.
  Json rows = _footings;
  // Copied by value, since erasing the row would leave a reference pointing at its neighbour or
  // past the end.
  const Json source = rows[static_cast<size_t>(index)];
  // The column leaves the list before the target family is looked up, so it cannot serve as its
  // own template, and the insert position already refers to the shortened list.
  rows.erase(rows.begin() + index);
  const Json moved = col::_reassigned_column_row(rows, source, Json(target));
  const int family_end = col::_family_template_index(rows, Json(target));
  // The column goes right behind the family's row, or to the end when the code is new. With codes
  // A, A, B, moving row 0 to B leaves A, B; the family row is at 1, so the column is inserted at
  // 2.
  const int at = family_end >= 0 ? family_end + 1 : static_cast<int>(rows.size());
  rows.insert(rows.begin() + at, moved);
  _footings = std::move(rows);
  // Numbering follows the row order, so it runs only after the row has reached its new place.
  _renumber_footings();
  _selected_footing_index = at;
  _selected_axis_index = -1;
  _template_props[rk::base_mark.key] = target;
  _sync_selection_to_widgets();
  _refresh_view();
}

void ColumnSketchDialog::_reset_layout() {
  const auto [title, text] = _reset_question();
  if (themed_question(this, title, text) != QMessageBox::Yes) return;
  // One undo step, as in the footing workspace, so Undo brings back what Reset cleared.
  _push_history();
  _axis_segments = Json::array();
  _footings = Json::array();
  _selected_footing_index = -1;
  _selected_axis_index = -1;
  _selected_node_key.reset();
  _set_insert_mode(false);
  // Column defaults are laid over the grid's defaults, so the column value wins where both define
  // a key.
  Json defaults = grid::_default_template_props();
  defaults.update(_to_internal_template_props(Json::object()));
  _template_props = std::move(defaults);
  _sync_selection_to_widgets();
  _refresh_view();
}

// ---- custom profiles ------------------------------------------------------------------------

Json ColumnSketchDialog::_current_custom_profile() {
  // With no column selected, the profile of the template applies, which is the one the next
  // inserted column would take.
  const Json& source = valid_column(_selected_footing_index) ? _footings[static_cast<size_t>(_selected_footing_index)]
                                                             : _template_props;
  return custom_profile::normalize_custom_profile_json(source.value(rk::custom_profile.key, Json()));
}

void ColumnSketchDialog::_refresh_custom_profile_button_tooltip(const Json* props) {
  // Can be called before the button has been built.
  if (custom_profile_btn == nullptr) return;
  // Passing props shows the profile of those values; null means the profile of the current
  // selection or template.
  const Json profile =
      props ? custom_profile::normalize_custom_profile_json(props->value(rk::custom_profile.key, Json())) : _current_custom_profile();
  if (profile.is_null()) {
    custom_profile_btn->setToolTip("Buka editor profil kolom custom.");
    return;
  }
  std::string name = trim(value_text(profile, custom_profile_keys::profile_name.key));
  if (name.empty()) name = "Custom Profile";
  const Json points = profile.value(custom_profile_keys::points.key, Json::array());
  custom_profile_btn->setToolTip(
      QString("Profil aktif: %1 | Vertex: %2").arg(to_qstring(name)).arg(points.is_array() ? points.size() : 0));
}

void ColumnSketchDialog::_open_custom_profile_dialog() {
  Json initial = _current_custom_profile();
  // An empty object is needed when there is no profile, so that the sizes below have somewhere to
  // go.
  if (!initial.is_object()) initial = Json::object();
  const Json values = _collect_props_from_widgets();
  // A profile without its own size takes the column's, as the editor starts from it.
  for (const auto& [size, column] : {std::pair{&custom_profile_keys::width_m, &rk::length},
                                     std::pair{&custom_profile_keys::depth_m, &rk::width}}) {
    // A profile that carries its own size is opened at that size. The others take b as width and h
    // as depth from the current fields, raised to the allowed minimum. A size of zero or less
    // gives the default instead.
    if (has_key(initial, size->key)) continue;
    const double own = value_double(values, column->key, 0.0);
    initial[std::string(size->key)] = std::max(size->range.min, own > 0.0 ? own : size->number_default);
  }
  // Owned by the pointer although it also has a Qt parent: the editor is destroyed on return and
  // so removes itself from its parent, instead of lasting as long as this dialog.
  std::unique_ptr<ColumnCustomProfileDialog> editor(
      ColumnCustomProfileDialog::create({.db = database(), .initial_profile = initial, .parent = this}));
  // Cancelling leaves before history is pushed. An accepted editor with no record goes on, because
  // that means back to a rectangle.
  if (exec_dialog(*editor) != QDialog::Accepted) return;
  _push_history();
  _apply_custom_profile(editor->result_profile());
}

// No profile, or one that does not normalise, makes the column rectangular. The caller pushes
// history beforehand.
void ColumnSketchDialog::_apply_custom_profile(const std::optional<CustomProfileRecord>& profile) {
  const Json record = profile ? custom_profile::normalize_custom_profile_json(profile->to_json()) : Json(nullptr);
  Json values = _collect_props_from_widgets();
  if (!record.is_null()) {
    values[rk::item_shape.key] = "custom";
    values[rk::custom_profile.key] = record;
    for (const auto& [size, column] : {std::pair{&custom_profile_keys::width_m, &rk::length},
                                       std::pair{&custom_profile_keys::depth_m, &rk::width}}) {
      // The column's b and h are taken from the profile's width and depth, so the stored size
      // agrees with the outline. A missing value uses the default, and the result is raised to the
      // minimum.
      values[std::string(column->key)] =
          std::max(size->range.min, value_double(record, size->key, size->number_default));
    }
  } else {
    values[rk::item_shape.key] = "rect";
    // Stored as null rather than left out, because merging the values into a row would otherwise
    // keep the old profile there.
    values[rk::custom_profile.key] = nullptr;
  }
  const long long count = static_cast<long long>(_footings.size());
  const std::string code = col::_normalize_column_base_mark(Json(trim(to_utf8(mark_edit->text()))), count);
  // Removed before the values reach the template and the row, so that applying a profile does not
  // change quantities.
  values.erase(rk::qty.key);
  _template_props.update(values);
  _template_props[rk::base_mark.key] = code;
  // Without a selection just the template changes, and the profile takes effect with the next
  // column inserted.
  if (valid_column(_selected_footing_index)) {
    const int index = _selected_footing_index;
    const Json& row = _footings[static_cast<size_t>(index)];
    // The family's code is read from the row before the field values are merged in, since those
    // may hold a different mark.
    const std::string original = _row_base_mark(row, index);
    const Json template_row = _build_template_row_from_props(row, values, false);
    _apply_template_to_group(index, template_row, original);
  }
  _sync_selection_to_widgets();
  _refresh_view();
}

// ---- summary, payload and INPUT -------------------------------------------------------------

Json ColumnSketchDialog::_summary() {
  // Refreshed first, so that the numbers are taken from the same state the view shows.
  _refresh_view();
  return col::column_sketch_summary(_footings, _axis_segments, minimum_item_dimension());
}

Json ColumnSketchDialog::_build_payload_columns() { return col::_build_payload_columns(_footings, _axis_segments); }

Json ColumnSketchDialog::_build_payload() {
  const auto [xs, ys] = _derived_axes();
  // Stays empty when no column is selected. Otherwise it is the trimmed id, the same form
  // initialise() uses to find the column again.
  std::string selected_id;
  if (valid_column(_selected_footing_index)) {
    selected_id = trim(to_text(_footings[static_cast<size_t>(_selected_footing_index)].value(rk::column_id.key, Json(""))));
  }
  Json payload{{gk::axis_segments.key, _axis_segments},
               {gk::x_axes.key, xs},
               {gk::y_axes.key, ys},
               {gk::columns.key, _build_payload_columns()},
               {gk::selected_column_id.key, selected_id},
               {gk::template_props.key, _template_props}};
  payload[gk::summary.key] = _summary();
  return payload;
}

void ColumnSketchDialog::_apply_to_form() {
  // The signal goes out before the project is written, so listeners get the payload even if the
  // commit then returns false.
  emit applied(_build_payload());
  if (!_commit_workspace_input_to_project()) return;
  // Shown only after a successful commit. It is skipped on the offscreen platform, where a modal
  // message would wait with nobody there to dismiss it.
  if (!is_offscreen_platform()) themed_information(this, "Simpan ke Form", "Data tersimpan");
}

}  // namespace kalvoro::ui
