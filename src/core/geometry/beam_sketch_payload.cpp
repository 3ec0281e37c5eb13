/*
 * Turns the beam sketch's rows, support props and mark records into the JSON that leaves the
 * workspace. The beam payload starts from a ready header, has its summary worked out from the rows
 * and supports, and then takes in the rows themselves. The tie-beam payload is derived from a
 * finished beam payload: it copies the rows and records across, adds its own values and rewrites
 * part of the summary. A separate builder writes one span under the beam calculation's keys. Small
 * readers at the top settle missing, empty and non-positive values, and no state is shared beyond
 * one constant key list.
 */
#include "core/geometry/beam_sketch_payload.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/beam_sketch_keys.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::beam_sketch {

namespace {

namespace header_keys = beam_header_keys;
namespace payload_keys = beam_payload_keys;
namespace summary_keys = beam_summary_keys;
namespace seg = geometry::rows::segment_keys;
namespace element = beam_element_keys;

// Cuts the fraction off towards zero instead of rounding, so 2.9 reads as 2 and -0.5 as 0. The
// fallback is used only when no number can be read; a stored 0 is kept.
long long whole_of(const Json& record, std::string_view key, long long fallback) {
  const std::optional<double> value = _read_real(_member(record, key));
  return value ? static_cast<long long>(std::trunc(*value)) : fallback;
}

// An empty string counts as absent, and so does a value of another type: a number stored under a
// text key gives the fallback, not its digits.
std::string text_of(const Json& record, std::string_view key, std::string_view fallback = "") {
  const Json* value = _member(record, key);
  if (value && value->is_string() && !value->get<std::string>().empty()) return value->get<std::string>();
  return std::string(fallback);
}

// A diameter or spacing of 0 or less is "not given".
long long positive_or(const Json& record, std::string_view key, long long fallback) {
  // Reading with 0 as the fallback puts a missing value on the same path as a stored 0. The test
  // follows the truncation, so 0.8 also ends at the caller's fallback.
  const long long value = whole_of(record, key, 0);
  return value > 0 ? value : fallback;
}

}  // namespace

// Built once on the first call; the reference stays valid afterwards, so callers may hold it. The
// order is the payload's, with counts first and spacings last, not the zone order.
const std::vector<std::string>& beam_bar_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const KeyDescriptor* key : bar_keys::IN_PAYLOAD_ORDER) out.emplace_back(key->key);
    return out;
  }();
  return keys;
}

Json _beam_payload_header(std::string_view mark, const Json& props) {
  Json header = Json::object();
  // Applies the descriptor's default first and its lower limit second: a stored width of 0.05 is
  // raised to 0.1, and a value above the minimum passes unchanged because no upper limit is
  // applied here.
  auto size_of = [&props](const KeyDescriptor& key) {
    return std::max(key.range.min, _safe_float(_member(props, key.key), key.number_default));
  };
  // The mark comes from the argument; a beam_mark inside the props is not read.
  header[header_keys::beam_mark.key] = std::string(mark);
  header[header_keys::beam_floor.key] = text_of(props, header_keys::beam_floor.key);
  header[header_keys::beam_grid.key] = text_of(props, header_keys::beam_grid.key);
  header[header_keys::beam_concrete.key] =
      text_of(props, header_keys::beam_concrete.key, header_keys::beam_concrete.text_default);
  header[header_keys::beam_width_m.key] = size_of(header_keys::beam_width_m);
  header[header_keys::beam_height_m.key] = size_of(header_keys::beam_height_m);
  header[header_keys::beam_qty.key] = std::max(1LL, whole_of(props, header_keys::beam_qty.key, 1));
  header[header_keys::beam_slab_thick_m.key] = size_of(header_keys::beam_slab_thick_m);
  // The key's ending picks the rule. A count or spacing that is missing is written as 0, while a
  // diameter falls back to its descriptor's default, so a missing beam_support_top_bar gives 0 but
  // a missing beam_support_top_dia gives 16. A new bar key must keep one of these endings or it is
  // treated as a diameter.
  for (const KeyDescriptor* bar : bar_keys::IN_PAYLOAD_ORDER) {
    const std::string_view key = bar->key;
    if (key.ends_with("_bar"))
      header[key] = std::max(0LL, whole_of(props, key, 0));
    else if (key.ends_with("_space"))
      header[key] = whole_of(props, key, 0);
    else
      header[key] = positive_or(props, key, static_cast<long long>(bar->number_default));
  }
  return header;
}

