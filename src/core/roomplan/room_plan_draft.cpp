/*
 * Converts a room plan draft to a JSON document and back, copies room rows and totals a draft for
 * its summary. Each record type has a writer and a reader that must agree on their keys, and the
 * export and restore functions run them over whole lists through write_maps and read_maps. Reading
 * is lenient: an absent field takes a default and a list entry of the wrong kind is left out, so a
 * partial document still gives a usable draft. Lengths, areas and angles are carried as stored;
 * nothing here recomputes them from the geometry.
 */
#include "core/roomplan/room_plan_draft.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/common/convert.h"
#include "core/common/text.h"

namespace kalvoro::roomplan {
namespace {

// Both int limits are exact as doubles, so the comparison has no rounding at the edges. NaN fails
// both tests and counts as not fitting.
bool fits_int(double value) {
  return value >= static_cast<double>(std::numeric_limits<int>::min()) &&
         value <= static_cast<double>(std::numeric_limits<int>::max());
}

// An absent key gives a reference to one shared null value, so callers can test is_array() or
// convert the result without a null check. For a key that is present, the reference points into
// the map and lives only as long as the map does.
const Json& member(const Json& map, const char* key) {
  static const Json kAbsent;
  const Json* found = find_key(map, key);
  return found ? *found : kAbsent;
}

// A text field of a record: texts as stored, numbers in their text form, anything else
// the default.
std::string stored_text(const Json& map, const char* key, const std::string& fallback) {
  const Json* value = find_key(map, key);
  if (!value) return fallback;
  return to_text(*value, fallback);
}

// The draft's own text settings: absent, null or empty give the default.
std::string setting_text(const Json& map, const char* key, const std::string& fallback) {
  std::string text = stored_text(map, key, fallback);
  return text.empty() ? fallback : text;
}

Json segment_map(const RoomPlanSegment& row) {
  Json map = Json::object();
  map["segment_type"] = row.segment_type;
  map["start_x"] = row.start_x;
  map["start_y"] = row.start_y;
  map["end_x"] = row.end_x;
  map["end_y"] = row.end_y;
  map["length_m"] = row.length_m;
  map["angle_deg"] = row.angle_deg;
  map["radius_m"] = row.radius_m;
  map["wall_thickness_mm"] = row.wall_thickness_mm;
  map["wall_justify"] = row.wall_justify;
  return map;
}

// A fresh RoomPlanSegment supplies the fallbacks, so the struct's own initial values are the
// defaults for absent keys. length_m and angle_deg are read independently of the end points, so
// whoever changes a point in the document has to update them as well.
RoomPlanSegment read_segment(const Json& map) {
  RoomPlanSegment row;
  row.segment_type = stored_text(map, "segment_type", row.segment_type);
  row.start_x = _map_real(map, "start_x", row.start_x);
  row.start_y = _map_real(map, "start_y", row.start_y);
  row.end_x = _map_real(map, "end_x", row.end_x);
  row.end_y = _map_real(map, "end_y", row.end_y);
  row.length_m = _map_real(map, "length_m", row.length_m);
  row.angle_deg = _map_real(map, "angle_deg", row.angle_deg);
  row.radius_m = _map_real(map, "radius_m", row.radius_m);
  row.wall_thickness_mm = _map_real(map, "wall_thickness_mm", row.wall_thickness_mm);
  row.wall_justify = stored_text(map, "wall_justify", row.wall_justify);
  return row;
}

Json void_map(const RoomPlanVoid& item) {
  Json map = Json::object();
  map["shape_type"] = item.shape_type;
  map["center_x"] = item.center_x;
  map["center_y"] = item.center_y;
  map["width_m"] = item.width_m;
  map["length_m"] = item.length_m;
  return map;
}

RoomPlanVoid read_void(const Json& map) {
  RoomPlanVoid item;
  item.shape_type = stored_text(map, "shape_type", item.shape_type);
  item.center_x = _map_real(map, "center_x", item.center_x);
  item.center_y = _map_real(map, "center_y", item.center_y);
  item.width_m = _map_real(map, "width_m", item.width_m);
  item.length_m = _map_real(map, "length_m", item.length_m);
  return item;
}

Json point_list(const std::vector<PlanPoint>& polygon) {
  Json points = Json::array();
  for (const PlanPoint& point : polygon) points.push_back(Json::array({point.x, point.y}));
  return points;
}

// Entries that are not arrays of at least two values are skipped, and values past the second are
// ignored: [[0,0],[4],[4,3,9]] gives the two points (0,0) and (4,3). Anything but an array gives
// an empty polygon.
std::vector<PlanPoint> read_point_list(const Json& points) {
  std::vector<PlanPoint> polygon;
  if (!points.is_array()) return polygon;
  for (const Json& point : points) {
    if (point.is_array() && point.size() >= 2) polygon.push_back({_safe_float(point[0]), _safe_float(point[1])});
  }
  return polygon;
}

Json room_map(const RoomPlanRoom& room) {
  Json points = point_list(room.polygon_points);
  Json codes = Json::array();
  for (const std::string& code : room.connected_room_codes) codes.push_back(code);
  Json map = Json::object();
  map["room_code"] = room.room_code;
  map["room_name"] = room.room_name;
  map["polygon_points"] = std::move(points);
  map["centroid_x"] = room.centroid_x;
  map["centroid_y"] = room.centroid_y;
  map["gross_area_m2"] = room.gross_area_m2;
  map["void_area_m2"] = room.void_area_m2;
  map["net_area_m2"] = room.net_area_m2;
  map["perimeter_m"] = room.perimeter_m;
  map["skirting_m"] = room.skirting_m;
  map["finish_template_code"] = room.finish_template_code;
  map["layer_stack_code"] = room.layer_stack_code;
  map["connected_room_codes"] = std::move(codes);
  // Written only for a room with loops inside it, so that other rooms keep their map.
  if (!room.hole_polygons.empty()) {
    Json holes = Json::array();
    for (const std::vector<PlanPoint>& hole : room.hole_polygons) holes.push_back(point_list(hole));
    map["hole_polygons"] = std::move(holes);
  }
  return map;
}

// Reverses room_map. Documents without hole_polygons are normal, since the writer leaves that key
// out for rooms with no holes.
RoomPlanRoom read_room(const Json& map) {
  RoomPlanRoom room;
  room.room_code = stored_text(map, "room_code", "");
  room.room_name = stored_text(map, "room_name", "");
  room.polygon_points = read_point_list(member(map, "polygon_points"));
  const Json& holes = member(map, "hole_polygons");
  if (holes.is_array()) {
    for (const Json& hole : holes) {
      std::vector<PlanPoint> polygon = read_point_list(hole);
      // A hole left with no readable points is dropped, so hole_polygons never gains an empty loop
      // here.
      if (!polygon.empty()) room.hole_polygons.push_back(std::move(polygon));
    }
  }
  room.centroid_x = _map_real(map, "centroid_x", 0.0);
  room.centroid_y = _map_real(map, "centroid_y", 0.0);
  room.gross_area_m2 = _map_real(map, "gross_area_m2", 0.0);
  room.void_area_m2 = _map_real(map, "void_area_m2", 0.0);
  room.net_area_m2 = _map_real(map, "net_area_m2", 0.0);
  room.perimeter_m = _map_real(map, "perimeter_m", 0.0);
  room.skirting_m = _map_real(map, "skirting_m", 0.0);
  room.finish_template_code = stored_text(map, "finish_template_code", "");
  room.layer_stack_code = stored_text(map, "layer_stack_code", "");
  const Json& codes = member(map, "connected_room_codes");
  if (codes.is_array()) {
    for (const Json& code : codes) {
      // Codes are stored trimmed, and those that are blank after trimming are left out.
      std::string text = trim(to_text(code));
      if (!text.empty()) room.connected_room_codes.push_back(std::move(text));
    }
  }
  return room;
}

// The reader is called only for objects, which is why the readers do not check the kind of their
// argument. Order is kept, but a skipped entry moves the later ones up, so positions in the result
// may differ from those in the list.
template <typename Record, typename Reader>
std::vector<Record> read_maps(const Json& list, Reader reader) {
  std::vector<Record> records;
  if (!list.is_array()) return records;
  for (const Json& entry : list) {
    if (entry.is_object()) records.push_back(reader(entry));
  }
  return records;
}

template <typename Record, typename Writer>
Json write_maps(const std::vector<Record>& records, Writer writer) {
  Json list = Json::array();
  for (const Record& record : records) list.push_back(writer(record));
  return list;
}

}  // namespace

int _safe_int(const Json& value, int fallback) {
  if (value.is_number_integer()) {
    long long number = value.get<long long>();
    return fits_int(static_cast<double>(number)) ? static_cast<int>(number) : fallback;
  }
  if (value.is_number_unsigned()) {
    unsigned long long number = value.get<unsigned long long>();
    return number <= static_cast<unsigned long long>(std::numeric_limits<int>::max())
               ? static_cast<int>(number)
               : fallback;
  }
  // The fraction is cut before the range test, so -3.9 gives -3 and 2147483647.5 still fits as
  // 2147483647. Infinity and NaN give the fallback.
  if (value.is_number_float()) {
    double number = std::trunc(value.get<double>());
    return std::isfinite(number) && fits_int(number) ? static_cast<int>(number) : fallback;
  }
  // Null, booleans, arrays and objects end here with the fallback.
  if (!value.is_string()) return fallback;
  std::string_view text = trim_view(value.get_ref<const std::string&>());
  const bool negative = !text.empty() && text.front() == '-';
  // std::from_chars does not accept a leading plus, so one sign of either kind is taken off by
  // hand.
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  // Only plain digits may remain, so "--5", "3.5", "1e3" and a lone "-" all give the fallback.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return fallback;
  }
  // The magnitude is read as long long and the sign applied before the range test, because
  // "-2147483648" is a valid int while its magnitude 2147483648 is not. Digits too many even for
  // long long make from_chars report an error, which gives the fallback.
  long long magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return fallback;
  const double number = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
  return fits_int(number) ? static_cast<int>(negative ? -magnitude : magnitude) : fallback;
}

