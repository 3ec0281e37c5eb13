// The planner form's edit commands: the inspector buttons, the canvas's context menus and
// number prompts, and the canvas's void placement and void drag. Each command checks what
// the form can check, runs one engine operation, re-detects rooms (all but Add Segment),
// records one undo step when it succeeded, writes its line and refreshes once.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <cmath>
#include <functional>

#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/roomplan/room_plan_curves.h"
#include "core/roomplan/room_plan_detection.h"
#include "core/roomplan/room_plan_network.h"
#include "core/roomplan/room_plan_openings.h"
#include "core/roomplan/room_plan_primitives.h"
#include "core/roomplan/room_plan_walls.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/architecture/room_plan_form.h"
#include "ui/architecture/room_plan_helpers.h"
#include "ui/kit/themed_dialogs.h"

namespace kalvoro::ui {

using room_plan::_float_or_none;
using room_plan::_format_mm;
using room_plan::_length_text_to_m;
using room_plan::_segment_display_name;
using roomplan::PlanPoint;
using roomplan::RoomPlanRoom;
using roomplan::RoomPlanSegment;
using roomplan::RoomPlanVoid;

namespace {

// Metres. It serves as the slack allowed when a typed door width is compared with the fitted one,
// and as the size below which a typed radius or offset distance counts as zero.
constexpr double kZeroMagnitude = 1e-9;

const char* const kMenuStyle =
    "QMenu { background: #ffffff; border: 1px solid #d6dfeb; padding: 6px; color: #203a63; font-size: 11px;"
    " font-weight: 600; }"
    "QMenu::item { padding: 6px 18px 6px 12px; border-radius: 6px; }"
    "QMenu::item:selected { background: #edf2fa; }";

// Reads [x, y] from a payload. A payload that is not an object, a missing key, a short array or a
// non-numeric entry gives no point, so callers need only one test. Entries after the second are
// ignored.
std::optional<PlanPoint> json_point(const Json& map, const char* key) {
  if (!map.is_object() || !map.contains(key)) return std::nullopt;
  const Json& value = map[key];
  if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number()) return std::nullopt;
  return PlanPoint{value[0].get<double>(), value[1].get<double>()};
}

// A missing key gives -1, which is also the fallback handed to _safe_int. The door and void menus
// stop on a negative index, and a void move refuses it.
int json_index(const Json& map, const char* key) {
  if (!map.is_object() || !map.contains(key)) return -1;
  return roomplan::_safe_int(map[key], -1);
}

// Screen position for a menu. The same shape checks as json_point apply, and fractions are cut off
// toward zero: [120.9, 48.2] becomes (120, 48).
std::optional<QPoint> global_position(const Json& payload) {
  if (!payload.is_object() || !payload.contains("global_pos")) return std::nullopt;
  const Json& value = payload["global_pos"];
  if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number()) return std::nullopt;
  return QPoint(static_cast<int>(value[0].get<double>()), static_cast<int>(value[1].get<double>()));
}

// Folds "not a number" and "zero or less" into one empty result, so each input check is a single
// test with one message.
std::optional<double> positive(std::optional<double> value) {
  if (!value || *value <= 0.0) return std::nullopt;
  return value;
}

// All four corners of the rectangle around the centre lie inside the room, none in a loop
// of walls standing inside it.
bool void_fits_room(const RoomPlanRoom& room, const PlanPoint& centre, double width_m, double length_m) {
  // Width runs along x and length along y. A void 2.0 wide and 1.0 long centred at (5, 3) tests
  // the corners (4, 2.5), (6, 2.5), (6, 3.5) and (4, 3.5).
  const double half_w = width_m / 2.0;
  const double half_l = length_m / 2.0;
  for (const PlanPoint& corner : {PlanPoint{centre.x - half_w, centre.y - half_l}, PlanPoint{centre.x + half_w, centre.y - half_l},
                                  PlanPoint{centre.x + half_w, centre.y + half_l}, PlanPoint{centre.x - half_w, centre.y + half_l}}) {
    if (!roomplan::_point_in_room(corner, room)) return false;
  }
  return true;
}

QString size_text(double width_m, double length_m) { return _format_mm(width_m) + " x " + _format_mm(length_m); }

}  // namespace

// Returns void, which lets a command write "return warn(...)" to report a problem and leave in one
// statement.
void SmartRoomFloorPlannerForm::warn(const QString& text) { themed_warning(this, TITLE, text); }

// The common end of a successful edit. Detection comes first because layer defaults are assigned
// to the rooms it finds, and the refresh comes last so that it shows the new rooms and the new
// text. Callers push their undo step before this and copy what they need from engine references,
// since detection works on the same draft.
void SmartRoomFloorPlannerForm::finish_edit(const QString& text, bool detect) {
  if (detect) {
    roomplan::detect_rooms_in_draft(_draft);
    _ensure_default_layer_assignments();
  }
  _set_selection_info(text);
  _refresh_ui();
}