SupportRowMap _support_rows_by_key(const std::map<std::string, Json>& support_props) {
  SupportRowMap rows;
  // An empty key names no node, so its entry is left out, as in the row list below. These rows are
  // built without an anchor point.
  for (const auto& [key, props] : support_props)
    if (!key.empty()) rows[key] = _support_node_row(key, props);
  return rows;
}

Json _beam_support_node_rows(const std::map<std::string, Json>& support_props, const AnchorPoints& anchors) {
  Json rows = Json::array();
  // The map is walked in key order, so the same table gives its rows in the same order each time,
  // whatever order the supports were added in.
  for (const auto& [key, props] : support_props) {
    if (key.empty()) continue;
    // An anchor's point is held apart from its props and joined here by node key; an entry without
    // one is passed on with no point.
    const auto point = anchors.find(key);
    rows.push_back(_support_node_row(
        key, props, point != anchors.end() ? std::optional<std::pair<double, double>>(point->second) : std::nullopt));
  }
  return rows;
}

// Numbers run from 1 in the order of the supports: a count of 3 gives S-1, S-2 and S-3, and 0
// gives an empty list.
std::vector<std::string> _support_marks(size_t count) {
  std::vector<std::string> marks;
  marks.reserve(count);
  for (size_t i = 1; i <= count; ++i) marks.push_back("S-" + std::to_string(i));
  return marks;
}

// Reads the header, rows and props without changing them. The indexes choose the spans that are
// measured, while the support count and marks come from the separate order list, so a caller must
// take both from the same chain.
Json _beam_sketch_summary(const Json& header, const Json& rows, const std::vector<int>& indexes,
                          const std::vector<SupportOrderEntry>& order,
                          const std::map<std::string, Json>& support_props) {
  // Only the nodes of the current spans are read: resolve just those entries.
  SupportRowMap supports;
  // This pass must finish before the lengths are summed, because the clear length of a span looks
  // its end supports up in this map. Each end is tried under its candidate keys, and a node shared
  // by two spans is resolved once.
  for (const int index : indexes) {
    if (!rows.is_array() || index < 0 || index >= static_cast<int>(rows.size())) continue;
    const Json& row = rows[static_cast<size_t>(index)];
    for (const auto& [x_key, y_key] :
         {std::pair{seg::start_x.key, seg::start_y.key}, std::pair{seg::end_x.key, seg::end_y.key}})
      for (const std::string& key : _node_key_candidates(_safe_float(_member(row, x_key)), _safe_float(_member(row, y_key))))
        if (const auto found = support_props.find(key); found != support_props.end() && !supports.contains(key))
          supports[key] = _support_node_row(key, found->second);
  }
  double total = 0.0;
  double clear = 0.0;
  for (const int index : indexes) {
    if (!rows.is_array() || index < 0 || index >= static_cast<int>(rows.size())) continue;
    const Json& row = rows[static_cast<size_t>(index)];
    // A negative stored length adds 0, so one bad row cannot shorten the total.
    total += std::max(0.0, _safe_float(_member(row, seg::length_m.key), 0.0));
    clear += _segment_clear_length_m(row, supports);
  }
  long long missing = 0;
  // Counts the ordered supports that have no entry in the props table. The match is on the node's
  // own key, without the candidate keys tried for the span ends.
  for (const SupportOrderEntry& entry : order) {
    const Json* key = _member(entry.node, support_node_keys::node_key.key);
    const std::string text = key && key->is_string() ? key->get<std::string>() : "";
    if (!support_props.contains(text)) ++missing;
  }
  const std::vector<std::string> marks = _support_marks(order.size());
  Json internal = Json::array();
  if (marks.size() > 2)
    for (size_t i = 1; i + 1 < marks.size(); ++i) internal.push_back(marks[i]);

  Json summary = Json::object();
  // A header key that is absent becomes null, so the summary has the same keys for any header.
  for (const auto& [summary_key, payload_key] : summary_keys::BEAM_HEADER)
    summary[summary_key->key] = header.contains(payload_key->key) ? header[payload_key->key] : Json();
  summary[summary_keys::segment_count.key] = static_cast<long long>(indexes.size());
  summary[summary_keys::total_length.key] = total;
  summary[summary_keys::concrete_clear_length.key] = clear;
  summary[summary_keys::formwork_length.key] = clear;
  summary[summary_keys::support_count.key] = static_cast<long long>(order.size());
  summary[summary_keys::support_marks.key] = marks;
  // With a single support, the start and end marks are both S-1; with none, both are empty text.
  summary[summary_keys::start_support_mark.key] = marks.empty() ? std::string() : marks.front();
  summary[summary_keys::end_support_mark.key] = marks.empty() ? std::string() : marks.back();
  summary[summary_keys::internal_support_marks.key] = std::move(internal);
  summary[summary_keys::missing_support_node_props.key] = missing;
  return summary;
}

