/*
 * Keeps a table of beam support records in step with the rows of beam spans they stand on. Columns
 * live at span ends, so applying one cuts the spans that pass through its point, while an anchor
 * stays inside a host span, held by row index and a 0 to 1 ratio along the chord. Rows and table
 * are edited in place and share those indexes, so a split or join must be followed by renumbering
 * or rebinding the anchors. Edits that apply, insert or delete a support finish with a cleanup
 * that refiles anchors under their current point and drops records without a place.
 */
#include "core/geometry/beam_support_topology.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/beam_sketch_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::beam_sketch {
namespace seg = geometry::rows::segment_keys;
namespace nk = support_node_keys;
namespace {


// Returns a pointer into the array, so it goes stale once rows is inserted into, erased from or
// reassigned. Callers that edit rows copy what they need first.
const Json* row_at(const Json& rows, long long index) {
  if (!rows.is_array() || index < 0 || index >= static_cast<long long>(rows.size())) return nullptr;
  return &rows[static_cast<size_t>(index)];
}

// A coordinate that cannot be read counts as 0.0, so a row without its points still yields a node
// key, that of the origin.
double coordinate(const Json& row, std::string_view key) { return _safe_float(_member(row, key), 0.0); }
Point start_of(const Json& row) { return {coordinate(row, seg::start_x.key), coordinate(row, seg::start_y.key)}; }
Point end_of(const Json& row) { return {coordinate(row, seg::end_x.key), coordinate(row, seg::end_y.key)}; }
std::string key_of(Point point) { return _node_key(point.x, point.y); }

// Turns the InvalidInputError of a malformed key into an empty result; other exceptions still pass
// through.
std::optional<Point> parse_key(std::string_view key) {
  try {
    const auto [x, y] = _parse_node_key(trim(key));
    return Point{x, y};
  } catch (const InvalidInputError&) {
    return std::nullopt;
  }
}

// The finite test comes first because std::clamp would hand a NaN straight back. An infinite ratio
// also becomes 0.5, not 1.0.
double clamp_ratio(double ratio) { return std::clamp(std::isfinite(ratio) ? ratio : 0.5, 0.0, 1.0); }
double host_ratio_of(const Json& props) { return clamp_ratio(_safe_float(_member(props, nk::host_ratio.key), 0.5)); }

std::optional<long long> host_index_of(const Json& props) {
  const std::optional<double> value = _read_real(_member(props, nk::host_segment_index.key));
  // Casting a NaN or an infinity to an integer is undefined, so such values count as having no
  // host.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  // Fractions are cut toward zero, so 2.9 gives row 2.
  return static_cast<long long>(std::trunc(*value));
}

// The exact complement of the two margin tests in _split_segment_at_anchor: a ratio right on the
// margin counts as the end.
bool away_from_ends(double ratio) { return ratio > kEndRatioMargin && ratio < 1.0 - kEndRatioMargin; }

Point along(Point start, Point end, double ratio) {
  return {start.x + (end.x - start.x) * ratio, start.y + (end.y - start.y) * ratio};
}

// The ratio of the projection of (x, y) on the row's chord, unclamped; none for a
// degenerate chord.
std::optional<double> chord_ratio(const Json& row, double x, double y) {
  const Point start = start_of(row);
  const Point end = end_of(row);
  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  const double length_squared = dx * dx + dy * dy;
  // Written as a negated greater-than so that a NaN length, which fails every comparison, is also
  // treated as degenerate.
  if (!(length_squared > kDegenerateChordSquared)) return std::nullopt;
  // For a chord from (0, 0) to (4, 0), the point (1, 2) gives 4 / 16 = 0.25 and the point (6, 0)
  // gives 1.5, past the end.
  return ((x - start.x) * dx + (y - start.y) * dy) / length_squared;
}

Point rounded(Point point, int decimals) {
  return {round_half_even(point.x, decimals), round_half_even(point.y, decimals)};
}

// The point of an anchor and whether it came from its host.
struct AnchorPlace {
  Point point;
  bool on_host = false;
};

// The host decides the place when an index can be read; the stored x and y serve only anchors
// without one. A host index outside the rows gives no place at all, even if x and y are present,
// and that is how cleanup comes to drop such an anchor.
std::optional<AnchorPlace> anchor_place(const Json& rows, const Json& props) {
  if (!_is_anchor_support(props)) return std::nullopt;
  const std::optional<long long> host = host_index_of(props);
  if (!host) {
    const std::optional<double> x = _read_real(_member(props, nk::x.key));
    const std::optional<double> y = _read_real(_member(props, nk::y.key));
    if (!x || !y) return std::nullopt;
    return AnchorPlace{{*x, *y}, false};
  }
  const Json* row = row_at(rows, *host);
  if (!row) return std::nullopt;
  return AnchorPlace{along(start_of(*row), end_of(*row), host_ratio_of(props)), true};
}

// Length, direction and angle are derived from the points, so they are rewritten together with
// them. From (0, 0) to (3, 4) the length is 5 and the angle about 53.13 degrees.
void set_span_points(Json& row, Point start, Point end) {
  row[seg::start_x.key] = start.x;
  row[seg::start_y.key] = start.y;
  row[seg::end_x.key] = end.x;
  row[seg::end_y.key] = end.y;
  row[seg::length_m.key] = std::hypot(end.x - start.x, end.y - start.y);
  row[seg::direction.key] = _segment_direction_from_points(start.x, start.y, end.x, end.y);
  row[seg::angle_deg.key] = std::atan2(end.y - start.y, end.x - start.x) * 180.0 / std::numbers::pi;
}

// Writes just the two coordinates and leaves length, direction and angle as they were; the caller
// normalizes the rows afterwards. Any endpoint text other than "start" means the end.
void set_endpoint(Json& row, const std::string& endpoint, Point point) {
  const bool start = endpoint == "start";
  row[start ? seg::start_x.key : seg::end_x.key] = point.x;
  row[start ? seg::start_y.key : seg::end_y.key] = point.y;
}

Json without_anchor_fields(const Json& props) {
  Json out = props.is_object() ? props : Json::object();
  for (const KeyDescriptor* field : nk::ANCHOR_KEYS) out.erase(field->key);
  return out;
}

bool is_empty_record(const Json& props) { return !props.is_object() || props.empty(); }

}  // namespace

