// What the planner form knows about the selection, its selection commands, the Room
// inspector, the segment labels, the room schedule and the refresh that ends every command.
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <deque>
#include <set>

#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/roomplan/room_plan_network.h"
#include "core/roomplan/room_plan_validation.h"
#include "ui/architecture/room_plan_canvas.h"
#include "ui/architecture/room_plan_form.h"
#include "ui/architecture/room_plan_helpers.h"

namespace kalvoro::ui {

using room_plan::_format_mm;
using roomplan::PlanPoint;
using roomplan::RoomPlanRoom;
using roomplan::RoomPlanSegment;

namespace {

// Limits the rows of the warning table, not the totals: with 20 issues that pass the filter, the
// table lists the first 12 while the error, warning and info counts still cover them all.
constexpr int kWarningRowLimit = 12;
// Number of room codes spelled out in a label before the rest is cut to dots.
constexpr int kListedCodes = 4;

QString area_text(double value) { return to_qstring(format_fixed(value, 2)); }

// The dash stands for an empty list. A list with one blank code still counts as an entry and gives
// a blank text.
QString joined_or_dash(const std::vector<std::string>& codes) {
  QStringList parts;
  for (const std::string& code : codes) parts << to_qstring(code);
  return parts.isEmpty() ? QString("-") : parts.join(", ");
}

// Returns the fallback when the value is no object, the key is absent or the entry is not a
// string; an empty string that is present is returned as it is. The contains test has to precede
// the indexing, since a const Json must not be indexed with an absent key.
QString json_text(const Json& map, const char* key, const QString& fallback = {}) {
  if (!map.is_object() || !map.contains(key) || !map[key].is_string()) return fallback;
  return to_qstring(map[key].get<std::string>());
}

int json_int(const Json& map, const char* key, int fallback) {
  if (!map.is_object() || !map.contains(key)) return fallback;
  return roomplan::_safe_int(map[key], fallback);
}

// A point of two numbers, else absent.
std::optional<PlanPoint> json_point(const Json& value) {
  // The size test has to come before the element tests. Elements after the second are ignored, so
  // [1.5, 2, 9] gives the point (1.5, 2).
  if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number()) return std::nullopt;
  return PlanPoint{value[0].get<double>(), value[1].get<double>()};
}

// Lower ranks are listed first; a severity not known here goes after the infos.
int severity_rank(const QString& severity) {
  if (severity == "error") return 0;
  if (severity == "warning") return 1;
  if (severity == "info") return 2;
  return 3;
}

// An issue without a severity counts as a warning, in the sorting, the totals, the filter and the
// colours alike. Lower case lets the callers compare directly.
QString issue_severity(const Json& issue) { return json_text(issue, "severity", "warning").toLower(); }

// Keeps the first occurrence and its place: " R1", "R2", "R1" becomes "R1", "R2". The order
// matters because the callers take the first code as the selected room.
QStringList unique_trimmed(const QStringList& codes) {
  QStringList result;
  for (const QString& code : codes) {
    const QString trimmed = code.trimmed();
    if (!trimmed.isEmpty() && !result.contains(trimmed)) result << trimmed;
  }
  return result;
}

// Five codes give the first four and then the text in more; four or fewer are listed in full
// without it.
QString listed_codes(const QStringList& codes, const char* more) {
  QString text = codes.mid(0, kListedCodes).join(", ");
  if (codes.size() > kListedCodes) text += more;
  return text;
}

}  // namespace

// ---- queries --------------------------------------------------------------------------------

RoomPlanRoom* SmartRoomFloorPlannerForm::_find_room(const QString& room_code) {
  // Compares the code exactly, without trimming, and the first match wins. The pointer leads into
  // _draft.rooms, so it must not be kept across a change that adds or removes rooms.
  const std::string code = to_utf8(room_code);
  for (RoomPlanRoom& room : _draft.rooms) {
    if (room.room_code == code) return &room;
  }
  return nullptr;
}

// Gives the rooms in draft order, not in the order they were picked: for the codes "R3", "R1" the
// result starts with R1 if the draft lists it first. The pointers lead into the draft, so callers
// can edit the rooms through them.
std::vector<RoomPlanRoom*> SmartRoomFloorPlannerForm::_selected_rooms() {
  std::vector<RoomPlanRoom*> rooms;
  if (!_selected_room_codes.isEmpty()) {
    for (RoomPlanRoom& room : _draft.rooms) {
      if (_selected_room_codes.contains(to_qstring(room.room_code))) rooms.push_back(&room);
    }
    // Falls through when none of the listed codes has a room any more, as can happen after the
    // rooms change; the single selected code is then tried.
    if (!rooms.empty()) return rooms;
  }
  if (RoomPlanRoom* room = _find_room(_selected_room_code)) rooms.push_back(room);
  return rooms;
}

// The first selected room in draft order. With several rooms picked it can differ from
// _selected_room_code, which is the first code of the list.
RoomPlanRoom* SmartRoomFloorPlannerForm::_primary_selected_room() {
  const std::vector<RoomPlanRoom*> rooms = _selected_rooms();
  return rooms.empty() ? nullptr : rooms.front();
}

