#pragma once
// Arc and fillet on a segment-chain sketch model: a segment bowed into a circular arc (or
// straightened again), and a corner where two straight segments meet end to start rounded
// by a tangent arc inserted between them. Each returns the whole model with the chain
// normalised, practical beams following their hosts and node-hosted main columns rebound,
// every marker and finish assignment kept on its own segment.
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/geometry/segment_chain.h"
#include "core/geometry/segment_edits.h"

namespace kalvoro::geometry::segment {

// The bulge offered for a segment: its own when it is an arc, else 0.18 of its length held
// between 0.2 and 2.5 m.
double _suggested_arc_bulge_m(const Json& row);
// The segment as an arc of the bulge, or a line when the bulge is below kMinimumBulge; the
// endpoints stay and no other segment moves. An index outside the list changes nothing.
SketchModel _apply_arc_to_segment(const SketchModel& model, int segment_index, double bulge_m,
                                  double default_height_m = kDefaultHeight);

// The segment endpoints at the node, in segment order, a start before an end; empty for a
// blank key or one that does not parse.
std::vector<EndpointRef> _fillet_connections(const Json& segments, std::string_view node_key);

// The corner a fillet would round: the segment ending at the node and the one starting
// there, or the refusal the user is shown.
struct FilletCorner {
  int first = -1;   // ends at the node
  int second = -1;  // starts there
  std::string refusal;
};
FilletCorner _fillet_corner(const Json& segments, std::string_view node_key);

struct FilletResult {
  std::string refusal;  // empty when the fillet was made
  SketchModel model;
  int arc_index = -1;
};
// The corner rounded with the radius: the two segments trimmed to the tangent points and the
// arc inserted between them (appended at the end for the closing corner of a closed chain),
// its family the first segment's, else the second's, else the fallback mark.
FilletResult _fillet_corner_with_radius(const SketchModel& model, std::string_view node_key, const FilletCorner& corner,
                                        double radius_m, std::string_view fallback_mark,
                                        double default_height_m = kDefaultHeight);

}  // namespace kalvoro::geometry::segment