// ---- entries ---------------------------------------------------------------------------

bool _is_anchor_support(const Json& props) {
  const Json* kind = _member(props, nk::kind.key);
  // Case and surrounding blanks do not matter, so " Anchor " counts as an anchor too.
  return kind && ascii_lower(trim(to_text(*kind))) == "anchor";
}

// Gives the unrounded place, which _merge_segments_at_node needs to find the anchor again on a
// diagonal chord.
std::optional<Point> _anchor_chord_point(const Json& rows, const Json& props) {
  const std::optional<AnchorPlace> place = anchor_place(rows, props);
  if (!place) return std::nullopt;
  return place->point;
}

// Rounds a place computed from the host, but returns stored coordinates untouched. Node keys for
// hosted anchors are built from this rounded point.
std::optional<Point> _anchor_support_point(const Json& rows, const Json& props) {
  const std::optional<AnchorPlace> place = anchor_place(rows, props);
  if (!place) return std::nullopt;
  return place->on_host ? rounded(place->point, kAnchorPointDecimals) : place->point;
}

// Combines two records for the same node, with incoming taking precedence key by key. The diameter
// and anchor steps at the end run only when both records carry data; a lone record is just
// normalized.
Json _merge_support_props(const Json& existing, const Json& incoming) {
  const bool existing_empty = is_empty_record(existing);
  const bool incoming_empty = is_empty_record(incoming);
  if (existing_empty && incoming_empty) return Json::object();
  if (existing_empty) return _normalize_support_props_value(incoming);
  if (incoming_empty) return _normalize_support_props_value(existing);

  Json merged = _normalize_support_props_value(existing);
  const Json coming = _normalize_support_props_value(incoming);
  // Both sides are normalized before this overlay, so keys are compared in the same form. A key
  // found only in existing survives.
  for (auto it = coming.begin(); it != coming.end(); ++it) merged[it.key()] = it.value();

  // The diameter comes from diameter_mm, then from width_mm, then from 300.
  double diameter = _read_real(_member(merged, nk::diameter_mm.key))
                        .value_or(_read_real(_member(merged, nk::width_mm.key)).value_or(300.0));
  // Truncated to whole millimetres and held to at least 100: 250.9 becomes 250 and 80 becomes 100.
  const int whole_diameter = static_cast<int>(std::max(100.0, std::trunc(diameter)));
  merged[nk::diameter_mm.key] = whole_diameter;
  // Relies on normalization leaving a string under the type key, because get throws on a null or
  // any other kind of value.
  const std::string type = merged[nk::support_type.key].get<std::string>();
  // A round section has one size, so width and depth follow the diameter and the axis is fixed at
  // "x".
  if (_support_uses_round_diameter(type)) {
    merged[nk::width_mm.key] = whole_diameter;
    merged[nk::depth_mm.key] = whole_diameter;
    merged[nk::axis.key] = "x";
  }
  // A column stands on a span end, not on a host. Without this, a column merged onto an anchor
  // record would keep the anchor's kind and host and go on being treated as an anchor.
  if (_support_is_column_like(type)) merged = without_anchor_fields(merged);
  return merged;
}

