#pragma once
// The rules of the wall and retaining-wall sketch without a widget: the two wall types,
// the template props new segments take, the segment rows and their marks, drawing and
// editing a segment, the panel's reading of its fields and the values it shows, the
// summary and the payload the sketch hands to its form.
//
// Rows and props are Json maps (WallSegmentRow, WallTemplateProps); every operation works
// on copies and keeps keys it does not handle. Metres, y up, degrees counter-clockwise;
// bar diameters and spacings in whole millimetres. A value "counts" when it is present and
// neither null, blank nor zero; otherwise the next source of its chain is taken. The one
// exception is a B0 thickness: a stored 0 is a choice the user made (no working floor)
// and stays 0, so only a missing or unreadable B0 takes the next source.
#include <cstddef>
#include <optional>
#include <string>
#include <span>
#include <string_view>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"
#include "core/geometry/polygon_ops.h"

namespace kalvoro::geometry::wall_sketch {

inline constexpr std::size_t kWallHistoryLimit = 60;
inline constexpr double kMinimumDrawLengthM = 0.1;

// One segment: the geometry keys of a SegmentRow, every template key with the row's own
// value, and its element mark.
using WallSegmentRow = Json;
// The data defaults of new segments: the keys of _default_wall_template_props.
using WallTemplateProps = Json;

// The keys of a wall segment row beside those of its chain (rows::segment_keys, base_mark
// and height_m among them): the mark, the data and the bars. A row's bars go into the item
// keys of the same names (core/engine cannot be reached from here, so the form checks that
// the names still agree).
namespace wall_row_keys {
inline constexpr KeyDescriptor mark{.key = "mark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "floor", .type = KeyType::text};
inline constexpr KeyDescriptor grid{.key = "grid", .type = KeyType::text};
inline constexpr KeyDescriptor qty{.key = "qty", .type = KeyType::whole, .number_default = 1};
inline constexpr KeyDescriptor concrete{.key = "concrete", .type = KeyType::text};
// A wall's.
inline constexpr KeyDescriptor thick_m{.key = "thick_m", .unit = "m"};
inline constexpr KeyDescriptor embed_depth{.key = "wallEmbedDepth", .unit = "m"};
inline constexpr KeyDescriptor wall_layer2_enabled{.key = "wallLayer2Enabled", .type = KeyType::flag};
// A retaining wall's.
inline constexpr KeyDescriptor base_width_m{.key = "base_width_m", .unit = "m"};
inline constexpr KeyDescriptor stem_thick_m{.key = "stem_thick_m", .unit = "m"};
inline constexpr KeyDescriptor b0_thick_m{.key = "b0_thick_m", .unit = "m"};
inline constexpr KeyDescriptor ret_form_type{.key = "retFormType", .type = KeyType::text};
inline constexpr KeyDescriptor ret_b0_type{.key = "retB0Type", .type = KeyType::text};
inline constexpr KeyDescriptor ret_layer2_enabled{.key = "retLayer2Enabled", .type = KeyType::flag};
}  // namespace wall_row_keys

// The payload the sketch hands to its form (_wall_sketch_payload), in its order; the form
// keeps it as its sketch and opens the next sketch from it.
namespace wall_sketch_keys {
inline constexpr KeyDescriptor wall_type{.key = "wall_type", .type = KeyType::text, .text_default = "wall"};
inline constexpr KeyDescriptor segments{.key = "segments", .type = KeyType::map};
inline constexpr KeyDescriptor selected_segment_index{
    .key = "selected_segment_index", .type = KeyType::whole, .number_default = -1};
inline constexpr KeyDescriptor selected_node_key{.key = "selected_node_key", .type = KeyType::text};
inline constexpr KeyDescriptor template_props{.key = "template_props", .type = KeyType::map};
inline constexpr KeyDescriptor summary{.key = "summary", .type = KeyType::map};
}  // namespace wall_sketch_keys

// A bar key of the rows and the template, its fallback in whole mm, and whether it is a
// spacing (held to at least 50 mm).
struct BarKey {
  std::string_view key;
  long long fallback;
  bool spacing;
};

namespace wall_row_keys {
// The heel's distribution bars: the bottom ones, when a row does not give them, follow the
// top ones.
inline constexpr BarKey heel_dist_top_dia{"ret_h_d_bg_atas", 10, false};
inline constexpr BarKey heel_dist_top_spacing{"ret_h_s_bg_atas", 200, true};
inline constexpr BarKey heel_dist_bottom_dia{"ret_h_d_bg_bawah", 10, false};
inline constexpr BarKey heel_dist_bottom_spacing{"ret_h_s_bg_bawah", 200, true};

// Each layer: the vertical diameter and spacing, then the horizontal ones.
inline constexpr BarKey wall_bars[] = {
    {"wall_d_vert_l1", 10, false}, {"wall_s_vert_l1", 200, true}, {"wall_d_hor_l1", 10, false},
    {"wall_s_hor_l1", 200, true},  {"wall_d_vert_l2", 10, false}, {"wall_s_vert_l2", 200, true},
    {"wall_d_hor_l2", 10, false},  {"wall_s_hor_l2", 200, true},
};
inline constexpr BarKey retwall_stem_bars[] = {
    {"ret_d_vert_l1", 13, false}, {"ret_s_vert_l1", 150, true}, {"ret_d_hor_l1", 13, false},
    {"ret_s_hor_l1", 200, true},  {"ret_d_vert_l2", 13, false}, {"ret_s_vert_l2", 150, true},
    {"ret_d_hor_l2", 10, false},  {"ret_s_hor_l2", 200, true},
};
// The main bars top and bottom, then the top distribution bars; the bottom distribution
// bars are settled after them.
inline constexpr BarKey retwall_heel_bars[] = {
    {"ret_h_d_ut_atas", 16, false},  {"ret_h_s_ut_atas", 150, true}, {"ret_h_d_ut_bawah", 13, false},
    {"ret_h_s_ut_bawah", 150, true}, heel_dist_top_dia,              heel_dist_top_spacing,
};
}  // namespace wall_row_keys

// The eight wall bars; the eight stem bars and the six heel bars of a retaining wall.
std::span<const BarKey> wall_bar_keys();
std::span<const BarKey> retwall_stem_bar_keys();
std::span<const BarKey> retwall_heel_bar_keys();

// Present and neither null, blank nor zero (a numeric text of 0 counts as zero).
bool _value_counts(const Json* value);

// "retwall" for "retwall" in any case with blanks around it, "wall" for anything else.
std::string _normalize_wall_type(const Json& value);
std::string _wall_type_label(std::string_view wall_type);       // "Wall" / "RetWall"
std::string _default_base_mark(std::string_view wall_type);     // "W-01" / "RW-01"

WallTemplateProps _default_wall_template_props(std::string_view wall_type);
// The type's defaults overlaid with every key of the given props.
WallTemplateProps _initial_template_props(std::string_view wall_type, const Json& given);

// "{base}-{sequence}": a blank base gives "W-01", a sequence below 1 gives 1.
std::string _compose_wall_mark(std::string_view base_mark, long long sequence);
// Every row's mark from its base mark (blank: the template's, then "W-01") and its
// position among the rows of that base mark.
Json _renumber_wall_marks(Json rows, const WallTemplateProps& template_props);
// Laid out as a chain (rows without points continue from the last end), zero-length rows
// dropped, every row the template overlaid with its own keys and its data settled, marks
// renumbered.
Json _normalize_wall_segments(const Json& rows, const WallTemplateProps& template_props,
                              std::string_view wall_type);

// The start of the next segment: the selected node when it reads as a point, else the end
// of the last row, else the origin.
PointXY _current_start_point(const Json& rows, const std::string& selected_node_key);

// What the Draw group says: direction ("right", "left", "up", "down", "by_angle"; anything
// else counts as right), length in mm, angle in degrees (read only for "by_angle").
struct DrawParams {
  std::string direction = "right";
  double length_mm = 1000.0;
  double angle_deg = 0.0;
};
// The panel's props with the segment's points, length, direction and angle; not normalised.
WallSegmentRow _new_wall_segment_row(const Json& rows, const std::string& selected_node_key,
                                     const DrawParams& draw, const Json& props);
// The row at the index keeps its start and takes the new length along its own direction;
// the other rows stay where they are. Not normalised; an index outside the rows changes
// nothing.
Json _with_segment_length(const Json& rows, int index, double length_m);
// The length shown when asking for a new one: the row's, else 0.1 m.
double _segment_length_m(const Json& rows, int index);

// The panel's fields as read (texts, combo values, metres, whole millimetres) settled by
// the type's rules: blanks and zeros take the template's value, then the fixed fallback.
Json _settle_panel_props(const Json& raw, const WallTemplateProps& template_props,
                         std::string_view wall_type);

// What the panel shows for props (a row or the template): mark, floor, qty, grid,
// concrete, length_text (empty for no length), draw_length_mm (only for a length),
// direction (a Draw entry), angle_deg, the sizes in whole mm (height_mm, thick_mm,
// embed_mm, base_width_mm, stem_thick_mm, b0_thick_mm), form types, the layer-2 switch of
// the type and every bar value.
Json _panel_values(const Json& props, const WallTemplateProps& template_props, std::string_view wall_type);

// wall_type, segment_count, total_length, bounding_length_m, bounding_width_m and, with
// rows, mark (the mark text trimmed, else the template's base mark, else "").
Json _wall_sketch_summary(const Json& rows, std::string_view wall_type, const std::string& mark_text,
                          const WallTemplateProps& template_props);
// The six keys handed to the form; the rows freshly renumbered. An empty node key stays
// an empty text, none gives null.
Json _wall_sketch_payload(std::string_view wall_type, const Json& rows, int selected_segment_index,
                          const std::optional<std::string>& selected_node_key,
                          const WallTemplateProps& template_props, const std::string& mark_text);

}  // namespace kalvoro::geometry::wall_sketch
