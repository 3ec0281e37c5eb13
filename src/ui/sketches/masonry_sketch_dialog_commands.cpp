// The segment commands of the workspace and the slots that take the canvas's edits back
// into the model. The rules are in core/geometry/segment_edits.h; here the workspace asks,
// records one undo step before the first change, calls the rule and refreshes.
#include <QtMath>

#include <cmath>

#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_edits.h"
#include "core/geometry/segment_rows.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/masonry_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace segment = kalvoro::geometry::segment;

QString end_node_key(const Json& row) {
  return QString::fromStdString(segment::_segment_node_keys(row).second);
}

}  // namespace

// ---- model queries --------------------------------------------------------------------

std::vector<std::pair<QString, QPointF>> MasonrySketchDialog::_current_nodes() const {
  std::vector<std::pair<QString, QPointF>> nodes;
  auto put = [&nodes](const std::string& key, double x, double y) {
    const QString name = QString::fromStdString(key);
    for (auto& node : nodes)
      if (node.first == name) {
        node.second = QPointF(x, y);
        return;
      }
    nodes.emplace_back(name, QPointF(x, y));
  };
  for (const Json& row : _segments) {
    const auto keys = segment::_segment_node_keys(row);
    put(keys.first, segment::_row_float(row, "start_x"), segment::_row_float(row, "start_y"));
    put(keys.second, segment::_row_float(row, "end_x"), segment::_row_float(row, "end_y"));
  }
  return nodes;
}

std::optional<QPointF> MasonrySketchDialog::_selected_node_coords() const {
  if (!_selected_node_key) return std::nullopt;
  for (const auto& node : _current_nodes())
    if (node.first == *_selected_node_key) return node.second;
  return std::nullopt;
}

QPointF MasonrySketchDialog::_default_start_coords() const {
  if (const std::optional<QPointF> node = _selected_node_coords()) return *node;
  const int host = _selected_segment_host();
  if (host >= 0) {
    const Json& row = _segments[static_cast<size_t>(host)];
    return {segment::_row_float(row, "end_x"), segment::_row_float(row, "end_y")};
  }
  if (!_segments.empty()) {
    const Json& row = _segments.back();
    return {segment::_row_float(row, "end_x"), segment::_row_float(row, "end_y")};
  }
  return {0.0, 0.0};
}

// ---- segment commands -----------------------------------------------------------------

void MasonrySketchDialog::_add_segment() {
  _push_history();
  const QPointF start = _default_start_coords();
  const std::string direction = segment::_normalize_direction(segment_direction->currentData().toString().toStdString());
  const double length = std::max(0.1, segment::_length_input_to_m(segment_length->value()));
  const double height = std::max(0.1, segment::_length_input_to_m(segment_height->value()));
  const double angle = direction == "by_angle" ? segment_angle->value() : segment::_preset_angle_for_direction(direction);
  const double radians = qDegreesToRadians(angle);
  const double end_x = start.x() + length * std::cos(radians);
  const double end_y = start.y() + length * std::sin(radians);
  Json row{{"base_mark", _current_mark().toStdString()},
           {"start_x", start.x()},
           {"start_y", start.y()},
           {"end_x", end_x},
           {"end_y", end_y},
           {"length_m", length},
           {"height_m", height},
           {"direction", segment::_segment_direction_from_points(start.x(), start.y(), end_x, end_y)},
           {"angle_deg", angle}};
  const QString end_key = end_node_key(row);
  _segments.push_back(std::move(row));
  const int index = static_cast<int>(_segments.size()) - 1;
  _selected_segment_index = index;
  _selected_segment_indices = {index};
  _selected_node_key = end_key;
  _selected_node_explicit = false;
  _rebind_node_host_main_columns();
  _store_finish_assignments_for_segments({index}, std::nullopt, false);
  _refresh_view();
}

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
  for (const int index : indices) any = any || (index >= 0 && index < static_cast<int>(_segments.size()));
  if (!any) return;
  if (push_history) _push_history();
  const segment::SketchModel removed = segment::_remove_segments(
      {_segments, _openings, _practical_columns, _practical_beams, _main_columns, _finish_assignments}, indices,
      _default_wall_height_m);
  _segments = removed.segments;
  _openings = removed.openings;
  _practical_columns = removed.practical_columns;
  _practical_beams = removed.practical_beams;
  _main_columns = removed.main_columns;
  _finish_assignments = removed.finish_assignments;
  _selected_segment_index = -1;
  _selected_segment_indices.clear();
  if (!_selected_node_coords()) _selected_node_key.reset();
  _selected_node_explicit = false;
  _refresh_view();
}

void MasonrySketchDialog::_reset_sketch() {
  const bool empty = _segments.empty() && _openings.empty() && _practical_columns.empty() &&
                     _practical_beams.empty() && _main_columns.empty();
  if (empty) return;
  _push_history();
  for (Json* list : {&_segments, &_openings, &_practical_columns, &_practical_beams, &_main_columns,
                     &_finish_assignments})
    *list = Json::array();
  _selected_segment_index = -1;
  _selected_segment_indices.clear();
  _selected_node_key.reset();
  _selected_node_explicit = false;
  _refresh_view();
}

void MasonrySketchDialog::_sync_practical_beam_lengths_to_host_segments() {
  if (_practical_beams.empty()) return;
  _practical_beams = segment::_practical_beams_synced_to_hosts(_practical_beams, _segments);
}

void MasonrySketchDialog::_rebind_node_host_main_columns() {
  _main_columns = segment::_rebind_node_host_main_columns(_main_columns, _segments);
}

// ---- canvas slots ---------------------------------------------------------------------

void MasonrySketchDialog::_handle_canvas_selection(int index) {
  const int count = static_cast<int>(_segments.size());
  _selected_segment_index = index;
  _selected_segment_indices.clear();
  if (canvas)
    for (const int selected : canvas->_selected_segment_indices)
      if (selected >= 0 && selected < count) _selected_segment_indices.insert(selected);
  if (index >= 0 && index < count) _selected_segment_indices.insert(index);
  _selected_node_explicit = false;
  _sync_member_length_defaults_from_selection();
  _refresh_view();
}

void MasonrySketchDialog::_handle_node_selection(const QString& key) {
  _selected_node_key = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
  _selected_node_explicit = !key.isEmpty();
  _refresh_view();
}

void MasonrySketchDialog::_handle_canvas_delete_segments(const QList<int>& indices) {
  _remove_segment_indices(std::vector<int>(indices.begin(), indices.end()), true);
}

void MasonrySketchDialog::_handle_marker_moved(const Json& openings, const Json& practical_columns,
                                               const Json& main_columns, const Json& practical_beams) {
  _openings = segment::_copy_rows(openings);
  _practical_columns = segment::_copy_rows(practical_columns);
  _main_columns = segment::_copy_rows(main_columns);
  _practical_beams = segment::_copy_rows(practical_beams);
  _refresh_view();
}

void MasonrySketchDialog::_handle_segments_changed(const Json& segments) {
  _segments = segment::_normalize_segments(
      segment::_backfill_segment_base_marks(segment::_copy_rows(segments), _segment_prefix.toStdString()),
      _default_wall_height_m);
  _sync_practical_beam_lengths_to_host_segments();
  _rebind_node_host_main_columns();
  const int count = static_cast<int>(_segments.size());
  if (canvas) {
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