// Two records that reach the same key are combined, not replaced, so callers that rebuild a table
// lose neither when nodes coincide. An empty result adds no entry.
void _merge_into_table(SupportPropsTable& table, const std::string& key, const Json& incoming) {
  const auto found = table.find(key);
  Json merged = _merge_support_props(found == table.end() ? Json() : found->second, incoming);
  if (is_empty_record(merged)) return;
  table[key] = std::move(merged);
}

// ---- nodes of the spans ------------------------------------------------------------------

std::set<std::string> _segment_endpoint_keys(const Json& rows, long long index) {
  const Json* row = row_at(rows, index);
  if (!row) return {};
  // The set holds one key instead of two when both ends fall on the same node key.
  return {key_of(start_of(*row)), key_of(end_of(*row))};
}

std::set<std::string> _model_node_keys(const Json& rows) {
  std::set<std::string> keys;
  if (!rows.is_array()) return keys;
  for (const Json& row : rows) {
    keys.insert(key_of(start_of(row)));
    keys.insert(key_of(end_of(row)));
  }
  return keys;
}

std::vector<SpanEnd> _matching_endpoints_for_node(const Json& rows, std::string_view node_key) {
  std::vector<SpanEnd> ends;
  const std::string key = trim(node_key);
  if (key.empty() || !rows.is_array()) return ends;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The two ends are tested separately, so a span with both ends on the node is listed twice,
    // start first.
    if (key_of(start_of(rows[i])) == key) ends.push_back({static_cast<int>(i), "start"});
    if (key_of(end_of(rows[i])) == key) ends.push_back({static_cast<int>(i), "end"});
  }
  return ends;
}

bool _is_live_support_entry(const Json& rows, const std::set<std::string>& model_keys, const std::string& key,
                            const Json& props) {
  // An anchor needs no span end at its key; it is live as long as its place can be worked out.
  // Other supports need a span end there.
  if (_is_anchor_support(props)) return _anchor_support_point(rows, props).has_value();
  return model_keys.count(key) > 0;
}

// Recomputes each anchor from its host, so anchors follow a span whose points have changed.
// Anchors that lose their place and other supports with no span end at their key are dropped.
void _cleanup_support_node_props(const Json& rows, SupportPropsTable& table) {
  const std::set<std::string> model_keys = _model_node_keys(rows);
  // Built aside because keys may change on the way. Anchors that land on the same key are merged,
  // with the one visited later taking precedence.
  SupportPropsTable kept;
  for (const auto& [key, props] : table) {
    if (_is_anchor_support(props)) {
      const std::optional<Point> point = _anchor_support_point(rows, props);
      if (!point) continue;
      Json anchor = props;
      anchor[nk::x.key] = point->x;
      anchor[nk::y.key] = point->y;
      _merge_into_table(kept, key_of(*point), anchor);
    } else if (model_keys.count(key)) {
      _merge_into_table(kept, key, props);
    }
  }
  table = std::move(kept);
}

// ---- order, states and the canvas maps -------------------------------------------------

std::vector<SupportOrderEntry> _support_order_for_segment_indexes(const Json& rows, const SupportPropsTable& table,
                                                                  const std::vector<int>& indexes) {
  std::map<long long, std::vector<SpanInnerNode>> anchors_by_host;
  for (const auto& [key, props] : table) {
    if (!_is_anchor_support(props)) continue;
    const std::optional<long long> host = host_index_of(props);
    // An anchor held only by its own coordinates belongs to no span, so it cannot take a place in
    // the order.
    if (!host) continue;
    const std::optional<Point> point = _anchor_support_point(rows, props);
    if (!point) continue;
    anchors_by_host[*host].push_back({key, point->x, point->y, host_ratio_of(props), "anchor"});
  }
  // Passes the anchors on as a lookup by row index, and a span without anchors answers with an
  // empty list.
  return _support_order_for_segment_indexes(rows, indexes, [&anchors_by_host](int index) {
    const auto found = anchors_by_host.find(index);
    return found == anchors_by_host.end() ? std::vector<SpanInnerNode>() : found->second;
  });
}

std::string _support_label_for_node(const std::vector<SupportOrderEntry>& order, std::string_view node_key) {
  for (size_t i = 0; i < order.size(); ++i) {
    // Labels are positions counted from 1, so the first entry is "S-1" and labels shift when the
    // order changes. A node that is not in the order keeps its key as label.
    if (order[i].node.value(nk::node_key.key, std::string()) == node_key) return "S-" + std::to_string(i + 1);
  }
  return std::string(node_key);
}

std::map<std::string, std::string> _active_support_node_state_map(const std::vector<SupportOrderEntry>& order,
                                                                  const SupportPropsTable& table) {
  std::map<std::string, std::string> states;
  for (const SupportOrderEntry& entry : order) {
    const std::string key = entry.node.value(support_node_keys::node_key.key, std::string());
    // Takes just the nodes in the order, so a table record for a node outside it gets no state.
    states[key] = table.count(key) ? "applied" : "missing";
  }
  return states;
}

