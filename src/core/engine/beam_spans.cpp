#include "core/engine/beam_spans.h"

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"

namespace kalvoro::engine {

beam_sketch::SupportRowMap beam_sketch_support_rows(const Json& payload, bool tie_beam) {
  beam_sketch::SupportRowMap rows;
  const Json* nodes = find_key(payload, tie_beam ? "tieSketchSupportNodes" : "beamSketchSupportNodes");
  if (!nodes || !nodes->is_array()) return rows;
  for (const Json& node : *nodes) {
    if (!node.is_object()) continue;
    const Json* key = find_key(node, "node_key");
    std::string text = key && !key->is_null() ? trim(to_text(*key, "")) : std::string();
    if (!text.empty()) rows[text] = node;
  }
  return rows;
}

std::vector<SketchSpan> beam_sketch_spans(const Json& payload, bool tie_beam) {
  std::vector<SketchSpan> spans;
  const Json* rows = find_key(payload, tie_beam ? "tieSketchSegments" : "beamSketchSegments");
  if (!rows || !rows->is_array() || rows->empty()) return spans;
  const beam_sketch::SupportRowMap supports = beam_sketch_support_rows(payload, tie_beam);
  for (const Json& row : *rows) {
    if (!row.is_object()) continue;
    SketchSpan span;
    span.row = row;
    const Json* length = find_key(row, "length_m");
    span.axis_length = std::max(0.0, length && !length->is_null() ? to_double(*length, 0.0) : 0.0);
    span.clear_length = tie_beam ? span.axis_length : beam_sketch::_segment_clear_length_m(row, supports);
    spans.push_back(std::move(span));
  }
  return spans;
}

}  // namespace kalvoro::engine