// The selection is kept as a type and a position, not as a pointer, so it is looked up anew
// whenever it is needed. A null result covers no selection, an unknown type and an index outside
// the list, and callers rely on it as the test for a usable selection.
RoomPlanSegment* SmartRoomFloorPlannerForm::_find_selected_segment_row() {
  std::vector<RoomPlanSegment>* rows = nullptr;
  if (_selected_segment_type == "partition") rows = &_draft.partition_segments;
  else if (_selected_segment_type == "outer") rows = &_draft.outer_segments;
  if (!rows || _selected_segment_index < 0 || _selected_segment_index >= static_cast<int>(rows->size())) return nullptr;
  return &(*rows)[static_cast<std::size_t>(_selected_segment_index)];
}

// A point inside a loop of walls within a room belongs to the loop's room, not to the
// room around it: the same test detection gives voids and doors.
RoomPlanRoom* SmartRoomFloorPlannerForm::_find_room_by_point(const PlanPoint& point) {
  for (RoomPlanRoom& room : _draft.rooms) {
    if (roomplan::_point_in_room(point, room)) return &room;
  }
  return nullptr;
}

std::optional<QString> SmartRoomFloorPlannerForm::_current_segment_type() const {
  // Only these two tools draw segments, and Add Segment is enabled under the same condition. Other
  // tools give no value.
  const QString tool = active_tool();
  if (tool == "outer" || tool == "partition") return tool;
  return std::nullopt;
}

QString SmartRoomFloorPlannerForm::_anchor_text() const {
  const auto anchor = canvas->selected_anchor_point();
  if (!anchor) return "Auto / follow last endpoint";
  const auto whole_mm = [](double metres) {
    // Relies on _format_mm ending in a space and "mm", three characters. Parts that read "1500 mm"
    // and "2000 mm" then show as "1500, 2000 mm", with the unit once.
    return QString(_format_mm(metres)).chopped(3);  // drop " mm"
  };
  return whole_mm(anchor->x) + ", " + whole_mm(anchor->y) + " mm";
}

// Walks the links breadth first and returns the codes in the order reached, the seed included. If
// R1 links to R2 and R2 to R3, the seed R1 gives R1, R2, R3. Links are followed in the direction
// they are stored.
QStringList SmartRoomFloorPlannerForm::_connected_room_codes_from_seed(const QString& seed) const {
  std::map<std::string, const RoomPlanRoom*> by_code;
  for (const RoomPlanRoom& room : _draft.rooms) {
    const std::string code = trim(room.room_code);
    if (!code.empty()) by_code[code] = &room;
  }
  const std::string start = trim(to_utf8(seed));
  // A blank or unknown seed gives an empty list, while a room without links gives a list of one:
  // itself. Callers tell the two apart by size.
  if (start.empty() || !by_code.contains(start)) return {};
  std::vector<std::string> visited;
  std::deque<std::string> queue{start};
  // Looks in both the finished and the waiting codes, so rooms linked in a ring are queued once
  // and the walk ends.
  const auto seen = [&](const std::string& code) {
    return std::find(visited.begin(), visited.end(), code) != visited.end() ||
           std::find(queue.begin(), queue.end(), code) != queue.end();
  };
  while (!queue.empty()) {
    const std::string code = queue.front();
    queue.pop_front();
    if (code.empty() || std::find(visited.begin(), visited.end(), code) != visited.end()) continue;
    visited.push_back(code);
    const auto room = by_code.find(code);
    // A linked code that has no room stays in the result but leads no further.
    if (room == by_code.end()) continue;
    for (const std::string& linked : room->second->connected_room_codes) {
      const std::string next = trim(linked);
      if (!next.empty() && !seen(next)) queue.push_back(next);
    }
  }
  QStringList result;
  for (const std::string& code : visited) result << to_qstring(code);
  return result;
}

// ---- selection commands ---------------------------------------------------------------------

void SmartRoomFloorPlannerForm::_set_selection_info(const QString& text) {
  // Repeats the heading that the tray's first text uses, so callers pass the body alone.
  selection_info_label->setText("Selection Info\n" + text);
}

