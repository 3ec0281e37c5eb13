#pragma once
// The footing sketch's row model without a window: how footing rows enter the sketch
// (template laid under them, type codes, rotation and direction, placement from axis
// indices or node keys), their numbering per type-code family, the family rules of the
// properties panel, what deleting an axis or dragging one does to the rows, the rows and
// summary handed to the footing form, and the undo stack.
//
// A footing row (`FootingSketchRow`) is a map with the template keys of
// _default_template_props and the placement keys mark, node_key, node_axes, center_x,
// center_y, x_index, y_index and rotation_deg. Rows keep every other key they carry (the
// column sketches add their own), so rows are always copied and merged whole.
//
// A family is the rows whose type code (base_mark, else mark, read by
// _normalize_footing_base_mark) is the same; its last row in list order is its template.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/common/json.h"
#include "core/common/key_descriptor.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::geometry::grid_sketch {

inline constexpr size_t kFootingHistoryLimit = 60;

// The keys of a footing row: the template keys of _default_template_props and the
// placement keys. The column sketches write their rows in this vocabulary too.
namespace footing_row_keys {
inline constexpr KeyDescriptor base_mark{.key = "base_mark", .type = KeyType::text, .text_default = "F-01"};
inline constexpr KeyDescriptor mark{.key = "mark", .type = KeyType::text};
inline constexpr KeyDescriptor floor{.key = "footFloor", .type = KeyType::text, .text_default = "Lantai 1"};
inline constexpr KeyDescriptor qty{.key = "footQty", .type = KeyType::whole, .number_default = 1};
// Read under "direction" where absent.
inline constexpr KeyDescriptor direction{
    .key = "footDirection", .type = KeyType::text, .text_default = "x", .older_names = {"direction"}};
inline constexpr KeyDescriptor concrete{.key = "footConcrete", .type = KeyType::text, .text_default = "K250"};
inline constexpr KeyDescriptor length{.key = "footLength", .unit = "m", .number_default = 2.0};
inline constexpr KeyDescriptor width{.key = "footWidth", .unit = "m", .number_default = 2.0};
inline constexpr KeyDescriptor thick{.key = "footThick", .unit = "m", .number_default = 0.3};
inline constexpr KeyDescriptor form_type{.key = "footFormType", .type = KeyType::text, .text_default = "plywood"};
inline constexpr KeyDescriptor b0_type{.key = "footB0Type", .type = KeyType::text, .text_default = "screed_b0"};
inline constexpr KeyDescriptor b0_thick{.key = "footB0Thick", .unit = "m", .number_default = 0.05};
inline constexpr KeyDescriptor top_x_dia{.key = "foot_d_atas_x", .type = KeyType::whole, .unit = "mm", .number_default = 16};
inline constexpr KeyDescriptor top_x_spacing{.key = "foot_s_atas_x", .type = KeyType::whole, .unit = "mm", .number_default = 150};
inline constexpr KeyDescriptor top_y_dia{.key = "foot_d_atas_y", .type = KeyType::whole, .unit = "mm", .number_default = 16};
inline constexpr KeyDescriptor top_y_spacing{.key = "foot_s_atas_y", .type = KeyType::whole, .unit = "mm", .number_default = 150};
inline constexpr KeyDescriptor bottom_x_dia{.key = "foot_d_bawah_x", .type = KeyType::whole, .unit = "mm", .number_default = 16};
inline constexpr KeyDescriptor bottom_x_spacing{.key = "foot_s_bawah_x", .type = KeyType::whole, .unit = "mm", .number_default = 150};
inline constexpr KeyDescriptor bottom_y_dia{.key = "foot_d_bawah_y", .type = KeyType::whole, .unit = "mm", .number_default = 16};
inline constexpr KeyDescriptor bottom_y_spacing{.key = "foot_s_bawah_y", .type = KeyType::whole, .unit = "mm", .number_default = 150};
// Placement: spelled by rows::grid_node_keys; here an absent index reads 0.
namespace node = rows::grid_node_keys;
inline constexpr KeyDescriptor node_key{.key = node::node_key.key, .type = KeyType::text};
inline constexpr KeyDescriptor node_axes{.key = node::node_axes.key, .type = KeyType::map};
inline constexpr KeyDescriptor center_x{.key = node::center_x.key, .unit = "m"};
inline constexpr KeyDescriptor center_y{.key = node::center_y.key, .unit = "m"};
inline constexpr KeyDescriptor x_index{.key = node::x_index.key, .type = KeyType::whole};
inline constexpr KeyDescriptor y_index{.key = node::y_index.key, .type = KeyType::whole};
inline constexpr KeyDescriptor rotation_deg{
    .key = node::rotation_deg.key, .unit = "deg", .older_names = node::rotation_deg.older_names};

// The template keys in the order _default_template_props writes them, each at its default.
inline constexpr std::array<const KeyDescriptor*, 19> TEMPLATE = {
    &base_mark,    &floor,         &qty,       &direction,     &concrete,     &length,       &width,
    &thick,        &form_type,     &b0_type,   &b0_thick,      &top_x_dia,    &top_x_spacing, &top_y_dia,
    &top_y_spacing, &bottom_x_dia, &bottom_x_spacing, &bottom_y_dia, &bottom_y_spacing};
}  // namespace footing_row_keys

