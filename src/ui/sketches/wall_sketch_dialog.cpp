// The wall sketch's model and commands: construction, the undo history, drawing, editing
// and deleting segments, selection, the panel edits, the canvas edits and INPUT.
#include "ui/sketches/wall_sketch_dialog.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <cmath>
#include <set>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/wall_sketch_rows.h"
#include "ui/kit/headless.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_sketch_canvas.h"
#include "ui/sketches/sketch_launcher.h"
#include "ui/kit/window_fit.h"

namespace kalvoro::ui {

namespace wall = geometry::wall_sketch;
namespace sketch_keys = wall::wall_sketch_keys;

// Only stores the options and sizes the history. The model and the widgets come from initialise(),
// which create() calls once the object is fully constructed.
WallSketchDialog::WallSketchDialog(const WallSketchOptions& options)
    : QDialog(options.parent), _history(wall::kWallHistoryLimit), options_(options) {}

WallSketchDialog::~WallSketchDialog() = default;

void WallSketchDialog::initialise() {
  // 1-2: the launcher, the type and its template; an empty model.
  _launcher_form = options_.launcher_form;
  // A sketch whose form is gone closes and commits nothing.
  if (_launcher_form) connect(_launcher_form.data(), &QObject::destroyed, this, &QDialog::reject);
  // The type is settled before anything else, since the template defaults, the widgets _build_ui()
  // makes and the normalising of the rows all depend on it.
  _wall_type = wall::_normalize_wall_type(Json(options_.wall_type));
  _wall_template_defaults = wall::_initial_template_props(_wall_type, options_.template_props);
  // 3: the window, built whole without being shown.
  fit_window_to_screen(this, {1320, 860}, {1180, 760});
  // The widgets have to exist before the panel is loaded below, because loading writes straight
  // into them.
  _build_ui();
  // 4: the rows and the caller's selection; no node is taken from the caller.
  _segments = wall::_normalize_wall_segments(options_.segments, _wall_template_defaults, _wall_type);
  // The index is tested against the normalised rows, not the caller's list: with three rows left,
  // 2 is kept and 3 becomes -1, meaning no selection.
  const long long index = options_.selected_segment_index;
  _selected_segment_index = valid_index(static_cast<int>(index)) ? static_cast<int>(index) : -1;
  // 5: panel and canvas. The state is maximised for whoever shows the window.
  _load_panel_from_selection();
  _refresh_view();
  setWindowState(windowState() | Qt::WindowMaximized);
}

QWidget* WallSketchDialog::canvas_widget() const { return canvas; }

QString WallSketchDialog::_type_label() const { return to_qstring(wall::_wall_type_label(_wall_type)); }

bool WallSketchDialog::valid_index(int index) const {
  return index >= 0 && index < static_cast<int>(_segments.size());
}

// Replaces the whole list, so indices and references into _segments taken before the call have to
// be checked or fetched again afterwards.
void WallSketchDialog::renormalize(const Json& rows) {
  _segments = wall::_normalize_wall_segments(rows, _wall_template_defaults, _wall_type);
}

// Not const: the marks are renumbered in _segments itself, so the dialog keeps the same marks that
// it hands out.
Json WallSketchDialog::get_sketch_payload() {
  _segments = wall::_renumber_wall_marks(std::move(_segments), _wall_template_defaults);
  return wall::_wall_sketch_payload(_wall_type, _segments, _selected_segment_index, _selected_node_key,
                                    _wall_template_defaults, to_utf8(mark_edit ? mark_edit->text() : QString()));
}

void WallSketchDialog::_refresh_view() {
  // Lets the refresh be called before _build_ui() has made the canvas.
  if (canvas == nullptr) return;
  std::set<int> selected;
  if (valid_index(_selected_segment_index)) selected.insert(_selected_segment_index);
  canvas->set_sketch_data(_segments, Json::array(), Json::array(), Json::array(), Json::array(), Json::array(),
                          _selected_segment_index, selected,
                          _selected_node_key ? to_qstring(*_selected_node_key) : QString());
}

// ---- history -------------------------------------------------------------------------------

void WallSketchDialog::_push_history() {
  // Has to run before the change it protects, as it stores the state as it stands. The template
  // props go in too, because undoing the rows alone would leave the panel defaults of the later
  // state.
  const Json node = _selected_node_key ? Json(*_selected_node_key) : Json(nullptr);
  _history.push(Json{{sketch_keys::segments.key, _segments},
                     {sketch_keys::selected_segment_index.key, _selected_segment_index},
                     {sketch_keys::selected_node_key.key, node},
                     {sketch_keys::template_props.key, _wall_template_defaults}});
}

void WallSketchDialog::_undo() {
  const std::optional<Json> snapshot = _history.pop();
  if (!snapshot) return;
  // The template is restored before the rows, since renormalize() reads it. An empty or non-object
  // template falls back to the defaults of the wall type.
  const Json& tpl = (*snapshot)[sketch_keys::template_props.key];
  _wall_template_defaults =
      tpl.is_object() && !tpl.empty() ? tpl : wall::_default_wall_template_props(_wall_type);
  renormalize((*snapshot)[sketch_keys::segments.key]);
  const Json& selected = (*snapshot)[sketch_keys::selected_segment_index.key];
  // The stored index is checked again, as the rows have just been normalised anew. Anything
  // unreadable or out of range ends as -1.
  const int index = static_cast<int>(geometry::segment::_safe_index(selected, -1));
  _selected_segment_index = valid_index(index) ? index : -1;
  const Json& key = (*snapshot)[sketch_keys::selected_node_key.key];
  _selected_node_key = key.is_string() ? std::optional<std::string>(key.get<std::string>()) : std::nullopt;
  _load_panel_from_selection();
  _refresh_view();
}

void WallSketchDialog::_reset_layout() {
  const QString title = QString("Reset %1 Sketch").arg(_type_label());
  if (themed_question(this, title, "Reset sketch workspace?") != QMessageBox::Yes) return;
  _segments = Json::array();
  _selected_segment_index = -1;
  _selected_node_key.reset();
  _wall_template_defaults = wall::_default_wall_template_props(_wall_type);
  _load_panel_from_selection();
  _refresh_view();
}

// ---- drawing and editing -------------------------------------------------------------------

void WallSketchDialog::_add_wall_segment() {
  _push_history();
  const wall::DrawParams draw{to_utf8(segment_direction->currentData().toString()), segment_length->value(),
                              segment_angle->value()};
  // The row is built from the draw fields and the panel values, with the selected node's key
  // passed along, or an empty key if no node is selected.
  const Json row =
      wall::_new_wall_segment_row(_segments, _selected_node_key.value_or(""), draw, _collect_props_from_widgets());
  Json rows = _segments;
  rows.push_back(row);
  renormalize(rows);
  // The new row was appended, so it is taken to be the last one. Its second node key becomes the
  // selected node, which the next add passes on in turn; this is how repeated adds form a run.
  _selected_segment_index = static_cast<int>(_segments.size()) - 1;
  if (valid_index(_selected_segment_index)) {
    const Json& last = _segments[_selected_segment_index];
    _selected_node_key = geometry::segment::_segment_node_keys(last).second;
  }
  _load_panel_from_selection();
  _refresh_view();
}

void WallSketchDialog::_apply_current_props_to_selected_segment() {
  // Without a selection this turns into an add. It returns before the push below because
  // _add_wall_segment() takes its own snapshot, and two would cost the user an extra undo step.
  if (!valid_index(_selected_segment_index)) {
    _add_wall_segment();
    return;
  }
  _push_history();
  Json& row = _segments[_selected_segment_index];
  row.update(_collect_props_from_widgets());
  // The panel may have changed the base mark, so the marks are renumbered over the whole list and
  // not just in this row.
  _segments = wall::_renumber_wall_marks(std::move(_segments), _wall_template_defaults);
  _load_panel_from_selection();
  _refresh_view();
}

void WallSketchDialog::_delete_selected_segment() {
  if (!valid_index(_selected_segment_index)) return;
  _push_history();
  // Erases from a copy and normalises the result. The index is left alone, so the row that moves
  // up becomes selected: of three rows, deleting 1 selects the former 2, while deleting 2 falls
  // back to 1.
  Json rows = _segments;
  rows.erase(rows.begin() + _selected_segment_index);
  renormalize(rows);
  if (_segments.empty()) {
    _selected_segment_index = -1;
    _selected_node_key.reset();
  } else if (!valid_index(_selected_segment_index)) {
    _selected_segment_index = static_cast<int>(_segments.size()) - 1;
  }
  _load_panel_from_selection();
  _refresh_view();
}

void WallSketchDialog::_edit_selected_segment_length(int index) {
  if (!valid_index(index)) return;
  // Rows hold metres and the prompt shows whole millimetres, so 2.3456 m is offered as 2346.
  const double current_mm = wall::_segment_length_m(_segments, index) * 1000.0;
  const std::optional<double> answer =
      themed_get_double(this, "Edit Panjang", QString("Panjang %1 (mm):").arg(_type_label()),
                        std::nearbyint(current_mm), 100.0, 999000.0, 0);
  if (!answer) return;
  // The snapshot waits for the answer, so a cancelled prompt adds nothing to the history.
  _push_history();
  renormalize(wall::_with_segment_length(_segments, index, *answer / 1000.0));
  _selected_segment_index = valid_index(index) ? index : -1;
  _load_panel_from_selection();
  _refresh_view();
}

void WallSketchDialog::_set_segments_from_canvas(const Json& rows) {
  // The selected row is remembered by its mark, since the canvas sends a whole new list in which
  // its index may differ. No snapshot is taken here; the canvas's drag_started signal does that.
  std::string mark;
  if (valid_index(_selected_segment_index)) mark = value_text(_segments[_selected_segment_index], "mark");
  renormalize(rows);
  _selected_segment_index = -1;
  if (!mark.empty()) {
    for (int i = 0; i < static_cast<int>(_segments.size()); ++i) {
      // The first row with the mark wins. If none carries it, or there was no selection before,
      // nothing is selected.
      if (value_text(_segments[i], "mark") == mark) {
        _selected_segment_index = i;
        break;
      }
    }
  }
  _load_panel_from_selection();
  _refresh_view();
}

// ---- selection and panel edits -------------------------------------------------------------

void WallSketchDialog::_select_segment(int index) {
  // An invalid index clears the segment selection but leaves the selected node as it was.
  _selected_segment_index = valid_index(index) ? index : -1;
  if (valid_index(index)) _selected_node_key = geometry::segment::_segment_node_keys(_segments[index]).second;
  _load_panel_from_selection();
  _refresh_view();
}

void WallSketchDialog::_handle_node_selected(const QString& node_key) {
  // Picking a node leaves the segment and the panel untouched, so redrawing the canvas is enough.
  _selected_node_key = to_utf8(node_key);
  _refresh_view();
}

void WallSketchDialog::_handle_widget_change() {
  // Filling the panel makes the widgets emit change signals, which must not be written back as
  // edits.
  if (_updating_widgets) return;
  const Json props = _collect_props_from_widgets();
  // The edit also goes into the template, so later segments start from it. No snapshot is pushed,
  // so an undo also goes back past panel edits made since the last push.
  _wall_template_defaults.update(props);
  if (valid_index(_selected_segment_index)) {
    _segments[_selected_segment_index].update(props);
    _segments = wall::_renumber_wall_marks(std::move(_segments), _wall_template_defaults);
  }
  _refresh_view();
}

void WallSketchDialog::_load_panel_from_selection() {
  _apply_props_to_widgets(valid_index(_selected_segment_index) ? _segments[_selected_segment_index]
                                                               : _wall_template_defaults);
}

// ---- context menus -------------------------------------------------------------------------

void WallSketchDialog::_show_segment_context_menu(int index, const QPoint& global_position) {
  if (!valid_index(index)) return;
  // Selecting first makes the entries that work on the selection act on the clicked segment, and
  // loads its values into the panel.
  _select_segment(index);
  QMenu menu(this);
  QAction* edit = menu.addAction("Edit Panjang");
  QAction* apply = menu.addAction("Apply Properties");
  QAction* remove = menu.addAction("Hapus");
  QAction* chosen = exec_context_menu(menu, global_position);
  if (chosen == edit) {
    _edit_selected_segment_length(index);
  } else if (chosen == apply) {
    _apply_current_props_to_selected_segment();
  } else if (chosen == remove) {
    _delete_selected_segment();
  }
}

void WallSketchDialog::_show_segment_handle_context_menu(int index, const QString& endpoint,
                                                         const QPoint& global_position) {
  if (!valid_index(index)) return;
  QMenu menu(this);
  QAction* stretch = menu.addAction("Stretch Titik");
  if (exec_context_menu(menu, global_position) == stretch) {
    canvas->arm_stretch_handle(index, endpoint.isEmpty() ? QString("end") : endpoint);
  }
}

// ---- INPUT ---------------------------------------------------------------------------------

void WallSketchDialog::_apply_to_form() {
  // Taking the payload renumbers the marks even when the check below then stops with a warning.
  const Json payload = get_sketch_payload();
  if (payload[sketch_keys::segments.key].empty()) {
    themed_warning(this, "Sketch Workspace",
                   QString("Sketch %1 belum dibuat atau masih kosong.").arg(to_qstring(_wall_type)));
    return;
  }
  // Listeners get the payload before the launcher commits. The message follows a successful commit
  // and is left out on the offscreen platform.
  emit applied(payload);
  if (!commit_through_launcher(_launcher_form)) return;
  if (!is_offscreen_platform()) themed_information(this, "Simpan ke Form", "Data tersimpan");
}

// ---- bottom row ----------------------------------------------------------------------------

void WallSketchDialog::queue_bottom_sync() {
  // Waits for the next turn of the event loop. With this as context, the call is dropped if the
  // dialog is destroyed first.
  QTimer::singleShot(0, this, [this] { _sync_bottom_cluster_alignment(); });
}

void WallSketchDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  queue_bottom_sync();
}

void WallSketchDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  _sync_bottom_cluster_alignment();
}

}  // namespace kalvoro::ui