// The same fallback covers an absent key and is passed on to _safe_float for a value that is
// present.
double _map_real(const Json& map, const char* key, double fallback) {
  const Json* value = find_key(map, key);
  return value ? _safe_float(*value, fallback) : fallback;
}

int _map_int(const Json& map, const char* key, int fallback) {
  const Json* value = find_key(map, key);
  return value ? _safe_int(*value, fallback) : fallback;
}

RoomPlanDraft build_empty_room_plan_draft() { return RoomPlanDraft{}; }

// Every top-level key is written even when its list is empty. Door rows are stored whole, without
// a field-by-field writer, so any extra keys they carry survive the export.
RoomPlanDraftDocument export_room_plan_draft_dict(const RoomPlanDraft& draft) {
  Json issues = Json::array();
  for (const std::string& issue : draft.validation_issues) issues.push_back(issue);
  Json openings = Json::array();
  for (const RoomPlanDoorRow& entry : draft.openings) openings.push_back(entry);
  Json document = Json::object();
  document["plan_code"] = draft.plan_code;
  document["floor_name"] = draft.floor_name;
  document["selected_tool"] = draft.selected_tool;
  document["snap_mm"] = draft.snap_mm;
  document["tolerance_mm"] = draft.tolerance_mm;
  document["outer_segments"] = write_maps(draft.outer_segments, segment_map);
  document["partition_segments"] = write_maps(draft.partition_segments, segment_map);
  document["openings"] = std::move(openings);
  document["voids"] = write_maps(draft.voids, void_map);
  document["rooms"] = write_maps(draft.rooms, room_map);
  document["room_memory"] = write_maps(draft.room_memory, room_map);
  document["validation_issues"] = std::move(issues);
  return document;
}

