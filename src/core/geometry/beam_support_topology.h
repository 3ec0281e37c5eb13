#pragma once
// The support-node model of the beam workspace without its widgets: the support order of a
// mark's chain with its child-beam anchors, the applied and missing states, the clean-up of
// the support-props table after span edits, the merging of two support records, splitting
// spans at a point or an anchor, keeping anchors on their hosts through splits and joins,
// and deleting a support node with the join of the spans in line there.
//
// Rows are the workspace's span rows (a Json array of BeamSegmentRow maps); the table maps
// a node key to a SupportProps record. Two kinds of entry live in it: a node support, kept
// only while some span end lies at its key, and an anchor (kind "anchor"), a child-beam node
// inside a host span given by host_segment_index and host_ratio and keyed at its point,
// which is the host's chord at that ratio rounded to 0.01 m.
//
// Anchors on a host that is neither horizontal nor vertical: the 0.01 m rounding can put
// the anchor's point up to about 7 mm off the chord, beyond the tolerances of the point
// tests below. Wherever the topology needs the anchor on its host (a column applied at the
// anchor, re-hosting after a join) it takes the anchor's projection on the chord instead
// of the rounded point, and span ends that rest on the anchor follow it there, so applied
// props are never dropped by the clean-up.
//
// Table order is key order; where two entries meet at one key the later one comes in as
// the incoming side of the merge.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/beam_sketch_geometry.h"
#include "core/geometry/tie_beam_marks.h"