// ---- context menus --------------------------------------------------------------------------

void SmartRoomFloorPlannerForm::_show_segment_context_menu(const Json& payload) {
  // Only SW walls, type "outer", have this menu. Other segment types and incomplete payloads leave
  // before the selection is touched.
  if (!payload.is_object() || !payload.contains("segment_type") || !payload["segment_type"].is_string()) return;
  if (payload["segment_type"].get<std::string>() != "outer") return;
  const std::optional<QPoint> at = global_position(payload);
  if (!at) return;
  // The right-clicked wall becomes the selection before the lookup, because the row search and
  // every command behind this menu act on the selected segment rather than on an argument. The
  // selection stays changed even if the menu is dismissed.
  _selected_segment_type = "outer";
  _selected_segment_index = json_index(payload, "segment_index");
  const RoomPlanSegment* row = _find_selected_segment_row();
  // Without a row the tick falls on "as", the same default that _apply_selected_sw_alignment uses
  // for an empty key.
  const QString justify = row ? to_qstring(roomplan::_normalize_wall_justify(row->wall_justify)) : QString("as");
  QMenu menu(this);
  menu.setStyleSheet(kMenuStyle);
  QMenu* position = menu.addMenu("Posisi Dinding");
  position->setStyleSheet(kMenuStyle);
  // Ties each submenu entry to its lower-case key, so the chosen action can be translated back
  // without reading its visible label.
  std::map<QAction*, QString> justify_actions;
  for (const auto& [key, label] : std::vector<std::pair<QString, QString>>{
           {"as", "AS"}, {"left", "LEFT"}, {"right", "RIGHT"}, {"centre", "CENTRE"}}) {
    QAction* action = position->addAction(label);
    action->setCheckable(true);
    // The tick only shows the current position. The change itself comes from the action that the
    // menu returns.
    action->setChecked(key == justify);
    justify_actions[action] = key;
  }
  QAction* thickness = menu.addAction("Edit Ketebalan SW");
  QAction* remove = menu.addAction("Hapus SW");
  QAction* chosen = exec_context_menu(menu, *at);
  // No action means that the menu was dismissed.
  if (!chosen) return;
  if (chosen == thickness) _prompt_edit_selected_sw_thickness();
  else if (chosen == remove) _delete_selected_sw();
  else if (const auto found = justify_actions.find(chosen); found != justify_actions.end()) {
    _apply_selected_sw_alignment(found->second);
  }
}

// Unlike the wall menu, this one hands the index straight to the delete command and leaves the
// segment selection alone.
void SmartRoomFloorPlannerForm::_show_door_context_menu(const Json& payload) {
  const int door_index = json_index(payload, "door_index");
  const std::optional<QPoint> at = global_position(payload);
  if (door_index < 0 || !at) return;
  QMenu menu(this);
  menu.setStyleSheet(kMenuStyle);
  QAction* remove = menu.addAction("Hapus Door");
  // A dismissed menu yields no action, which can't equal the remove entry, so nothing is deleted.
  if (exec_context_menu(menu, *at) == remove) _delete_door_at_index(door_index);
}

void SmartRoomFloorPlannerForm::_show_void_context_menu(const Json& payload) {
  const int void_index = json_index(payload, "void_index");
  const std::optional<QPoint> at = global_position(payload);
  if (void_index < 0 || !at) return;
  // The anchor moves to the clicked point before the menu opens, so it stays there even when no
  // entry is chosen. A payload without a usable point leaves the anchor as it was.
  if (const auto point = json_point(payload, "point")) canvas->set_selected_anchor_point(point, false);
  QMenu menu(this);
  menu.setStyleSheet(kMenuStyle);
  QAction* resize = menu.addAction("Edit Ukuran Void");
  QAction* remove = menu.addAction("Hapus Void");
  QAction* chosen = exec_context_menu(menu, *at);
  if (chosen == resize) _prompt_edit_void_size(void_index);
  else if (chosen == remove) _delete_void_at_index(void_index);
}

// ---- SW walls -------------------------------------------------------------------------------

void SmartRoomFloorPlannerForm::_prompt_edit_selected_sw_thickness() {
  // Ends silently when no SW wall is selected, while _apply_selected_sw_thickness warns in the
  // same case because it can also be called without the prompt.
  const RoomPlanSegment* row = _find_selected_segment_row();
  if (_selected_segment_type != "outer" || !row) return;
  // A wall with a stored thickness of 0 or less opens the prompt on the default thickness, so the
  // user starts from a usable number.
  const double current = row->wall_thickness_mm > 0.0 ? row->wall_thickness_mm : roomplan::kDefaultWallThicknessMm;
  const auto value = themed_get_double(this, "Edit Ketebalan SW", "Ketebalan SW (mm)", current, 1, 5000, 0);
  if (value) _apply_selected_sw_thickness(*value);
}