// Anything but a filled object gives a default draft. No key is required; each field falls back on
// its own.
RoomPlanDraft restore_room_plan_draft_dict(const Json& document) {
  RoomPlanDraft draft;
  if (!document.is_object() || document.empty()) return draft;
  draft.plan_code = setting_text(document, "plan_code", "");
  draft.floor_name = setting_text(document, "floor_name", "");
  draft.selected_tool = setting_text(document, "selected_tool", "select");
  // An absent key arrives as the null from member, which _safe_int turns into the default.
  draft.snap_mm = _safe_int(member(document, "snap_mm"), kDefaultSnapMm);
  draft.tolerance_mm = _safe_int(member(document, "tolerance_mm"), kDefaultToleranceMm);
  draft.outer_segments = read_maps<RoomPlanSegment>(member(document, "outer_segments"), read_segment);
  draft.partition_segments =
      read_maps<RoomPlanSegment>(member(document, "partition_segments"), read_segment);
  // Door rows are kept as they stand, matching the export, so their fields are checked only where
  // they are used, as in _is_door_entry.
  draft.openings = read_maps<RoomPlanDoorRow>(member(document, "openings"),
                                             [](const Json& entry) { return entry; });
  draft.voids = read_maps<RoomPlanVoid>(member(document, "voids"), read_void);
  draft.rooms = read_maps<RoomPlanRoom>(member(document, "rooms"), read_room);
  draft.room_memory = read_maps<RoomPlanRoom>(member(document, "room_memory"), read_room);
  const Json& issues = member(document, "validation_issues");
  if (issues.is_array()) {
    for (const Json& issue : issues) {
      // An issue that is not text is kept as its JSON form, so the 7 of a numeric entry becomes
      // "7" and issue_count still includes it.
      draft.validation_issues.push_back(issue.is_string() ? issue.get<std::string>() : issue.dump());
    }
  }
  return draft;
}