// Takes its input by value so that the rows and records can be moved into the payload instead of
// copied. What is moved must therefore be read first.
Json _beam_sketch_payload(BeamPayloadInput input) {
  Json payload = input.header.is_object() ? std::move(input.header) : Json::object();
  Json rows = input.segments.is_array() ? std::move(input.segments) : Json::array();
  // Made while the payload holds just the header and the rows are still in place; it is stored at
  // the end.
  Json summary = _beam_sketch_summary(payload, rows, input.current_indexes, input.support_order, input.support_props);
  // Copies the current spans out of the full list, in the order of the indexes, before that list
  // is moved away. An index outside the list is skipped.
  Json active = Json::array();
  for (const int index : input.current_indexes)
    if (index >= 0 && index < static_cast<int>(rows.size())) active.push_back(rows[static_cast<size_t>(index)]);
  payload[payload_keys::segments.key] = std::move(rows);
  payload[payload_keys::support_nodes.key] = _beam_support_node_rows(input.support_props, input.anchor_points);
  payload[payload_keys::active_segments.key] = std::move(active);
  std::vector<std::string> committed = std::move(input.committed_marks);
  // unique drops only neighbouring repeats, so the sort has to come first: B2, B1, B2 becomes B1,
  // B2.
  std::sort(committed.begin(), committed.end());
  committed.erase(std::unique(committed.begin(), committed.end()), committed.end());
  payload[payload_keys::committed_marks.key] = committed;
  Json marks = Json::object();
  for (auto& [mark, props] : input.mark_props_map) marks[mark] = std::move(props);
  payload[payload_keys::mark_props_map.key] = std::move(marks);
  payload[payload_keys::selected_segment_index.key] = input.selected_segment_index;
  payload[payload_keys::selected_node_key.key] = std::move(input.selected_node_key);
  payload[payload_keys::summary.key] = std::move(summary);
  return payload;
}

// A beam payload that is not an object is treated as empty, so the result still has its full set
// of keys, with null for the values copied straight from it. The tie-beam's own values come from
// props, not from the beam payload.
Json _tie_beam_sketch_payload(const Json& beam_payload, const Json& props, const Json& main_column_defaults) {
  const Json source = beam_payload.is_object() ? beam_payload : Json::object();
  auto value = [&source](const KeyDescriptor& key) { return source.contains(key.key) ? source[key.key] : Json(); };
  Json payload = Json::object();
  for (const KeyDescriptor* key :
       {&header_keys::beam_mark, &header_keys::beam_floor, &header_keys::beam_grid, &header_keys::beam_concrete,
        &header_keys::beam_width_m, &header_keys::beam_height_m})
    payload[key->key] = value(*key);
  payload[header_keys::beam_qty.key] = std::max(1LL, whole_of(source, header_keys::beam_qty.key, 1));
  payload[header_keys::tie_b0_thick_m.key] =
      std::max(0.0, _safe_float(_member(props, header_keys::tie_b0_thick_m.key), 0.0));
  payload[header_keys::tie_form_type.key] =
      text_of(props, header_keys::tie_form_type.key, header_keys::tie_form_type.text_default);
  payload[header_keys::tie_b0_type.key] =
      text_of(props, header_keys::tie_b0_type.key, header_keys::tie_b0_type.text_default);
  // The same three rules as in the beam header, but only the key's text is at hand here, so the
  // diameter defaults are spelled out: tie_mid_stirrup_dia falls back to 10 and tie_mid_top_dia to
  // 13. The spacing test comes first, so a stirrup spacing never reaches the search for "stirrup".
  for (const std::string& key : tie_bar_zone_keys()) {
    if (key.ends_with("_bar"))
      payload[key] = std::max(0LL, whole_of(props, key, 0));
    else if (key.ends_with("_space"))
      payload[key] = whole_of(props, key, 0);
    else
      payload[key] = positive_or(props, key, key.find("stirrup") != std::string::npos ? 10 : 13);
  }
  for (const KeyDescriptor* key : payload_keys::CARRIED_TO_TIE_BEAM) payload[key->key] = value(*key);
  payload[payload_keys::main_columns.key] = Json::array();
  payload[payload_keys::active_main_columns.key] = Json::array();
  payload[payload_keys::main_column_defaults.key] =
      main_column_defaults.is_object() ? main_column_defaults : Json::object();
  const Json* stored_summary = _member(source, payload_keys::summary.key);
  Json summary = stored_summary && stored_summary->is_object() ? *stored_summary : Json::object();
  // Runs after the header values are set, since it reads them back from the payload. Keys outside
  // this list, such as the lengths and support marks, stay as the beam summary had them.
  for (const auto& [summary_key, payload_key] : summary_keys::TIE_BEAM_HEADER)
    summary[summary_key->key] = payload[payload_key->key];
  payload[payload_keys::summary.key] = std::move(summary);
  return payload;
}

