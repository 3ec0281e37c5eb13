// The segment commands of the workspace and the slots that take the canvas's edits back
// into the model. The rules are in core/geometry/segment_edits.h; here the workspace asks,
// records one undo step before the first change, calls the rule and refreshes.
#include <QMenu>
#include <QtMath>

#include <cmath>

#include "core/architecture/architecture_values.h"
#include "core/architecture/masonry_sketch_state.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_edits.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_properties_dialog.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {

namespace mw = architecture::masonry_keys;
namespace {

namespace segment = kalvoro::geometry::segment;
namespace sk = kalvoro::geometry::rows::segment_keys;
namespace arch = kalvoro::architecture;
using kalvoro::geometry::PointXY;

// The second key of the pair belongs to the row's end point. Adding and editing a segment both
// select it, so the next added segment starts where this one ends.
QString end_node_key(const Json& row) {
  return QString::fromStdString(segment::_segment_node_keys(row).second);
}

}  // namespace

// ---- model queries --------------------------------------------------------------------

std::vector<std::pair<QString, QPointF>> MasonrySketchDialog::_current_nodes() const {
  // A plain list keeps the nodes in the order the rows first mention them. Two segments that share
  // a corner give three entries, not four.
  std::vector<std::pair<QString, QPointF>> nodes;
  auto put = [&nodes](const std::string& key, double x, double y) {
    const QString name = QString::fromStdString(key);
    for (auto& node : nodes)
      if (node.first == name) {
        // A key already listed keeps its place but takes the newer position, so where rows share a
        // node the last one decides its coordinates.
        node.second = QPointF(x, y);
        return;
      }
    nodes.emplace_back(name, QPointF(x, y));
  };
  for (const Json& row : _segments) {
    const auto keys = segment::_segment_node_keys(row);
    put(keys.first, segment::_row_float(row, sk::start_x.key), segment::_row_float(row, sk::start_y.key));
    put(keys.second, segment::_row_float(row, sk::end_x.key), segment::_row_float(row, sk::end_y.key));
  }
  return nodes;
}

// Gives no value both when no node is selected and when the selected key no longer names a node of
// any row. _remove_segment_indices relies on the second case to notice that a removal took the
// node away.
std::optional<QPointF> MasonrySketchDialog::_selected_node_coords() const {
  if (!_selected_node_key) return std::nullopt;
  for (const auto& node : _current_nodes())
    if (node.first == *_selected_node_key) return node.second;
  return std::nullopt;
}

// Tries the selected node, then the end of the selected segment, then the end of the last row, and
// falls back to the origin for an empty sketch. Adding several segments in a row therefore chains
// them end to end.
QPointF MasonrySketchDialog::_default_start_coords() const {
  if (const std::optional<QPointF> node = _selected_node_coords()) return *node;
  const int host = _selected_segment_host();
  if (host >= 0) {
    const Json& row = _segments[static_cast<size_t>(host)];
    const geometry::PointXY end = geometry::rows::stored_end(row);
    return {end.x, end.y};
  }
  if (!_segments.empty()) {
    const Json& row = _segments.back();
    const geometry::PointXY end = geometry::rows::stored_end(row);
    return {end.x, end.y};
  }
  return {0.0, 0.0};
}

// Display only: a key that parses to x 1.5 and y 0 is shown as "(1.50, 0.00)", and a blank key as
// "-".
QString MasonrySketchDialog::_format_node_key_display(const QString& key) const {
  const QString text = key.trimmed();
  if (text.isEmpty()) return "-";
  try {
    const PointXY point = segment::_parse_node_key(text.toStdString());
    return QStringLiteral("(%1, %2)").arg(point.x, 0, 'f', 2).arg(point.y, 0, 'f', 2);
  } catch (const std::exception&) {
    // A key that cannot be parsed is shown as it stands, so a malformed key never stops the view
    // from refreshing.
    return key;
  }
}

// ---- segment commands -----------------------------------------------------------------

