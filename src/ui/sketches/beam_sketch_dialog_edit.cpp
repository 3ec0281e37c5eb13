// The selection menus and the span edits of the beam workspace: the endpoint-handle and
// node menus with the node edits behind them, and the stretch, joint, span edit, radius,
// arc control and Move commands the canvas's drag requests and the menus start. The rules
// without widgets are in core/geometry/beam_span_edits.h and beam_edit_supports.h.
//
// Every edit that changes a mark's spans withdraws that mark from the committed marks, so
// the mark guard holds the user until the changed mark is entered again.
#include <QMenu>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/geometry/beam_edit_supports.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/beam_sketch_canvas.h"
#include "ui/sketches/beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace bs = kalvoro::beam_sketch;
namespace node_keys = bs::support_node_keys;

// The geometry rules work on std::string and the widgets on QString; q and s convert between them
// as UTF-8 in both directions.
QString q(const std::string& text) { return QString::fromStdString(text); }
std::string s(const QString& text) { return text.toStdString(); }

// A drag request's mode: "begin", "update", "end", or "commit" for a one-shot request.
QString request_mode(const Json& request) {
  // Case and surrounding blanks are ignored, so " Begin " reads as "begin". A missing, non-string
  // or unknown mode becomes "commit", which makes the request complete in itself.
  const Json* mode = bs::_member(request, "mode");
  const QString text = (mode && mode->is_string()) ? q(mode->get<std::string>()).trimmed().toLower() : QString();
  return text == "begin" || text == "update" || text == "end" ? text : QStringLiteral("commit");
}

// A one-shot commit closes a session just as "end" does, so no drag flag stays set after it.
bool closes(const QString& mode) { return mode == "end" || mode == "commit"; }

// An absent or unreadable number stays empty, because the fallback differs by caller: a stretch
// uses 0.0, a Move uses its starting point, and the radius and arc rules receive the empty value
// itself.
std::optional<double> request_real(const Json& request, const char* key) {
  return bs::_read_real(bs::_member(request, key));
}

QString endpoint_label(const QString& code, const std::string& endpoint) {
  return code + " - " + (endpoint == "start" ? "Ujung Awal" : "Ujung Akhir");
}

}  // namespace

// ---- shared steps ----------------------------------------------------------------------------------

void BeamSketchDialog::_withdraw_span_mark_commit(int index) {
  // Withdraws the mark written on the span, which need not be the mark shown in the panel. The
  // edit handlers call it after the edit, so the mark is read from the row as it then stands, and
  // the index must still point to the same span.
  if (!_valid_segment_index(index)) return;
  _committed_marks.erase(_segment_mark_text(_segments[static_cast<size_t>(index)]));
}

void BeamSketchDialog::_select_span_and_node(int index, const std::string& node_key) {
  _selected_segment_index = index;
  // Any multiple selection is reduced to this one span. An invalid index leaves the set empty.
  _selected_segment_indices.clear();
  if (_valid_segment_index(index)) _selected_segment_indices.insert(index);
  // An empty key means "leave the node selection alone", not "clear it". Callers that want it
  // cleared must reset _selected_node_key themselves, as the Move handler does.
  if (!node_key.empty()) _selected_node_key = q(node_key);
}

// ---- menus -------------------------------------------------------------------------------------------

