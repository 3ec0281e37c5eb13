// The span commands of the multi-mark layer: adding, the height and width fields, the edit
// prompt, moving a span to another mark, removing, resetting and canvas edits.
#include <QtMath>

#include <algorithm>
#include <cmath>

#include "core/geometry/beam_sketch_keys.h"
#include "core/geometry/node_keys.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/tie_beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace segment = kalvoro::geometry::segment;
namespace bs = kalvoro::beam_sketch;
namespace sk = kalvoro::geometry::rows::segment_keys;

}  // namespace

// Adds a span under the current mark, from the default start point. A 3000 mm span at angle 0 from
// (1, 2) ends at (4, 2). The history step is taken before the row is added, so it holds the sketch
// without it.
void LegacyTieBeamSketchDialog::_add_segment() {
  _push_history();
  const QPointF start = _default_start_coords();
  const std::string direction = segment::_normalize_direction(segment_direction->currentData().toString().toStdString());
  // The field is in millimetres and the rows are in metres; 0.1 m is the shortest span made here,
  // so 40 mm becomes 0.1.
  const double length = std::max(0.1, segment_length->value() / 1000.0);
  const double angle = direction == "by_angle" ? segment_angle->value() : segment::_preset_angle_for_direction(direction);
  const double radians = qDegreesToRadians(angle);
  const double end_x = start.x() + length * std::cos(radians);
  const double end_y = start.y() + length * std::sin(radians);
  const QString mark = _beam_mark_text();
  _segments.push_back(
      Json{{sk::start_x.key, start.x()},
           {sk::start_y.key, start.y()},
           {sk::end_x.key, end_x},
           {sk::end_y.key, end_y},
           {sk::length_m.key, length},
           {sk::height_m.key, _default_wall_height_m},
           {sk::direction.key, segment::_segment_direction_from_points(start.x(), start.y(), end_x, end_y)},
           {sk::angle_deg.key, angle},
           {bs::beam_row_keys::beam_mark.key, mark.toStdString()}});
  // The mark has gained a span since it was committed, so it no longer counts as committed.
  _committed_marks.erase(mark);
  _selected_segment_index = static_cast<int>(_segments.size()) - 1;
  _selected_segment_indices = {_selected_segment_index};
  _selected_node_key = QString::fromStdString(geometry::format_node_key(end_x, end_y));
  _selected_node_explicit = false;
  _refresh_view();
}

// The new height becomes the default for spans added later and is also written to the existing
// rows, whatever their mark. Values under 100 mm are raised to 0.1 m. No history step is taken
// here.
void LegacyTieBeamSketchDialog::_handle_height_changed(double value_mm) {
  _default_wall_height_m = std::max(0.1, value_mm / 1000.0);
  if (!_segments.empty()) {
    for (Json& row : _segments)
      if (row.is_object()) row[sk::height_m.key] = _default_wall_height_m;
    _segments = _normalize_beam_segments(_segments);
    _committed_marks.erase(_beam_mark_text());
  }
  _refresh_view();
}

// The width is kept on the dialog, so the rows need no rewrite. Its minimum is 0.01 m, a tenth of
// the height's.
void LegacyTieBeamSketchDialog::_handle_width_changed(double value_mm) {
  _wall_thickness_m = std::max(0.01, value_mm / 1000.0);
  if (!_segments.empty()) _committed_marks.erase(_beam_mark_text());
  _refresh_view();
}