void MasonrySketchDialog::_add_segment() {
  // Nothing below returns early, so this undo step is always followed by a new segment.
  _push_history();
  // The editor shows the selected segment's finish; a new segment continues it only within
  // that segment's own wall, and a new wall starts from the defaults.
  const int previous = _selected_segment_host();
  // The test on previous comes first because a negative host must not be used as an index into the
  // rows.
  const bool same_wall =
      previous >= 0 && QString::fromStdString(segment::_segment_base_mark(_segments[static_cast<size_t>(previous)],
                                                                          _segment_prefix.toStdString())) ==
                           _current_mark();
  // Read now, while the previous segment is still the selected one; further down the selection
  // moves to the new row.
  const Json finish_state = same_wall ? _current_finish_editor_state() : _finish_editor_defaults;
  const QPointF start = _default_start_coords();
  const std::string direction = segment::_normalize_direction(segment_direction->currentData().toString().toStdString());
  // The floor of 0.1 m keeps the two end points apart, whatever the length box holds.
  const double length = std::max(0.1, segment::_length_input_to_m(segment_length->value()));
  const double height = std::max(0.1, segment::_length_input_to_m(segment_height->value()));
  // The angle box counts only for "by_angle"; each other direction brings its own preset angle,
  // and the box is ignored.
  const double angle = direction == "by_angle" ? segment_angle->value() : segment::_preset_angle_for_direction(direction);
  const double radians = qDegreesToRadians(angle);
  // Angles are in degrees from the positive x axis, and positive angles raise y: from (2, 0),
  // length 3 at 90 degrees ends at (2, 3), up to floating-point rounding.
  const double end_x = start.x() + length * std::cos(radians);
  const double end_y = start.y() + length * std::sin(radians);
  // The stored direction is worked out again from the two end points instead of being copied from
  // the combo box, while angle_deg keeps the angle that was used.
  Json row{{sk::base_mark.key, _current_mark().toStdString()},
           {sk::start_x.key, start.x()},
           {sk::start_y.key, start.y()},
           {sk::end_x.key, end_x},
           {sk::end_y.key, end_y},
           {sk::length_m.key, length},
           {sk::height_m.key, height},
           {sk::direction.key, segment::_segment_direction_from_points(start.x(), start.y(), end_x, end_y)},
           {sk::angle_deg.key, angle}};
  // Must be read before the row is moved into the list, since the moved-from row no longer holds
  // its coordinates.
  const QString end_key = end_node_key(row);
  _segments.push_back(std::move(row));
  const int index = static_cast<int>(_segments.size()) - 1;
  _selected_segment_index = index;
  _selected_segment_indices = {index};
  _selected_node_key = end_key;
  // The node was picked by this command, not by the user, so it is not marked as an explicit
  // choice. Only _handle_node_selection sets this flag here.
  _selected_node_explicit = false;
  _rebind_node_host_main_columns();
  // Has to follow the push_back, because the index refers to the new row.
  _store_finish_assignments_for_segments({index}, finish_state, false);
  _refresh_view();
}

// The target list wins over the single selected host; the warning appears only when neither gives
// a segment.
void MasonrySketchDialog::_remove_selected_segment() {
  const std::vector<int> targets = _selected_target_segment_indexes();
  if (!targets.empty()) {
    _remove_segment_indices(targets);
  } else if (_selected_segment_host() >= 0) {
    _remove_segment_indices({_selected_segment_host()});
  } else {
    themed_warning(this, "Sketch MW", "Pilih segmen MW yang ingin dihapus terlebih dahulu.");
  }
}

void MasonrySketchDialog::_remove_segment_indices(const std::vector<int>& indices, bool push_history) {
  bool any = false;
  // One valid index is enough to go on. With three rows, {-1, 2} proceeds and {3} returns without
  // leaving an empty undo step.
  for (const int index : indices) any = any || (index >= 0 && index < static_cast<int>(_segments.size()));
  if (!any) return;
  if (push_history) _push_history();
  // The rule takes the whole model, not just the rows, because markers and finishes refer to
  // segments by index and must follow when rows disappear.
  _set_sketch_model(segment::_remove_segments(_sketch_model(), indices, _default_wall_height_m));
  // The old indices counted the rows before the removal and could now point at a different
  // segment, so the selection is dropped.
  _selected_segment_index = -1;
  _selected_segment_indices.clear();
  // Checked against the rows that are left: a node shared with a surviving segment stays selected,
  // and one that went with its last segment is cleared.
  if (!_selected_node_coords()) _selected_node_key.reset();
  _selected_node_explicit = false;
  _refresh_view();
}

void MasonrySketchDialog::_reset_sketch() {
  const bool empty = _segments.empty() && _openings.empty() && _practical_columns.empty() &&
                     _practical_beams.empty() && _main_columns.empty();
  if (empty) return;
  _push_history();
  // Each list becomes an empty array, not a null value, so code that expects an array keeps
  // working.
  for (Json* list : {&_segments, &_openings, &_practical_columns, &_practical_beams, &_main_columns,
                     &_finish_assignments})
    *list = Json::array();
  _selected_segment_index = -1;
  _selected_segment_indices.clear();
  _selected_node_key.reset();
  _selected_node_explicit = false;
  _refresh_view();
}