BeamSketchDialog::ContextMenuPlan BeamSketchDialog::_build_segment_handle_context_menu(int index,
                                                                                       const QString& endpoint_text) {
  ContextMenuPlan plan;
  // A plan without a menu is the signal for "nothing to show", and _run_context_menu returns on
  // it.
  if (!_valid_segment_index(index)) return plan;
  const std::string endpoint = bs::_endpoint_name(s(endpoint_text));
  const QString end = q(endpoint);
  // The joint state is read once, while the menu is built. It decides both the label and the flag
  // its command passes on, so the two always match.
  const bool detached = bs::_endpoint_detached(_segments[static_cast<size_t>(index)], endpoint);
  plan.menu = std::make_unique<QMenu>(this);
  // Commands capture the index and the normalized endpoint name by value, since they run after
  // this method has returned. This menu offers the stretch for joined and detached ends alike,
  // whereas the node menu offers it for detached ends only.
  plan.add(plan.menu->addAction("Stretch Beam"), [this, index, end] { _begin_stretch_for_endpoint(index, end); });
  if (detached) {
    plan.add(plan.menu->addAction("Sambungkan Joint Beam"), [this, index, end] { _toggle_endpoint_joint(index, end, true); });
  } else {
    plan.add(plan.menu->addAction("Lepas Joint Beam"), [this, index, end] { _toggle_endpoint_joint(index, end, false); });
  }
  return plan;
}

void BeamSketchDialog::_show_segment_handle_context_menu(int index, const QString& endpoint, const QPoint& global_pos) {
  _run_context_menu(_build_segment_handle_context_menu(index, endpoint), global_pos);
}

std::optional<QString> BeamSketchDialog::_selected_segment_endpoint_at_node(const QString& node_key) const {
  if (!_valid_segment_index(_selected_segment_index)) return std::nullopt;
  const Json& row = _segments[static_cast<size_t>(_selected_segment_index)];
  const std::string key = s(node_key.trimmed());
  // The start is tested first, so if both ends of the selected span carry the same node key the
  // answer is "start".
  for (const char* endpoint : {"start", "end"})
    if (bs::_endpoint_node_key(row, endpoint) == key) return QString(endpoint);
  return std::nullopt;
}

BeamSketchDialog::ContextMenuPlan BeamSketchDialog::_build_node_context_menu(const QString& node_key) {
  ContextMenuPlan plan;
  const std::string key = s(node_key.trimmed());
  const auto entry = _support_node_props.find(key);
  // Only nodes with a stored support entry get a menu; an empty or unknown key yields a plan
  // without one.
  if (key.empty() || entry == _support_node_props.end()) return plan;
  const QString node = q(key);
  // An entry without a support type is treated as a column, which keeps Rotate Node available for
  // it.
  const std::string type = bs::_normalize_support_type_value(bs::_member(entry->second, node_keys::support_type.key)
                                                                 ? entry->second[node_keys::support_type.key]
                                                                 : Json("column"));
  plan.menu = std::make_unique<QMenu>(this);
  QMenu* menu = plan.menu.get();
  bool added = false;
  // The first group acts on the selected span when one of its ends lies on this node, so the user
  // need not look for it in the submenu below.
  if (const auto endpoint = _selected_segment_endpoint_at_node(node)) {
    const int index = _selected_segment_index;
    const QString end = *endpoint;
    if (bs::_endpoint_detached(_segments[static_cast<size_t>(index)], s(end))) {
      plan.add(menu->addAction("Stretch Beam Terpilih"), [this, index, end] { _begin_stretch_for_endpoint(index, end); });
      plan.add(menu->addAction("Sambungkan Joint Beam Terpilih"),
               [this, index, end] { _toggle_endpoint_joint(index, end, true); });
    } else {
      plan.add(menu->addAction("Lepas Joint Beam Terpilih"), [this, index, end] { _toggle_endpoint_joint(index, end, false); });
    }
    added = true;
  }
  const std::vector<bs::SpanEnd> ends = bs::_matching_endpoints_for_node(_segments, key);
  if (!ends.empty()) {
    // The separator is added only when the group above exists; otherwise the menu would begin with
    // one.
    if (added) menu->addSeparator();
    QMenu* spans = menu->addMenu("Beam Pada Node Ini");
    for (const bs::SpanEnd& span_end : ends) {
      const int index = span_end.segment_index;
      const QString end = q(span_end.endpoint);
      const QString label = endpoint_label(_segment_code(index), span_end.endpoint);
      // The entry first selects that span and the node, then acts on its end.
      auto on_end = [this, index, node](std::function<void()> action) {
        // Everything is captured by value, because the command runs long after this loop pass and
        // its local variables are gone. Selecting first makes the span under work the selected one
        // even when another was selected as the menu opened.
        return [this, index, node, action] {
          _select_span_and_node(index, s(node));
          action();
        };
      };
      if (bs::_endpoint_detached(_segments[static_cast<size_t>(index)], span_end.endpoint)) {
        plan.add(spans->addAction("Stretch " + label), on_end([this, index, end] { _begin_stretch_for_endpoint(index, end); }));
        plan.add(spans->addAction("Sambungkan " + label),
                 on_end([this, index, end] { _toggle_endpoint_joint(index, end, true); }));
      } else {
        plan.add(spans->addAction("Lepas " + label), on_end([this, index, end] { _toggle_endpoint_joint(index, end, false); }));
      }
    }
    menu->addSeparator();
  }
  plan.add(menu->addAction("Edit Node"), [this, node] { _edit_support_node(node); });
  QAction* rotate = menu->addAction("Rotate Node");
  // Turning a round column changes nothing, so the entry is greyed out. _rotate_support_node
  // refuses that type as well.
  rotate->setEnabled(type != "column_round");
  plan.add(rotate, [this, node] { _rotate_support_node(node); });
  menu->addSeparator();
  const QString support_type = q(type);
  plan.add(menu->addAction("Hapus Node"), [this, node, support_type] { _delete_support_node(node, support_type); });
  return plan;
}

