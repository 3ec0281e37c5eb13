/*
 * Turns the sketch rows stored in a beam or tie beam payload into spans with lengths in metres. A
 * map of support rows by node key is built first, then the segment rows are walked in stored order
 * and each is measured against that map. The tie_beam flag selects both the payload keys and the
 * way of measuring, so it must match the payload.
 */
#include "core/engine/beam_spans.h"

#include <algorithm>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/engine/beam_payload.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::engine {

namespace {

beam_sketch::SupportRowMap support_rows(const Json* nodes) {
  beam_sketch::SupportRowMap rows;
  if (!nodes || !nodes->is_array()) return rows;
  for (const Json& node : *nodes) {
    if (!node.is_object()) continue;
    const Json* key = find_key(node, beam_sketch::support_node_keys::node_key.key);
    // An absent, null or blank key ends as empty text and the row is dropped; trimming files " N1
    // " and "N1" as one node.
    std::string text = key && !key->is_null() ? trim(to_text(*key, "")) : std::string();
    if (!text.empty()) rows[text] = node;
  }
  return rows;
}

double axis_length(const Json& row) {
  const Json* length = find_key(row, geometry::rows::segment_keys::length_m.key);
  // With 0.0 as the first argument, std::max turns a NaN into 0 as well as a negative length.
  return std::max(0.0, _safe_float(length));
}

const Json* stored_rows(const Json& payload, std::string_view key) {
  const Json* rows = find_key(payload, key);
  return rows && rows->is_array() && !rows->empty() ? rows : nullptr;
}

}  // namespace

beam_sketch::SupportRowMap beam_sketch_support_rows(const Json& payload, bool tie_beam) {
  const KeyDescriptor& nodes = tie_beam ? tie_beam_keys::sketch_support_nodes : beam_keys::sketch_support_nodes;
  return support_rows(find_key(payload, nodes.key));
}

std::vector<double> beam_sketch_clear_lengths(const Json* segments, const Json* support_nodes, bool tie_beam) {
  std::vector<double> lengths;
  if (!segments || !segments->is_array() || segments->empty()) return lengths;
  // A tie beam's spans are measured on their axis and need no support rows.
  const beam_sketch::SupportRowMap supports = tie_beam ? beam_sketch::SupportRowMap{} : support_rows(support_nodes);
  for (const Json& row : *segments) {
    // Skipped entries leave no placeholder, so a result index can differ from the row index;
    // beam_sketch_spans skips alike, which keeps both lists aligned.
    if (!row.is_object()) continue;
    lengths.push_back(tie_beam ? axis_length(row) : beam_sketch::_segment_clear_length_m(row, supports));
  }
  return lengths;
}

std::vector<SketchSpan> beam_sketch_spans(const Json& payload, bool tie_beam) {
  std::vector<SketchSpan> spans;
  const Json* rows = stored_rows(payload, (tie_beam ? tie_beam_keys::sketch_segments : beam_keys::sketch_segments).key);
  if (!rows) return spans;
  const beam_sketch::SupportRowMap supports = beam_sketch_support_rows(payload, tie_beam);
  for (const Json& row : *rows) {
    if (!row.is_object()) continue;
    SketchSpan span;
    span.row = row;
    span.axis_length = axis_length(row);
    span.clear_length = tie_beam ? span.axis_length : beam_sketch::_segment_clear_length_m(row, supports);
    spans.push_back(std::move(span));
  }
  return spans;
}

}  // namespace kalvoro::engine