// Called after segment geometry has changed, with the new rows already in _segments, since the
// beams take their lengths from those rows.
void MasonrySketchDialog::_sync_practical_beam_lengths_to_host_segments() {
  if (_practical_beams.empty()) return;
  _practical_beams = segment::_practical_beams_synced_to_hosts(_practical_beams, _segments);
}

// Needs the final rows too: callers run it after they have added, edited or replaced segments.
void MasonrySketchDialog::_rebind_node_host_main_columns() {
  _main_columns = segment::_rebind_node_host_main_columns(_main_columns, _segments);
}

// ---- editing one segment --------------------------------------------------------------

std::optional<SegmentEditAnswer> MasonrySketchDialog::_prompt_segment_edit(const Json& row) {
  // The two lists are parallel: the position of a label gives the stored word, so "Up" at 2 yields
  // "up". A new entry must go into both at the same place.
  static const QStringList labels{"Right", "Left", "Up", "Down", "By Angle"};
  static const QStringList values{"right", "left", "up", "down", "by_angle"};
  // A confirmed prompt without changes must change nothing: a diagonal starts at "By Angle"
  // with its own angle, and an arc's length box holds its chord, the length an edit applies.
  const QString own = QString::fromStdString(segment::_row_value(row, sk::direction.key).is_string()
                                                 ? segment::_row_value(row, sk::direction.key).get<std::string>()
                                                 : std::string())
                          .trimmed()
                          .toLower();
  // Gives -1 for a missing or unknown word; the request below raises that to 0, so the prompt then
  // starts at "Right".
  int current = values.indexOf(own);
  if (own == "diagonal") current = values.indexOf("by_angle");
  DialogResponder& responder = dialog_responder();
  InputRequest direction_request{.parent = this, .kind = DialogKind::ItemInput, .title = "Sketch MW",
                                 .label = "Direction:", .items = labels, .current_item = std::max(0, current),
                                 .editable = false};
  const InputAnswer direction_answer = responder.input(direction_request);
  // Cancelling any of the boxes abandons the whole edit. The caller records its undo step only
  // after a full answer, so a cancelled prompt leaves no trace.
  if (!direction_answer) return std::nullopt;
  const int chosen = labels.indexOf(direction_answer->toString());
  const QString direction = values.value(std::max(0, chosen));

  double length_m = segment::_row_float(row, sk::length_m.key, 1.0);
  if (segment::_segment_geometry_type(row) == "arc")
    length_m = std::hypot(segment::_row_float(row, sk::end_x.key) - segment::_row_float(row, sk::start_x.key),
                          segment::_row_float(row, sk::end_y.key) - segment::_row_float(row, sk::start_y.key));
  // The box works in whole millimetres, from 0.1 m to 999 m, while the rows hold metres.
  InputRequest length_request{.parent = this, .kind = DialogKind::IntegerInput, .title = "Sketch MW",
                              .label = "Length (mm):",
                              .value = static_cast<double>(segment::_mm_value_from_m(length_m, 100)),
                              .minimum = 100, .maximum = 999000, .step = 10, .decimals = 0};
  const InputAnswer length_answer = responder.input(length_request);
  if (!length_answer) return std::nullopt;

  InputRequest height_request{
      .parent = this, .kind = DialogKind::IntegerInput, .title = "Sketch MW", .label = "Height (mm):",
      .value = static_cast<double>(
          segment::_mm_value_from_m(segment::_row_float(row, sk::height_m.key, _default_wall_height_m), 100)),
      .minimum = 100, .maximum = 20000, .step = 10, .decimals = 0};
  const InputAnswer height_answer = responder.input(height_request);
  if (!height_answer) return std::nullopt;

  // Stands for the four fixed directions; "by_angle" replaces it with the answer of one more box.
  double angle = segment::_preset_angle_for_direction(direction.toStdString());
  if (direction == "by_angle") {
    InputRequest angle_request{.parent = this, .kind = DialogKind::RealInput, .title = "Sketch MW",
                               .label = "Angle (deg):", .value = segment::_row_float(row, sk::angle_deg.key, 0.0),
                               .minimum = -180.0, .maximum = 180.0, .step = 1.0, .decimals = 1};
    const InputAnswer angle_answer = responder.input(angle_request);
    if (!angle_answer) return std::nullopt;
    angle = angle_answer->toDouble();
  }
  // A box left at what it offered keeps the row's exact value, not its rounded millimetres.
  const double height_m = segment::_row_float(row, sk::height_m.key, _default_wall_height_m);
  // A stored 2.3456 m is offered as 2346. Accepting that returns 2.3456, not 2.346, while typing
  // 2500 returns 2.5. The comparison can be exact because both sides are whole millimetres.
  const double length = length_answer->toDouble() == length_request.value ? length_m : length_answer->toDouble() / 1000.0;
  const double height = height_answer->toDouble() == height_request.value ? height_m : height_answer->toDouble() / 1000.0;
  return SegmentEditAnswer{direction, length, height, angle};
}