void BeamSketchDialog::_show_node_context_menu(const QString& node_key, const QPoint& global_pos) {
  _run_context_menu(_build_node_context_menu(node_key), global_pos);
}

void BeamSketchDialog::_run_context_menu(const ContextMenuPlan& plan, const QPoint& global_pos) {
  // The plan must outlive the menu's run, because it owns both the actions compared below and the
  // commands called.
  if (!plan.menu) return;
  QAction* chosen = exec_context_menu(*plan.menu, global_pos);
  if (!chosen) return;
  // Actions are matched by pointer and the search stops at the first hit, so one click runs one
  // command.
  for (const auto& [action, command] : plan.commands) {
    if (action == chosen) {
      command();
      return;
    }
  }
}

// ---- node edits --------------------------------------------------------------------------------------

void BeamSketchDialog::_edit_support_node(const QString& node_key) {
  const std::string key = s(node_key.trimmed());
  const auto entry = _support_node_props.find(key);
  if (key.empty() || entry == _support_node_props.end()) return;
  // A normalized copy supplies the preset values of the prompts, with _support_default passed
  // along for the normalizing. The stored entry is not touched while the user is still answering.
  const Json current = bs::_normalize_support_props_value(entry->second, &_support_default);
  const QStringList types = {"Kolom Persegi", "Kolom Bulat", "Balok Induk"};
  const std::string type = current[node_keys::support_type.key].get<std::string>();
  // The number is a position in the types list above, so the two must keep the same order: 0 for
  // the square column, 1 for the round one, 2 for the main beam.
  const int preset = type == "column_round" ? 1 : (type == "beam" ? 2 : 0);
  const auto chosen = themed_get_item(this, "Edit Node", "Type Support:", types, preset, false);
  if (!chosen) return;
  Json record = Json::object();
  // Raises the preset to 100, the smallest value the prompts accept, and drops any fraction. A
  // stored 80 is offered as 100, a stored 249.9 as 249, and a missing diameter as the fallback
  // 300.
  auto current_mm = [&current](std::string_view field, int fallback) {
    return std::max(100, static_cast<int>(bs::_safe_float(bs::_member(current, field), fallback)));
  };
  if (*chosen == "Kolom Bulat") {
    const auto diameter =
        themed_get_int(this, "Edit Node", "Dia Kolom (mm):", current_mm(node_keys::diameter_mm.key, 300), 100, 1500, 1);
    // Cancelling any of the prompts leaves before the history or the node is touched, so an
    // abandoned edit adds no undo step.
    if (!diameter) return;
    // A round column fills width and depth with its diameter, so readers of those two fields get a
    // usable size too. An answer of 400 stores 400 in all three, and the axis is fixed to "x".
    record = Json{{node_keys::support_type.key, "column_round"},
                  {node_keys::width_mm.key, *diameter},
                  {node_keys::depth_mm.key, *diameter},
                  {node_keys::diameter_mm.key, *diameter},
                  {node_keys::axis.key, "x"}};
  } else {
    const auto width =
        themed_get_int(this, "Edit Node", "Size W (mm):", current_mm(node_keys::width_mm.key, 300), 100, 1500, 1);
    if (!width) return;
    const auto depth =
        themed_get_int(this, "Edit Node", "Size D (mm):", current_mm(node_keys::depth_mm.key, 600), 100, 1500, 1);
    if (!depth) return;
    const bool axis_y = current.value(node_keys::axis.key, std::string("x")) == "y";
    const auto axis = themed_get_item(this, "Edit Node", "Spin Arah:", {"X", "Y"}, axis_y ? 1 : 0, false);
    if (!axis) return;
    // Rectangular supports keep a diameter as well, namely the smaller side: 300 by 600 stores
    // 300.
    record = Json{{node_keys::support_type.key, *chosen == "Balok Induk" ? "beam" : "column"},
                  {node_keys::width_mm.key, *width},
                  {node_keys::depth_mm.key, *depth},
                  {node_keys::diameter_mm.key, std::min(*width, *depth)},
                  {node_keys::axis.key, *axis == "Y" ? "y" : "x"}};
  }
  const std::string chosen_type = record[node_keys::support_type.key].get<std::string>();
  // The test looks at the stored entry, not the new record, because what matters is that the node
  // is an anchor on a host span so far. Every other combination goes through
  // _set_support_node_props.
  if (bs::_is_anchor_support(entry->second) && bs::_support_is_column_like(chosen_type)) {
    // A column under a child-beam node splits its host there.
    _push_history();
    // The call changes the spans and the supports in place, which is why the history is pushed
    // before it. The follow-up uses the returned key, since the node may not be stored under the
    // old one.
    const std::string split_key =
        bs::_apply_support_props_to_node(_segments, _support_node_props, key, record, _default_wall_height_m);
    _after_support_node_stored(split_key, record);
    return;
  }
  _set_support_node_props(node_key, record);
}