namespace kalvoro::beam_sketch {

using SupportPropsTable = std::map<std::string, Json>;

// ---- tolerances, metres unless stated -----------------------------------------------

// A point lies on a span when it is this close to the chord, at a ratio within this much
// beyond either end (splits, anchors for a point).
inline constexpr double kPointOnSpanTolerance = 0.001;
// The same test when anchors are re-hosted after a join.
inline constexpr double kRebindOnSpanTolerance = 0.0001;
// A point is away from the span's ends when its ratio lies strictly inside this margin.
inline constexpr double kEndRatioMargin = 0.001;
// An anchor coincides with a split point within this ratio difference.
inline constexpr double kCoincidentAnchorRatio = 0.0001;
// A chord is degenerate at or below this squared length, m².
inline constexpr double kDegenerateChordSquared = 1e-9;
// Two arms at a node are in line when each is longer than this ...
inline constexpr double kInLineArmMinimum = 1e-6;
// ... and the absolute cross product of the arms is at most this, m², with a negative dot.
inline constexpr double kInLineCrossTolerance = 0.0001;
// Decimals of an anchor made from a projection, and of an anchor's stored point.
inline constexpr int kProjectionDecimals = 4;
inline constexpr int kAnchorPointDecimals = 2;
// The smallest ratio divisor of the anchor rebalancing after a split.
inline constexpr double kMinimumSplitRatio = 1e-6;

// ---- records -------------------------------------------------------------------------

// A point on a span: its ratio along the chord (0 at the start) and its coordinates.
struct SpanAnchor {
  int segment_index = -1;
  double x = 0.0;
  double y = 0.0;
  double ratio = 0.5;
};

// One end of a span: "start" or "end".
struct SpanEnd {
  int segment_index = -1;
  std::string endpoint;
  bool operator==(const SpanEnd&) const = default;
};

// ---- entries ---------------------------------------------------------------------------

// kind reads "anchor" (trimmed, any case).
bool _is_anchor_support(const Json& props);
// The anchor's point: host start + (end - start) x host_ratio (clamped, 0.5 when
// unreadable), each coordinate rounded to 0.01 m; none when the host index names no span.
// An anchor without a host index uses its stored x and y. Non-anchors have no point.
std::optional<Point> _anchor_support_point(const Json& rows, const Json& props);
// The same point on the chord, not rounded.
std::optional<Point> _anchor_chord_point(const Json& rows, const Json& props);

// The combined record (incoming over existing, both normalised with the default support):
// the type is incoming's; the diameter at least 100; a round column takes its diameter as
// width and depth on axis "x"; a column type loses the anchor fields, "beam" keeps them.
// An empty side gives the other side normalised; both empty give an empty record.
Json _merge_support_props(const Json& existing, const Json& incoming);
// Merges incoming into the entry at the key.
void _merge_into_table(SupportPropsTable& table, const std::string& key, const Json& incoming);

// ---- nodes of the spans ------------------------------------------------------------------

// The span's start and end keys; empty for a bad index.
std::set<std::string> _segment_endpoint_keys(const Json& rows, long long index);
// Every span end's key.
std::set<std::string> _model_node_keys(const Json& rows);
// The span ends at the key in index order, "start" before "end".
std::vector<SpanEnd> _matching_endpoints_for_node(const Json& rows, std::string_view node_key);
// An anchor with a point, or a node support at a span end.
bool _is_live_support_entry(const Json& rows, const std::set<std::string>& model_keys, const std::string& key,
                            const Json& props);

// Rebuilds the table: anchors with a point re-keyed at it (their x and y set to it), anchors
// without one dropped, node supports kept only at span ends.
void _cleanup_support_node_props(const Json& rows, SupportPropsTable& table);

// ---- order, states and the canvas maps -------------------------------------------------

// The tie layer's order of the given spans, with each anchor hosted on a kept span met at
// the span's start distance + length x host ratio, under its table key with kind "anchor".
std::vector<SupportOrderEntry> _support_order_for_segment_indexes(const Json& rows, const SupportPropsTable& table,
                                                                  const std::vector<int>& indexes);
// "S-" and the key's position from 1 in the order; a key not in it is its own label.
std::string _support_label_for_node(const std::vector<SupportOrderEntry>& order, std::string_view node_key);
// "applied" for the order's nodes that have an entry, "missing" for the others.
std::map<std::string, std::string> _active_support_node_state_map(const std::vector<SupportOrderEntry>& order,
                                                                  const SupportPropsTable& table);
// Every live entry's support type by alias (fallback "column"), under its key.
std::map<std::string, std::string> _active_support_node_type_map(const Json& rows, const SupportPropsTable& table);
// Every live entry's support_type, width_mm and depth_mm (a round column its diameter
// twice), diameter_mm and axis; an anchor under the key of its point.
std::map<std::string, Json> _active_support_node_props_map(const Json& rows, const SupportPropsTable& table);
// Every anchor with a point: table key -> {x, y}.
std::map<std::string, Json> _active_virtual_support_nodes(const Json& rows, const SupportPropsTable& table);

// ---- points on spans ---------------------------------------------------------------------

// The projection of (x, y) on the row's chord, also for arcs and circles: none for a
// degenerate chord, a ratio beyond [-tolerance, 1 + tolerance] or a projection farther than
// the tolerance; else the clamped ratio and the projection.
std::optional<SpanAnchor> _point_on_segment(const Json& row, double x, double y,
                                            double tolerance = kPointOnSpanTolerance);
// The anchor of (x, y) on the span: the projection rounded to 4 decimals with the unrounded
// ratio; none for a bad index or a point off the span.
std::optional<SpanAnchor> _anchor_for_segment_point(const Json& rows, long long index, double x, double y);
// The anchor at offset_mm from the span's start ("start") or end (any other reference),
// the offset clamped to the span's length in whole millimetres; the point at 4 decimals.
std::optional<SpanAnchor> _anchor_from_segment_offset(const Json& rows, long long index, std::string_view reference,
                                                      long long offset_mm);

// ---- splits ------------------------------------------------------------------------------

// Splits the span at the anchor into two straight halves joined there (the outer detached
// flags kept), normalises the rows and re-hosts the anchors. Returns the index of the half
// that starts at the split node and its key. Near an end (ratio <= 0.001 or >= 0.999, or
// the anchor's key being an end's key) nothing changes and that end's key is returned with
// the span's index; a bad index gives (-1, "").
std::pair<int, std::string> _split_segment_at_anchor(Json& rows, SupportPropsTable& table, const SpanAnchor& anchor,
                                                     double default_height_m);
// Re-hosts the anchors after span `index` was split at `ratio` with split node `split_key`:
// later hosts raised by one, anchors of the split span moved to the half that holds them,
// one at the split point dropped; every anchor re-keyed at its point.
void _rebalance_anchor_support_props_after_split(const Json& rows, SupportPropsTable& table, int index, double ratio,
                                                 const std::string& split_key);
// Splits every span passing through (x, y) away from its ends at its own projection,
// highest index first. Returns the split key of the lowest index, else the point's key.
std::string _split_segments_at_point(Json& rows, SupportPropsTable& table, double x, double y,
                                     double default_height_m);
// Splits at the point and merges the props, without anchor fields, into the entry there.
// Returns that key.
std::string _apply_column_support_at_point(Json& rows, SupportPropsTable& table, double x, double y,
                                           const Json& props, double default_height_m);
// Stores props as an anchor at the anchor's point (merged into any entry there); returns
// the key.
std::string _store_anchor_support_node(SupportPropsTable& table, const SpanAnchor& anchor, const Json& props);
// Moves the entry at old_key (both trimmed) into the entry at new_key.
void _move_support_node_key(SupportPropsTable& table, std::string_view old_key, std::string_view new_key);

// ---- applying props and child-beam nodes -------------------------------------------------

// Applies the props to the node at the key and returns the key that carries them now. A
// column type is applied at the node's point (an anchor's projection on its host) with the
// spans through it split there; "beam" is merged into the node's entry, keeping an
// anchor's fields. The table is cleaned up.
std::string _apply_support_props_to_node(Json& rows, SupportPropsTable& table, std::string_view node_key,
                                         const Json& props, double default_height_m);

// What the child-beam prompt opens with for a span and a click ratio.
struct ChildBeamPromptDefaults {
  long long max_distance_mm = 0;
  std::string reference = "start";
  long long distance_mm = 0;
};
// The span's length in whole millimetres; the start offset at the click ratio and the end
// offset, the end chosen only when strictly nearer.
ChildBeamPromptDefaults _child_beam_prompt_defaults(double length_m, double click_ratio);

// The result of a child-beam node insertion: the node to select, "" for a bad span.
struct ChildBeamInsertion {
  std::string node_key;
  bool stored = false;  // false when the offset named an end node
};
// Removes the span's anchors that no span end uses yet, then stores the beam props as an
// anchor at the offset (at an end node nothing is stored) and cleans up the table. The key
// is the anchor's key at its rounded point, or the end node's.
ChildBeamInsertion _insert_child_beam_anchor(Json& rows, SupportPropsTable& table, long long index,
                                             std::string_view reference, long long offset_mm, const Json& beam_props);

// ---- deleting a node and joining spans ---------------------------------------------------

// The row's other endpoint than the given one: x, y and its detached flag.
struct OtherEndpoint {
  double x = 0.0;
  double y = 0.0;
  bool detached = false;
};
OtherEndpoint _other_endpoint_data(const Json& row, std::string_view endpoint);
// Different spans of one mark leaving the node in opposite directions along one line.
bool _can_merge_segments_at_node(const Json& rows, std::string_view node_key, const SpanEnd& first,
                                 const SpanEnd& second, std::string_view current_mark);
// Joins the pair into one straight span at the lower index (its row and fields kept), running
// between the two far ends; true when it joined.
bool _merge_segment_pair_at_node(Json& rows, std::string_view node_key, const SpanEnd& first, const SpanEnd& second,
                                 std::string_view current_mark, double default_height_m);
// Joins every pair that can be joined at the node, then re-hosts the anchors.
void _merge_segments_at_node(Json& rows, SupportPropsTable& table, std::string_view node_key,
                             std::string_view current_mark, double default_height_m);
// Re-hosts each anchor at its stored point on the first span holding it away from its
// ends (0.1 mm), dropping those no span holds.
void _rebind_anchor_support_hosts(const Json& rows, SupportPropsTable& table);
// Removes the entry; a node support also joins the spans in line at its node. The table is
// cleaned up. False (and nothing changed) when the key has no entry.
bool _delete_support_node(Json& rows, SupportPropsTable& table, std::string_view node_key,
                          std::string_view current_mark, double default_height_m);

}  // namespace kalvoro::beam_sketch