std::map<std::string, std::string> _active_support_node_type_map(const Json& rows, const SupportPropsTable& table) {
  std::map<std::string, std::string> types;
  const std::set<std::string> model_keys = _model_node_keys(rows);
  for (const auto& [key, props] : table) {
    if (key.empty() || !_is_live_support_entry(rows, model_keys, key, props)) continue;
    const Json* type = _member(props, nk::support_type.key);
    // A record without a type is passed on as null, with "column" as the fallback.
    types[key] = _normalize_support_type_value(type ? *type : Json(), "column");
  }
  return types;
}

std::map<std::string, Json> _active_support_node_props_map(const Json& rows, const SupportPropsTable& table) {
  std::map<std::string, Json> out;
  const std::set<std::string> model_keys = _model_node_keys(rows);
  for (const auto& [key, props] : table) {
    if (key.empty() || !_is_live_support_entry(rows, model_keys, key, props)) continue;
    Json row = _support_node_row(key, props);
    // The key of the map already names the node, so the row does not repeat it.
    row.erase(support_node_keys::node_key.key);
    const std::optional<Point> point = _anchor_support_point(rows, props);
    // An anchor is filed under the key of its current point, which may differ from its table key
    // if the host moved since the last cleanup. Other supports have no anchor point and keep their
    // own key.
    out[point ? key_of(*point) : key] = std::move(row);
  }
  return out;
}

std::map<std::string, Json> _active_virtual_support_nodes(const Json& rows, const SupportPropsTable& table) {
  std::map<std::string, Json> out;
  for (const auto& [key, props] : table) {
    if (key.empty()) continue;
    // Supports that are not anchors give no point here, so the result holds anchors alone, under
    // their table keys.
    if (const std::optional<Point> point = _anchor_support_point(rows, props))
      out[key] = Json{{"x", point->x}, {"y", point->y}};
  }
  return out;
}

// ---- points on spans ---------------------------------------------------------------------

std::optional<SpanAnchor> _point_on_segment(const Json& row, double x, double y, double tolerance) {
  std::optional<double> ratio = chord_ratio(row, x, y);
  // The tolerance here is slack on the ratio, so its length grows with the span; the distance test
  // below cuts that back. On a chord 4 long with tolerance 0.01, a point at ratio 1.01 passes
  // here, is clamped to the end, lies 0.04 away and is rejected. The negated tests reject NaN as
  // well.
  if (!ratio || !(*ratio >= -tolerance && *ratio <= 1.0 + tolerance)) return std::nullopt;
  const double clamped = std::clamp(*ratio, 0.0, 1.0);
  const Point projection = along(start_of(row), end_of(row), clamped);
  if (!(std::hypot(x - projection.x, y - projection.y) <= tolerance)) return std::nullopt;
  // The row alone does not tell its index, so -1 stands in until the caller sets it.
  return SpanAnchor{-1, projection.x, projection.y, clamped};
}

std::optional<SpanAnchor> _anchor_for_segment_point(const Json& rows, long long index, double x, double y) {
  const Json* row = row_at(rows, index);
  if (!row) return std::nullopt;
  std::optional<SpanAnchor> on = _point_on_segment(*row, x, y);
  if (!on) return std::nullopt;
  // Only the point is rounded; the ratio stays exact, so later splits work from the true place on
  // the chord.
  const Point point = rounded({on->x, on->y}, kProjectionDecimals);
  return SpanAnchor{static_cast<int>(index), point.x, point.y, on->ratio};
}

// Places a point at a whole-millimetre offset from one end. On a 4.0 m span, 1000 mm from "end"
// becomes 3000 mm from the start and a ratio of 0.75. Any reference other than "start" is measured
// from the end.
std::optional<SpanAnchor> _anchor_from_segment_offset(const Json& rows, long long index, std::string_view reference,
                                                      long long offset_mm) {
  const Json* row = row_at(rows, index);
  if (!row) return std::nullopt;
  // Uses the length stored in the row, not the distance between its points. The floor of zero also
  // keeps the bounds of the clamp below in order.
  const double length_m = std::max(0.0, coordinate(*row, seg::length_m.key));
  const long long length_mm = static_cast<long long>(round_half_even(length_m * 1000.0, 0));
  const long long offset = std::clamp(offset_mm, 0LL, length_mm);
  const bool from_start = ascii_lower(trim(reference)) == "start";
  const long long start_offset = from_start ? offset : length_mm - offset;
  const double ratio = length_mm > 0 ? std::clamp(static_cast<double>(start_offset) / length_mm, 0.0, 1.0) : 0.0;
  const Point point = rounded(along(start_of(*row), end_of(*row), ratio), kProjectionDecimals);
  return SpanAnchor{static_cast<int>(index), point.x, point.y, ratio};
}