// The type is compared trimmed and without regard to case, so " Door " counts. A missing or
// non-text type does not.
bool _is_door_entry(const RoomPlanDoorRow& entry) {
  const Json* type = find_key(entry, "opening_type");
  return type && type->is_string() && ascii_lower(trim_view(type->get_ref<const std::string&>())) == "door";
}

RoomPlanSummary summarize_room_plan_draft(const RoomPlanDraft& draft) {
  long long door_count = 0;
  long long connected_door_count = 0;
  for (const RoomPlanDoorRow& entry : draft.openings) {
    if (!_is_door_entry(entry)) continue;
    ++door_count;
    const Json& codes = member(entry, "connected_room_codes");
    // A door counts as connected from two codes on; with one code or none it ends up in
    // isolated_door_count. Other openings enter neither figure.
    if (codes.is_array() && codes.size() >= 2) ++connected_door_count;
  }
  double gross = 0.0;
  double net = 0.0;
  double skirting = 0.0;
  long long assigned_finish_count = 0;
  for (const RoomPlanRoom& room : draft.rooms) {
    // Each room is clamped on its own, so a negative value cannot eat into another room's: net
    // areas of 12 and -2 total 12, not 10. With 0.0 as the first argument std::max also returns
    // 0.0 for NaN, which keeps the totals usable.
    gross += std::max(0.0, room.gross_area_m2);
    net += std::max(0.0, room.net_area_m2);
    skirting += std::max(0.0, room.skirting_m);
    // A finish code made only of spaces counts as unassigned.
    if (!trim_view(room.finish_template_code).empty()) ++assigned_finish_count;
  }
  const auto room_count = static_cast<long long>(draft.rooms.size());
  Json summary = Json::object();
  summary["plan_code"] = draft.plan_code;
  summary["floor_name"] = draft.floor_name;
  summary["selected_tool"] = draft.selected_tool;
  summary["sw_count"] = static_cast<long long>(draft.outer_segments.size() + draft.partition_segments.size());
  summary["outer_count"] = static_cast<long long>(draft.outer_segments.size());
  summary["partition_count"] = static_cast<long long>(draft.partition_segments.size());
  summary["void_count"] = static_cast<long long>(draft.voids.size());
  summary["door_count"] = door_count;
  summary["connected_door_count"] = connected_door_count;
  summary["isolated_door_count"] = std::max(0LL, door_count - connected_door_count);
  summary["room_count"] = room_count;
  summary["gross_area_m2"] = gross;
  summary["net_area_m2"] = net;
  summary["skirting_m"] = skirting;
  summary["issue_count"] = static_cast<long long>(draft.validation_issues.size());
  summary["assigned_finish_count"] = assigned_finish_count;
  // Every room carries the automatic screed layer, whatever its layer code.
  summary["assigned_layer_count"] = room_count;
  return summary;
}

namespace {
// Only removes codes that are blank once trimmed; the rest keep their spaces, unlike in read_room,
// which stores them trimmed.
void drop_blank_codes(RoomPlanRoom& room) {
  std::erase_if(room.connected_room_codes, [](const std::string& code) { return trim_view(code).empty(); });
}
}  // namespace

RoomPlanRoom _clone_room_row(const RoomPlanRoom& room) {
  RoomPlanRoom copy = room;
  drop_blank_codes(copy);
  return copy;
}

// Overwrites every field of the target, so nothing it held before survives. The blank codes are
// dropped from the target after the assignment, and a separate source row stays unchanged.
void _copy_room_row(const RoomPlanRoom& room, RoomPlanRoom& into) {
  into = room;
  drop_blank_codes(into);
}

}  // namespace kalvoro::roomplan