// Asks for direction, length and, for "by_angle" only, the angle. Cancelling at any step returns
// nothing, and the row itself is not changed: the answer is a separate value for the caller to
// apply.
std::optional<SegmentEditAnswer> LegacyTieBeamSketchDialog::_prompt_segment_edit(const Json& row) {
  // Labels and values are matched by position, so both lists must keep the same order. A direction
  // found in neither gives -1, which is raised to 0 and preselects "Right".
  static const QStringList labels{"Right", "Left", "Up", "Down", "By Angle"};
  static const QStringList values{"right", "left", "up", "down", "by_angle"};
  const Json& own_value = segment::_row_value(row, sk::direction.key);
  const QString own = own_value.is_string() ? QString::fromStdString(own_value.get<std::string>()).trimmed().toLower()
                                            : QString();
  DialogResponder& responder = dialog_responder();
  const InputAnswer direction_answer =
      responder.input({.parent = this, .kind = DialogKind::ItemInput, .title = "Sketch TB", .label = "Direction:",
                       .items = labels, .current_item = std::max(0, static_cast<int>(values.indexOf(own))),
                       .editable = false});
  if (!direction_answer) return std::nullopt;
  const QString direction = values.value(std::max(0, static_cast<int>(labels.indexOf(direction_answer->toString()))));

  const double length_m = std::max(0.1, segment::_row_float(row, sk::length_m.key, 1.0));
  const InputAnswer length_answer =
      responder.input({.parent = this, .kind = DialogKind::RealInput, .title = "Sketch TB", .label = "Length (mm):",
                       .value = 1000.0 * length_m, .minimum = 100, .maximum = 999000, .step = 10, .decimals = 0});
  if (!length_answer) return std::nullopt;

  double angle = segment::_preset_angle_for_direction(direction.toStdString());
  if (direction == "by_angle") {
    const InputAnswer angle_answer =
        responder.input({.parent = this, .kind = DialogKind::RealInput, .title = "Sketch TB", .label = "Angle (deg):",
                         .value = segment::_row_float(row, sk::angle_deg.key, 0.0), .minimum = -180.0,
                         .maximum = 180.0, .step = 1.0, .decimals = 1});
    if (!angle_answer) return std::nullopt;
    angle = angle_answer->toDouble();
  }
  // Height is not asked for; the row's own is passed on, or the default where it has none.
  const double height = std::max(0.1, segment::_row_float(row, sk::height_m.key, _default_wall_height_m));
  return SegmentEditAnswer{direction, std::max(0.1, length_answer->toDouble() / 1000.0), height, angle};
}

QMenu* LegacyTieBeamSketchDialog::_build_menu() {
  auto* menu = new QMenu(this);
  // _show_segment_context_menu owns the menu through a unique_ptr and still compares its actions
  // after it closes, so closing must not set off a deletion of its own.
  menu->setAttribute(Qt::WA_DeleteOnClose, false);
  return menu;
}

void LegacyTieBeamSketchDialog::_show_segment_context_menu(int index, const QPoint& global_pos) {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  std::unique_ptr<QMenu> menu(_build_menu());
  QAction* properties = menu->addAction("Lihat Properties");
  QAction* reassign = menu->addAction("Ganti Type Code...");
  QAction* chosen = exec_context_menu(*menu, global_pos);
  if (chosen == properties) _show_segment_properties(index);
  if (chosen == reassign) _reassign_segment_mark_via_dialog(index);
}

void LegacyTieBeamSketchDialog::_reassign_segment_mark_via_dialog(int index) {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  const std::optional<QString> answer = themed_get_text(this, "Ganti Type Code", "Type Code baru:",
                                                        _segment_mark_text(_segments[static_cast<size_t>(index)]));
  if (!answer || answer->trimmed().isEmpty()) return;
  _reassign_segment_mark(index, answer->trimmed());
}

// Moves a span to another mark, which then becomes the current one; a blank name stands for the
// current mark. When the span already has that mark, only the current mark, selection and widgets
// change, with no history step and no change to the committed marks.
void LegacyTieBeamSketchDialog::_reassign_segment_mark(int index, const QString& mark) {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return;
  const QString target = mark.trimmed().isEmpty() ? _beam_mark_text() : mark.trimmed();
  const QString source = _segment_mark_text(_segments[static_cast<size_t>(index)]);
  auto make_current = [this](const QString& next) {
    _set_current_mark(next);
    if (const auto found = _mark_props_map.find(next); found != _mark_props_map.end() && !found->second.empty())
      _apply_mark_props_to_widgets(found->second);
  };
  if (target == source) {
    make_current(target);
    _selected_segment_index = index;
    _selected_segment_indices = {index};
    _refresh_view();
    return;
  }
  // Done before the current mark and the widgets change, because applying the target's values
  // would overwrite what the widgets hold for the old mark.
  const Json remembered = _remember_current_mark_props();
  Json source_props = Json::object();
  if (const auto found = _mark_props_map.find(source); found != _mark_props_map.end())
    source_props = found->second;
  else if (source == _beam_mark_text())
    source_props = remembered;
  // A target with its own record keeps it; one without starts from the source's. Moving a span
  // from TB-01 to an unused TB-09 gives TB-09 a copy of TB-01's values.
  Json target_props = source_props;
  if (const auto found = _mark_props_map.find(target); found != _mark_props_map.end()) target_props = found->second;
  _push_history();
  const bs::MarkReassignment moved =
      bs::_reassign_row_to_mark(_segments, index, target.toStdString(), _beam_mark_text().toStdString());
  // moved.index is used after this step, so the normalising has to keep the order and number of
  // the rows.
  _segments = _normalize_beam_segments(moved.rows);
  _set_current_mark(target);
  if (!target_props.empty()) {
    const Json normalised = _normalize_mark_props(target_props);
    _mark_props_map[target] = normalised;
    _apply_mark_props_to_widgets(normalised);
  }
  // One mark lost a span and the other gained one, so neither still matches what was committed.
  _committed_marks.erase(source);
  _committed_marks.erase(target);
  _selected_segment_index = moved.index;
  _selected_segment_indices = {moved.index};
  _refresh_view();
}