// Without an index the selected segment is edited; a selection of -1 fails the range check and
// nothing happens.
void MasonrySketchDialog::_edit_segment(std::optional<int> index) {
  const int target = index.value_or(_selected_segment_index);
  if (target < 0 || target >= static_cast<int>(_segments.size())) return;
  const std::optional<SegmentEditAnswer> answer = _prompt_segment_edit(_segments[static_cast<size_t>(target)]);
  if (!answer) return;
  _push_history();
  segment::SegmentEditValues values;
  // The limits of the boxes are not enough, because an untouched box passes the stored value
  // through: 0.0996 m is offered as 100 and comes back as 0.0996.
  values.length_m = std::max(segment::kMinimumEditedLength, answer->length_m);
  values.height_m = std::max(segment::kMinimumHeight, answer->height_m);
  values.direction = answer->direction.toStdString();
  values.angle_deg = answer->angle_deg;
  values.default_height_m = _default_wall_height_m;
  // The rule receives the full list and its result replaces the full list. The beams and main
  // columns are brought in line afterwards, from these new rows.
  _segments = segment::_edit_segment_rows(_segments, target, values).rows;
  _sync_practical_beam_lengths_to_host_segments();
  _selected_segment_index = target;
  _selected_segment_indices = {target};
  // Taken from the edited row, since the end point may have moved and the earlier key may name no
  // node any more.
  _selected_node_key = end_node_key(_segments[static_cast<size_t>(target)]);
  _selected_node_explicit = false;
  _rebind_node_host_main_columns();
  _refresh_view();
}

void MasonrySketchDialog::_show_segment_context_menu(int index, const QPoint& global_pos) {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  const Json state = _assignment_state_for_segment(index);
  // A key missing from the assignment counts as off.
  const auto flag = [&state](const char* key) {
    return state.contains(key) && architecture::_truth_value(state[key]);
  };
  const Json& material = segment::_row_value(state, mw::wall_finish_material.key.data());
  // Being enabled is not enough, the material text must also be non-blank. With ceramic enabled
  // and a material of only spaces, the entry to clear the material is disabled while the one to
  // clear all finishes stays enabled.
  const bool has_wall_finish = flag(mw::ceramic_enabled.key.data()) && material.is_string() &&
                               !QString::fromStdString(material.get<std::string>()).trimmed().isEmpty();
  const bool acian = flag(mw::acian_enabled.key.data());
  const bool has_finish = acian || flag(mw::ceramic_enabled.key.data());

  QMenu menu(this);
  QAction* properties = menu.addAction("Lihat Properties");
  QAction* edit = menu.addAction("Edit MW");
  QMenu* finish = menu.addMenu("Finish Assignment");
  QAction* open_editor = finish->addAction("Buka Editor Finish");
  QAction* material_entry = finish->addAction(has_wall_finish ? "Ubah Material Finish..." : "Tambah Material Finish...");
  QAction* acian_entry = finish->addAction(acian ? "Nonaktifkan Acian" : "Aktifkan Acian");
  QAction* clear_material = finish->addAction("Hapus Material Finish");
  clear_material->setEnabled(has_wall_finish);
  finish->addSeparator();
  QAction* clear_all = finish->addAction("Hapus Semua Finish Segmen");
  clear_all->setEnabled(has_finish);
  QAction* remove = menu.addAction("Hapus MW");
  QAction* chosen = dialog_responder().context_menu(menu, global_pos);
  // Closing the menu without a choice gives a null action.
  if (!chosen) return;
  if (chosen == properties) {
    _show_segment_properties(index);
  } else if (chosen == edit) {
    _edit_segment(index);
  } else if (chosen == open_editor) {
    _focus_segment_for_finish_actions(index, true);
  } else if (chosen == material_entry) {
    _prompt_wall_finish_material_for_segment(index);
  } else if (chosen == acian_entry) {
    // Passes the opposite of the state read before the menu opened, which matches the label the
    // user saw.
    _set_segment_acian_enabled(index, !acian);
  } else if (chosen == clear_material) {
    _clear_segment_wall_finish(index);
  } else if (chosen == clear_all) {
    _clear_segment_finish_assignment(index);
  } else if (chosen == remove) {
    // The selection is narrowed to the clicked segment first, because the removal command works
    // from the selection and takes no index.
    _selected_segment_index = index;
    _selected_segment_indices = {index};
    _remove_selected_segment();
  }
}

