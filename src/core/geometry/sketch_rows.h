#pragma once
// The one reader of the rows inside the sketch payloads, shared by the sketches and the
// engines. Each row kind has one key table (key, type, unit, default, older names) and one
// struct read from a row by one tolerant reader: absent, null, empty and unreadable values
// take the default, an older name stands in where the key gives nothing.
//
// Where an engine lays rows out by a rule of its own, the rule is a named option of the
// reader (sketch_row_rules.h: how a direction that is not a preset runs, chord or arc
// length, what a base mark of blanks means, what a row that is not a map does), so that
// each caller names how it differs instead of keeping a reader of its own.
//
// Rows stay Json maps: the reader only reads, and the callers write the keys they
// normalise into the stored row, so every other key, and every byte of a row nobody
// edits, stays as it was.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"
#include "core/geometry/polygon_ops.h"
#include "core/geometry/sketch_row_rules.h"

namespace kalvoro::geometry::rows {

// ---- reading one key ----------------------------------------------------------------

// The value under the key when it holds one, else under the first older name that does; a
// number that does not read and a text that is empty count as holding none. Null when no
// name holds one.
const Json& key_value(const Json& row, const KeyDescriptor& key);
// The key's value read as a real; nothing when no name holds a readable number.
std::optional<double> read_number(const Json& row, const KeyDescriptor& key);
// The same with the table's default, or the caller's, for nothing.
double read_number(const Json& row, const KeyDescriptor& key, double fallback);
double read_number_or_default(const Json& row, const KeyDescriptor& key);
// The key's value as a whole number (a real truncated toward zero); the table's default
// when no name holds a readable number.
long long read_whole(const Json& row, const KeyDescriptor& key);
// The key's text as stored (blanks kept), else the older names'; empty when none has one.
std::string read_text(const Json& row, const KeyDescriptor& key);
// The text trimmed and lower-cased (Unicode-aware); a name's word.
std::string read_word(const Json& row, const KeyDescriptor& key);
// Whether every key is in the row, whatever its value.
bool has_keys(const Json& row, std::initializer_list<const KeyDescriptor*> keys);

// The row itself when it is a map; else throws InvalidInputError naming its place (from 0)
// in the list under list_key.
const Json& require_row_map(const Json& row, std::size_t position, std::string_view list_key);

// ---- segment rows -------------------------------------------------------------------

namespace segment_keys {
inline constexpr KeyDescriptor start_x{.key = "start_x", .unit = "m"};
inline constexpr KeyDescriptor start_y{.key = "start_y", .unit = "m"};
inline constexpr KeyDescriptor end_x{.key = "end_x", .unit = "m"};
inline constexpr KeyDescriptor end_y{.key = "end_y", .unit = "m"};
inline constexpr KeyDescriptor length_m{.key = "length_m", .unit = "m"};
inline constexpr KeyDescriptor direction{.key = "direction", .type = KeyType::text, .text_default = "right"};
inline constexpr KeyDescriptor angle_deg{.key = "angle_deg", .unit = "deg"};
// The default is each sketch's or engine's own wall (or beam) height.
inline constexpr KeyDescriptor height_m{.key = "height_m", .unit = "m", .range = {0.1}};
inline constexpr KeyDescriptor geometry_type{
    .key = "geometry_type", .type = KeyType::text, .text_default = "line", .older_names = {"geometryType"}};
inline constexpr KeyDescriptor arc_bulge_m{.key = "arc_bulge_m", .unit = "m", .older_names = {"arcBulgeM"}};
inline constexpr KeyDescriptor base_mark{
    .key = "base_mark", .type = KeyType::text, .text_default = "MW", .older_names = {"segment_prefix"}};
inline constexpr KeyDescriptor start_detached{.key = "start_detached", .type = KeyType::flag};
inline constexpr KeyDescriptor end_detached{.key = "end_detached", .type = KeyType::flag};
}  // namespace segment_keys

struct SegmentRowReading {
  OtherDirections other_directions = OtherDirections::by_angle_or_diagonal;
  SegmentLength length = SegmentLength::arc;
  RowsNotMaps rows_not_maps = RowsNotMaps::skip;
  std::string_view list_key{};  // names the list when a row that is not a map fails
};

// One segment row as read. The coordinates are there only when the row has all four
// coordinate keys; each is nothing when its value does not read.
struct SegmentRow {
  bool has_coordinates = false;
  std::optional<double> start_x, start_y, end_x, end_y;
  double length_m = 0.0;  // as stored, negative as 0
  std::string direction;  // trimmed, lower-cased; empty for none (also 0 and false)
  double angle_deg = 0.0;
  std::optional<double> height_m;
  std::string geometry_type = "line";  // "arc" only with a bulge above the tiny
  double arc_bulge_m = 0.0;
  bool start_detached = false;
  bool end_detached = false;
};

SegmentRow read_segment_row(const Json& row);
// "arc" when geometry_type (else geometryType) says so and the bulge is above the tiny;
// "line" otherwise.
std::string segment_geometry_type(const Json& row);

// The unit vector a row given by direction and length runs along, by the rule.
PointXY run_vector(const SegmentRow& row, OtherDirections other_directions);

// The start and end of one row whose chain so far ends at running: a row with all four
// coordinate keys stands where they say (an unreadable start at running, an unreadable end
// at its start); any other row runs from running by its direction and length.
std::pair<PointXY, PointXY> place_segment_row(const SegmentRow& row, const PointXY& running,
                                              OtherDirections other_directions);

// One row of a chain where the chain puts it.
struct PlacedSegment {
  std::size_t position = 0;  // in the stored list
  SegmentRow row;
  PointXY start;
  PointXY end;
  double chord_m = 0.0;   // above 0
  double length_m = 0.0;  // the chord, or the arc's length as the reading asks
};

// The chain: each row placed from the end of the last row kept. Rows that do not move are left
// out, and so are rows whose length is past the doubles' range. Anything but a list is no
// rows.
std::vector<PlacedSegment> place_segment_chain(const Json& rows, const SegmentRowReading& reading);
// Writes where the chain put a row into it: the four coordinates and the length as the
// reading measured it.
void write_placement(Json& row, const PlacedSegment& placed);

// The stored start and end of a row, coordinates that are missing or do not read as 0.
PointXY stored_start(const Json& row);
PointXY stored_end(const Json& row);

// The height of a segment: height_m, the fallback when it does not read; at least 0.1.
double segment_height(const Json& row, double fallback_height_m);

// The family mark: the first non-empty of base_mark, segment_prefix, the default mark and
// "MW", trimmed; when that is blank, "MW" or the default mark as the blank rule says.
std::string segment_base_mark(const Json& row, std::string_view default_mark,
                              BlankBaseMark blank = BlankBaseMark::mw);

// ---- segment marker rows ------------------------------------------------------------

// What a segment chain hosts: openings (OP), practical columns (KP) and practical beams (BP)
// at a ratio along their segment, main columns (K) on a node of it or along it. The member
// keys are also those of the KP, BP and K inputs' defaults maps, which add the settings.
namespace marker_keys {
inline constexpr KeyDescriptor segment_index{.key = "segment_index", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor position_ratio{.key = "position_ratio", .number_default = 0.5, .range = {0, 1}};
// An opening's size and how many.
inline constexpr KeyDescriptor width_m{.key = "width_m", .unit = "m"};
inline constexpr KeyDescriptor height_m{.key = "height_m", .unit = "m"};
inline constexpr KeyDescriptor qty{.key = "qty", .type = KeyType::whole, .number_default = 1};
// A member's: how many, its run and its section.
inline constexpr KeyDescriptor count{.key = "count", .type = KeyType::whole, .number_default = 1};
inline constexpr KeyDescriptor length_m{.key = "length_m", .unit = "m"};
inline constexpr KeyDescriptor width_mm{.key = "width_mm", .type = KeyType::whole, .unit = "mm"};
inline constexpr KeyDescriptor depth_mm{.key = "depth_mm", .type = KeyType::whole, .unit = "mm"};
inline constexpr KeyDescriptor wiremesh{.key = "wiremesh", .type = KeyType::flag};
// The settings of the KP and BP defaults maps.
inline constexpr KeyDescriptor concrete{.key = "concrete", .type = KeyType::text, .text_default = "K225"};
inline constexpr KeyDescriptor main_bar_count{.key = "main_bar_count", .type = KeyType::whole, .number_default = 4};
inline constexpr KeyDescriptor main_dia_mm{
    .key = "main_dia_mm", .type = KeyType::whole, .unit = "mm", .number_default = 8};
inline constexpr KeyDescriptor stirrup_dia_mm{
    .key = "stirrup_dia_mm", .type = KeyType::whole, .unit = "mm", .number_default = 6};
inline constexpr KeyDescriptor stirrup_spacing_mm{
    .key = "stirrup_spacing_mm", .type = KeyType::whole, .unit = "mm", .number_default = 200};
// A main column's axis, plan rotation and host.
inline constexpr KeyDescriptor axis{.key = "axis", .type = KeyType::text, .text_default = "x"};
inline constexpr KeyDescriptor rotation_deg{.key = "rotation_deg", .unit = "deg", .older_names = {"rotationDeg"}};
inline constexpr KeyDescriptor host_mode{.key = "host_mode", .type = KeyType::text, .older_names = {"hostMode"}};
inline constexpr KeyDescriptor node_key{.key = "node_key", .type = KeyType::text, .older_names = {"nodeKey"}};
}  // namespace marker_keys

// ---- finish assignment rows ---------------------------------------------------------

// The finish of one segment of a masonry wall: its skim coat (acian) and its wall finish,
// each on a side and up to a height.
namespace finish_assignment_keys {
inline constexpr KeyDescriptor segment_index{.key = "segment_index", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor acian_enabled{.key = "acian_enabled", .type = KeyType::flag};
inline constexpr KeyDescriptor acian_side{.key = "acian_side", .type = KeyType::text, .text_default = "both"};
inline constexpr KeyDescriptor acian_height_mode{
    .key = "acian_height_mode", .type = KeyType::text, .text_default = "full_wall"};
inline constexpr KeyDescriptor acian_custom_height_m{.key = "acian_custom_height_m", .unit = "m"};
inline constexpr KeyDescriptor acian_coverage_per_bag{.key = "acian_coverage_per_bag", .number_default = 20.0};
inline constexpr KeyDescriptor wall_finish_enabled{.key = "wall_finish_enabled", .type = KeyType::flag};
inline constexpr KeyDescriptor wall_finish_side{
    .key = "wall_finish_side", .type = KeyType::text, .text_default = "side_a"};
inline constexpr KeyDescriptor wall_finish_height_mode{
    .key = "wall_finish_height_mode", .type = KeyType::text, .text_default = "custom_height"};
inline constexpr KeyDescriptor wall_finish_custom_height_m{.key = "wall_finish_custom_height_m", .unit = "m"};
inline constexpr KeyDescriptor wall_finish_template_mark{.key = "wall_finish_template_mark", .type = KeyType::text};
inline constexpr KeyDescriptor wall_finish_material{.key = "wall_finish_material", .type = KeyType::text};
inline constexpr KeyDescriptor wall_finish_size_label{.key = "wall_finish_size_label", .type = KeyType::text};
inline constexpr KeyDescriptor wall_finish_waste{.key = "wall_finish_waste", .unit = "%"};
inline constexpr KeyDescriptor wall_finish_coverage_per_bag{.key = "wall_finish_coverage_per_bag",
                                                            .number_default = 4.0};
}  // namespace finish_assignment_keys

// ---- slab edge rows -----------------------------------------------------------------

// A slab edge is a segment row whose arc is a quadratic curve through a control point.
namespace slab_edge_keys {
inline constexpr KeyDescriptor shape{.key = "shape", .type = KeyType::text, .text_default = "line"};
inline constexpr KeyDescriptor control_x{.key = "control_x", .unit = "m"};
inline constexpr KeyDescriptor control_y{.key = "control_y", .unit = "m"};
}  // namespace slab_edge_keys

// "arc" for "arc" in any case with blanks, else "line".
std::string slab_edge_shape(const Json& row);
// The control point of an arc edge from start to end: as stored (unreadable values as 0);
// the default arc's for a row with neither control key, and by the rule for one at the
// origin.
PointXY slab_edge_control(const Json& row, const PointXY& start, const PointXY& end, ControlAtOrigin at_origin);

// ---- boundary void rows -------------------------------------------------------------

namespace void_keys {
inline constexpr KeyDescriptor shape{.key = "shape", .type = KeyType::text, .text_default = "rect"};
inline constexpr KeyDescriptor center_x{.key = "center_x", .unit = "m"};
inline constexpr KeyDescriptor center_y{.key = "center_y", .unit = "m"};
inline constexpr KeyDescriptor width_m{.key = "width_m", .unit = "m"};   // along x
inline constexpr KeyDescriptor length_m{.key = "length_m", .unit = "m"};  // along y
// A wall-finish void may give its extent up the wall instead of a length.
inline constexpr KeyDescriptor height_m{.key = "height_m", .unit = "m"};
inline constexpr KeyDescriptor radius_m{.key = "radius_m", .unit = "m"};
inline constexpr KeyDescriptor points{.key = "points", .type = KeyType::map};
// A point of a polygon void: a map with x and y, or a list whose first two entries are they.
inline constexpr KeyDescriptor point_x{.key = "x", .unit = "m"};
inline constexpr KeyDescriptor point_y{.key = "y", .unit = "m"};
}  // namespace void_keys

struct VoidRowReading {
  VoidLength length = VoidLength::length_only;
  RepeatedClosingPoint closing_point = RepeatedClosingPoint::dropped_from_three_points;
};

// One void row as read; numbers that do not read are 0, as stored otherwise (negative
// sizes included: the callers clamp them by their own rules).
struct VoidRow {
  std::string shape = "rect";  // "rect", "circle" or "poly"; anything else is "rect"
  PointXY center;              // center_x, center_y
  double width_m = 0.0;
  double length_m = 0.0;
  double radius_m = 0.0;
  std::vector<PointXY> points;  // a polygon void's points; entries that are no point are skipped
};

VoidRow read_void_row(const Json& row, const VoidRowReading& reading = {});
// The shape alone: "circle" or "poly" as stored in any case with blanks, else "rect".
std::string void_shape(const Json& row);
// A polygon void's points alone.
std::vector<PointXY> void_points(const Json& row, RepeatedClosingPoint closing_point =
                                                      RepeatedClosingPoint::dropped_from_three_points);

// ---- grid rows ----------------------------------------------------------------------

// An axis of the footing and column grids: a straight segment between two [x, y] pairs.
namespace axis_keys {
inline constexpr KeyDescriptor start{.key = "start", .type = KeyType::map, .unit = "m"};
inline constexpr KeyDescriptor end{.key = "end", .type = KeyType::map, .unit = "m"};
inline constexpr KeyDescriptor direction{.key = "direction", .type = KeyType::text, .text_default = "right"};
inline constexpr KeyDescriptor length_m{.key = "length_m", .unit = "m"};
inline constexpr KeyDescriptor angle_deg{.key = "angle_deg", .unit = "deg"};
}  // namespace axis_keys

// Where a footing or column row stands on the grid.
namespace grid_node_keys {
inline constexpr KeyDescriptor node_key{.key = "node_key", .type = KeyType::text};
inline constexpr KeyDescriptor node_axes{.key = "node_axes", .type = KeyType::map};
inline constexpr KeyDescriptor center_x{.key = "center_x", .unit = "m"};
inline constexpr KeyDescriptor center_y{.key = "center_y", .unit = "m"};
inline constexpr KeyDescriptor x_index{.key = "x_index", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor y_index{.key = "y_index", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor rotation_deg{.key = "rotation_deg", .unit = "deg", .older_names = {"rotationDeg"}};
}  // namespace grid_node_keys

// The grid sketch's payload, as the footing and column sketches hand it to their forms and
// the forms keep it: the axes, the rows (footings or columns), the selection, the template
// and the summary.
namespace grid_sketch_keys {
inline constexpr KeyDescriptor axis_segments{.key = "axis_segments", .type = KeyType::map};
inline constexpr KeyDescriptor x_axes{.key = "x_axes", .type = KeyType::map, .unit = "m"};
inline constexpr KeyDescriptor y_axes{.key = "y_axes", .type = KeyType::map, .unit = "m"};
inline constexpr KeyDescriptor footings{.key = "footings", .type = KeyType::map};
inline constexpr KeyDescriptor selected_footing_index{
    .key = "selected_footing_index", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor columns{.key = "columns", .type = KeyType::map};
inline constexpr KeyDescriptor selected_column_id{.key = "selected_column_id", .type = KeyType::text};
inline constexpr KeyDescriptor template_props{.key = "template_props", .type = KeyType::map};
inline constexpr KeyDescriptor summary{.key = "summary", .type = KeyType::map};
}  // namespace grid_sketch_keys

struct AxisRow {
  PointXY start;  // [0, 0] when absent
  PointXY end;    // the start when absent
  // The stored direction as text; nothing when absent, null or blank.
  std::optional<std::string> direction;
  // The stored angle; nothing when absent or unreadable.
  std::optional<double> angle_deg;
};

// An [x, y] pair; a missing or unreadable coordinate counts as 0, anything but a list gives
// the fallback.
PointXY read_pair(const Json* value, const PointXY& fallback);
AxisRow read_axis_row(const Json& row);

// The stored value under the key when it is there and not blank (absent, null and texts of
// blanks only are not), else under the first older name that is; nullptr when none is.
// Where an older name stands in only for a blank key, not for an unreadable one.
const Json* given_value(const Json& row, const KeyDescriptor& key);

// The plan rotation of a grid row: rotation_deg, else rotationDeg when the former is blank;
// unreadable or absent as 0.
double read_rotation_deg(const Json& row);
// The row's node_axes: the indexes that read as whole numbers of 0 or more, in order.
std::vector<long long> read_node_axes(const Json& row);
// center_x, center_y; missing or unreadable as 0.
PointXY stored_centre(const Json& row);
// The placement keys of a source row written into a new one as stored: the indexes, the
// node key and the centre (null when the source lacks them) and node_axes (a list, else an
// empty one).
void copy_grid_placement(const Json& source, Json& target);

}  // namespace kalvoro::geometry::rows
