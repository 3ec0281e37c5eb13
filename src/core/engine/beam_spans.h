#pragma once
// The spans of a beam or tie beam drawn in its sketch, read from the payload's stored
// segment and support rows. The calculation details each span on its own length and the
// per-span reports split the result by the same spans, so both read them here.
#include <vector>

#include "core/common/json.h"
#include "core/geometry/beam_sketch_rows.h"

namespace kalvoro::engine {

// One stored span.
struct SketchSpan {
  Json row = Json::object();  // copy of the stored segment row
  double axis_length = 0.0;   // m, length_m floored at 0
  // m, between the support faces of its end nodes (a node without a support row deducts
  // nothing); a tie beam's spans are measured on their axis.
  double clear_length = 0.0;
};

// The spans of beamSketchSegments (tieSketchSegments for a tie beam) in stored order,
// entries that are not maps skipped; none when the payload carries no rows.
std::vector<SketchSpan> beam_sketch_spans(const Json& payload, bool tie_beam);

// The detailing length of each span of the stored segment rows (clear_length above), rows
// that are not maps skipped; segments and support_nodes are the stored lists, nullptr
// when absent.
std::vector<double> beam_sketch_clear_lengths(const Json* segments, const Json* support_nodes, bool tie_beam);

// The support rows of beamSketchSupportNodes (tieSketchSupportNodes) by trimmed node key;
// a later row with the same key wins.
beam_sketch::SupportRowMap beam_sketch_support_rows(const Json& payload, bool tie_beam);

}  // namespace kalvoro::engine