void SmartRoomFloorPlannerForm::_apply_selected_sw_thickness(double thickness_mm) {
  if (_selected_segment_type != "outer" || !_find_selected_segment_row()) return warn("Pilih SW terlebih dahulu.");
  if (thickness_mm <= 0.0) return warn("Ketebalan SW harus lebih besar dari 0 mm.");
  // Taken before the engine call, which edits the draft in place; afterwards the old thickness
  // could no longer be recorded. If the engine throws, the snapshot is dropped and no undo step
  // appears.
  UndoStep before = _undo_snapshot();
  try {
    const RoomPlanSegment& row =
        roomplan::update_segment_wall_thickness_in_draft(_draft, "outer", _selected_segment_index, thickness_mm);
    // row is a reference returned by the engine, so the value is copied before finish_edit lets
    // detection work on the draft. The line then shows what was stored, not what was typed.
    const double stored = row.wall_thickness_mm;
    _push_undo(std::move(before));
    finish_edit(QString("Ketebalan SW diperbarui | %1 mm").arg(to_qstring(format_fixed(stored, 0))));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

void SmartRoomFloorPlannerForm::_apply_selected_sw_alignment(const QString& justify) {
  if (_selected_segment_type != "outer" || !_find_selected_segment_row()) return warn("Pilih SW terlebih dahulu.");
  // A blank key means "as". Trimming is used only for this test; a key that is not blank goes to
  // the engine as given.
  const QString key = justify.trimmed().isEmpty() ? QString("as") : justify;
  UndoStep before = _undo_snapshot();
  try {
    const RoomPlanSegment& row =
        roomplan::update_segment_wall_justify_in_draft(_draft, "outer", _selected_segment_index, to_utf8(key));
    // Reports the position that the engine stored, in upper case like the menu labels. The copy is
    // needed for the same reason as in the thickness command.
    const QString stored = to_qstring(row.wall_justify).toUpper();
    _push_undo(std::move(before));
    finish_edit("Posisi SW diperbarui | " + stored);
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

void SmartRoomFloorPlannerForm::_delete_selected_sw() {
  if (_selected_segment_type != "outer" || !_find_selected_segment_row()) return warn("Pilih SW terlebih dahulu.");
  UndoStep before = _undo_snapshot();
  try {
    // Held by value, since the row no longer exists in the draft and its start point and length
    // are still needed below.
    const RoomPlanSegment removed = roomplan::delete_segment_from_draft(_draft, "outer", _selected_segment_index);
    _push_undo(std::move(before));
    // The old index would now point at the next wall or past the end of the list, so type and
    // index are cleared together. The room selection goes too, as detection is about to rebuild
    // the rooms around the gap.
    _selected_segment_type.clear();
    _selected_segment_index = -1;
    _selected_room_code.clear();
    canvas->clear_room_selection();
    // The anchor lands on the start of the removed wall, so a segment added next is given that
    // point as its anchor.
    canvas->set_selected_anchor_point(PlanPoint{removed.start_x, removed.start_y}, false);
    finish_edit("SW dihapus | " + _format_mm(removed.length_m));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

// ---- doors ----------------------------------------------------------------------------------

void SmartRoomFloorPlannerForm::_delete_door_at_index(int door_index) {
  // Works from the index alone, with no range check here. An exception from the engine ends as the
  // warning and records no step.
  UndoStep before = _undo_snapshot();
  try {
    // Doors are handled as JSON maps rather than structs, so the width has to be read by key, in
    // metres, from the returned copy.
    const Json removed = roomplan::delete_door_from_draft(_draft, door_index);
    _push_undo(std::move(before));
    _selected_room_code.clear();
    canvas->clear_room_selection();
    finish_edit("Door dihapus | width " + _format_mm(roomplan::_map_real(removed, "width_m")));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

// Places a door on the selected segment in two passes: a preview that tells how the engine would
// fit it, then the real insertion at the previewed centre. Both refusals between the passes leave
// the draft unchanged, and the snapshot is dropped with them.
void SmartRoomFloorPlannerForm::_add_door_from_inputs() {
  if (!_find_selected_segment_row()) return warn("Pilih segment terlebih dahulu untuk menempatkan door.");
  const auto width = positive(_length_text_to_m(door_width_input->text()));
  if (!width) return warn("Door width harus lebih besar dari 0.");
  const std::string type = to_utf8(_selected_segment_type);
  // The kind "door" makes _undo_last_action write its own line for this step.
  UndoStep before = _undo_snapshot("door");
  try {
    // The anchor is optional here. The preview carries the centre and the fitted width whether or
    // not a point has been picked.
    const roomplan::DoorConflict check = roomplan::door_conflicts_in_draft(
        _draft, type, _selected_segment_index, *width, canvas->selected_anchor_point());
    // The engine holds a door to its wall's length; a typed width that does not fit is
    // refused here rather than stored narrower than the user asked.
    const double fitted_width = roomplan::_map_real(check.preview, "width_m");
    // Typing 3.0 m on a 2.5 m wall gives a fitted width of 2.5, and 3.0 is greater, so the door is
    // refused with both figures. The tiny slack keeps a width equal to the wall's length from
    // failing on floating-point rounding.
    if (*width > fitted_width + kZeroMagnitude) {
      return warn(QString("Door width (%1) tidak boleh lebih besar dari panjang segment host (%2).")
                      .arg(_format_mm(*width), _format_mm(fitted_width)));
    }
    if (check.conflicts) return warn("Door baru overlap dengan door lain pada segment yang sama.");
    // The centre comes from the preview and not from the anchor, so the door that is added stands
    // where the conflict test looked.
    const PlanPoint centre{roomplan::_map_real(check.preview, "center_x"), roomplan::_map_real(check.preview, "center_y")};
    const Json& door = roomplan::add_door_to_draft(_draft, type, _selected_segment_index, *width, centre);
    // Names the host that the new door records, falling back to the selected type when the map has
    // no such text.
    const QString host = door.contains("host_segment_type") && door["host_segment_type"].is_string()
                             ? to_qstring(door["host_segment_type"].get<std::string>())
                             : _selected_segment_type;
    // Copied while the reference to the new door is still good, before detection runs on the
    // draft.
    const double stored_width = roomplan::_map_real(door, "width_m");
    _push_undo(std::move(before));
    canvas->set_selected_anchor_point(centre, false);
    finish_edit(QString("Door ditambah pada %1 | width %2").arg(_segment_display_name(host), _format_mm(stored_width)));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

// ---- voids ----------------------------------------------------------------------------------

void SmartRoomFloorPlannerForm::_prompt_edit_void_size(int void_index) {
  // A stale index ends quietly here, since there is no void whose size could fill the prompts.
  if (void_index < 0 || void_index >= static_cast<int>(_draft.voids.size())) return;
  const RoomPlanVoid& row = _draft.voids[static_cast<std::size_t>(void_index)];
  // The draft holds metres and the prompts work in millimetres: a width of 1.2 is shown as 1200,
  // and an answer of 1500 goes on as 1.5.
  const auto width = themed_get_double(this, "Edit Ukuran Void", "Void Width (mm)", row.width_m * 1000.0, 1, 500000, 0);
  if (!width) return;
  const auto length =
      themed_get_double(this, "Edit Ukuran Void", "Void Length (mm)", row.length_m * 1000.0, 1, 500000, 0);
  // Cancelling the second prompt also drops the width from the first, so a void is never half
  // resized.
  if (!length) return;
  _update_void_at_index(void_index, *width / 1000.0, *length / 1000.0);
}

void SmartRoomFloorPlannerForm::_update_void_at_index(int void_index, double width_m, double length_m) {
  // Everything the form can judge is checked before the snapshot, so a refused size leaves neither
  // a changed draft nor an undo step.
  if (void_index < 0 || void_index >= static_cast<int>(_draft.voids.size())) return warn("Void terpilih tidak valid.");
  if (width_m <= 0.0 || length_m <= 0.0) return warn("Ukuran void harus lebih besar dari 0.");
  const RoomPlanVoid& row = _draft.voids[static_cast<std::size_t>(void_index)];
  const PlanPoint centre{row.center_x, row.center_y};
  // The void is resized about its fixed centre, so the host is the room that holds this centre,
  // and the corners are then measured against that room alone.
  const RoomPlanRoom* host = _find_room_by_point(centre);
  if (!host) return warn("Void harus tetap berada di dalam room yang valid.");
  if (!void_fits_room(*host, centre, width_m, length_m)) return warn("Ukuran void membuat void keluar dari room.");
  // Its own index goes along so that the void is not tested against its present rectangle, which
  // shares its centre and would always overlap.
  if (roomplan::void_conflicts_in_draft(_draft, centre, width_m, length_m, void_index)) {
    return warn("Ukuran void overlap dengan void lain.");
  }
  UndoStep before = _undo_snapshot();
  try {
    const RoomPlanVoid& stored = roomplan::update_void_size_in_draft(_draft, void_index, width_m, length_m);
    // Text and centre are taken from the stored row before finish_edit, because stored refers to a
    // row that detection may work on.
    const QString text = "Ukuran void diperbarui | " + size_text(stored.width_m, stored.length_m);
    const PlanPoint at{stored.center_x, stored.center_y};
    _push_undo(std::move(before));
    canvas->set_selected_anchor_point(at, false);
    finish_edit(text);
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

// Returns true only when the engine accepted the move. On false the caller has to refresh, since
// the void was put back in the draft but the view has not been redrawn.
bool SmartRoomFloorPlannerForm::_move_void_at_index(int void_index, const PlanPoint& new_center,
                                                    const std::optional<PlanPoint>& starting_center) {
  if (void_index < 0 || void_index >= static_cast<int>(_draft.voids.size())) {
    warn("Void terpilih tidak valid.");
    return false;
  }
  // Not const, because a refusal writes the starting centre back into this row.
  RoomPlanVoid& row = _draft.voids[static_cast<std::size_t>(void_index)];
  // Without a starting centre the row's present one is used, and putting the void back then
  // changes nothing.
  const PlanPoint start = starting_center.value_or(PlanPoint{row.center_x, row.center_y});
  // Every refusal after the index check has to pass through here. The row already holds the
  // dragged position, so a plain warning would leave the void in the place that was just refused.
  // The centre is restored before the warning box opens.
  const auto refuse = [&](const char* text) {
    row.center_x = start.x;
    row.center_y = start.y;
    warn(text);
    return false;
  };
  // The host is looked up at the new centre, so a void may be dragged from one room into another
  // as long as it fits there.
  const RoomPlanRoom* host = _find_room_by_point(new_center);
  if (!host) return refuse("Void harus tetap berada di dalam room yang valid.");
  if (!void_fits_room(*host, new_center, row.width_m, row.length_m)) {
    return refuse("Posisi baru void membuat void keluar dari room.");
  }
  // The void's own index is passed, or a short drag would clash with the rectangle it is leaving.
  if (roomplan::void_conflicts_in_draft(_draft, new_center, row.width_m, row.length_m, void_index)) {
    return refuse("Posisi baru void overlap dengan void lain.");
  }
  // The step records the void where the drag began, since the canvas moved it already.
  UndoStep before = _undo_snapshot();
  // For a drag from (1, 1) to (2, 1) the draft already reads x = 2, so the exported document does
  // as well. Writing 1 back here makes Undo return the void to (1, 1) instead of leaving it at 2.
  before.document["voids"][static_cast<std::size_t>(void_index)]["center_x"] = start.x;
  before.document["voids"][static_cast<std::size_t>(void_index)]["center_y"] = start.y;
  try {
    const RoomPlanVoid& stored = roomplan::update_void_center_in_draft(_draft, void_index, new_center);
    const PlanPoint at{stored.center_x, stored.center_y};
    // A void dropped exactly where it started adds no step, since undoing it would change nothing.
    if (!(at == start)) _push_undo(std::move(before));
    canvas->set_selected_anchor_point(at, false);
    finish_edit(QString("Void digeser | center (%1, %2)").arg(_format_mm(at.x), _format_mm(at.y)));
    return true;
  } catch (const std::exception& error) {
    // An engine failure also has to put the void back, as the drag had moved it before this method
    // began.
    return refuse(error.what());
  }
}

void SmartRoomFloorPlannerForm::_delete_void_at_index(int void_index) {
  UndoStep before = _undo_snapshot();
  try {
    // A copy, because the row is gone from the draft while its centre and size are still needed
    // for the anchor and the text.
    const RoomPlanVoid removed = roomplan::delete_void_from_draft(_draft, void_index);
    _push_undo(std::move(before));
    canvas->set_selected_anchor_point(PlanPoint{removed.center_x, removed.center_y}, false);
    finish_edit("Void dihapus | " + size_text(removed.width_m, removed.length_m));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

// Shared by the inspector button and the canvas. With interactive set, a refusal opens a warning
// box; without it, the refusal only writes a line in the selection info. The result tells whether
// a void was added.
bool SmartRoomFloorPlannerForm::_add_void_from_inputs(const std::optional<PlanPoint>& anchor_override,
                                                      const QString& room_code_override, bool interactive) {
  const auto refuse = [&](const QString& box_text, const QString& quiet_text) {
    if (interactive) warn(box_text);
    else _set_selection_info(quiet_text);
    return false;
  };
  const auto width = positive(_length_text_to_m(void_width_input->text()));
  const auto length = positive(_length_text_to_m(void_length_input->text()));
  if (!width || !length) {
    return refuse("Void width dan length harus lebih besar dari 0.",
                  "Ukuran void belum valid. Isi Void Width dan Void Length terlebih dahulu.");
  }
  // The anchor is sought in order: the caller's point, then the canvas anchor, then the centroid
  // of the named or selected room. Only when all three are lacking is the user asked to pick
  // something.
  std::optional<PlanPoint> anchor = anchor_override ? anchor_override : canvas->selected_anchor_point();
  // An empty override falls back to the selected room. The result may be null, and the host is
  // then found from the anchor below.
  const RoomPlanRoom* room = _find_room(room_code_override.isEmpty() ? _selected_room_code : room_code_override);
  if (!anchor && room) anchor = PlanPoint{room->centroid_x, room->centroid_y};
  if (!anchor) {
    return refuse("Pilih room atau klik titik anchor di dalam room untuk menempatkan void.",
                  "Pilih room atau klik anchor di dalam room, lalu place void lagi.");
  }
  // A named or selected room takes precedence over the room under the anchor. With room A selected
  // and the anchor in room B, the corners are tested against A and the void is refused, not placed
  // in B.
  const RoomPlanRoom* host = room ? room : _find_room_by_point(*anchor);
  if (!host) {
    return refuse("Titik void harus berada di dalam room yang valid.",
                  "Titik void harus berada penuh di dalam room yang valid.");
  }
  if (!void_fits_room(*host, *anchor, *width, *length)) {
    return refuse("Void harus berada penuh di dalam room terpilih.", "Void harus berada penuh di dalam room terpilih.");
  }
  // No index is passed, as the new void is not in the draft yet and has to be compared with all
  // the others.
  if (roomplan::void_conflicts_in_draft(_draft, *anchor, *width, *length)) {
    return refuse("Void baru overlap dengan void lain yang sudah ada.",
                  "Void baru overlap dengan void lain yang sudah ada.");
  }
  UndoStep before = _undo_snapshot("void");
  const RoomPlanVoid& stored = roomplan::add_void_to_draft(_draft, *anchor, *width, *length);
  // The snapshot predates the void, so its centre is added afterwards. _undo_last_action reads it
  // to put the anchor back where the void stood.
  before.anchor = PlanPoint{stored.center_x, stored.center_y};
  const QString text = "Void ditambah | " + size_text(stored.width_m, stored.length_m);
  _push_undo(std::move(before));
  finish_edit(text);
  return true;
}

void SmartRoomFloorPlannerForm::_handle_canvas_void_request(const Json& payload) {
  // A payload without a usable anchor point is dropped without a message. Passing this test also
  // proves that the payload is an object, which the room code lookup below relies on.
  const auto anchor = json_point(payload, "anchor_point");
  if (!anchor) return;
  // The sizes are checked here as well as in _add_void_from_inputs, so a click with empty fields
  // gets a text that also mentions clicking the room again.
  const auto width = positive(_length_text_to_m(void_width_input->text()));
  const auto length = positive(_length_text_to_m(void_length_input->text()));
  if (!width || !length) {
    _set_selection_info(
        "Ukuran void belum valid. Isi Void Width dan Void Length, lalu klik Add Void atau klik room lagi.");
    _refresh_ui();
    return;
  }
  // Without a room code the empty string makes _add_void_from_inputs fall back to the selected
  // room.
  const QString room_code = payload.contains("room_code") && payload["room_code"].is_string()
                                ? to_qstring(payload["room_code"].get<std::string>())
                                : QString();
  // Not interactive, so a refused click on the canvas leaves a line of text instead of opening a
  // box.
  _add_void_from_inputs(anchor, room_code, false);
}

void SmartRoomFloorPlannerForm::_move_void_from_canvas(const Json& payload) {
  const auto new_center = json_point(payload, "new_center");
  if (!new_center) return;
  // A missing index arrives as -1 and is refused. The refresh is needed only on failure, to redraw
  // the void at its restored centre; a successful move has already refreshed through finish_edit.
  if (!_move_void_at_index(json_index(payload, "void_index"), *new_center, json_point(payload, "original_center"))) {
    _refresh_ui();
  }
}

// ---- walls from the inspector ---------------------------------------------------------------

void SmartRoomFloorPlannerForm::_add_segment_from_inputs() {
  // All inputs are read and checked before the snapshot, so a bad field changes nothing. The tool
  // decides the segment type, and without a wall tool there is none to use.
  const std::optional<QString> type = _current_segment_type();
  if (!type) return warn("Pilih tool SW atau Partition sebelum menambah segment.");
  const auto length = positive(_length_text_to_m(segment_length->text()));
  if (!length) return warn("Length segment harus lebih besar dari 0.");
  // Thickness is read as a plain number of millimetres, while the length above goes through the
  // conversion to metres.
  const auto thickness = positive(_float_or_none(segment_wall_thickness->text()));
  if (!thickness) return warn("Wall thickness harus lebih besar dari 0 mm.");
  QString direction = segment_direction->currentText();
  if (direction.isEmpty()) direction = "Right";
  // The angle matters only for "By Angle", where a blank field is refused but 0 and negative
  // values are accepted. For the other directions 0 is passed on.
  double angle = 0.0;
  if (direction.trimmed().toLower() == "by angle") {
    const auto typed = _float_or_none(segment_angle->text());
    if (!typed) return warn("Angle wajib diisi saat Direction = By Angle.");
    angle = *typed;
  }
  UndoStep before = _undo_snapshot("segment");
  // Declared outside the try block so that only the engine call is covered by it. The code below
  // uses the new row through this pointer, which has to happen before anything else alters the
  // segment list.
  const RoomPlanSegment* added = nullptr;
  try {
    added = &roomplan::add_segment_to_draft(_draft, to_utf8(*type), to_utf8(direction), *length, angle,
                                            canvas->selected_anchor_point(), *thickness);
  } catch (const std::exception& error) {
    return warn(QString::fromUtf8(error.what()));
  }
  const RoomPlanSegment& row = *added;
  // The step keeps the type and start point of the new segment. Undo uses them to name what was
  // removed and to set the anchor back to where drawing had begun.
  before.segment_type = *type;
  before.anchor = PlanPoint{row.start_x, row.start_y};
  const PlanPoint end{row.end_x, row.end_y};
  const QString text = QString("%1 segment ditambah | %2 | End (%3, %4)")
                           .arg(_segment_display_name(*type), _format_mm(row.length_m), _format_mm(end.x), _format_mm(end.y));
  _push_undo(std::move(before));
  // The anchor moves on to the end point, so walls can be chained: a segment from (0, 0) to (4, 0)
  // leaves the anchor at (4, 0), which is handed to the engine with the next one.
  canvas->set_selected_anchor_point(end, false);
  canvas->clear_room_selection();
  _selected_room_code.clear();
  // No detection here, so the room list stays as it was until Detect Rooms or another edit runs
  // it.
  finish_edit(text, false);
}

void SmartRoomFloorPlannerForm::_apply_arc_to_selected_segment() {
  if (!_find_selected_segment_row()) return warn("Pilih segment terlebih dahulu untuk membuat arc.");
  const auto radius = _length_text_to_m(segment_radius->text());
  // The magnitude is tested, not the sign, so a negative radius is passed to the engine as typed.
  if (!radius || std::abs(*radius) <= kZeroMagnitude) return warn("Radius arc wajib diisi dan tidak boleh nol.");
  UndoStep before = _undo_snapshot();
  try {
    const std::string type = to_utf8(_selected_segment_type);
    const std::vector<RoomPlanSegment> pieces =
        roomplan::apply_arc_to_segment_in_draft(_draft, type, _selected_segment_index, *radius);
    _push_undo(std::move(before));
    // The wall has been replaced by its pieces, so the old index can't be relied on. The selection
    // moves to the first piece, found by comparing rows; if the pieces sit at rows 4 to 6, the
    // index becomes 4, and with no match it becomes -1.
    if (!pieces.empty()) {
      const auto& rows = roomplan::_segment_rows_for_type(_draft, type);
      const auto found = std::find(rows.begin(), rows.end(), pieces.front());
      _selected_segment_index = found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    }
    finish_edit(QString("Arc diterapkan | radius %1 | %2 segmen aproksimasi").arg(_format_mm(*radius)).arg(pieces.size()));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

void SmartRoomFloorPlannerForm::_apply_fillet_to_selected_node() {
  // A fillet starts from the anchor point, not from a segment, so a picked node is the first
  // requirement.
  const auto node = canvas->selected_anchor_point();
  if (!node) return warn("Pilih node terlebih dahulu untuk membuat fillet.");
  const auto radius = _length_text_to_m(segment_radius->text());
  if (!radius || std::abs(*radius) <= kZeroMagnitude) return warn("Radius fillet wajib diisi dan tidak boleh nol.");
  UndoStep before = _undo_snapshot();
  try {
    // A selected segment is optional. Its type is passed along when there is one, and an empty
    // string stands for no type.
    const std::string type = _find_selected_segment_row() ? to_utf8(_selected_segment_type) : std::string();
    const std::vector<RoomPlanSegment> pieces = roomplan::apply_fillet_to_node_in_draft(_draft, *node, *radius, type);
    _push_undo(std::move(before));
    finish_edit(
        QString("Fillet diterapkan | radius %1 | %2 segmen aproksimasi").arg(_format_mm(*radius)).arg(pieces.size()));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

void SmartRoomFloorPlannerForm::_apply_offset() {
  if (!_find_selected_segment_row()) return warn("Pilih segment terlebih dahulu untuk offset.");
  const auto distance = _length_text_to_m(offset_distance_input->text());
  // The sign is kept, so the engine receives a negative distance as such; only values near zero
  // are refused.
  if (!distance || std::abs(*distance) <= kZeroMagnitude) return warn("Offset distance harus diisi dan tidak boleh nol.");
  // An empty target combo counts as "Partition".
  QString output = offset_target_combo->currentText();
  if (output.isEmpty()) output = "Partition";
  UndoStep before = _undo_snapshot();
  try {
    const RoomPlanSegment& row = roomplan::offset_segment_in_draft(_draft, to_utf8(_selected_segment_type),
                                                                   _selected_segment_index, *distance, to_utf8(output));
    // Type and length are copied first, since row is a reference and is not read again once the
    // step has been pushed.
    const QString type = to_qstring(row.segment_type);
    const double length = row.length_m;
    _push_undo(std::move(before));
    _selected_segment_type = type;
    // Selects the new segment, taken to be the last row of its type: with 7 rows the index is 6.
    // This has to come before finish_edit, so the refresh shows the new selection.
    _selected_segment_index = static_cast<int>(roomplan::_segment_rows_for_type(_draft, to_utf8(type)).size()) - 1;
    finish_edit(QString("Offset selesai | %1 baru %2").arg(_segment_display_name(type), _format_mm(length)));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

void SmartRoomFloorPlannerForm::_apply_trim() {
  if (!_find_selected_segment_row()) return warn("Pilih segment terlebih dahulu untuk trim.");
  // Trim needs both a selected segment and a point on it. Type and index of the selection stay as
  // they are afterwards.
  const auto point = canvas->selected_anchor_point();
  if (!point) return warn("Pilih titik anchor di dalam segment untuk trim.");
  UndoStep before = _undo_snapshot();
  try {
    const RoomPlanSegment& row =
        roomplan::trim_segment_to_point_in_draft(_draft, to_utf8(_selected_segment_type), _selected_segment_index, *point);
    // The remaining length is copied before detection gets to the draft.
    const double length = row.length_m;
    _push_undo(std::move(before));
    finish_edit(QString("Trim selesai | %1 %2").arg(_segment_display_name(_selected_segment_type), _format_mm(length)));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

void SmartRoomFloorPlannerForm::_apply_extend() {
  if (!_find_selected_segment_row()) return warn("Pilih segment terlebih dahulu untuk extend.");
  // Follows the same course as trim, but the anchor is now the target beyond the segment's end.
  const auto point = canvas->selected_anchor_point();
  if (!point) return warn("Pilih titik target di luar segment untuk extend.");
  UndoStep before = _undo_snapshot();
  try {
    const RoomPlanSegment& row = roomplan::extend_segment_to_point_in_draft(_draft, to_utf8(_selected_segment_type),
                                                                            _selected_segment_index, *point);
    const double length = row.length_m;
    _push_undo(std::move(before));
    finish_edit(QString("Extend selesai | %1 %2").arg(_segment_display_name(_selected_segment_type), _format_mm(length)));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

void SmartRoomFloorPlannerForm::_split_selected_segment() {
  if (!_find_selected_segment_row()) return warn("Pilih segment terlebih dahulu untuk split.");
  UndoStep before = _undo_snapshot();
  try {
    // The anchor goes to the engine even when it is empty, so unlike trim and extend no point is
    // demanded here.
    const auto [first, second] = roomplan::split_segment_in_draft(_draft, to_utf8(_selected_segment_type),
                                                                  _selected_segment_index, canvas->selected_anchor_point());
    _push_undo(std::move(before));
    finish_edit(QString("Split selesai | %1 + %2").arg(_format_mm(first.length_m), _format_mm(second.length_m)));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

void SmartRoomFloorPlannerForm::_merge_selected_partition() {
  // Only a partition qualifies, as rooms are merged by removing the wall between them. The joined
  // room then comes from the detection in finish_edit.
  if (_selected_segment_type != "partition" || !_find_selected_segment_row()) {
    return warn("Merge membutuhkan partition segment sebagai pemisah room.");
  }
  UndoStep before = _undo_snapshot();
  try {
    const RoomPlanSegment removed = roomplan::merge_partition_segment_in_draft(_draft, _selected_segment_index);
    _push_undo(std::move(before));
    // The selected partition no longer exists, so its index must not stay behind for the next
    // command.
    _selected_segment_type.clear();
    _selected_segment_index = -1;
    finish_edit("Partition dihapus untuk merge room | " + _format_mm(removed.length_m));
  } catch (const std::exception& error) {
    warn(QString::fromUtf8(error.what()));
  }
}

}  // namespace kalvoro::ui
