// State, construction, canvas wiring, axis and footing commands, history, the payload and
// INPUT of the footing sketch workspace.
#include <QMenu>

#include <cmath>
#include <exception>
#include <string_view>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/grid_sketch.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/headless.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/footing_sketch_canvas.h"
#include "ui/sketches/footing_sketch_dialog.h"
#include "ui/sketches/sketch_launcher.h"
#include "ui/kit/window_fit.h"

namespace kalvoro::ui {

namespace gk = geometry::rows::grid_sketch_keys;
namespace ak = geometry::rows::axis_keys;

namespace grid = geometry::grid_sketch;
namespace fk = geometry::grid_sketch::footing_row_keys;
namespace node_map = geometry::grid_sketch::grid_node_map_keys;
using geometry::PointXY;

namespace {

// In degrees. It decides both whether the context menu offers a rotation reset and whether the
// reset does anything, so the two must share it.
constexpr double kRotationTolerance = 1e-9;

// The undo snapshot is the payload's axes, rows, selection and template with these.
constexpr std::string_view kSelectedAxisIndex = "selected_axis_index";
constexpr std::string_view kSelectedNodeKey = "selected_node_key";
constexpr std::string_view kInsertMode = "insert_mode";

// Points are stored as a two-element array, x first, which is the shape the axis start and end
// fields get here.
Json pair_json(const PointXY& point) { return Json::array({point.x, point.y}); }

// A key that cannot be parsed makes the parser throw; that becomes an empty result so callers can
// fall back instead of handling exceptions.
std::optional<PointXY> parse_key(const QString& key) {
  try {
    return grid::_parse_node_key(to_utf8(key));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Millimetres of a stored size in metres, the fallback when zero or unreadable.
double mm_or(const Json& row, std::string_view key, double fallback_mm) {
  // A stored 2.4 gives 2400. A stored 0 or a negative size fails the check and gives the fallback,
  // so the dialogs open on a usable number.
  const double mm = value_double(row, key, 0.0) * 1000.0;
  return mm > 0.0 ? mm : fallback_mm;
}

}  // namespace

// Only stores the options. The widgets and the working state come from initialise(), which has to
// run before the dialog is of use.
FootingSketchDialog::FootingSketchDialog(const FootingSketchOptions& options)
    : QDialog(options.parent), _launcher_form(options.launcher_form), options_(options) {}

FootingSketchDialog::~FootingSketchDialog() = default;

QWidget* FootingSketchDialog::canvas_widget() const { return canvas; }

// The selection uses -1 for "nothing selected", which fails the lower bound here, so callers can
// pass the selection in directly.
bool FootingSketchDialog::valid_footing(int index) const {
  return index >= 0 && index < static_cast<int>(_footings.size());
}

bool FootingSketchDialog::valid_axis(int index) const {
  return index >= 0 && index < static_cast<int>(_axis_segments.size());
}

// The order matters: the template is settled before the footings are normalised against it, and
// the widgets are built before the selection and view are pushed into them.
void FootingSketchDialog::initialise() {
  setWindowTitle("Footing Sketch Workspace");
  fit_window_to_screen(this, {1320, 860}, {1180, 760});
  const Json x_axes = options_.x_axes.value_or(Json::array());
  const Json y_axes = options_.y_axes.value_or(Json::array());
  // Explicit segments win. Only when the options carry none are segments derived from the plain x
  // and y axis lists.
  _axis_segments = grid::_normalize_axis_segments(
      options_.axis_segments ? *options_.axis_segments
                             : grid::_segments_from_axes(options_.x_axes.value_or(Json()), options_.y_axes.value_or(Json())));
  _template_props = grid::_default_template_props();
  // The caller's values are laid over the defaults, so a partial template still ends up with the
  // remaining default fields. Anything that is not an object is ignored.
  if (options_.template_props.is_object()) _template_props.update(options_.template_props);
  _footings = _normalize_footings(options_.footings, x_axes, y_axes);
  const long long selected = options_.selected_footing_index;
  // An index outside the normalised footings becomes no selection; with 3 footings, 3 gives -1
  // while 2 is kept.
  _selected_footing_index = valid_footing(static_cast<int>(selected)) ? static_cast<int>(selected) : -1;
  _build_ui();
  _renumber_footings();
  _sync_selection_to_widgets();
  _refresh_view();
  setWindowState(windowState() | Qt::WindowMaximized);
  // A sketch whose form is gone has no one to hand its sketch to: it closes.
  if (_launcher_form) connect(_launcher_form.data(), &QObject::destroyed, this, &QDialog::reject);
}

Json FootingSketchDialog::_normalize_footings(const Json& rows, const Json& x_axes, const Json& y_axes) {
  return grid::_normalize_footings(rows, _template_props, x_axes, y_axes);
}

// ---- canvas helpers ------------------------------------------------------------------------

void FootingSketchDialog::_refresh_view() {
  // State can change before the canvas exists; such a refresh is simply skipped. Otherwise the
  // canvas gets the full state each time, so every edit ends by coming through here.
  if (canvas == nullptr) return;
  canvas->set_state(_axis_segments, _footings,
                    {.selected_footing_index = _selected_footing_index,
                     .selected_axis_index = _selected_axis_index,
                     .selected_node_key = _selected_node_key.value_or(QString()),
                     .insert_mode = _insert_mode});
}

PointXY FootingSketchDialog::_resolve_footing_center(const Json& row) {
  return grid::_resolve_footing_center(row, _axis_segments);
}

// Pushes the current state to the canvas first, but the nodes themselves are computed from the
// axis segments alone.
std::vector<grid::GridNode> FootingSketchDialog::_collect_nodes() {
  _refresh_view();
  return grid::_collect_nodes(_axis_segments);
}

std::pair<std::vector<double>, std::vector<double>> FootingSketchDialog::_derived_axes() {
  return grid::_derived_axes(_axis_segments);
}

void FootingSketchDialog::_renumber_footings() { grid::_renumber_footings(_footings); }

Json FootingSketchDialog::_summary() {
  // The canvas holds the minimum item size in use; the default stands in while there is no canvas.
  const double minimum = canvas ? canvas->_min_item_dimension : grid::kDefaultMinItemDimension;
  return grid::footing_sketch_summary(_footings, _axis_segments, minimum);
}

// Picks where the next axis begins: the selected node, else the end of the last axis in the list,
// else the origin. The selected axis plays no part.
PointXY FootingSketchDialog::_current_start_point() {
  if (_selected_node_key) {
    // An unparsable key does not stop here but falls through to the last axis.
    if (const auto point = parse_key(*_selected_node_key)) return *point;
  }
  if (!_axis_segments.empty()) return grid::axis_end(_axis_segments.back());
  return {0.0, 0.0};
}

// ---- history -------------------------------------------------------------------------------

Json FootingSketchDialog::snapshot() const {
  // Holds whole copies of the axes and footings rather than a difference, so _undo() can restore
  // without replaying edits. A field added to the editable state must be added here and in _undo()
  // as well.
  return Json{{gk::axis_segments.key, _axis_segments},
              {gk::footings.key, _footings},
              {gk::selected_footing_index.key, _selected_footing_index},
              {kSelectedAxisIndex, _selected_axis_index},
              {kSelectedNodeKey, _selected_node_key ? Json(to_utf8(*_selected_node_key)) : Json()},
              {gk::template_props.key, _template_props},
              {kInsertMode, _insert_mode}};
}

// Call this before changing anything and after the last point where the command can be cancelled.
// Otherwise undo would return the changed state, or a cancelled dialog would leave a step that
// undoes nothing.
void FootingSketchDialog::_push_history() { _history.push(snapshot()); }

// Signals are blocked while the check state is set, so mirroring _insert_mode onto the button does
// not trigger its handlers again. The earlier blocked state is put back rather than forced off,
// which keeps nested use correct.
void FootingSketchDialog::set_insert_button(bool checked) {
  if (insert_footing_btn == nullptr) return;
  const bool blocked = insert_footing_btn->blockSignals(true);
  insert_footing_btn->setChecked(checked);
  insert_footing_btn->blockSignals(blocked);
}

void FootingSketchDialog::_undo() {
  // With an empty history there is nothing to restore and the sketch stays as it is.
  const auto restored = _history.pop();
  if (!restored) return;
  const Json& state = *restored;
  _axis_segments = grid::_normalize_axis_segments(state.value(gk::axis_segments.key, Json::array()));
  _footings = grid::_copy_rows(state.value(gk::footings.key, Json::array()));
  _selected_footing_index = static_cast<int>(value_int(state, gk::selected_footing_index.key, -1));
  _selected_axis_index = static_cast<int>(value_int(state, kSelectedAxisIndex, -1));
  const std::string key = value_text(state, kSelectedNodeKey);
  // The snapshot stores no node as null; empty text on reading back becomes an unset optional, not
  // a selected node with an empty key.
  _selected_node_key = key.empty() ? std::nullopt : std::optional<QString>(to_qstring(key));
  const Json* props = find_key(state, gk::template_props.key);
  // A snapshot without a usable template object falls back to the defaults, since inserting a
  // footing copies its row from the template.
  _template_props = props && props->is_object() ? *props : grid::_default_template_props();
  _insert_mode = value_bool(state, kInsertMode, false);
  set_insert_button(_insert_mode);
  _renumber_footings();
  _sync_selection_to_widgets();
  _refresh_view();
}

void FootingSketchDialog::_reset_layout() {
  // Closing the question or answering anything but Yes leaves both sketch and history untouched.
  if (themed_question(this, "Reset Footing Sketch", "Reset sketch footing?") != QMessageBox::Yes) return;
  // One undo step, so Undo brings the sketch back as it was before Reset.
  _push_history();
  _axis_segments = Json::array();
  _footings = Json::array();
  _selected_footing_index = -1;
  _selected_axis_index = -1;
  _selected_node_key.reset();
  _insert_mode = false;
  set_insert_button(false);
  _template_props = grid::_default_template_props();
  _sync_selection_to_widgets();
  _refresh_view();
}

// ---- axes ----------------------------------------------------------------------------------

void FootingSketchDialog::_refresh_direction_state() {
  if (segment_angle_card == nullptr || segment_direction == nullptr) return;
  // The angle input matters only for the "by_angle" direction, so its card is hidden for the
  // others.
  segment_angle_card->setVisible(segment_direction->currentData().toString() == "by_angle");
}

// Can be called from the button or from code: setting the button again to the same state is
// harmless because its signals are blocked.
void FootingSketchDialog::_set_insert_mode(bool checked) {
  _insert_mode = checked;
  set_insert_button(checked);
  _refresh_view();
}

// An axis and a footing are never left selected together by this call. The selected node is kept,
// so it remains the start of the next axis.
void FootingSketchDialog::_select_axis(int index) {
  _selected_axis_index = index;
  _selected_footing_index = -1;
  _sync_selection_to_widgets();
  _refresh_view();
}

void FootingSketchDialog::_add_axis_segment() {
  _push_history();
  const PointXY start = _current_start_point();
  QString direction = segment_direction ? segment_direction->currentData().toString() : QString();
  // Without a usable direction the axis goes "right", and a length that is not positive becomes
  // 0.1 m, so a new axis is not requested with zero length.
  if (direction.isEmpty()) direction = "right";
  double length = segment_length ? segment_length->value() / 1000.0 : 0.0;
  if (length <= 0.0) length = 0.1;
  const double angle = segment_angle ? segment_angle->value() : 0.0;
  const PointXY offset = grid::_segment_vector(to_utf8(direction), length, angle);
  // The end is the start plus the offset: start (2, 1) with offset (3, 0) ends at (5, 1).
  const PointXY end{start.x + offset.x, start.y + offset.y};
  // The stored length is measured from the offset, not taken from the input, so it agrees with the
  // two end points. An offset of (3, 4) stores 5.
  _axis_segments.push_back(Json{{ak::start.key, pair_json(start)},
                                {ak::end.key, pair_json(end)},
                                {ak::direction.key, grid::_normalize_direction(to_utf8(direction))},
                                {ak::length_m.key, std::hypot(offset.x, offset.y)},
                                {ak::angle_deg.key, angle}});
  _axis_segments = grid::_normalize_axis_segments(_axis_segments);
  _selected_axis_index = static_cast<int>(_axis_segments.size()) - 1;
  // Selecting the new end point makes _current_start_point() return it, so repeated adds build a
  // connected chain.
  _selected_node_key = to_qstring(grid::_node_key(end.x, end.y));
  _selected_footing_index = -1;
  _refresh_view();
}

// Takes over axes moved on the canvas. Node keys are built from coordinates, so a moved node gets
// a new key; the selection is therefore remembered as an axis index and an end before the rows are
// replaced.
void FootingSketchDialog::_set_axis_segments_from_canvas(const Json& rows) {
  std::optional<std::pair<int, std::string>> followed;
  if (_selected_node_key) {
    const std::string key = to_utf8(*_selected_node_key);
    // The search stops at the first axis touching the selected node. When several axes meet there,
    // that first one decides where the selection goes.
    for (int i = 0; i < static_cast<int>(_axis_segments.size()) && !followed; ++i) {
      const PointXY start = grid::axis_start(_axis_segments[static_cast<size_t>(i)]);
      const PointXY end = grid::axis_end(_axis_segments[static_cast<size_t>(i)]);
      if (grid::_node_key(start.x, start.y) == key) followed = {{i, "start"}};
      else if (grid::_node_key(end.x, end.y) == key) followed = {{i, "end"}};
    }
  }
  _axis_segments = grid::_normalize_axis_segments(rows);
  // Normalising may return fewer rows, so the remembered index is checked again. For example, if
  // the end of axis 1 moves from (5, 0) to (6, 0), the key is rebuilt from (6, 0).
  if (followed && followed->first < static_cast<int>(_axis_segments.size())) {
    const Json& axis = _axis_segments[static_cast<size_t>(followed->first)];
    const PointXY moved = followed->second == "start" ? grid::axis_start(axis) : grid::axis_end(axis);
    _selected_node_key = to_qstring(grid::_node_key(moved.x, moved.y));
  }
  // The footings' keys follow their dragged nodes, so the one-footing-per-node check
  // compares where they are now.
  _footings = grid::renew_footing_node_keys(_footings, _axis_segments);
  _refresh_view();
}

void FootingSketchDialog::_delete_axis_segment(int index) {
  if (!valid_axis(index)) return;
  _push_history();
  // Must run while the axis is still in the list, because the index refers to the old numbering.
  _footings = grid::remove_axis_from_footings(_footings, _axis_segments, index);
  Json remaining = _axis_segments;
  remaining.erase(remaining.begin() + index);
  _axis_segments = grid::_normalize_axis_segments(remaining);
  const int last = static_cast<int>(_axis_segments.size()) - 1;
  // The selection stays at the same position, or moves to the new last axis. Deleting index 2 of 3
  // selects 1; deleting the only axis gives -1.
  _selected_axis_index = last < 0 ? -1 : std::min(index, last);
  if (_selected_node_key) {
    const std::string key = to_utf8(*_selected_node_key);
    bool present = false;
    for (const auto& node : _collect_nodes()) present = present || node.key == key;
    // A node that existed only through the deleted axis is gone, so its key must not stay behind
    // as the start of the next axis.
    if (!present) _selected_node_key.reset();
  }
  _sync_selection_to_widgets();
  _refresh_view();
}

void FootingSketchDialog::_show_axis_context_menu(int index, const QPoint& global_position) {
  if (!valid_axis(index)) return;
  _select_axis(index);
  QMenu menu(this);
  QAction* edit = menu.addAction("Edit As");
  QAction* remove = menu.addAction("Hapus As");
  // A dismissed menu returns null, which matches neither action below.
  QAction* chosen = exec_context_menu(menu, global_position);
  if (chosen == edit) {
    // Builds the same kind of hit that a click on the axis dimension delivers, so both ways of
    // editing share one code path.
    _edit_dimension_from_hit(
        Json{{dimension_hit_keys::kind.key, dimension_kinds::axis_length}, {dimension_hit_keys::index.key, index}});
  } else if (chosen == remove) {
    _delete_axis_segment(index);
  }
}

// ---- footings ------------------------------------------------------------------------------

void FootingSketchDialog::_handle_node_clicked(const Json& node) {
  _selected_node_key = to_qstring(value_text(node, node_map::key.key));
  _selected_axis_index = -1;
  // Insert mode is not switched off after a click, so footings can be placed on one node after
  // another.
  if (_insert_mode) {
    _insert_footing_at_node(node);
    return;
  }
  _selected_footing_index = -1;
  _sync_selection_to_widgets();
  _refresh_view();
}

void FootingSketchDialog::_insert_footing_at_node(const Json& node) {
  // Comes before the row is copied from _template_props below, so that whatever it settles in the
  // template reaches the new footing.
  _prepare_template_for_current_mark();
  const std::string key = value_text(node, node_map::key.key);
  // A node carries at most one footing. Clicking an occupied node selects the footing there and
  // returns before the history push, so no empty undo step is left.
  if (const int occupied = grid::footing_at_node(_footings, key); occupied >= 0) {
    _selected_footing_index = occupied;
    _sync_selection_to_widgets();
    _refresh_view();
    return;
  }
  _push_history();
  // The template supplies the sizes and other properties; the fields that tie the footing to its
  // node are overwritten below.
  Json row = _template_props;
  row[fk::direction.key] = grid::_normalize_xy_direction(row.value(fk::direction.key, Json()), "x");
  row[fk::node_key.key] = key;
  row[fk::node_axes.key] = node.value(node_map::axes.key, Json::array());
  const Json point = node.value(node_map::point.key, Json::array({0.0, 0.0}));
  // A missing coordinate counts as 0, so a point of [3.5] gives centre (3.5, 0).
  row[fk::center_x.key] = point.is_array() && point.size() > 0 ? grid::_safe_float(point[0]) : 0.0;
  row[fk::center_y.key] = point.is_array() && point.size() > 1 ? grid::_safe_float(point[1]) : 0.0;
  row[fk::x_index.key] = node.value(node_map::x_index.key, Json());
  row[fk::y_index.key] = node.value(node_map::y_index.key, Json());
  const Json* rotation = find_key(row, fk::rotation_deg.key);
  // Missing, null and empty text all mean no rotation was given, and it is then derived from the
  // direction. A stored 0 counts as given and is kept. The string test must come before get_ref,
  // which throws on another type.
  const bool has_rotation =
      rotation && !rotation->is_null() && !(rotation->is_string() && rotation->get_ref<const std::string&>().empty());
  if (!has_rotation) row[fk::rotation_deg.key] = grid::_rotation_from_xy_direction(row[fk::direction.key]);
  _footings.push_back(std::move(row));
  _renumber_footings();
  _selected_footing_index = static_cast<int>(_footings.size()) - 1;
  _sync_selection_to_widgets();
  _refresh_view();
}

// Also serves as the closing step of the footing edits below, which rely on it to update the
// widgets and redraw.
void FootingSketchDialog::_select_footing(int index) {
  _selected_footing_index = index;
  _selected_axis_index = -1;
  _sync_selection_to_widgets();
  _refresh_view();
}

void FootingSketchDialog::_delete_selected_footing() {
  if (!valid_footing(_selected_footing_index)) return;
  _push_history();
  const int index = _selected_footing_index;
  _footings.erase(_footings.begin() + index);
  _renumber_footings();
  const int count = static_cast<int>(_footings.size());
  // The next footing slides into the freed position and becomes selected. Deleting index 1 of 4
  // keeps 1; deleting index 3 gives 2; deleting the only one gives -1.
  _selected_footing_index = index < count ? index : count - 1;
  _sync_selection_to_widgets();
  _refresh_view();
}

void FootingSketchDialog::_show_footing_context_menu(int index, const QPoint& global_position) {
  if (!valid_footing(index)) return;
  // Selecting first is required, not cosmetic: the delete action below works on the selected
  // footing and takes no index.
  _select_footing(index);
  const double rotation = value_double(_footings[static_cast<size_t>(index)], "rotation_deg", 0.0);
  QMenu menu(this);
  QAction* edit = menu.addAction("Edit Footing");
  QAction* code = menu.addAction("Ganti Type Code...");
  QAction* rotate = menu.addAction(QString("Rotate Footing... (%1)").arg(to_qstring(grid::_format_rotation_deg(rotation))));
  QAction* reset = std::fabs(rotation) > kRotationTolerance ? menu.addAction("Reset Rotation (0°)") : nullptr;
  QAction* remove = menu.addAction("Hapus Footing");
  QAction* chosen = exec_context_menu(menu, global_position);
  // Leaves before the comparisons, because the reset action may itself be null and must not be
  // matched by a dismissed menu.
  if (chosen == nullptr) return;
  if (chosen == edit) _edit_footing_via_dialog(index);
  else if (chosen == code) _reassign_footing_base_mark_via_dialog(index);
  else if (chosen == rotate) _rotate_footing_via_dialog(index);
  else if (reset && chosen == reset) _reset_footing_rotation(index);
  else if (chosen == remove) _delete_selected_footing();
}

void FootingSketchDialog::_rotate_footing_via_dialog(int index) {
  if (!valid_footing(index)) return;
  const double current = value_double(_footings[static_cast<size_t>(index)], "rotation_deg", 0.0);
  // The editor limits the angle to -180 to 180 degrees with one decimal. Cancelling returns before
  // the history push.
  const auto value = themed_get_double(this, "Rotate Footing", "Sudut rotasi (deg):", current, -180.0, 180.0, 1);
  if (!value) return;
  _push_history();
  _footings[static_cast<size_t>(index)]["rotation_deg"] = *value;
  _select_footing(index);
}

void FootingSketchDialog::_reset_footing_rotation(int index) {
  if (!valid_footing(index)) return;
  // A footing already at zero gets no undo step.
  if (std::fabs(value_double(_footings[static_cast<size_t>(index)], "rotation_deg", 0.0)) <= kRotationTolerance) return;
  _push_history();
  _footings[static_cast<size_t>(index)]["rotation_deg"] = 0.0;
  _select_footing(index);
}

// The three sizes are asked for one after another and written only once all are confirmed, so
// cancelling the last one discards the first two as well. The whole edit is a single undo step.
void FootingSketchDialog::_edit_footing_via_dialog(int index) {
  if (!valid_footing(index)) return;
  const Json& row = _footings[static_cast<size_t>(index)];
  const auto length = themed_get_double(this, "Edit Footing", "Panjang X (mm):", mm_or(row, fk::length.key, 2000.0),
                                        500.0, 20000.0, 0);
  if (!length) return;
  const auto width = themed_get_double(this, "Edit Footing", "Lebar Y (mm):", mm_or(row, fk::width.key, 2000.0), 500.0,
                                       20000.0, 0);
  if (!width) return;
  const auto thick =
      themed_get_double(this, "Edit Footing", "Tebal (mm):", mm_or(row, fk::thick.key, 300.0), 200.0, 5000.0, 0);
  if (!thick) return;
  _push_history();
  Json& edited = _footings[static_cast<size_t>(index)];
  // The dialogs work in millimetres and the rows in metres: 2500 is stored as 2.5.
  edited[fk::length.key] = *length / 1000.0;
  edited[fk::width.key] = *width / 1000.0;
  edited[fk::thick.key] = *thick / 1000.0;
  _select_footing(index);
}

void FootingSketchDialog::_edit_dimension_from_hit(const Json& hit) {
  namespace kinds = dimension_kinds;
  const auto [kind, index] = DimensionRequest::from_json(hit);
  if (kind == kinds::axis_length && valid_axis(index)) {
    const Json& axis = _axis_segments[static_cast<size_t>(index)];
    const double current = value_double(axis, ak::length_m.key, 0.0) * 1000.0;
    const auto value = themed_get_double(this, "Edit Dimensi As", "Panjang As (mm):", current > 0.0 ? current : 100.0,
                                         100.0, 999000.0, 0);
    if (!value) return;
    _push_history();
    // Start, direction and angle are read out before the write below, since axis refers to the
    // same element that is about to be edited and then replaced by normalising.
    const PointXY start = grid::axis_start(axis);
    std::string direction = value_text(axis, ak::direction.key);
    // A blank stored direction is worked out from the axis's present end points, so that resizing
    // keeps its heading.
    if (trim(direction).empty()) direction = grid::_segment_direction_from_points(start, grid::axis_end(axis));
    const double angle = value_double(axis, ak::angle_deg.key, 0.0);
    const double length = *value / 1000.0;
    const PointXY offset = grid::_segment_vector(direction, length, angle);
    // The start stays fixed and only the end moves: start (1, 2) with offset (4, 0) gives (5, 2).
    // Other axes that met the old end are not moved along.
    const PointXY end{start.x + offset.x, start.y + offset.y};
    Json& edited = _axis_segments[static_cast<size_t>(index)];
    edited[ak::end.key] = pair_json(end);
    edited[ak::length_m.key] = length;
    _axis_segments = grid::_normalize_axis_segments(_axis_segments);
    _selected_axis_index = index;
    _selected_node_key = to_qstring(grid::_node_key(end.x, end.y));
    _refresh_view();
    return;
  }
  if ((kind == kinds::footing_width || kind == kinds::footing_length) && valid_footing(index)) {
    // The hit names and the row fields cross over: a footing_width hit edits the X size, stored
    // under the length key, and a footing_length hit edits the Y size, stored under the width key.
    // Keep the pairing when touching either side.
    const bool along_x = kind == kinds::footing_width;
    const std::string_view key = along_x ? fk::length.key : fk::width.key;
    const auto value = themed_get_double(this, "Edit Dimensi Footing", along_x ? "Panjang X (mm):" : "Lebar Y (mm):",
                                         mm_or(_footings[static_cast<size_t>(index)], key, 2000.0), 500.0, 20000.0, 0);
    if (!value) return;
    _push_history();
    _footings[static_cast<size_t>(index)][key] = *value / 1000.0;
    _select_footing(index);
  }
}

void FootingSketchDialog::_set_footings_from_canvas(const Json& rows) {
  // The canvas rows replace the footings as a whole, so renumbering follows before the widgets and
  // canvas see them.
  _footings = grid::_copy_rows(rows);
  _renumber_footings();
  _sync_selection_to_widgets();
  _refresh_view();
}

// ---- payload and INPUT ---------------------------------------------------------------------

Json FootingSketchDialog::_build_payload_footings() { return grid::_build_payload_footings(_footings, _axis_segments); }

// Collects the sketch with its derived axes and summary, hands it to listeners, then commits it to
// the project.
void FootingSketchDialog::_apply_to_form() {
  const auto [xs, ys] = _derived_axes();
  const Json payload{{gk::axis_segments.key, _axis_segments},
                     {gk::x_axes.key, xs},
                     {gk::y_axes.key, ys},
                     {gk::footings.key, _build_payload_footings()},
                     {gk::selected_footing_index.key, _selected_footing_index},
                     {gk::template_props.key, _template_props},
                     {gk::summary.key, _summary()}};
  // Emitted before the commit, so directly connected receivers have the new sketch when the commit
  // runs.
  emit applied(payload);
  // A failed commit ends here without the "saved" message, though the payload has already been
  // emitted.
  if (!_commit_workspace_input_to_project()) return;
  // A modal message on an offscreen platform would wait for a click that nobody can give, so it is
  // left out there.
  if (!is_offscreen_platform()) themed_information(this, "Simpan ke Form", "Data tersimpan");
}

bool FootingSketchDialog::_commit_workspace_input_to_project() { return commit_through_launcher(_launcher_form); }

}  // namespace kalvoro::ui