// Works on a copy, so the caller's rows stay as they are. An index out of range removes nothing,
// but the rows are still normalised.
Json LegacyTieBeamSketchDialog::_delete_tie_segment_rows(const Json& rows, int index) const {
  Json copy = segment::_copy_rows(rows);
  if (index >= 0 && index < static_cast<int>(copy.size())) copy.erase(copy.begin() + index);
  return _normalize_beam_segments(copy);
}

void LegacyTieBeamSketchDialog::_remove_selected_segment() {
  const int index = _selected_segment_host();
  if (index < 0) {
    themed_warning(this, "Sketch TB", "Pilih segmen TB yang ingin dihapus terlebih dahulu.");
    return;
  }
  _push_history();
  // Read before the row is deleted, since afterwards the index points to another span or past the
  // end.
  const QString mark = _segment_mark_text(_segments[static_cast<size_t>(index)]);
  // The other spans keep their coordinates: a tie beam's gap is not closed.
  _segments = _delete_tie_segment_rows(_segments, index);
  _committed_marks.erase(mark);
  // Selects the span that moves into the freed place, or else the new last one. With three spans,
  // removing index 0 selects 0 and removing index 2 selects 1; removing the only span gives -1 and
  // an empty selection.
  _selected_segment_index = std::min(index, static_cast<int>(_segments.size()) - 1);
  _selected_segment_indices.clear();
  if (_selected_segment_index >= 0) _selected_segment_indices.insert(_selected_segment_index);
  // A node stays selected only if _current_nodes still lists it after the deletion.
  if (_selected_node_key) {
    bool present = false;
    for (const auto& [key, point] : _current_nodes()) present = present || key == *_selected_node_key;
    if (!present) _selected_node_key.reset();
  }
  _refresh_view();
}

// With no spans and no main columns this returns early, so the history gets no empty step. The
// stored mark properties are not touched; rows, markers, selection and committed marks are
// cleared.
void LegacyTieBeamSketchDialog::_reset_sketch() {
  if (_segments.empty() && _main_columns.empty()) return;
  _push_history();
  for (Json* list : {&_segments, &_openings, &_practical_columns, &_practical_beams, &_main_columns})
    *list = Json::array();
  _committed_marks.clear();
  _selected_segment_index = -1;
  _selected_segment_indices.clear();
  _selected_node_key.reset();
  _selected_node_explicit = false;
  _refresh_view();
}

// The canvas hands over the whole list without saying which marks it touched, so the committed
// state of all of them is dropped.
void LegacyTieBeamSketchDialog::_handle_segments_changed(const Json& segments) {
  _segments = _normalize_beam_segments(segment::_copy_rows(segments));
  _committed_marks.clear();
  _refresh_view();
}

void LegacyTieBeamSketchDialog::_handle_canvas_delete_segments(const QList<int>&) {}

void LegacyTieBeamSketchDialog::_show_marker_context_menu(const QString&, int, const QPoint&) {}

void LegacyTieBeamSketchDialog::_handle_marker_moved(const Json&, const Json&, const Json&, const Json&) {
  _main_columns = Json::array();
  _refresh_view();
}

int LegacyTieBeamSketchDialog::_segment_support_count(int index) const {
  return bs::_segment_support_count(_segments, index);
}

std::vector<bs::SupportOrderEntry> LegacyTieBeamSketchDialog::_support_order_for_segment_indexes(
    const std::vector<int>& indexes) const {
  return bs::_support_order_for_segment_indexes(_segments, indexes);
}

}  // namespace kalvoro::ui