void BeamSketchDialog::_rotate_support_node(const QString& node_key) {
  const std::string key = s(node_key.trimmed());
  const auto entry = _support_node_props.find(key);
  if (entry == _support_node_props.end()) return;
  Json record = bs::_normalize_support_props_value(entry->second, &_support_default);
  if (record[node_keys::support_type.key] == "column_round") return;
  // Any axis other than "y" counts as "x" and therefore turns to "y".
  record[node_keys::axis.key] = record[node_keys::axis.key] == "y" ? "x" : "y";
  _set_support_node_props(node_key, record);
}

void BeamSketchDialog::_set_support_node_props(const QString& node_key, const Json& record) {
  const std::string key = s(node_key.trimmed());
  if (key.empty()) return;
  const auto entry = _support_node_props.find(key);
  // A key without an entry starts from an empty object, so this method can also create the support
  // of a node.
  const Json existing = entry != _support_node_props.end() ? entry->second : Json::object();
  const Json merged = bs::_merge_support_props(existing, bs::_normalize_support_props_value(record, &_support_default));
  // Taken before the map is written, so that undo finds the earlier properties.
  _push_history();
  _support_node_props[key] = merged;
  _after_support_node_stored(key, merged);
}

void BeamSketchDialog::_after_support_node_stored(const std::string& key, const Json& record) {
  // A support edit withdraws the current mark, unlike the span edits, which withdraw the mark of
  // the span they touched.
  _withdraw_current_mark_commit();
  _cleanup_support_node_props();
  // The cleanup above may have dropped the key just stored. If it survived, it becomes the
  // selected node; if not, an existing selection is kept, and the key is taken only when nothing
  // was selected.
  if (_support_node_props.count(key) || !_selected_node_key) _selected_node_key = q(key);
  _clear_line_anchor();
  _remember_support_form_props(bs::_normalize_support_props_value(record, &_support_default));
  _refresh_support_node_editor();
  _refresh_view();
}