// ---- splits ------------------------------------------------------------------------------

std::pair<int, std::string> _split_segment_at_anchor(Json& rows, SupportPropsTable& table, const SpanAnchor& anchor,
                                                     double default_height_m) {
  const Json* row = row_at(rows, anchor.segment_index);
  if (!row) return {-1, ""};
  const int index = anchor.segment_index;
  // Copied by value because the row is overwritten and the array grows further down.
  const Point start = start_of(*row);
  const Point end = end_of(*row);
  // With a non-finite point the start stands in, which makes the split key equal the start key, so
  // no cut is made.
  const Point point = std::isfinite(anchor.x) && std::isfinite(anchor.y) ? Point{anchor.x, anchor.y} : start;
  const double ratio = clamp_ratio(anchor.ratio);
  const std::string start_key = key_of(start);
  const std::string end_key = key_of(end);
  const std::string split_key = key_of(point);
  // A cut this close to an end, or one that shares its node key, would leave a sliver with both
  // ends on one node. The existing end is returned instead, and rows and table stay as they are.
  if (ratio <= kEndRatioMargin || split_key == start_key) return {index, start_key};
  if (ratio >= 1.0 - kEndRatioMargin || split_key == end_key) return {index, end_key};

  const Json straight = _linearize_segment_row(*row);
  Json first = straight;
  set_span_points(first, start, point);
  // Both halves copy the whole row, so the outer ends keep their detached flags; only the new
  // joint is marked as attached on both sides.
  first[seg::end_detached.key] = false;
  Json second = straight;
  set_span_points(second, point, end);
  second[seg::start_detached.key] = false;
  rows[static_cast<size_t>(index)] = std::move(first);
  // Every later row moves up by one here, so anchor host indexes are wrong until the rebalance
  // below.
  rows.insert(rows.begin() + index + 1, std::move(second));
  rows = _normalize_beam_segments(rows, default_height_m);
  // Runs after the rows are final, because it computes anchor points from the new halves.
  _rebalance_anchor_support_props_after_split(rows, table, index, ratio, split_key);
  // The index returned is that of the second half, the one that starts at the cut.
  return {index + 1, split_key};
}

// Maps anchors from the numbering before a split to the rows after it. With row 1 cut at 0.4, an
// anchor on row 3 moves to row 4, one at 0.2 on row 1 becomes 0.2 / 0.4 = 0.5 of the first half,
// and one at 0.7 becomes 0.3 / 0.6 = 0.5 of row 2.
void _rebalance_anchor_support_props_after_split(const Json& rows, SupportPropsTable& table, int index, double ratio,
                                                 const std::string& split_key) {
  if (table.empty()) return;
  SupportPropsTable rebuilt;
  for (const auto& [key, props] : table) {
    if (!_is_anchor_support(props)) {
      _merge_into_table(rebuilt, key, props);
      continue;
    }
    Json anchor = props;
    if (const std::optional<long long> host = host_index_of(props)) {
      const double q = host_ratio_of(props);
      if (*host > index) {
        anchor[nk::host_segment_index.key] = *host + 1;
      } else if (*host == index) {
        // An anchor at the cut is dropped, since that place is now a real end of both halves.
        if (key == split_key || std::fabs(q - ratio) <= kCoincidentAnchorRatio) continue;
        if (q < ratio) {
          // The lower bound on the divisor prevents division by a vanishing ratio when the cut
          // lies very near an end.
          anchor[nk::host_ratio.key] = std::clamp(q / std::max(ratio, kMinimumSplitRatio), 0.0, 1.0);
        } else {
          anchor[nk::host_segment_index.key] = index + 1;
          anchor[nk::host_ratio.key] = std::clamp((q - ratio) / std::max(kMinimumSplitRatio, 1.0 - ratio), 0.0, 1.0);
        }
      }
    }
    const std::optional<Point> point = _anchor_support_point(rows, anchor);
    if (!point) continue;
    anchor[nk::x.key] = point->x;
    anchor[nk::y.key] = point->y;
    _merge_into_table(rebuilt, key_of(*point), anchor);
  }
  table = std::move(rebuilt);
}

std::string _split_segments_at_point(Json& rows, SupportPropsTable& table, double x, double y,
                                     double default_height_m) {
  // This key is the answer when no span needs cutting, for instance when spans merely end at the
  // point.
  std::string result = _node_key(x, y);
  std::vector<SpanAnchor> through;
  for (size_t i = 0; rows.is_array() && i < rows.size(); ++i) {
    const std::optional<SpanAnchor> anchor = _anchor_for_segment_point(rows, static_cast<long long>(i), x, y);
    // Spans that only touch the point with an end are left out, so they are not split.
    if (anchor && away_from_ends(clamp_ratio(anchor->ratio))) through.push_back(*anchor);
  }
  // Highest index first, so the rows a split inserts do not shift the spans still to split.
  for (auto it = through.rbegin(); it != through.rend(); ++it) {
    const auto [index, key] = _split_segment_at_anchor(rows, table, *it, default_height_m);
    // When several spans are cut, the key from the last cut, the lowest row index, is returned.
    if (index >= 0 && !key.empty()) result = key;
  }
  return result;
}