// Common end of the selection buttons. It sets the room list and the single code together and
// drops the segment, so that rooms and a segment are not selected at once. The fields have to be
// complete before the refresh, which hands them to the canvas and the schedule.
void SmartRoomFloorPlannerForm::_set_room_selection(const QStringList& codes) {
  const QStringList unique = unique_trimmed(codes);
  canvas->clear_warning_focus();
  _selected_room_codes = unique;
  _selected_room_code = unique.isEmpty() ? QString() : unique.front();
  _selected_segment_type.clear();
  _selected_segment_index = -1;
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::_select_all_rooms() {
  QStringList codes;
  for (const RoomPlanRoom& room : _draft.rooms) {
    if (!trim(room.room_code).empty()) codes << to_qstring(room.room_code);
  }
  _set_room_selection(codes);
}

void SmartRoomFloorPlannerForm::_select_unassigned_rooms() {
  QStringList codes;
  for (const RoomPlanRoom& room : _draft.rooms) {
    // A finish code of blanks counts as none, as it does in the button's enabling test and in the
    // unassigned count of the tray.
    if (!trim(room.room_code).empty() && trim(room.finish_template_code).empty()) codes << to_qstring(room.room_code);
  }
  _set_room_selection(codes);
}

void SmartRoomFloorPlannerForm::_clear_room_selection() { _set_room_selection({}); }

void SmartRoomFloorPlannerForm::_select_connected_rooms() {
  const std::vector<RoomPlanRoom*> seeds = _selected_rooms();
  if (seeds.empty()) return;
  QStringList codes;
  // Seeds that share a connected set add the same codes again; _set_room_selection removes the
  // duplicates.
  for (const RoomPlanRoom* seed : seeds) codes << _connected_room_codes_from_seed(to_qstring(seed->room_code));
  _set_room_selection(codes);
}

void SmartRoomFloorPlannerForm::_select_same_finish_rooms() {
  const RoomPlanRoom* primary = _primary_selected_room();
  if (!primary) return;
  // If the first selected room has no finish, the comparison runs against an empty text and picks
  // the rooms that have none either.
  const std::string finish = trim(primary->finish_template_code);
  QStringList codes;
  for (const RoomPlanRoom& room : _draft.rooms) {
    if (!trim(room.room_code).empty() && trim(room.finish_template_code) == finish) codes << to_qstring(room.room_code);
  }
  _set_room_selection(codes);
}

// Starts from the first selected room and gives its whole connected set the finish shown in the
// combo, whatever else is selected. An entry with empty data clears the finish.
void SmartRoomFloorPlannerForm::_apply_finish_to_connected_set() {
  const RoomPlanRoom* primary = _primary_selected_room();
  if (!primary) return;
  const std::string value = to_utf8(finish_template_combo->currentData().toString());
  const QStringList targets = _connected_room_codes_from_seed(to_qstring(primary->room_code));
  if (targets.isEmpty()) return;
  // The snapshot has to be taken before the loop writes to the rooms, or undo would bring back the
  // new finish.
  UndoStep before = _undo_snapshot();
  for (RoomPlanRoom& room : _draft.rooms) {
    if (targets.contains(to_qstring(room.room_code))) room.finish_template_code = value;
  }
  _push_undo(std::move(before));
  _set_selection_info(QString("Finish %1 diterapkan ke connected set %2 room.")
                          .arg(value.empty() ? QString("-") : to_qstring(value))
                          .arg(targets.size()));
  _refresh_ui();
}

// Gives the selected rooms the combo's finish, whereas _apply_finish_to_connected_set follows the
// links from one room.
void SmartRoomFloorPlannerForm::_apply_finish_template() {
  const std::vector<RoomPlanRoom*> rooms = _selected_rooms();
  if (rooms.empty()) return;
  const std::string value = to_utf8(finish_template_combo->currentData().toString());
  UndoStep before = _undo_snapshot();
  bool changed = false;
  for (RoomPlanRoom* room : rooms) {
    // Compared before the assignment below, which would make the two equal. If R1 already has the
    // finish and R2 does not, changed becomes true at R2; if both have it, no undo step is stored
    // and undo has no step without effect.
    changed = changed || room->finish_template_code != value;
    room->finish_template_code = value;
  }
  if (changed) _push_undo(std::move(before));
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::_apply_room_name() {
  const std::vector<RoomPlanRoom*> rooms = _selected_rooms();
  // A name belongs to one room, so nothing happens for none or several; the inspector disables the
  // field in these cases too.
  if (rooms.size() != 1) return;
  RoomPlanRoom* room = rooms.front();
  const QString typed = room_name_input->text().trimmed();
  // Clearing the field does not leave a nameless room: the name goes back to the room code.
  const std::string name = typed.isEmpty() ? room->room_code : to_utf8(typed);
  // An unchanged name adds no undo step. The snapshot is taken before the name is written, so it
  // holds the old one.
  if (room->room_name != name) {
    _push_undo(_undo_snapshot());
    room->room_name = name;
  }
  // The four texts go into one arg call, which fills the markers in a single pass. With chained
  // calls a name typed as "%3" would itself be taken for a marker.
  _set_selection_info(QString("%1 | %2 | %3 m2 | Connected: %4")
                          .arg(to_qstring(room->room_code), to_qstring(room->room_name), area_text(room->net_area_m2),
                               joined_or_dash(room->connected_room_codes)));
  _refresh_ui();
}

// ---- canvas and table slots -----------------------------------------------------------------

void SmartRoomFloorPlannerForm::_on_anchor_selected(const Json& point) {
  // Any value that is not a point of two numbers means that the anchor was removed. The selected
  // room and segment stay as they are, because tools such as trim need an anchor together with a
  // segment.
  canvas->clear_warning_focus();
  const std::optional<PlanPoint> anchor = json_point(point);
  if (!anchor) {
    _set_selection_info("Anchor dibersihkan.");
  } else {
    const QString at = QString("(%1, %2)").arg(_format_mm(anchor->x), _format_mm(anchor->y));
    if (active_tool() == "void") {
      _set_selection_info("Anchor void aktif di " + at +
                          ". Klik Add Void, atau klik room untuk menempatkan void langsung.");
    } else {
      _set_selection_info("Anchor aktif di " + at);
    }
  }
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::_on_segment_selected(const Json& payload) {
  canvas->clear_warning_focus();
  _selected_room_codes.clear();
  // A payload with no content is the canvas's way to say that no segment is selected.
  if (!payload.is_object() || payload.empty()) {
    _selected_segment_type.clear();
    _selected_segment_index = -1;
    _refresh_ui();
    return;
  }
  // A payload without a type or index leaves an empty type or -1, which _find_selected_segment_row
  // turns into no segment.
  _selected_segment_type = json_text(payload, "segment_type");
  _selected_segment_index = json_int(payload, "segment_index", -1);
  _selected_room_code.clear();
  if (payload.contains("point")) {
    // A point that cannot be read leaves the anchor as it was.
    if (const auto point = json_point(payload["point"])) canvas->set_selected_anchor_point(point, false);
  }
  // The text changes only if the type and index lead to a segment of the draft; the values shown
  // come from the draft, not from the payload.
  if (const RoomPlanSegment* row = _find_selected_segment_row()) {
    _set_selection_info(QString("%1 segment | %2 | Angle %3 deg")
                            .arg(room_plan::_segment_display_name(_selected_segment_type), _format_mm(row->length_m),
                                 to_qstring(format_fixed(row->angle_deg, 1))));
  }
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::_on_room_selected(const QString& room_code) {
  canvas->clear_warning_focus();
  _selected_room_code = room_code;
  _selected_room_codes = room_code.isEmpty() ? QStringList() : QStringList{room_code};
  _selected_segment_type.clear();
  _selected_segment_index = -1;
  // The room declared in this condition stays in scope for the branches below, where it is known
  // to be non-null.
  if (const RoomPlanRoom* room = _find_room(room_code); !room) {
    _set_selection_info("Belum ada room terpilih.");
  } else if (active_tool() == "void") {
    _set_selection_info(QString("%1 dipilih untuk void | Net %2 m2 | Klik di dalam room untuk place otomatis, atau "
                                "klik Add Void.")
                            .arg(room_code, area_text(room->net_area_m2)));
  } else {
    _set_selection_info(QString("%1 | %2 m2 | Perimeter %3 | Connected: %4")
                            .arg(room_code, area_text(room->net_area_m2), _format_mm(room->perimeter_m),
                                 joined_or_dash(room->connected_room_codes)));
  }
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::_on_schedule_selection_changed() {
  // Filling the table and restoring its selection also raise this signal. Without the flag a
  // refresh would write a half-restored selection into the form and start another refresh from
  // inside itself.
  if (_updating_schedule_selection) return;
  QStringList codes;
  // One row yields an item for each of its five cells, so the code of one room arrives five times
  // until unique_trimmed reduces it. The code is read from column 0, whichever cell was clicked.
  for (const QTableWidgetItem* item : room_schedule_table->selectedItems()) {
    codes << room_plan::_cell_text(room_schedule_table, item->row(), 0);
  }
  codes = unique_trimmed(codes);
  _selected_room_codes = codes;
  _selected_room_code = codes.isEmpty() ? QString() : codes.front();
  canvas->set_selected_room_code(_selected_room_code);
  if (!codes.isEmpty()) _set_selection_info("Selected Rooms: " + listed_codes(codes, " ..."));
  _refresh_ui();
}

void SmartRoomFloorPlannerForm::_jump_to_warning(int row, int /*column*/) {
  const QTableWidgetItem* cell = warning_table->item(row, 2);
  if (!cell) return;
  // The issue is read from the cell and not looked up by row number, since sorting, the filter and
  // the row limit break any link between rows and the issue list. Parsing is told not to throw;
  // text that fails to parse gives a value that is no object and ends the jump.
  const Json detail = Json::parse(to_utf8(cell->data(Qt::UserRole).toString()), nullptr, false);
  if (!detail.is_object()) return;
  if (detail.contains("anchor_point")) {
    if (const auto anchor = json_point(detail["anchor_point"])) canvas->set_selected_anchor_point(anchor, false);
  }
  const QString kind = json_text(detail, "target_kind");
  const QString message = json_text(detail, "message");
  // The kind decides what gets selected: a segment or a room replaces the other, while a door,
  // plan or void issue clears both. An unknown kind keeps the selection, but the canvas still gets
  // the focus.
  if (kind == "segment") {
    _selected_segment_type = json_text(detail, "segment_type");
    _selected_segment_index = json_int(detail, "segment_index", -1);
    _selected_room_code.clear();
    _selected_room_codes.clear();
    _set_selection_info("Jump ke warning segment: " + message);
  } else if (kind == "room") {
    _selected_room_code = json_text(detail, "room_code");
    _selected_room_codes = _selected_room_code.isEmpty() ? QStringList() : QStringList{_selected_room_code};
    _selected_segment_type.clear();
    _selected_segment_index = -1;
    _set_selection_info("Jump ke warning room: " + message);
  } else if (kind == "door" || kind == "plan" || kind == "void") {
    _selected_room_code.clear();
    _selected_room_codes.clear();
    _selected_segment_type.clear();
    _selected_segment_index = -1;
    _set_selection_info("Jump ke warning: " + message);
  }
  // Set last, with the whole issue. The anchor, segment and room slots clear this focus, so it
  // lasts until the user picks something else there.
  canvas->set_warning_focus(detail);
  _refresh_ui();
}

// ---- refresh --------------------------------------------------------------------------------

void SmartRoomFloorPlannerForm::_refresh_ui() {
  // Runs first because it can write to the draft: the canvas, the schedule, the summary and the
  // issues below should all see the same layer codes.
  _ensure_default_layer_assignments();
  _refresh_tool_buttons();
  _refresh_layer_preview();

  // The draft goes to the canvas before the selection, so the room code and segment index that
  // follow refer to the rooms and segments it already holds.
  canvas->set_draft(_draft);
  canvas->set_finish_templates(_finish_template_map());
  canvas->set_selected_tool(active_tool());
  canvas->set_selected_room_code(_selected_room_code);
  canvas->set_selected_segment(_selected_segment_type, _selected_segment_index);
  anchor_value_label->setText(_anchor_text());
  _load_selected_room();
  _load_selected_segment();
  _populate_schedule();

  const roomplan::RoomPlanSummary summary = roomplan::summarize_room_plan_draft(_draft);
  // A local list, so the sorting below does not touch what the cache keeps.
  std::vector<Json> issues = _issue_cache.details(_draft);
  // Orders by severity, then category, then message, so an error in "Geometry" comes before one in
  // "Room", and both before any warning. The fixed order keeps rows from jumping between refreshes
  // and decides which ones survive the row limit.
  std::stable_sort(issues.begin(), issues.end(), [](const Json& a, const Json& b) {
    const int rank_a = severity_rank(issue_severity(a));
    const int rank_b = severity_rank(issue_severity(b));
    if (rank_a != rank_b) return rank_a < rank_b;
    const QString category_a = json_text(a, "category");
    const QString category_b = json_text(b, "category");
    if (category_a != category_b) return category_a < category_b;
    return json_text(a, "message") < json_text(b, "message");
  });
  const QString filter = warning_filter_combo->currentText();
  // An empty text stands for no filter, which is also the result for any entry other than the
  // three named here.
  const QString wanted = filter == "Errors Only"     ? "error"
                         : filter == "Warnings Only" ? "warning"
                         : filter == "Info Only"     ? "info"
                                                     : QString();
  int errors = 0, warnings = 0, infos = 0;
  // Pointers into issues, so that list must not be changed or sorted again until the table is
  // filled.
  std::vector<const Json*> shown;
  for (const Json& issue : issues) {
    const QString severity = issue_severity(issue);
    // Counted before the filter is applied, so the totals do not depend on the view chosen.
    errors += severity == "error";
    warnings += severity == "warning";
    infos += severity == "info";
    if (wanted.isEmpty() || severity == wanted) shown.push_back(&issue);
  }
  const auto count = [&](const char* key) { return roomplan::_map_int(summary, key); };

  QStringList flagged;
  // Puts geometry before assignment, with the severity order kept inside both. Of two geometry and
  // four assignment messages, the label shows both geometry ones and the first assignment one.
  // Issues of other categories appear in the table but not in this text.
  for (const char* category : {"Geometry", "Assignment"}) {
    for (const Json& issue : issues) {
      if (json_text(issue, "category") == category) flagged << "- " + json_text(issue, "message");
    }
  }
  if (!flagged.isEmpty()) {
    warning_label->setText(QString("Warnings\nError %1 | Warning %2 | Info %3\n").arg(errors).arg(warnings).arg(infos) +
                           flagged.mid(0, 3).join("\n"));
  } else {
    warning_label->setText(
        QString("Planner aktif: draw geometry, detect rooms, lalu assign finish. Screed 50 mm dihitung otomatis.\n"
                "SW %1 | Partition %2 | Room %3")
            .arg(count("sw_count"))
            .arg(count("partition_count"))
            .arg(count("room_count")));
  }

  // Going through zero rows deletes the old cells, so no colour or stored issue of an earlier list
  // stays behind.
  warning_table->setRowCount(0);
  const int rows = std::min<int>(kWarningRowLimit, static_cast<int>(shown.size()));
  warning_table->setRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    const Json& issue = *shown[static_cast<std::size_t>(row)];
    const QString severity = issue_severity(issue);
    // Errors are red and infos blue; amber is the colour for everything else, so an unknown
    // severity looks like a warning.
    const QColor background = severity == "error" ? QColor("#fdeaea") : severity == "info" ? QColor("#eaf2fd")
                                                                                            : QColor("#fff6dc");
    const QColor text = severity == "error" ? QColor("#8a2430") : severity == "info" ? QColor("#274f86")
                                                                                      : QColor("#846515");
    auto* severity_cell = new QTableWidgetItem(json_text(issue, "severity", "warning").toUpper());
    severity_cell->setBackground(background);
    auto* type_cell = new QTableWidgetItem(json_text(issue, "category", "Issue"));
    auto* issue_cell = new QTableWidgetItem(json_text(issue, "message"));
    // Stores the whole issue as JSON text in the cell, which _jump_to_warning parses again. It has
    // to stay in column 2, where that method looks.
    issue_cell->setData(Qt::UserRole, to_qstring(issue.dump()));
    for (QTableWidgetItem* cell : {severity_cell, type_cell, issue_cell}) cell->setForeground(text);
    warning_table->setItem(row, 0, severity_cell);
    warning_table->setItem(row, 1, type_cell);
    warning_table->setItem(row, 2, issue_cell);
  }

  // Each chained arg fills the lowest marker left, so the order of the calls has to follow the
  // numbers: a count inserted in the middle means renumbering all markers after it.
  validation_log_label->setText(
      QString("Validation Log\nSW: %1 | Partition: %2 | Door: %3 (%4 connected / %5 isolated) | Void: %6 | Room: %7 | "
              "Finish: %8 | Screed Auto: %9 | E/W/I: %10/%11/%12 | View: %13")
          .arg(count("sw_count"))
          .arg(count("partition_count"))
          .arg(count("door_count"))
          .arg(count("connected_door_count"))
          .arg(count("isolated_door_count"))
          .arg(count("void_count"))
          .arg(count("room_count"))
          .arg(count("assigned_finish_count"))
          .arg(count("assigned_layer_count"))
          .arg(errors)
          .arg(warnings)
          .arg(infos)
          .arg(filter));

  // Both calls read the selection and the anchor, so they come after the canvas has received the
  // current state.
  _update_button_states();
  _refresh_context_groups();

  const QString tool = active_tool();
  const QString tool_text = tool == "outer" ? "SW" : tool == "partition" ? "Partition" : tool;
  const auto dash = [](const std::string& text) { return text.empty() ? QString("-") : to_qstring(text); };
  int unassigned = 0;
  for (const RoomPlanRoom& room : _draft.rooms) unassigned += trim(room.finish_template_code).empty();
  const RoomPlanRoom* primary = _primary_selected_room();
  // The set includes the room itself, so a selected room without links shows 1, and 0 means that
  // no room is selected.
  const int connected = primary ? static_cast<int>(_connected_room_codes_from_seed(to_qstring(primary->room_code)).size())
                                : 0;
  // Asks for the row before the type, so an index that no longer fits the draft shows as a dash.
  const QString segment = _find_selected_segment_row() == nullptr ? "-"
                          : _selected_segment_type == "partition" ? "Partition"
                                                                  : "SW";
  quick_assign_label->setText(
      QString("Quick Assign\nPlan: %1 | Floor: %2 | Tool: %3\nSelected Room: %4 | Multi: %5 | Selected Segment: %6\n"
              "Unassigned Finish: %7 | Connected Set: %8 | Screed: Auto 50 mm")
          .arg(dash(_draft.plan_code), dash(_draft.floor_name), tool_text,
               _selected_room_code.isEmpty() ? QString("-") : _selected_room_code)
          .arg(_selected_room_codes.size())
          .arg(segment)
          .arg(unassigned)
          .arg(connected));
}

// Brings the buttons in line with the segment, anchor, rooms and active tool. It changes nothing
// but the enabled state and has to run again after a change to any of these, which the refresh
// does.
void SmartRoomFloorPlannerForm::_update_button_states() {
  const RoomPlanSegment* segment = _find_selected_segment_row();
  const bool has_segment = segment != nullptr;
  const bool has_anchor = canvas->selected_anchor_point().has_value();
  const bool has_rooms = !_draft.rooms.empty();
  const QString tool = active_tool();
  add_segment_btn->setEnabled(tool == "outer" || tool == "partition");
  for (QPushButton* button : {apply_arc_btn, add_door_btn, apply_offset_btn, split_segment_btn}) {
    button->setEnabled(has_segment);
  }
  // A fillet needs the anchor alone, while trim and extend need both an anchor and a segment to
  // work on.
  apply_fillet_btn->setEnabled(has_anchor);
  apply_trim_btn->setEnabled(has_segment && has_anchor);
  apply_extend_btn->setEnabled(has_segment && has_anchor);
  merge_segment_btn->setEnabled(has_segment && _selected_segment_type == "partition");
  // A void needs a room to lie in and a place: either the anchor or the selected room will do for
  // the latter.
  add_void_btn->setEnabled(has_rooms && (has_anchor || !_selected_room_code.isEmpty()));
  select_all_rooms_btn->setEnabled(has_rooms);
  select_unassigned_btn->setEnabled(std::any_of(_draft.rooms.begin(), _draft.rooms.end(), [](const RoomPlanRoom& room) {
    return trim(room.finish_template_code).empty();
  }));
  clear_room_selection_btn->setEnabled(!_selected_room_codes.isEmpty() || !_selected_room_code.isEmpty());
  const RoomPlanRoom* primary = _primary_selected_room();
  select_connected_btn->setEnabled(primary && !primary->connected_room_codes.empty());
  select_same_finish_btn->setEnabled(primary != nullptr);
  manage_finish_templates_btn->setEnabled(true);
  // The connected set counts the room itself, so two is the smallest size with a neighbour in it.
  // A set of one would make this the same as applying the finish to the room alone.
  apply_finish_connected_btn->setEnabled(
      primary && _connected_room_codes_from_seed(to_qstring(primary->room_code)).size() >= 2);
  // The casts give the list one element type, since combo box and button pointers cannot be
  // deduced to a common one.
  for (QWidget* widget : {static_cast<QWidget*>(layer_stack_combo), static_cast<QWidget*>(manage_layer_stacks_btn),
                          static_cast<QWidget*>(apply_layer_connected_btn), static_cast<QWidget*>(select_same_layer_btn)}) {
    widget->setEnabled(false);
  }
}

// ---- inspector and schedule -----------------------------------------------------------------

void SmartRoomFloorPlannerForm::_load_selected_room() {
  const std::vector<RoomPlanRoom*> rooms = _selected_rooms();
  // Writing to the combo and the name field would raise the same change signals as a user's edit,
  // in the middle of a refresh. The blockers hold until the method returns, on every path.
  const QSignalBlocker combo_blocker(finish_template_combo);
  const QSignalBlocker name_blocker(room_name_input);
  const auto show_finish = [&](const std::string& code) {
    const int index = finish_template_combo->findData(to_qstring(code));
    // A code without an entry falls back to the first one, so the combo does not keep showing the
    // finish of the room selected before.
    finish_template_combo->setCurrentIndex(index >= 0 ? index : 0);
  };
  // Resets each field to its empty state and disables the finish group and the name, so no value
  // of an earlier room stays in view.
  if (rooms.empty()) {
    finish_target_label->setText("Selected Rooms: -");
    room_code_input->clear();
    room_name_input->clear();
    room_gross_label->setText("0.00 m2");
    room_net_label->setText("0.00 m2");
    room_skirting_label->setText("0 mm");
    room_connected_label->setText("-");
    finish_group->setEnabled(false);
    room_name_input->setEnabled(false);
    finish_template_combo->setCurrentIndex(0);
    return;
  }
  // Several rooms show totals: net areas of 12.50 and 8.25 m2 read "20.75 m2". Name and connected
  // rooms have no common value, so they are emptied and the name is locked.
  if (rooms.size() > 1) {
    QStringList codes;
    double gross = 0.0, net = 0.0, skirting = 0.0;
    std::set<std::string> finishes;
    for (const RoomPlanRoom* room : rooms) {
      codes << to_qstring(room->room_code);
      gross += room->gross_area_m2;
      net += room->net_area_m2;
      skirting += room->skirting_m;
      finishes.insert(room->finish_template_code);
    }
    const QString listed = listed_codes(codes, ", ...");
    finish_target_label->setText("Selected Rooms: " + (listed.trimmed().isEmpty() ? QString("-") : listed));
    room_code_input->setText(QString("MULTI (%1)").arg(rooms.size()));
    room_name_input->clear();
    room_name_input->setEnabled(false);
    room_gross_label->setText(area_text(gross) + " m2");
    room_net_label->setText(area_text(net) + " m2");
    room_skirting_label->setText(_format_mm(skirting));
    room_connected_label->setText("-");
    finish_group->setEnabled(true);
    // One finish shared by the rooms is shown as such. If they differ, an empty code is looked up,
    // which selects the entry with empty data or else the first.
    show_finish(finishes.size() == 1 ? *finishes.begin() : std::string());
    return;
  }
  const RoomPlanRoom* room = rooms.front();
  finish_target_label->setText("Selected Rooms: " + to_qstring(room->room_code));
  room_code_input->setText(to_qstring(room->room_code));
  room_name_input->setText(to_qstring(room->room_name));
  room_gross_label->setText(area_text(room->gross_area_m2) + " m2");
  room_net_label->setText(area_text(room->net_area_m2) + " m2");
  room_skirting_label->setText(_format_mm(room->skirting_m));
  room_connected_label->setText(joined_or_dash(room->connected_room_codes));
  finish_group->setEnabled(true);
  room_name_input->setEnabled(true);
  show_finish(room->finish_template_code);
}

// Writes the same description into the edit and door groups, as both act on this segment.
void SmartRoomFloorPlannerForm::_load_selected_segment() {
  const RoomPlanSegment* row = _find_selected_segment_row();
  if (!row) {
    selected_segment_label->setText("Belum ada segment terpilih.");
    door_selected_segment_label->setText("Pilih segment untuk menempatkan door.");
    return;
  }
  const QString type = _selected_segment_type == "partition" ? "Partition" : "Outer";
  // A thickness of zero or less means that none is stored, and the default is shown instead. An
  // empty justification likewise reads as "AS".
  const double thickness = row->wall_thickness_mm > 0.0 ? row->wall_thickness_mm : roomplan::kDefaultWallThicknessMm;
  const QString justify = row->wall_justify.empty() ? QString("AS") : to_qstring(row->wall_justify).toUpper();
  const QString thickness_text = to_qstring(format_fixed(thickness, 0));
  const QString text = QString("%1 | (%2, %3) -> (%4, %5) | %6 | %7 mm | %8")
                           .arg(type, _format_mm(row->start_x), _format_mm(row->start_y), _format_mm(row->end_x),
                                _format_mm(row->end_y), _format_mm(row->length_m), thickness_text, justify);
  selected_segment_label->setText(text);
  door_selected_segment_label->setText(text);
  // The thickness field follows the selected segment on each refresh; without a segment it keeps
  // its text, ready for the next one drawn.
  segment_wall_thickness->setText(thickness_text);
}

void SmartRoomFloorPlannerForm::_populate_schedule() {
  // Tells the selection slot to ignore the signals raised below. It has to be reset at the end, so
  // an early return added in between would leave the table deaf to the user's clicks.
  _updating_schedule_selection = true;
  // Rows of the same count are rewritten in place, so a drag or Ctrl+click selection that
  // is under way in the table keeps its pressed row.
  const int count = static_cast<int>(_draft.rooms.size());
  // The selection is cleared before the rows go, as it refers to rows that are about to be
  // removed.
  if (room_schedule_table->rowCount() != count) {
    room_schedule_table->clearSelection();
    room_schedule_table->setRowCount(0);
    room_schedule_table->setRowCount(count);
  }
  const std::string default_stack = to_utf8(_default_layer_stack_code());
  // Without a list the single code is used. If that is empty too, the list holds one empty text,
  // which is why the test below skips rooms without a code.
  const QStringList selection =
      _selected_room_codes.isEmpty() ? QStringList{_selected_room_code} : _selected_room_codes;
  QItemSelection wanted;
  int row = 0;
  for (const RoomPlanRoom& room : _draft.rooms) {
    std::string layer = trim(room.layer_stack_code);
    if (layer.empty()) layer = default_stack;
    // Starts with the code itself, so a layer stack missing from the known ones still shows
    // something. A known stack shows its preview, or its name if that is empty, or else its code.
    QString screed = layer.empty() ? QString("-") : to_qstring(layer);
    for (const roomplan::RoomLayerStack& stack : _layer_stacks) {
      if (stack.stack_code != layer) continue;
      screed = to_qstring(!stack.preview_layers.empty() ? stack.preview_layers
                          : !stack.stack_name.empty()   ? stack.stack_name
                                                        : stack.stack_code);
      break;
    }
    // The order has to match the headers given when the table was built; the selection slot also
    // counts on the room code being in column 0.
    const QStringList cells{to_qstring(room.room_code),
                            room.finish_template_code.empty() ? QString("-") : to_qstring(room.finish_template_code),
                            screed, area_text(room.net_area_m2), joined_or_dash(room.connected_room_codes)};
    for (int column = 0; column < cells.size(); ++column) {
      // Existing cells get new text instead of being replaced, so the table's selection and
      // current cell survive the refresh.
      if (QTableWidgetItem* item = room_schedule_table->item(row, column)) {
        item->setText(cells[column]);
      } else {
        room_schedule_table->setItem(row, column, new QTableWidgetItem(cells[column]));
      }
    }
    if (!room.room_code.empty() && selection.contains(to_qstring(room.room_code))) {
      const QAbstractItemModel* model = room_schedule_table->model();
      // Covers the full width of the row, like a selection made by a click.
      wanted.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    }
    ++row;
  }
  QItemSelectionModel* selected = room_schedule_table->selectionModel();
  QSet<int> current_rows;
  for (const QModelIndex& index : selected->selectedIndexes()) current_rows.insert(index.row());
  QSet<int> wanted_rows;
  for (const QModelIndex& index : wanted.indexes()) wanted_rows.insert(index.row());
  // Rows are compared instead of cells, and an equal selection is left alone: selecting again
  // would disturb a drag or Ctrl+click still under way. If rows 0 and 2 are selected and only 2 is
  // wanted, the old selection is cleared and row 2 selected.
  if (current_rows != wanted_rows) selected->select(wanted, QItemSelectionModel::ClearAndSelect);
  _updating_schedule_selection = false;
}

}  // namespace kalvoro::ui