void BeamSketchDialog::_delete_support_node(const QString& node_key, const QString& /*support_type*/) {
  const std::string key = s(node_key.trimmed());
  if (!_support_node_props.count(key)) return;
  // The spans resting on the node: a join there changes their marks' spans and supports.
  std::set<QString> marks;
  // Collected before the deletion, because afterwards the span ends may no longer carry this key
  // and their marks could not be found. The set keeps a mark once even if several of its spans
  // meet here.
  for (const bs::SpanEnd& end : bs::_matching_endpoints_for_node(_segments, key))
    marks.insert(_segment_mark_text(_segments[static_cast<size_t>(end.segment_index)]));
  _push_history();
  bs::_delete_support_node(_segments, _support_node_props, key, s(_beam_mark_text()), _default_wall_height_m);
  for (const QString& mark : marks) _committed_marks.erase(mark);
  _clear_line_anchor();
  // The deletion can remove the selected node from the model. The selection is kept only if some
  // span still has a node under that key.
  if (_selected_node_key && !bs::_model_node_keys(_segments).count(s(*_selected_node_key))) _selected_node_key.reset();
  _cleanup_support_node_props();
  _refresh_support_node_editor();
  _refresh_view();
}

// ---- stretch and joints ------------------------------------------------------------------------------

void BeamSketchDialog::_begin_stretch_for_endpoint(int index, const QString& endpoint_text) {
  if (!_valid_segment_index(index)) return;
  const std::string endpoint = bs::_endpoint_name(s(endpoint_text));
  _clear_line_anchor();
  _select_span_and_node(index, bs::_endpoint_node_key(_segments[static_cast<size_t>(index)], endpoint));
  if (BeamSketchCanvas* beam = beam_canvas()) {
    // This method does not refresh the view, so the canvas is given the new selection directly,
    // before its stretch handle is armed for that end.
    beam->_selected_segment_index = index;
    beam->_selected_node_key = _selected_node_key;
    beam->_activate_endpoint_stretch_handle(index, q(endpoint));
  }
  _refresh_support_node_editor();
  themed_information(this, "Stretch Beam",
                     "Mode Stretch aktif. Ujung node berubah merah dan siap di-drag ke posisi baru atau snap ke node "
                     "lain.");
}

void BeamSketchDialog::_handle_endpoint_stretch_request(int index, const QString& endpoint, const Json& request) {
  if (!_valid_segment_index(index)) return;
  const QString mode = request_mode(request);
  // A drag sends "begin", then "update" as often as needed, then "end". The history is pushed once
  // at the start, so a drag with twenty updates is undone in one step.
  if (mode == "begin") {
    _active_endpoint_stretch_session = true;
    _push_history();
    return;
  }
  double x = request_real(request, "x").value_or(0.0);
  double y = request_real(request, "y").value_or(0.0);
  bool connect = false;
  const Json* snap = bs::_member(request, "snap_key");
  const std::string snap_key = (snap && snap->is_string()) ? trim(snap->get<std::string>()) : std::string();
  if (!snap_key.empty()) {
    try {
      // A snapped node wins over the pointer's coordinates and asks for a joined end. When the key
      // cannot be parsed, the exception comes before the assignment, so x, y and connect keep
      // their earlier values.
      std::tie(x, y) = bs::_parse_node_key(snap_key);
      connect = true;
    } catch (const InvalidInputError&) {
      // A snap key that names no point: the pointer's point stands.
    }
  }
  // Requests outside a session need their own undo step: a lone "commit" pushes here, while an
  // "end" that follows a "begin" does not. An "update" never pushes, or each pointer move would
  // become a step.
  if (mode != "update" && !_active_endpoint_stretch_session) _push_history();
  // Moving the end can change its node key, so the returned key is the one selected afterwards.
  const std::string key =
      bs::_stretch_endpoint(_segments, _support_node_props, index, s(endpoint), x, y, connect, _default_wall_height_m);
  _withdraw_span_mark_commit(index);
  _clear_line_anchor();
  _select_span_and_node(index, key);
  _refresh_support_node_editor();
  _refresh_view();
  if (closes(mode)) _active_endpoint_stretch_session = false;
}

