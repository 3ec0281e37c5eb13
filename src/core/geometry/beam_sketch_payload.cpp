#include "core/geometry/beam_sketch_payload.h"

#include <algorithm>
#include <cmath>

namespace kalvoro::beam_sketch {

namespace {

long long whole_of(const Json& record, std::string_view key, long long fallback) {
  const std::optional<double> value = _read_real(_member(record, key));
  return value ? static_cast<long long>(std::trunc(*value)) : fallback;
}

std::string text_of(const Json& record, std::string_view key, std::string_view fallback = "") {
  const Json* value = _member(record, key);
  if (value && value->is_string() && !value->get<std::string>().empty()) return value->get<std::string>();
  return std::string(fallback);
}

// A diameter or spacing of 0 or less is "not given".
long long positive_or(const Json& record, std::string_view key, long long fallback) {
  const long long value = whole_of(record, key, 0);
  return value > 0 ? value : fallback;
}

}  // namespace

const std::vector<std::string>& beam_bar_keys() {
  static const std::vector<std::string> keys{
      "beam_support_top_bar",     "beam_support_bot_bar",       "beam_mid_top_bar",
      "beam_mid_bot_bar",         "beam_support_top_dia",       "beam_support_bot_dia",
      "beam_mid_top_dia",         "beam_mid_bot_dia",           "beam_support_stirrup_dia",
      "beam_mid_stirrup_dia",     "beam_support_stirrup_space", "beam_mid_stirrup_space"};
  return keys;
}

Json _beam_payload_header(std::string_view mark, const Json& props) {
  Json header = Json::object();
  header["beam_mark"] = std::string(mark);
  header["beam_floor"] = text_of(props, "beam_floor");
  header["beam_grid"] = text_of(props, "beam_grid");
  header["beam_concrete"] = text_of(props, "beam_concrete", "K250");
  header["beam_width_m"] = std::max(0.1, _safe_float(_member(props, "beam_width_m"), 0.3));
  header["beam_height_m"] = std::max(0.1, _safe_float(_member(props, "beam_height_m"), 0.5));
  header["beam_qty"] = std::max(1LL, whole_of(props, "beam_qty", 1));
  header["beam_slab_thick_m"] = std::max(0.0, _safe_float(_member(props, "beam_slab_thick_m"), 0.0));
  for (const std::string& key : beam_bar_keys()) {
    if (key.ends_with("_bar"))
      header[key] = std::max(0LL, whole_of(props, key, 0));
    else if (key.ends_with("_space"))
      header[key] = whole_of(props, key, 0);
    else
      header[key] = positive_or(props, key, key.find("stirrup") != std::string::npos ? 10 : 16);
  }
  return header;
}

SupportRowMap _support_rows_by_key(const std::map<std::string, Json>& support_props) {
  SupportRowMap rows;
  for (const auto& [key, props] : support_props)
    if (!key.empty()) rows[key] = _support_node_row(key, props);
  return rows;
}

Json _beam_support_node_rows(const std::map<std::string, Json>& support_props, const AnchorPoints& anchors) {
  Json rows = Json::array();
  for (const auto& [key, props] : support_props) {
    if (key.empty()) continue;
    const auto point = anchors.find(key);
    rows.push_back(_support_node_row(
        key, props, point != anchors.end() ? std::optional<std::pair<double, double>>(point->second) : std::nullopt));
  }
  return rows;
}

std::vector<std::string> _support_marks(size_t count) {
  std::vector<std::string> marks;
  marks.reserve(count);
  for (size_t i = 1; i <= count; ++i) marks.push_back("S-" + std::to_string(i));
  return marks;
}

Json _beam_sketch_summary(const Json& header, const Json& rows, const std::vector<int>& indexes,
                          const std::vector<SupportOrderEntry>& order,
                          const std::map<std::string, Json>& support_props) {
  // Only the nodes of the current spans are read: resolve just those entries.
  SupportRowMap supports;
  for (const int index : indexes) {
    if (!rows.is_array() || index < 0 || index >= static_cast<int>(rows.size())) continue;
    const Json& row = rows[static_cast<size_t>(index)];
    for (const auto& [x_key, y_key] : {std::pair{"start_x", "start_y"}, std::pair{"end_x", "end_y"}})
      for (const std::string& key : _node_key_candidates(_safe_float(_member(row, x_key)), _safe_float(_member(row, y_key))))
        if (const auto found = support_props.find(key); found != support_props.end() && !supports.contains(key))
          supports[key] = _support_node_row(key, found->second);
  }
  double total = 0.0;
  double clear = 0.0;
  for (const int index : indexes) {
    if (!rows.is_array() || index < 0 || index >= static_cast<int>(rows.size())) continue;
    const Json& row = rows[static_cast<size_t>(index)];
    total += std::max(0.0, _safe_float(_member(row, "length_m"), 0.0));
    clear += _segment_clear_length_m(row, supports);
  }
  long long missing = 0;
  for (const SupportOrderEntry& entry : order) {
    const Json* key = _member(entry.node, "node_key");
    const std::string text = key && key->is_string() ? key->get<std::string>() : "";
    if (!support_props.contains(text)) ++missing;
  }
  const std::vector<std::string> marks = _support_marks(order.size());
  Json internal = Json::array();
  if (marks.size() > 2)
    for (size_t i = 1; i + 1 < marks.size(); ++i) internal.push_back(marks[i]);

  auto value = [&header](const char* key) { return header.contains(key) ? header[key] : Json(); };
  Json summary = Json::object();
  summary["beamMark"] = value("beam_mark");
  summary["beamFloor"] = value("beam_floor");
  summary["beamGrid"] = value("beam_grid");
  summary["beamConcrete"] = value("beam_concrete");
  summary["beamWidthM"] = value("beam_width_m");
  summary["beamHeightM"] = value("beam_height_m");
  summary["beamQty"] = value("beam_qty");
  summary["beamSlabThickM"] = value("beam_slab_thick_m");
  summary["segmentCount"] = static_cast<long long>(indexes.size());
  summary["totalLength"] = total;
  summary["concreteClearLength"] = clear;
  summary["formworkLength"] = clear;
  summary["supportCount"] = static_cast<long long>(order.size());
  summary["supportMarks"] = marks;
  summary["startSupportMark"] = marks.empty() ? std::string() : marks.front();
  summary["endSupportMark"] = marks.empty() ? std::string() : marks.back();
  summary["internalSupportMarks"] = std::move(internal);
  summary["missingSupportNodeProps"] = missing;
  return summary;
}

Json _beam_sketch_payload(BeamPayloadInput input) {
  Json payload = input.header.is_object() ? std::move(input.header) : Json::object();
  Json rows = input.segments.is_array() ? std::move(input.segments) : Json::array();
  Json summary = _beam_sketch_summary(payload, rows, input.current_indexes, input.support_order, input.support_props);
  Json active = Json::array();
  for (const int index : input.current_indexes)
    if (index >= 0 && index < static_cast<int>(rows.size())) active.push_back(rows[static_cast<size_t>(index)]);
  payload["segments"] = std::move(rows);
  payload["support_nodes"] = _beam_support_node_rows(input.support_props, input.anchor_points);
  payload["active_segments"] = std::move(active);
  std::vector<std::string> committed = std::move(input.committed_marks);
  std::sort(committed.begin(), committed.end());
  committed.erase(std::unique(committed.begin(), committed.end()), committed.end());
  payload["committed_marks"] = committed;
  Json marks = Json::object();
  for (auto& [mark, props] : input.mark_props_map) marks[mark] = std::move(props);
  payload["mark_props_map"] = std::move(marks);
  payload["selected_segment_index"] = input.selected_segment_index;
  payload["selected_node_key"] = std::move(input.selected_node_key);
  payload["summary"] = std::move(summary);
  return payload;
}

Json _tie_beam_sketch_payload(const Json& beam_payload, const Json& props, const Json& main_column_defaults) {
  const Json source = beam_payload.is_object() ? beam_payload : Json::object();
  auto value = [&source](const char* key) { return source.contains(key) ? source[key] : Json(); };
  Json payload = Json::object();
  for (const char* key : {"beam_mark", "beam_floor", "beam_grid", "beam_concrete", "beam_width_m", "beam_height_m"})
    payload[key] = value(key);
  payload["beam_qty"] = std::max(1LL, whole_of(source, "beam_qty", 1));
  payload["tie_b0_thick_m"] = std::max(0.0, _safe_float(_member(props, "tie_b0_thick_m"), 0.0));
  payload["tie_form_type"] = text_of(props, "tie_form_type", "batako");
  payload["tie_b0_type"] = text_of(props, "tie_b0_type", "screed_b0");
  for (const std::string& key : tie_bar_zone_keys()) {
    if (key.ends_with("_bar"))
      payload[key] = std::max(0LL, whole_of(props, key, 0));
    else if (key.ends_with("_space"))
      payload[key] = whole_of(props, key, 0);
    else
      payload[key] = positive_or(props, key, key.find("stirrup") != std::string::npos ? 10 : 13);
  }
  for (const char* key : {"segments", "support_nodes", "active_segments", "committed_marks", "mark_props_map",
                          "selected_segment_index", "selected_node_key"})
    payload[key] = value(key);
  payload["main_columns"] = Json::array();
  payload["active_main_columns"] = Json::array();
  payload["main_column_defaults"] = main_column_defaults.is_object() ? main_column_defaults : Json::object();
  Json summary = source.contains("summary") && source["summary"].is_object() ? source["summary"] : Json::object();
  const std::pair<const char*, const char*> names[] = {
      {"beamMark", "beam_mark"},       {"beamFloor", "beam_floor"},       {"beamGrid", "beam_grid"},
      {"beamConcrete", "beam_concrete"}, {"beamWidthM", "beam_width_m"}, {"beamHeightM", "beam_height_m"},
      {"beamQty", "beam_qty"},         {"tieB0ThickM", "tie_b0_thick_m"}, {"tieFormType", "tie_form_type"},
      {"tieB0Type", "tie_b0_type"}};
  for (const auto& [name, key] : names) summary[name] = payload[key];
  payload["summary"] = std::move(summary);
  return payload;
}

Json _beam_properties_payload(std::string_view code, const Json& row, const Json& props, double clear_length_m) {
  auto text_or = [&](std::string_view key, std::string_view fallback) {
    const std::string text = text_of(props, key);
    return text.empty() ? std::string(fallback) : text;
  };
  auto size_or = [&](std::string_view key, double fallback) {
    const double value = _safe_float(_member(props, key), 0.0);
    return std::max(0.1, value == 0.0 ? fallback : value);
  };
  const double clear = std::max(0.0, clear_length_m);
  Json data = Json::object();
  data["beamMark"] = std::string(code);
  data["beamFloor"] = text_or("beam_floor", "-");
  data["beamGrid"] = text_or("beam_grid", "-");
  data["beamQty"] = std::max(1LL, whole_of(props, "beam_qty", 1));
  data["beamConcrete"] = text_or("beam_concrete", "K250");
  data["beamLength"] = std::max(0.0, _safe_float(_member(row, "length_m"), 0.0));
  data["beamConcreteLength"] = clear;
  data["beamFormworkLength"] = clear;
  data["beamWidth"] = size_or("beam_width_m", 0.3);
  data["beamHeight"] = size_or("beam_height_m", 0.5);
  data["beamSlabThick"] = std::max(0.0, _safe_float(_member(props, "beam_slab_thick_m"), 0.0));
  data["beamSupportCount"] = 2;
  data["beamHookOverlap"] = true;
  data["beamBarLength"] = 12.0;
  data["beamHookType"] = 12;
  data["beamSupportTopBar"] = std::max(0LL, whole_of(props, "beam_support_top_bar", 0));
  data["beamSupportBotBar"] = std::max(0LL, whole_of(props, "beam_support_bot_bar", 0));
  data["beamMidTopBar"] = std::max(0LL, whole_of(props, "beam_mid_top_bar", 0));
  data["beamMidBotBar"] = std::max(0LL, whole_of(props, "beam_mid_bot_bar", 0));
  data["beamSupportTopDia"] = positive_or(props, "beam_support_top_dia", 16);
  data["beamSupportBotDia"] = positive_or(props, "beam_support_bot_dia", 16);
  data["beamMidTopDia"] = positive_or(props, "beam_mid_top_dia", 16);
  data["beamMidBotDia"] = positive_or(props, "beam_mid_bot_dia", 16);
  data["beamSupportStirrupDia"] = positive_or(props, "beam_support_stirrup_dia", 10);
  data["beamMidStirrupDia"] = positive_or(props, "beam_mid_stirrup_dia", 10);
  data["beamSupportStirrupSpace"] = positive_or(props, "beam_support_stirrup_space", 100);
  data["beamMidStirrupSpace"] = positive_or(props, "beam_mid_stirrup_space", 150);
  data["beamOnGround"] = false;
  data["beamB0Thick"] = 0.0;
  return data;
}

}  // namespace kalvoro::beam_sketch
