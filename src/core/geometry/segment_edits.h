#pragma once
// The commands of a segment-chain sketch on its whole model: removing segments with every
// marker and finish assignment kept on its own segment, practical beams following their
// hosts' lengths, and node-hosted main columns rebound after the chain changed. Rows are
// those of segment_rows.h; every operation returns new rows.
#include <vector>

#include "core/common/json.h"
#include "core/geometry/segment_chain.h"

namespace kalvoro::geometry::segment {

// The lists of one sketch that name their host segment by index.
struct SketchModel {
  Json segments = Json::array();
  Json openings = Json::array();
  Json practical_columns = Json::array();
  Json practical_beams = Json::array();
  Json main_columns = Json::array();
  Json finish_assignments = Json::array();
};

// Every practical beam on a valid host takes the host's length (1.0 when it has none), at
// least 0.1; one on an invalid host keeps its length.
Json _practical_beams_synced_to_hosts(const Json& practical_beams, const Json& segments);

// Node-hosted main columns after a change of the chain. A column whose point is still a node
// stays there, on its own segment when that meets the node, else on the lowest-numbered one
// that does. A column whose node is gone moves to the nearest free node; with none free it
// becomes segment-hosted on the nearest segment at the nearest ratio, so two columns never
// share a node. Without segments every node-hosted column is dropped.
Json _rebind_node_host_main_columns(const Json& main_columns, const Json& segments);

// Removes the segments (indexes outside the list ignored): the chain closes each gap, the
// markers and the finish assignment of a removed segment go (node-hosted main columns stay
// for the rebinding), later hosts move down; then beams are synced and columns rebound.
SketchModel _remove_segments(const SketchModel& model, const std::vector<int>& indices,
                             double default_height_m = kDefaultHeight);

// The indexes of the rows before a change that the rows after it no longer hold, when a
// change (such as a drag making a segment zero-length) dropped rows and kept the others in
// order: the alignment that leaves the fewest moved endpoints. Ascending; empty when none.
std::vector<int> _dropped_segment_indices(const Json& before, const Json& after);

// The markers and finish assignments after the segments at the indexes were dropped from
// the chain: as a removal renumbers them, the chain itself left as given.
SketchModel _drop_segment_hosts(const SketchModel& model, const std::vector<int>& indices);

}  // namespace kalvoro::geometry::segment