void BeamSketchDialog::_toggle_endpoint_joint(int index, const QString& endpoint_text, bool detached) {
  if (!_valid_segment_index(index)) return;
  const std::string endpoint = bs::_endpoint_name(s(endpoint_text));
  _push_history();
  // The parameter says how the end stands now and its negation is stored. Passing the wanted state
  // instead would leave the joint as it was.
  _segments = bs::_set_endpoint_detached_rows(_segments, index, endpoint, !detached, _default_wall_height_m);
  _withdraw_span_mark_commit(index);
  _clear_line_anchor();
  // The key is read from the rewritten rows, not from those before the toggle, so the selection
  // follows the end if its node key has changed.
  _select_span_and_node(index, bs::_endpoint_node_key(_segments[static_cast<size_t>(index)], endpoint));
  _cleanup_support_node_props();
  _refresh_support_node_editor();
  _refresh_view();
}

// ---- span edit -----------------------------------------------------------------------------------------

void BeamSketchDialog::_edit_segment(std::optional<int> requested) {
  // Without an explicit index the command works on the selected span; the menu passes the clicked
  // one.
  const int index = requested.value_or(_selected_segment_index);
  if (!_valid_segment_index(index)) return;
  const Json row = _segments[static_cast<size_t>(index)];
  const auto answer = _prompt_segment_edit(row);
  if (!answer) return;
  // Without a canvas there is no click to go by, so the middle of the span stands in for it.
  double click_ratio = 0.5;
  if (BeamSketchCanvas* beam = beam_canvas()) click_ratio = beam->_segment_context_click_ratio;
  const std::string selected_node = _selected_node_key ? s(*_selected_node_key) : std::string();
  // The end to edit is worked out from the old row, the selected node and the click. This must
  // come before the edit and before _select_span_and_node, because both change what it reads.
  const std::string endpoint =
      bs::_segment_edit_target_endpoint(row, selected_node, index == _selected_segment_index, click_ratio);
  _push_history();
  // The angle is in degrees, the length and height in metres.
  const bs::SpanEditValues values{s(answer->direction), answer->angle_deg, answer->length_m, answer->height_m};
  const std::string key =
      bs::_apply_segment_edit(_segments, _support_node_props, index, endpoint, values, _default_wall_height_m);
  _withdraw_span_mark_commit(index);
  _select_span_and_node(index, key);
  _clear_line_anchor();
  _refresh_support_node_editor();
  _refresh_view();
}

// ---- radius, arc control, Move ---------------------------------------------------------------------------

void BeamSketchDialog::_handle_segment_radius_drag_request(int index, const Json& request) {
  // Only a circle that is free to move can be resized; for other spans the request is dropped
  // before any history or session change.
  if (!_valid_segment_index(index) || bs::_row_shape(_segments[static_cast<size_t>(index)]) != "circle" ||
      !bs::_segment_is_freely_movable(_segments, index)) {
    return;
  }
  const QString mode = request_mode(request);
  // A "begin" only opens the session and returns. A lone "commit" pushes the history, sets the
  // flag, goes on to apply the radius and clears the flag at the end. The arc control handler uses
  // the same flag, so only one of these two drags can be open at a time.
  if (mode == "begin" || (mode == "commit" && !_active_midpoint_drag_session)) {
    if (!_active_midpoint_drag_session) _push_history();
    _active_midpoint_drag_session = true;
    if (mode == "begin") return;
  }
  // Coordinates missing from the request are passed on as empty, not as zero, which would be a
  // real point on the sketch.
  const double radius = bs::_radius_for_drag_point(_segments[static_cast<size_t>(index)], request_real(request, "x"),
                                                   request_real(request, "y"));
  bs::_set_circle_radius(_segments, _support_node_props, index, radius, _default_wall_height_m);
  _withdraw_span_mark_commit(index);
  _select_span_and_node(index, "");
  _refresh_view();
  if (closes(mode)) _active_midpoint_drag_session = false;
}