std::string _apply_column_support_at_point(Json& rows, SupportPropsTable& table, double x, double y,
                                           const Json& props, double default_height_m) {
  // The cut comes first, because the column is stored under the key the cut reports and cleanup
  // keeps it only if a span ends there.
  const std::string key = _split_segments_at_point(rows, table, x, y, default_height_m);
  _merge_into_table(table, key, without_anchor_fields(props));
  return key;
}

// Writes the anchor fields over whatever props carries for them, so the place always comes from
// the anchor argument. The record is then merged with one already at that key.
std::string _store_anchor_support_node(SupportPropsTable& table, const SpanAnchor& anchor, const Json& props) {
  const std::string key = _node_key(anchor.x, anchor.y);
  Json record = props.is_object() ? props : Json::object();
  record[nk::kind.key] = "anchor";
  record[nk::x.key] = anchor.x;
  record[nk::y.key] = anchor.y;
  record[nk::host_segment_index.key] = anchor.segment_index;
  record[nk::host_ratio.key] = clamp_ratio(anchor.ratio);
  _merge_into_table(table, key, record);
  return key;
}

void _move_support_node_key(SupportPropsTable& table, std::string_view old_key, std::string_view new_key) {
  const std::string from = trim(old_key);
  const std::string to = trim(new_key);
  if (from.empty() || to.empty() || from == to) return;
  const auto found = table.find(from);
  if (found == table.end()) return;
  // Copied before the erase, which destroys the stored record. If the new key already has a
  // record, the moved one takes precedence in the merge.
  const Json props = found->second;
  table.erase(found);
  if (is_empty_record(props)) return;
  _merge_into_table(table, to, props);
}

// ---- applying props and child-beam nodes -------------------------------------------------

std::string _apply_support_props_to_node(Json& rows, SupportPropsTable& table, std::string_view node_key,
                                         const Json& props, double default_height_m) {
  const std::string key = trim(node_key);
  if (key.empty()) return "";
  const Json* type_value = _member(props, nk::support_type.key);
  const std::string type = _normalize_support_type_value(type_value ? *type_value : Json(), "column");
  Json incoming = props.is_object() ? props : Json::object();
  incoming[nk::support_type.key] = type;
  const auto found = table.find(key);
  // A copy, because the column branch erases the table entry and still reads the old host from it.
  const Json existing = found == table.end() ? Json() : found->second;

  std::string applied = key;
  if (_support_is_column_like(type)) {
    std::optional<Point> at;
    if (_is_anchor_support(existing)) {
      // The anchor's node becomes the column's node: the anchor itself goes.
      table.erase(key);
      const std::optional<long long> host = host_index_of(existing);
      const std::optional<Point> point = _anchor_support_point(rows, existing);
      const Json* host_row = host ? row_at(rows, *host) : nullptr;
      if (point && host_row) {
        // If the rounded point still counts as lying on the host, the split will find it as it is
        // and no span ends need to move.
        if (_point_on_segment(*host_row, point->x, point->y)) {
          at = point;
        } else {
          // Rounded off a diagonal chord: the column stands at the projection, and the span
          // ends resting on the anchor move onto it.
          const double ratio = std::clamp(chord_ratio(*host_row, point->x, point->y).value_or(0.0), 0.0, 1.0);
          at = rounded(along(start_of(*host_row), end_of(*host_row), ratio), kProjectionDecimals);
          for (const SpanEnd& span_end : _matching_endpoints_for_node(rows, key))
            set_endpoint(rows[static_cast<size_t>(span_end.segment_index)], span_end.endpoint, *at);
          rows = _normalize_beam_segments(rows, default_height_m);
        }
      } else if (point) {
        at = point;
      }
    }
    // A node that was not an anchor, or an anchor with no place, takes its point from the key
    // text.
    if (!at) at = parse_key(key);
    if (!at) return "";
    // The key returned can differ from the one asked for, since the column may stand at a
    // projection or at a span's existing end.
    applied = _apply_column_support_at_point(rows, table, at->x, at->y, incoming, default_height_m);
  } else {
    // The stored anchor fields overrule those in the request, so changing the props of a beam
    // support cannot move it off its host.
    for (const KeyDescriptor* field : nk::ANCHOR_KEYS) {
      if (const Json* value = _member(existing, field->key)) incoming[field->key] = *value;
    }
    _merge_into_table(table, key, incoming);
  }
  _cleanup_support_node_props(rows, table);
  return applied;
}

