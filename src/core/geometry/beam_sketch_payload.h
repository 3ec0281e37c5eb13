#pragma once
// What the beam workspace hands to its form: the payload of the current mark (header and
// bar keys, every span, the support nodes, the per-mark records and the summary of the
// current mark's chain), and the element payload that computes one span on its own for the
// properties list. Headless, so the keys, their order and every number are table-tested
// without a window.
//
// Lengths are metres, support sizes, diameters and spacings whole millimetres. Support
// tables map node keys to SupportProps (beam_sketch_rows.h).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/tie_beam_marks.h"

namespace kalvoro::beam_sketch {

// The twelve bar keys of a beam mark in payload order: the four counts (support top and
// bottom, mid-span top and bottom), the four bar diameters, the two stirrup diameters and
// the two stirrup spacings.
const std::vector<std::string>& beam_bar_keys();

// The header of the payload from the current mark and its normalised BeamMarkProps:
// beam_mark, beam_floor, beam_grid, beam_concrete ("K250" when empty), beam_width_m and
// beam_height_m (at least 0.1), beam_qty (at least 1), beam_slab_thick_m (at least 0) and the
// twelve bar keys, counts as they stand (0 included).
Json _beam_payload_header(std::string_view mark, const Json& props);

// The rows of the table with their sizes resolved (a round column its diameter twice), by
// key, as the clear-length rule reads them.
SupportRowMap _support_rows_by_key(const std::map<std::string, Json>& support_props);

// Anchor points by table key, for the anchors whose host still exists.
using AnchorPoints = std::map<std::string, std::pair<double, double>>;

// One SupportNodeRow per table entry, in ascending key order; an anchor with a point keeps
// its anchor keys, one without is written as a plain node.
Json _beam_support_node_rows(const std::map<std::string, Json>& support_props, const AnchorPoints& anchors = {});

// "S-1" .. "S-n".
std::vector<std::string> _support_marks(size_t count);

// The summary of the current mark's chain: the header values under their camelCase names,
// span count, total and clear lengths, the support marks of the order and the nodes of the
// order that have no support props.
Json _beam_sketch_summary(const Json& header, const Json& rows, const std::vector<int>& indexes,
                          const std::vector<SupportOrderEntry>& order,
                          const std::map<std::string, Json>& support_props);

struct BeamPayloadInput {
  Json header = Json::object();  // as _beam_payload_header gives it
  Json segments = Json::array();
  std::vector<int> current_indexes;  // the current mark's spans, in list order
  std::vector<SupportOrderEntry> support_order;
  std::map<std::string, Json> support_props;
  AnchorPoints anchor_points;
  std::vector<std::string> committed_marks;
  std::map<std::string, Json> mark_props_map;
  long long selected_segment_index = -1;
  std::string selected_node_key;
};

// The whole payload, keys in order: the header, segments, support_nodes, active_segments,
// committed_marks (sorted), mark_props_map (ascending mark), selected_segment_index,
// selected_node_key and summary. The input's rows and records move into the payload.
Json _beam_sketch_payload(BeamPayloadInput input);

// The tie-beam workspace's payload from its beam payload: beam_slab_thick_m and the twelve
// beam bar keys leave the top level; beam_qty is followed by tie_b0_thick_m, tie_form_type
// ("batako" when empty), tie_b0_type ("screed_b0" when empty) and the twelve tie bar keys in
// zone order (diameters 13 and stirrups 10 when none), all from the current mark's props;
// main_columns and active_main_columns (empty) and main_column_defaults come before the
// summary, whose header values follow the top level and which adds tieB0ThickM, tieFormType
// and tieB0Type (beamSlabThickM stays).
Json _tie_beam_sketch_payload(const Json& beam_payload, const Json& props, const Json& main_column_defaults);

// The beam element payload of one span for the properties list: its code, the mark's
// normalised props and its clear length, under the keys the beam calculation reads.
Json _beam_properties_payload(std::string_view code, const Json& row, const Json& props, double clear_length_m);

}  // namespace kalvoro::beam_sketch
