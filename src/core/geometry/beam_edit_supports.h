#pragma once
// The beam workspace's span edits on its whole model: the rows and the support-props table
// together, so that every support follows the edit as the workspace keeps it. Each edit
// takes the rows edit of beam_span_edits.h or the decision of beam_trim_extend.h and then
// moves, stores or drops support entries through beam_support_topology.h, ending with the
// table's clean-up. The dialog records the undo step before calling them.
//
// Where a trimmed or extended end comes to rest inside the other span, a child-beam anchor
// is stored there, and the end is put on the anchor's own point (its host chord at the
// ratio, rounded to 0.01 m, as the clean-up keys it) rather than on the exact crossing: end
// and anchor then share one node key, so the node carries the anchor's props instead of
// showing as a missing support a few millimetres beside it.
#include <string>
#include <string_view>

#include "core/common/json.h"
#include "core/geometry/beam_span_edits.h"
#include "core/geometry/beam_support_topology.h"
#include "core/geometry/beam_trim_extend.h"

namespace kalvoro::beam_sketch {

// Removes the entry at the key when it is an anchor and no span end lies there any more.
void _drop_orphan_anchor_support(const Json& rows, SupportPropsTable& table, std::string_view node_key);

// Moves one end (trim and extend); an anchor left orphaned at the old key goes, and the
// table is cleaned up. Returns the new key, "" for an invalid index.
std::string _relocate_single_endpoint(Json& rows, SupportPropsTable& table, int index, std::string_view endpoint,
                                      double x, double y, bool connect, double default_height_m);

// What a connect did: the end's new key and whether a child-beam anchor was stored on the
// target (its mark's support order changed).
struct ConnectResult {
  std::string node_key;
  bool anchor_stored = false;
};

// Connects the end onto the target span at (x, y): onto an existing node as it is; else,
// when the point lies inside the target (0.001 < ratio < 0.999), onto a child-beam anchor
// made of beam_props (support type "beam") at the anchor's point; else at (x, y).
ConnectResult _connect_segment_endpoint_to_target(Json& rows, SupportPropsTable& table, int index,
                                                  std::string_view endpoint, int target_index, double x, double y,
                                                  const Json& beam_props, double default_height_m);

// An accepted Extend or Trim applied to the model: the node to select and whether the other
// span gained an anchor.
ConnectResult _apply_extend_plan(Json& rows, SupportPropsTable& table, int source_index, int target_index,
                                 const ExtendPlan& plan, const Json& beam_props, double default_height_m);
// A line plan moves the chosen end onto the cutter; a circle plan turns the source into the
// kept arc, attached at both ends, with an anchor on the cutter at each of its two points
// where no node lay before. The node to select is the arc's end.
ConnectResult _apply_trim_plan(Json& rows, SupportPropsTable& table, int source_index, int target_index,
                               const TrimPlan& plan, const Json& beam_props, double default_height_m);

// A stretch: supports stay with their nodes (cleaned up). Returns the end's key.
std::string _stretch_endpoint(Json& rows, SupportPropsTable& table, int index, std::string_view endpoint, double x,
                              double y, bool connect, double default_height_m);

// The span edit of the prompt's values. A straight span is edited as
// _apply_segment_edit_geometry_rows says and its supports stay with their nodes; an arc or a
// circle keeps its form (_apply_curved_segment_edit_rows) and carries the support of the
// moved end along when no other span end is left at the old node. Only this span moves.
std::string _apply_segment_edit(Json& rows, SupportPropsTable& table, int index, std::string_view endpoint,
                                const SpanEditValues& values, double default_height_m);

// A circle's new radius, the supports at its two ends moving with them.
void _set_circle_radius(Json& rows, SupportPropsTable& table, int index, double radius_m, double default_height_m);

// The snapshot table after moving span `index` by (dx, dy): anchors hosted on it shift with
// it; entries at its old ends go to its new ends; the rest keep their keys. Entries meeting
// at one key merge, the later coming in.
SupportPropsTable _translate_support_props_for_segment_move(const SupportPropsTable& snapshot, int index,
                                                            std::string_view old_start_key,
                                                            std::string_view new_start_key,
                                                            std::string_view old_end_key, std::string_view new_end_key,
                                                            double dx, double dy);
// A Move drag's update: rows and table rebuilt from the snapshots taken at "begin".
void _apply_segment_move_from_snapshot(Json& rows, SupportPropsTable& table, int index, double origin_x,
                                       double origin_y, double target_x, double target_y, const Json& rows_snapshot,
                                       const SupportPropsTable& support_snapshot, double default_height_m);

}  // namespace kalvoro::beam_sketch