// Suggests a distance from the nearer end. A click at 0.75 of a 4 m span gives offsets of 3000 and
// 1000 mm, so the prompt offers 1000 from "end". A tie at the middle keeps the start offset.
ChildBeamPromptDefaults _child_beam_prompt_defaults(double length_m, double click_ratio) {
  ChildBeamPromptDefaults defaults;
  const double length = std::isfinite(length_m) ? std::max(0.0, length_m) : 0.0;
  defaults.max_distance_mm = static_cast<long long>(round_half_even(length * 1000.0, 0));
  const double ratio = clamp_ratio(click_ratio);
  const long long start_offset =
      static_cast<long long>(round_half_even(static_cast<double>(defaults.max_distance_mm) * ratio, 0));
  const long long end_offset = std::max(0LL, defaults.max_distance_mm - start_offset);
  if (end_offset < start_offset) {
    defaults.reference = "end";
    defaults.distance_mm = end_offset;
  } else {
    defaults.distance_mm = start_offset;
  }
  return defaults;
}

ChildBeamInsertion _insert_child_beam_anchor(Json& rows, SupportPropsTable& table, long long index,
                                             std::string_view reference, long long offset_mm, const Json& beam_props) {
  const std::optional<SpanAnchor> anchor = _anchor_from_segment_offset(rows, index, reference, offset_mm);
  if (!anchor) return {};
  // A child-beam node of this host that no child beam starts from yet gives way to the new one.
  const std::set<std::string> model_keys = _model_node_keys(rows);
  for (auto it = table.begin(); it != table.end();) {
    // An anchor without a readable host compares unequal to index and is kept.
    const bool unused = _is_anchor_support(it->second) && host_index_of(it->second) == index &&
                        !model_keys.count(it->first);
    it = unused ? table.erase(it) : std::next(it);
  }
  ChildBeamInsertion result;
  const Json& row = rows[static_cast<size_t>(index)];
  // Near an end the existing span node serves as the start of the child beam and no anchor is
  // stored.
  if (anchor->ratio <= kEndRatioMargin) {
    result.node_key = key_of(start_of(row));
  } else if (anchor->ratio >= 1.0 - kEndRatioMargin) {
    result.node_key = key_of(end_of(row));
  } else {
    Json props = beam_props.is_object() ? beam_props : Json::object();
    props[nk::support_type.key] = "beam";
    const std::string stored = _store_anchor_support_node(table, *anchor, props);
    // The key is worked out from the host just as the cleanup below does, because the anchor was
    // stored under a point rounded to a different number of decimals.
    const std::optional<Point> point = _anchor_support_point(rows, table[stored]);
    result.node_key = point ? key_of(*point) : stored;
    result.stored = true;
  }
  _cleanup_support_node_props(rows, table);
  return result;
}

// ---- deleting a node and joining spans ---------------------------------------------------

OtherEndpoint _other_endpoint_data(const Json& row, std::string_view endpoint) {
  const bool other_is_end = endpoint == "start";
  const Point point = other_is_end ? end_of(row) : start_of(row);
  const Json* flag = _member(row, other_is_end ? seg::end_detached.key : seg::start_detached.key);
  return {point.x, point.y, flag ? to_bool(*flag) : false};
}

bool _can_merge_segments_at_node(const Json& rows, std::string_view node_key, const SpanEnd& first,
                                 const SpanEnd& second, std::string_view current_mark) {
  if (first.segment_index == second.segment_index) return false;
  const Json* first_row = row_at(rows, first.segment_index);
  const Json* second_row = row_at(rows, second.segment_index);
  if (!first_row || !second_row) return false;
  // Spans with different marks remain separate even when they are perfectly in line.
  if (_segment_mark_text(*first_row, current_mark) != _segment_mark_text(*second_row, current_mark)) return false;
  const std::optional<Point> node = parse_key(node_key);
  if (!node) return false;
  const OtherEndpoint a = _other_endpoint_data(*first_row, first.endpoint);
  const OtherEndpoint b = _other_endpoint_data(*second_row, second.endpoint);
  const double ax = a.x - node->x;
  const double ay = a.y - node->y;
  const double bx = b.x - node->x;
  const double by = b.y - node->y;
  // Very short arms would give a tiny cross product in any direction and pass as in line, so they
  // are refused.
  if (!(std::hypot(ax, ay) > kInLineArmMinimum && std::hypot(bx, by) > kInLineArmMinimum)) return false;
  // A near-zero cross product means one line, and a negative dot product means opposite sides of
  // the node. With the node at (2, 0), far ends (0, 0) and (5, 0) give 0 and -6 and can join; (4,
  // 0) and (5, 0) give 0 and 6 and cannot.
  return std::fabs(ax * by - ay * bx) <= kInLineCrossTolerance && ax * bx + ay * by < 0.0;
}