void BeamSketchDialog::_handle_segment_midpoint_drag_request(int index, const Json& request) {
  if (!_valid_segment_index(index) || bs::_row_shape(_segments[static_cast<size_t>(index)]) != "arc") return;
  const QString mode = request_mode(request);
  if (mode == "begin" || (mode == "commit" && !_active_midpoint_drag_session)) {
    if (!_active_midpoint_drag_session) _push_history();
    _active_midpoint_drag_session = true;
    if (mode == "begin") return;
  }
  // Coordinates stay optional here too. The call returns a complete set of rows, which replaces
  // _segments as a whole.
  _segments = bs::_set_arc_control_rows(_segments, index, request_real(request, "x"), request_real(request, "y"),
                                        _default_wall_height_m);
  _withdraw_span_mark_commit(index);
  _select_span_and_node(index, "");
  _clear_line_anchor();
  _refresh_view();
  if (closes(mode)) _active_midpoint_drag_session = false;
}

void BeamSketchDialog::_handle_segment_move_request(int index, const Json& request) {
  if (!_valid_segment_index(index)) return;
  const QString mode = request_mode(request);
  if (mode == "begin") {
    // A span that cannot move freely also switches the Move mode off and drops any open session.
    // The later updates of the same drag then find no session and are ignored.
    if (!bs::_segment_is_freely_movable(_segments, index)) {
      _move_enabled = false;
      _active_segment_move_session.reset();
      _sync_left_canvas_toolbar();
      _refresh_view();
      return;
    }
    _push_history();
    // The session keeps the starting point together with copies of all spans and supports. Each
    // later request is applied to these copies, so shifts do not add up: from x = 2, updates to 3
    // and then 5 give a shift of 3, not 1 + 3.
    _active_segment_move_session = SegmentMoveSession{index, request_real(request, "x").value_or(0.0),
                                                      request_real(request, "y").value_or(0.0), _segments,
                                                      _support_node_props};
    return;
  }
  // A Move cannot work without its snapshot, so unlike the stretch it ignores a "commit" that had
  // no "begin". A request for another span than the one being dragged is ignored as well.
  if (!_active_segment_move_session || _active_segment_move_session->segment_index != index) return;
  // A reference into the optional, so the session must not be reset before its last use below.
  const SegmentMoveSession& session = *_active_segment_move_session;
  // A missing coordinate falls back to the origin, which means no shift along that axis.
  bs::_apply_segment_move_from_snapshot(_segments, _support_node_props, index, session.origin_x, session.origin_y,
                                        request_real(request, "x").value_or(session.origin_x),
                                        request_real(request, "y").value_or(session.origin_y),
                                        session.segments_snapshot, session.support_snapshot, _default_wall_height_m);
  _withdraw_span_mark_commit(index);
  _select_span_and_node(index, "");
  // The empty key passed above leaves the node selection as it was, so it is cleared here: the
  // node selected before the Move may no longer exist at its old position.
  _selected_node_key.reset();
  _clear_line_anchor();
  _refresh_support_node_editor();
  _refresh_view();
  if (closes(mode)) _active_segment_move_session.reset();
}

bool BeamSketchDialog::_segment_is_freely_movable(int index) const {
  return bs::_segment_is_freely_movable(_segments, index);
}

}  // namespace kalvoro::ui