// The keys of the footing sketch's summary (footing_sketch_summary), in its order; the
// column sketches' summaries repeat the axis, node and bounding keys.
namespace footing_summary_keys {
inline constexpr KeyDescriptor x_axis_count{.key = "x_axis_count", .type = KeyType::whole};
inline constexpr KeyDescriptor y_axis_count{.key = "y_axis_count", .type = KeyType::whole};
inline constexpr KeyDescriptor node_count{.key = "node_count", .type = KeyType::whole};
inline constexpr KeyDescriptor footing_count{.key = "footing_count", .type = KeyType::whole};
inline constexpr KeyDescriptor gross_footing_area_m2{.key = "gross_footing_area_m2", .unit = "m2"};
inline constexpr KeyDescriptor bounding_length_m{.key = "bounding_length_m", .unit = "m"};
inline constexpr KeyDescriptor bounding_width_m{.key = "bounding_width_m", .unit = "m"};
}  // namespace footing_summary_keys


// Rows as they enter the sketch: each laid over a copy of the template, with its type
// code (positional "F-0n" when blank), rotation_deg (else rotationDeg), footDirection
// (else direction; from the rotation when neither reads as x or y), whole x_index and
// y_index (-1 when unreadable), node_axes of whole non-negative entries, and, without a
// node key, the node of (x_axes[x_index], y_axes[y_index]) when both indices fall inside
// the given lists; a centre from the node unless the row has one.
Json _normalize_footings(const Json& rows, const Json& template_props, const Json& x_axes = Json::array(),
                         const Json& y_axes = Json::array());

// base_mark, else mark, read as a type code with the fallback index.
std::string _row_base_mark(const Json& row, long long fallback_index);
// Each row's base_mark its type code (own index as fallback) and its mark "{code}-{n}",
// n counting the family's rows in list order from 1.
void _renumber_footings(Json& rows);

// ---- families --------------------------------------------------------------------------

// The indices of the rows of the code's family (the code read with the row count as
// fallback), in list order.
std::vector<int> _group_indices_for_base_mark(const Json& rows, const Json& base_mark);
// The family's last row, -1 when it has none.
int _family_template_index(const Json& rows, const Json& base_mark);
// A copy of the family's last row with base_mark the code; an empty map when none.
Json _family_template_row(const Json& rows, const Json& base_mark);
// The template a row makes: a copy without its placement keys, base_mark its type code
// (row count as fallback) and footDirection normalised with the row's rotation as default.
Json template_from_row(const Json& row, long long row_count);
// footDirection through _normalize_xy_direction, defaulting to "y" when rotation_deg is
// 90 modulo 180.
std::string row_xy_direction(const Json& row);
// The row a footing becomes in the target family: with the family empty, a copy with
// base_mark the target; else the family's template row with the footing's own placement
// keys and rotation, base_mark the target.
Json _reassigned_footing_row(const Json& rows, const Json& source_row, const std::string& target_base_mark);

struct ReassignedFootings {
  Json rows;                 // renumbered
  int index = -1;            // of the moved row
  std::string base_mark;     // the target code
  bool moved = false;        // false when the footing already had the code
};
// Moves the footing at index into the code's family: taken out, made by
// _reassigned_footing_row, put back right after the family's last row (else at the end).
// Nothing for an index that names no row.
std::optional<ReassignedFootings> reassign_footing_base_mark(const Json& rows, int index, const Json& base_mark);

// ---- axis edits ------------------------------------------------------------------------

// The rows when axis `deleted_index` of `axes` goes: every centre resolved against the
// axes as they are and frozen into center_x, center_y and node_key; node_axes lose the
// index and larger ones drop by one; a row that had two or more, the deleted one among
// them, and keeps fewer than two keeps none.
Json remove_axis_from_footings(const Json& rows, const Json& axes, int deleted_index);
// The rows with node_key renewed from their centres resolved against the axes, so a row
// on a dragged node carries the node's current key.
Json renew_footing_node_keys(const Json& rows, const Json& axes);
// The index of a row whose node_key is the key, -1 when none.
int footing_at_node(const Json& rows, const std::string& node_key);

// ---- what the form gets ----------------------------------------------------------------

// Copies with the resolved centre, x_index and y_index from the derived axes (else their
// own), and a positional mark where theirs is blank.
Json _build_payload_footings(const Json& rows, const Json& axes);
// x_axis_count, y_axis_count, node_count, footing_count, gross_footing_area_m2 and the
// size of the normal view's world rectangle as bounding_length_m and bounding_width_m.
Json footing_sketch_summary(const Json& rows, const Json& axes, double min_item_dimension);

// ---- undo ------------------------------------------------------------------------------

// Snapshots of a sketch, oldest first, the oldest dropped beyond the limit; no redo.
class SnapshotHistory {
 public:
  explicit SnapshotHistory(size_t limit = kFootingHistoryLimit) : limit_(limit) {}
  void push(Json snapshot);
  std::optional<Json> pop();
  size_t size() const { return snapshots_.size(); }
  bool empty() const { return snapshots_.empty(); }

 private:
  size_t limit_;
  std::vector<Json> snapshots_;
};

}  // namespace kalvoro::geometry::grid_sketch