// Describes one span: the total length comes from its row, the clear length from the caller, and
// the sizes and bars from the mark's props.
Json _beam_properties_payload(std::string_view code, const Json& row, const Json& props, double clear_length_m) {
  auto text_or = [&](std::string_view key, std::string_view fallback) {
    const std::string text = text_of(props, key);
    return text.empty() ? std::string(fallback) : text;
  };
  auto size_or = [&](std::string_view key, double fallback) {
    const double value = _safe_float(_member(props, key), 0.0);
    // Zero means not given and takes the fallback, whereas any other value is only raised to 0.1:
    // a width of 0 becomes 0.3, but 0.05 becomes 0.1.
    return std::max(0.1, value == 0.0 ? fallback : value);
  };
  const double clear = std::max(0.0, clear_length_m);
  // Under the beam calculation's keys, spelled here for the engine's beam table to take.
  Json data = Json::object();
  data[element::mark.key] = std::string(code);
  data[element::floor.key] = text_or(header_keys::beam_floor.key, "-");
  data[element::grid.key] = text_or(header_keys::beam_grid.key, "-");
  data[element::qty.key] = std::max(1LL, whole_of(props, header_keys::beam_qty.key, 1));
  data[element::concrete.key] = text_or(header_keys::beam_concrete.key, "K250");
  data[element::length.key] = std::max(0.0, _safe_float(_member(row, seg::length_m.key), 0.0));
  data[element::concrete_length.key] = clear;
  data[element::formwork_length.key] = clear;
  data[element::width.key] = size_or(header_keys::beam_width_m.key, 0.3);
  data[element::height.key] = size_or(header_keys::beam_height_m.key, 0.5);
  data[element::slab_thick.key] = std::max(0.0, _safe_float(_member(props, header_keys::beam_slab_thick_m.key), 0.0));
  data[element::support_count.key] = 2;
  data[element::hook_overlap.key] = true;
  data[element::bar_length.key] = 12.0;
  data[element::hook_type.key] = 12;
  // Counts may be 0, which stands for no bars, so a missing count is not replaced by a default.
  // The diameters and spacings below do get one, so a spacing of 0 is written as 100 at the
  // support and 150 at midspan.
  data[element::support_top_bar.key] = std::max(0LL, whole_of(props, bar_keys::support_top_bar.key, 0));
  data[element::support_bot_bar.key] = std::max(0LL, whole_of(props, bar_keys::support_bot_bar.key, 0));
  data[element::mid_top_bar.key] = std::max(0LL, whole_of(props, bar_keys::mid_top_bar.key, 0));
  data[element::mid_bot_bar.key] = std::max(0LL, whole_of(props, bar_keys::mid_bot_bar.key, 0));
  data[element::support_top_dia.key] = positive_or(props, bar_keys::support_top_dia.key, 16);
  data[element::support_bot_dia.key] = positive_or(props, bar_keys::support_bot_dia.key, 16);
  data[element::mid_top_dia.key] = positive_or(props, bar_keys::mid_top_dia.key, 16);
  data[element::mid_bot_dia.key] = positive_or(props, bar_keys::mid_bot_dia.key, 16);
  data[element::support_stirrup_dia.key] = positive_or(props, bar_keys::support_stirrup_dia.key, 10);
  data[element::mid_stirrup_dia.key] = positive_or(props, bar_keys::mid_stirrup_dia.key, 10);
  data[element::support_stirrup_space.key] = positive_or(props, bar_keys::support_stirrup_space.key, 100);
  data[element::mid_stirrup_space.key] = positive_or(props, bar_keys::mid_stirrup_space.key, 150);
  data[element::on_ground.key] = false;
  data[element::b0_thick.key] = 0.0;
  return data;
}

}  // namespace kalvoro::beam_sketch
