#pragma once
// The column sketch's row model, headless: how the column form's entries and template
// values become sketch rows in the footing vocabulary (b = footLength, h = footWidth,
// total height = footThick, embedment = footB0Thick), the vertical stack every column
// carries and its synchronisation with the column's size and height, the rebar rule,
// and the rows the sketch hands back to the form (`ColumnSketchItem`).
// Every operation takes maps and lists and returns new ones.
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"
#include "core/geometry/column_stack_rows.h"
#include "core/geometry/footing_sketch_rows.h"

namespace kalvoro::column_sketch {

// The keys of a column sketch row, in the footing vocabulary the grid sketches share (b =
// footLength, h = footWidth, total height = footThick, embedment = footB0Thick); a round
// row holds its diameter in footLength and footWidth. The rebar keys and the stack are the
// stack rows' (column_stack_keys).
namespace column_row_keys {
namespace footing = geometry::grid_sketch::footing_row_keys;
inline constexpr KeyDescriptor column_id{.key = "column_id", .type = KeyType::text};
inline constexpr KeyDescriptor base_mark{.key = footing::base_mark.key, .type = KeyType::text};
inline constexpr KeyDescriptor mark = footing::mark;
inline constexpr KeyDescriptor grid{.key = "grid", .type = KeyType::text};
inline constexpr KeyDescriptor template_name{.key = "template_name", .type = KeyType::text};
inline constexpr KeyDescriptor segments{.key = "segments", .type = KeyType::map};
inline constexpr KeyDescriptor floor{.key = footing::floor.key, .type = KeyType::text, .text_default = "GF"};
inline constexpr KeyDescriptor qty{.key = footing::qty.key, .type = KeyType::whole, .number_default = 1};
inline constexpr KeyDescriptor direction{.key = footing::direction.key, .type = KeyType::text, .text_default = "x"};
inline constexpr KeyDescriptor concrete{.key = footing::concrete.key, .type = KeyType::text, .text_default = "K250"};
inline constexpr KeyDescriptor length{.key = footing::length.key, .unit = "m"};
inline constexpr KeyDescriptor width{.key = footing::width.key, .unit = "m"};
inline constexpr KeyDescriptor thick{.key = footing::thick.key, .unit = "m", .number_default = 3.0};
inline constexpr KeyDescriptor b0_thick{.key = footing::b0_thick.key, .unit = "m"};
inline constexpr KeyDescriptor item_shape{.key = "itemShape", .type = KeyType::text, .text_default = "rect"};
// Also read under the item's key (column_item_keys::custom_profile).
inline constexpr KeyDescriptor custom_profile{
    .key = "custom_profile", .type = KeyType::map, .older_names = {"customProfile"}};
inline constexpr KeyDescriptor rotation_deg = footing::rotation_deg;
inline constexpr KeyDescriptor x_index = footing::x_index;
inline constexpr KeyDescriptor y_index = footing::y_index;
inline constexpr KeyDescriptor node_key = footing::node_key;
inline constexpr KeyDescriptor node_axes = footing::node_axes;
}  // namespace column_row_keys

// The keys of a ColumnSketchItem, which are the column form's: the form's entries and
// template values come into the sketch under them, and the items go back under them.
namespace column_item_keys {
inline constexpr KeyDescriptor column_id = column_row_keys::column_id;
inline constexpr KeyDescriptor base_mark{.key = "colBaseMark", .type = KeyType::text};
inline constexpr KeyDescriptor mark{.key = "colMark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "colFloor", .type = KeyType::text, .text_default = "GF"};
inline constexpr KeyDescriptor grid{.key = "colGrid", .type = KeyType::text};
inline constexpr KeyDescriptor qty{.key = "colQty", .type = KeyType::whole, .number_default = 1};
inline constexpr KeyDescriptor direction{.key = "colDirection", .type = KeyType::text, .text_default = "x"};
inline constexpr KeyDescriptor concrete{.key = "colConcrete", .type = KeyType::text, .text_default = "K250"};
inline constexpr KeyDescriptor embed_depth{.key = "colEmbedDepth", .unit = "m"};
inline constexpr KeyDescriptor width{.key = column_stack_keys::width, .unit = "m", .number_default = 0.4};
inline constexpr KeyDescriptor depth{.key = column_stack_keys::depth, .unit = "m", .number_default = 0.4};
inline constexpr KeyDescriptor total_height{.key = "total_height", .unit = "m", .number_default = 3.0};
inline constexpr KeyDescriptor x_index = column_row_keys::x_index;
inline constexpr KeyDescriptor y_index = column_row_keys::y_index;
inline constexpr KeyDescriptor node_key = column_row_keys::node_key;
inline constexpr KeyDescriptor node_axes = column_row_keys::node_axes;
inline constexpr KeyDescriptor center_x = geometry::grid_sketch::footing_row_keys::center_x;
inline constexpr KeyDescriptor center_y = geometry::grid_sketch::footing_row_keys::center_y;
inline constexpr KeyDescriptor rotation_deg = column_row_keys::rotation_deg;
inline constexpr KeyDescriptor template_name{
    .key = column_row_keys::template_name.key, .type = KeyType::text, .text_default = "K1", .older_names = {"colType"}};
inline constexpr KeyDescriptor item_shape = column_row_keys::item_shape;
inline constexpr KeyDescriptor custom_profile{.key = "colCustomProfile", .type = KeyType::map};
// The stack of the form's payload, read when a row has no segments.
inline constexpr KeyDescriptor stack_segments{.key = "colSegments", .type = KeyType::map};
inline constexpr KeyDescriptor segments{
    .key = column_row_keys::segments.key, .type = KeyType::map, .older_names = {stack_segments.key}};
// The template's own: the size and height of a column in the form's vocabulary.
inline constexpr KeyDescriptor template_width{.key = "colWidth", .unit = "m", .number_default = 0.4};
inline constexpr KeyDescriptor template_depth{.key = "colDepth", .unit = "m", .number_default = 0.4};
inline constexpr KeyDescriptor template_total_height{.key = "colTotalHeight", .unit = "m", .number_default = 3.0};
}  // namespace column_item_keys

// The keys of the column sketches' summary (column_sketch_summary and the round sketch's
// round_column_sketch_summary), in its order; the round summary has no custom count.
namespace column_summary_keys {
namespace footing = geometry::grid_sketch::footing_summary_keys;
inline constexpr KeyDescriptor x_axis_count = footing::x_axis_count;
inline constexpr KeyDescriptor y_axis_count = footing::y_axis_count;
inline constexpr KeyDescriptor node_count = footing::node_count;
inline constexpr KeyDescriptor column_count{.key = "column_count", .type = KeyType::whole};
inline constexpr KeyDescriptor custom_profile_count{.key = "custom_profile_count", .type = KeyType::whole};
inline constexpr KeyDescriptor gross_column_area_m2{.key = "gross_column_area_m2", .unit = "m2"};
inline constexpr KeyDescriptor total_height_m{.key = "total_height_m", .unit = "m"};
inline constexpr KeyDescriptor bounding_length_m = footing::bounding_length_m;
inline constexpr KeyDescriptor bounding_width_m = footing::bounding_width_m;
}  // namespace column_summary_keys

// The column form's single-level keys: a payload without a stack holds its column under
// them, and a new stack's first level is seeded from the form's defaults entry under them.
// The defaults are the form's shipped ones, which a seed takes for a key the entry lacks.
namespace column_level_keys {
inline constexpr KeyDescriptor height{.key = "colHeight", .unit = "m", .number_default = 3.0};
inline constexpr KeyDescriptor width = column_item_keys::template_width;
inline constexpr KeyDescriptor depth = column_item_keys::template_depth;
inline constexpr KeyDescriptor main_bar{.key = "colMainBar", .type = KeyType::whole, .number_default = 8};
inline constexpr KeyDescriptor main_dia{
    .key = "colMainDia", .type = KeyType::whole, .unit = "mm", .number_default = 16};
inline constexpr KeyDescriptor support_tie_dia{
    .key = "colSupportTieDia", .type = KeyType::whole, .unit = "mm", .number_default = 10};
inline constexpr KeyDescriptor support_tie_space{
    .key = "colSupportTieSpace", .type = KeyType::whole, .unit = "mm", .number_default = 100};
inline constexpr KeyDescriptor mid_tie_dia{
    .key = "colMidTieDia", .type = KeyType::whole, .unit = "mm", .number_default = 10};
inline constexpr KeyDescriptor mid_tie_space{
    .key = "colMidTieSpace", .type = KeyType::whole, .unit = "mm", .number_default = 150};
inline constexpr KeyDescriptor hook_dia{
    .key = "colHookDia", .type = KeyType::whole, .unit = "mm", .number_default = 10};
inline constexpr KeyDescriptor hook_count_x{.key = "colHookCountX", .type = KeyType::whole};
inline constexpr KeyDescriptor hook_count_y{.key = "colHookCountY", .type = KeyType::whole};
inline constexpr KeyDescriptor hook_support_space{
    .key = "colHookSupportSpace", .type = KeyType::whole, .unit = "mm", .number_default = 100};
inline constexpr KeyDescriptor hook_mid_space{
    .key = "colHookMidSpace", .type = KeyType::whole, .unit = "mm", .number_default = 150};
}  // namespace column_level_keys


// The eleven rebar keys of a column row and of each stack level, in order.
const std::vector<std::string>& rebar_keys();

// The rebar rule: the value read with _safe_int, the key's default when unreadable or
// absent, raised to the key's floor (main_bar 8 / at least 4, main_dia 16 / 8, ...).
long long _rebar_value(const Json& source, const std::string& key);

// Degrees reduced into (-180, 180]: 270 -> -90, -180 -> 180, 540 -> 180.
double _normalize_rotation_deg(const Json& value, double default_value = 0.0);
// "90°" for a whole angle, else one decimal ("12.3°").
std::string _format_rotation_label(const Json& value);
// Metres to millimetres and back; no value, zero or unreadable give 0.0, signs stay.
double _m_to_mm_value(const Json& value);
double _mm_to_m_value(const Json& value);

// The column template defaults in the form's vocabulary.
Json _default_column_template_props();
// Form-vocabulary props laid over the defaults and mapped to the internal template; the
// internal size, floor and grade keys of an earlier payload's template stand in for form
// keys that are absent.
Json _to_internal_template_props(const Json& props);

// Column entries (form vocabulary or earlier payload rows) to sketch rows, renumbered.
Json _normalize_column_rows(const Json& rows);
// Gives every row its family's type code and the mark "{code}-{n}" in row order.
void _renumber_column_rows(Json& rows);

struct StackGeometry {
  double width = 0.4;
  double depth = 0.4;
  double total_height = 3.0;
  std::string from_level;
  std::string to_level;
  Json defaults = Json::object();  // where a generated level takes its rebar values
};

// The stack fitted to the column: every level takes b and h, the top level takes up
// the difference to the total height (never below 0.1 m); blank end levels are filled.
Json _sync_segments_from_geometry(const Json& segments, const StackGeometry& geometry);
// The height and end-level part of that fitting, shared with the round stacks: on a stack
// of at least one level, a single level takes the total height, else the top level takes
// up the difference (never below 0.1 m); blank end levels take from_level and to_level.
void _fit_stack_levels(Json& levels, double total_height, const std::string& from_level, const std::string& to_level);
Json _apply_rebar_props_to_segments(const Json& segments, const Json& source);
bool _segments_have_uniform_rebar(const Json& segments);
Json _clone_segments(const Json& segments);
// A row's stack re-fitted to its current size; the row's rebar values are written into
// every level when forced or when the previous stack was uniform.
Json _sync_row_segments(const Json& row, const Json& previous_segments, bool force_rebar_sync = false);

// One column as the sketch hands it to the column form.
struct ColumnSketchItem {
  std::string column_id;
  std::string colBaseMark;
  std::string colMark;
  std::string colFloor = "GF";
  std::string colGrid;
  long long colQty = 1;
  std::string colDirection = "x";
  std::string colConcrete = "K250";
  double colEmbedDepth = 0.0;
  double width = 0.4;
  double depth = 0.4;
  double total_height = 3.0;
  std::optional<long long> x_index;
  std::optional<long long> y_index;
  Json node_key = nullptr;
  Json node_axes = Json::array();
  double center_x = 0.0;
  double center_y = 0.0;
  double rotation_deg = 0.0;
  std::string template_name = "K1";
  std::string itemShape = "rect";
  Json colCustomProfile = nullptr;  // CustomProfileRecord map or null
  Json rebar = Json::object();      // the eleven rebar keys of the lowest level
  Json segments = Json::array();

  Json to_json() const;
};

// The payload entry of a sketch row at 0-based position index. The centre is the one
// the canvas resolves for the column; x_index and y_index are matched against the
// derived axis positions within 0.0001 m.
ColumnSketchItem build_column_sketch_item(const Json& row, long long index, double center_x, double center_y,
                                          const std::vector<double>& x_axes, const std::vector<double>& y_axes);

}  // namespace kalvoro::column_sketch