bool _merge_segment_pair_at_node(Json& rows, std::string_view node_key, const SpanEnd& first, const SpanEnd& second,
                                 std::string_view current_mark, double default_height_m) {
  if (!_can_merge_segments_at_node(rows, node_key, first, second, current_mark)) return false;
  const SpanEnd& lower = first.segment_index < second.segment_index ? first : second;
  const SpanEnd& higher = first.segment_index < second.segment_index ? second : first;
  // A reference into rows, so it must be fully used before that row is replaced below.
  const Json& lower_row = rows[static_cast<size_t>(lower.segment_index)];
  const OtherEndpoint from = _other_endpoint_data(lower_row, lower.endpoint);
  const OtherEndpoint to = _other_endpoint_data(rows[static_cast<size_t>(higher.segment_index)], higher.endpoint);
  Json joined = _linearize_segment_row(lower_row);
  // The joined span runs from the far end of the lower row to the far end of the higher one, which
  // can reverse it: a lower row from (2, 0) to (5, 0) and a higher one from (0, 0) to (2, 0) give
  // (5, 0) to (0, 0). Its other fields come from the lower row.
  set_span_points(joined, {from.x, from.y}, {to.x, to.y});
  joined[seg::start_detached.key] = from.detached;
  joined[seg::end_detached.key] = to.detached;
  rows[static_cast<size_t>(lower.segment_index)] = std::move(joined);
  // Removing the higher index leaves the lower one in place, but anchor hosts past it are stale
  // until _rebind_anchor_support_hosts runs.
  rows.erase(rows.begin() + higher.segment_index);
  rows = _normalize_beam_segments(rows, default_height_m);
  return true;
}

void _merge_segments_at_node(Json& rows, SupportPropsTable& table, std::string_view node_key,
                             std::string_view current_mark, double default_height_m) {
  // The anchors are re-found by their place on the chord of their host, not by the point
  // rounded to 0.01 m, which lies off a diagonal chord.
  for (auto& [key, props] : table) {
    // Must happen before the first join, while host indexes still match the rows.
    if (const std::optional<Point> point = _anchor_chord_point(rows, props)) {
      props[nk::x.key] = point->x;
      props[nk::y.key] = point->y;
    }
  }
  for (bool joined = true; joined;) {
    joined = false;
    // Looked up afresh on each pass because a join removes a row and changes the indexes. The loop
    // ends when no pair at the node can be joined.
    const std::vector<SpanEnd> ends = _matching_endpoints_for_node(rows, node_key);
    for (size_t i = 0; i < ends.size() && !joined; ++i) {
      for (size_t j = i + 1; j < ends.size() && !joined; ++j)
        joined = _merge_segment_pair_at_node(rows, node_key, ends[i], ends[j], current_mark, default_height_m);
    }
  }
  _rebind_anchor_support_hosts(rows, table);
}

// Finds hosts by the stored coordinates alone and ignores the old index and ratio, which joins
// have made unreliable. An anchor without readable coordinates, or that lies inside no span, is
// dropped.
void _rebind_anchor_support_hosts(const Json& rows, SupportPropsTable& table) {
  SupportPropsTable rebuilt;
  for (const auto& [key, props] : table) {
    if (!_is_anchor_support(props)) {
      _merge_into_table(rebuilt, key, props);
      continue;
    }
    const std::optional<double> x = _read_real(_member(props, nk::x.key));
    const std::optional<double> y = _read_real(_member(props, nk::y.key));
    if (!x || !y || !rows.is_array()) continue;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::optional<SpanAnchor> on = _point_on_segment(rows[i], *x, *y, kRebindOnSpanTolerance);
      // The first span in row order that holds the point away from its ends becomes the host.
      if (!on || !away_from_ends(on->ratio)) continue;
      Json anchor = props;
      anchor[nk::host_segment_index.key] = static_cast<long long>(i);
      anchor[nk::host_ratio.key] = on->ratio;
      anchor[nk::x.key] = on->x;
      anchor[nk::y.key] = on->y;
      _merge_into_table(rebuilt, _node_key(on->x, on->y), anchor);
      break;
    }
  }
  table = std::move(rebuilt);
}

bool _delete_support_node(Json& rows, SupportPropsTable& table, std::string_view node_key,
                          std::string_view current_mark, double default_height_m) {
  const std::string key = trim(node_key);
  const auto found = table.find(key);
  if (found == table.end()) return false;
  // Read before the erase, which invalidates the iterator.
  const bool anchor = _is_anchor_support(found->second);
  table.erase(found);
  // An anchor never cut its host, so only removing another kind of support can leave two spans to
  // join. Cleanup runs in both cases.
  if (!anchor) _merge_segments_at_node(rows, table, key, current_mark, default_height_m);
  _cleanup_support_node_props(rows, table);
  return true;
}

}  // namespace kalvoro::beam_sketch