void MasonrySketchDialog::_show_segment_properties(int index) {
  const PropertyRows rows = _segment_properties_rows(index);
  // No rows for this index means there is nothing to show, so no empty dialog opens.
  if (rows.empty()) return;
  MasonryPropertiesDialog dialog("Masonry Properties - " + _segment_code(index), rows, this);
  exec_dialog(dialog);
}

// ---- canvas slots ---------------------------------------------------------------------

void MasonrySketchDialog::_handle_canvas_selection(int index) {
  const int count = static_cast<int>(_segments.size());
  // Stored as received, so it may be negative when nothing is selected. The set of indices, in
  // contrast, only takes values that name an existing row.
  _selected_segment_index = index;
  _selected_segment_indices.clear();
  if (canvas)
    for (const int selected : canvas->_selected_segment_indices)
      if (selected >= 0 && selected < count) _selected_segment_indices.insert(selected);
  // The primary segment joins the set even if the canvas did not list it; inserting one already
  // present changes nothing.
  if (index >= 0 && index < count) _selected_segment_indices.insert(index);
  _selected_node_explicit = false;
  _sync_member_length_defaults_from_selection();
  _refresh_view();
}

void MasonrySketchDialog::_handle_node_selection(const QString& key) {
  // An empty key means the node was deselected and is stored as no value, so later checks need not
  // test for an empty string.
  _selected_node_key = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
  _selected_node_explicit = !key.isEmpty();
  _refresh_view();
}

void MasonrySketchDialog::_handle_canvas_delete_segments(const QList<int>& indices) {
  _remove_segment_indices(std::vector<int>(indices.begin(), indices.end()), true);
}

// All four lists are replaced together. They share one type, so the compiler will not notice
// swapped arguments; main columns come before practical beams.
void MasonrySketchDialog::_handle_marker_moved(const Json& openings, const Json& practical_columns,
                                               const Json& main_columns, const Json& practical_beams) {
  _openings = segment::_copy_rows(openings);
  _practical_columns = segment::_copy_rows(practical_columns);
  _main_columns = segment::_copy_rows(main_columns);
  _practical_beams = segment::_copy_rows(practical_beams);
  _refresh_view();
}

void MasonrySketchDialog::_handle_segments_changed(const Json& segments) {
  // Base marks are filled in before the rows are normalized. The result stays in a local for now,
  // because the old rows are still needed for the comparison below.
  Json rows = segment::_normalize_segments(
      segment::_backfill_segment_base_marks(segment::_copy_rows(segments), _segment_prefix.toStdString()),
      _default_wall_height_m);
  // A drag that made a segment zero-length dropped it: its markers and finish go, and later
  // hosts move down, as a removal does (the model still holds the press-time rows).
  if (const std::vector<int> dropped = segment::_dropped_segment_indices(_segments, rows); !dropped.empty()) {
    // Must run before the new rows are stored, as the dropped indices count the old ones. If row 1
    // of 0, 1, 2 was dropped, a marker hosted on 2 moves to 1.
    _set_sketch_model(segment::_drop_segment_hosts(_sketch_model(), dropped));
  }
  // Replaces whatever rows the step above left in the model; the canvas has the last word on
  // segment geometry.
  _segments = std::move(rows);
  _sync_practical_beam_lengths_to_host_segments();
  _rebind_node_host_main_columns();
  const int count = static_cast<int>(_segments.size());
  if (canvas) {
    // The canvas selection is taken over after the rows, and count is the new number of rows, so
    // indices beyond the shortened list are left out of the set.
    _selected_segment_index = canvas->_selected_segment_index;
    _selected_segment_indices.clear();
    for (const int selected : canvas->_selected_segment_indices)
      if (selected >= 0 && selected < count) _selected_segment_indices.insert(selected);
    if (_selected_segment_index >= 0 && _selected_segment_index < count)
      _selected_segment_indices.insert(_selected_segment_index);
    _selected_node_key = canvas->_selected_node_key;
  }
  _selected_node_explicit = false;
  _sync_member_length_defaults_from_selection();
  _refresh_view();
}

}  // namespace kalvoro::ui
