#include "core/architecture/masonry_sketch_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string_view>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/geometry/segment_rows.h"

namespace kalvoro::architecture {
namespace {

namespace segment = kalvoro::geometry::segment;

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// The value as trimmed text; nothing gives an empty text, numbers their shortest text.
std::string text_of(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return trimmed(value.get_ref<const std::string&>());
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return trimmed(value.dump());
}

const Json* find_key(const Json& map, std::string_view key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

const Json& value_or_null(const Json& map, std::string_view key) {
  static const Json null_value;
  const Json* found = find_key(map, key);
  return found ? *found : null_value;
}

// The first key whenever the map holds it, even empty; the second only when it does not.
const Json& leading_value(const Json& map, std::string_view first, std::string_view second) {
  if (find_key(map, first)) return value_or_null(map, first);
  return value_or_null(map, second);
}

// A tolerant number, at least the floor; records the key as given when it was readable.
double read_number(NormalisedSketchMap& out, const std::string& key, const Json& value, double fallback,
                   double floor_value) {
  const std::optional<double> read = segment::_safe_float(value, std::optional<double>{});
  if (read) out.given.insert(key);
  return std::max(floor_value, read.value_or(fallback));
}

std::string text_or(const Json& value, std::string_view fallback) {
  std::string text = text_of(value);
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace

std::string sketch_segment_prefix(const Json& prefix) { return text_or(prefix, segment::kDefaultSegmentMark); }

std::string sketch_initial_mark(const Json& mark, const std::string& prefix) {
  const bool empty = mark.is_null() || (mark.is_string() && mark.get_ref<const std::string&>().empty());
  std::string text = empty ? trimmed(prefix) : text_of(mark);
  return text.empty() ? std::string(segment::kDefaultSegmentMark) : text;
}

double sketch_default_wall_height_m(const Json& value) {
  return std::max(kSketchMinimumWallHeightM, segment::_safe_float(value, kSketchDefaultWallHeightM));
}

double sketch_wall_thickness_m(const Json& value) {
  return std::max(kSketchMinimumWallThicknessM, segment::_safe_float(value, kSketchDefaultWallThicknessM));
}

std::set<int> sketch_selection_set(const Json& indices, long long primary, long long count) {
  std::set<int> selection;
  if (indices.is_array()) {
    for (const Json& entry : indices) {
      const long long index = segment::_safe_index(entry, -1);
      if (index >= 0 && index < count) selection.insert(static_cast<int>(index));
    }
  }
  if (primary >= 0 && primary < count) selection.insert(static_cast<int>(primary));
  return selection;
}

Json practical_column_default_map(double default_wall_height_m) {
  return Json{{"length_m", default_wall_height_m}, {"width_mm", 100},      {"depth_mm", 150},
              {"concrete", "K225"},                {"main_bar_count", 4},  {"main_dia_mm", 8},
              {"stirrup_dia_mm", 6},               {"stirrup_spacing_mm", 200}, {"wiremesh", false}};
}

Json practical_beam_default_map() {
  Json map = practical_column_default_map(1.0);
  return map;
}

Json main_column_default_map() { return Json{{"width_mm", 300}, {"depth_mm", 600}}; }

Json sketch_member_defaults(const Json& given, const Json& default_map) {
  return given.is_object() && !given.empty() ? given : default_map;
}

NormalisedSketchMap normalize_sketch_spec_data(const Json& spec_data, double wall_thickness_m) {
  NormalisedSketchMap out;
  Json& v = out.values;
  const std::string type_name = normalize_masonry_wall_type_name(value_or_null(spec_data, "mwTypeName"));
  const WallType wall_type = masonry_wall_type_defaults(type_name);
  v["mwTypeName"] = type_name;
  v["mwCoreMaterial"] = find_key(spec_data, "mwCoreMaterial") ? text_of(value_or_null(spec_data, "mwCoreMaterial"))
                                                              : trimmed(wall_type.core_material);
  v["mwThickness"] = read_number(out, "mwThickness", value_or_null(spec_data, "mwThickness"), wall_thickness_m,
                                 kSketchMinimumWallThicknessM);
  v["mwWaste"] = read_number(out, "mwWaste", value_or_null(spec_data, "mwWaste"), 0.0, 0.0);
  v["mwCoverageMode"] = text_or(value_or_null(spec_data, "mwCoverageMode"), "system_default");
  const std::string adhesive_coverage = text_of(value_or_null(spec_data, "mwAdhesiveCoverage"));
  // The first number of the product's text, as the form and the engine read it.
  const double coverage_fallback = _parse_numeric_text(Json(adhesive_coverage), wall_type.coverage_per_bag);
  v["mwCoveragePerBag"] =
      read_number(out, "mwCoveragePerBag", value_or_null(spec_data, "mwCoveragePerBag"), coverage_fallback, 0.0);
  v["mwAdhesiveProduct"] = text_of(value_or_null(spec_data, "mwAdhesiveProduct"));
  v["mwAdhesiveBrand"] = text_of(value_or_null(spec_data, "mwAdhesiveBrand"));
  v["mwAdhesiveCoverage"] = adhesive_coverage;
  v["mwAdhesiveThickness"] = text_of(value_or_null(spec_data, "mwAdhesiveThickness"));
  return out;
}

NormalisedSketchMap normalize_sketch_plaster_defaults(const Json& plaster) {
  NormalisedSketchMap out;
  Json& v = out.values;
  v["mwPlasterEnabled"] =
      find_key(plaster, "mwPlasterEnabled") ? _truth_value(value_or_null(plaster, "mwPlasterEnabled")) : true;
  v["mwPlasterApplySide"] = segment::_normalize_finish_side_label(value_or_null(plaster, "mwPlasterApplySide"));
  v["mwPlasterMode"] = _lower_text(text_or(value_or_null(plaster, "mwPlasterMode"), "conventional_plaster"));
  v["mwPlasterThicknessMm"] =
      read_number(out, "mwPlasterThicknessMm", value_or_null(plaster, "mwPlasterThicknessMm"), 15.0, 0.0);
  std::string mix = text_of(value_or_null(plaster, "mwPlasterMixRatio"));
  std::erase_if(mix, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
  v["mwPlasterMixRatio"] = mix.empty() ? std::string("1:4") : _lower_text(mix);
  v["mwPlasterInstantProduct"] = _lower_text(text_or(value_or_null(plaster, "mwPlasterInstantProduct"), "custom"));
  v["mwPlasterInstantProductLabel"] = text_of(value_or_null(plaster, "mwPlasterInstantProductLabel"));
  v["mwPlasterCoveragePerBag"] =
      read_number(out, "mwPlasterCoveragePerBag", value_or_null(plaster, "mwPlasterCoveragePerBag"), 2.0, 0.0);
  v["mwPlasterReferenceThicknessMm"] = read_number(out, "mwPlasterReferenceThicknessMm",
                                                   value_or_null(plaster, "mwPlasterReferenceThicknessMm"), 10.0, 0.0);
  return out;
}

NormalisedSketchMap normalize_sketch_finish_editor_defaults(const Json& d, double default_wall_height_m) {
  NormalisedSketchMap out;
  Json& v = out.values;
  v["mwAcianEnabled"] = _truth_value(value_or_null(d, "mwAcianEnabled"));
  v["mwAcianApplySide"] = segment::_normalize_finish_side_label(value_or_null(d, "mwAcianApplySide"));
  v["mwAcianHeightMode"] = _lower_text(text_or(value_or_null(d, "mwAcianHeightMode"), "full_wall"));
  v["mwAcianCustomHeightM"] = read_number(out, "mwAcianCustomHeightM", value_or_null(d, "mwAcianCustomHeightM"),
                                          default_wall_height_m, 0.0);
  v["mwAcianCoveragePerBag"] =
      read_number(out, "mwAcianCoveragePerBag", value_or_null(d, "mwAcianCoveragePerBag"), 20.0, 0.0);
  v["mwCeramicEnabled"] = _truth_value(leading_value(d, "mwCeramicEnabled", "mwWallFinishEnabled"));
  const bool side_present = find_key(d, "mwCeramicApplySide") || find_key(d, "mwWallFinishApplySide");
  v["mwCeramicApplySide"] =
      side_present ? segment::_normalize_finish_side_label(leading_value(d, "mwCeramicApplySide", "mwWallFinishApplySide"))
                   : std::string("side_a");
  v["mwCeramicHeightMode"] =
      _lower_text(text_or(leading_value(d, "mwCeramicHeightMode", "mwWallFinishHeightMode"), "custom_height"));
  v["mwCeramicCustomHeightM"] =
      read_number(out, "mwCeramicCustomHeightM", leading_value(d, "mwCeramicCustomHeightM", "mwWallFinishCustomHeightM"),
                  1.5, 0.0);
  v["mwWallFinishTemplateMark"] = text_of(value_or_null(d, "mwWallFinishTemplateMark"));
  v["mwWallFinishMaterial"] = text_of(leading_value(d, "mwWallFinishMaterial", "mwCeramicMaterial"));
  v["mwWallFinishSizeLabel"] = text_of(leading_value(d, "mwWallFinishSizeLabel", "mwCeramicSizeLabel"));
  v["mwWallFinishWaste"] =
      read_number(out, "mwWallFinishWaste", leading_value(d, "mwWallFinishWaste", "mwCeramicWaste"), 5.0, 0.0);
  v["mwWallFinishCoveragePerBag"] =
      read_number(out, "mwWallFinishCoveragePerBag",
                  leading_value(d, "mwWallFinishCoveragePerBag", "mwCeramicCoveragePerBag"), 4.0, 0.0);
  return out;
}

namespace {

struct FinishField {
  const char* state_key;
  const char* row_key;
};
constexpr FinishField kFinishFields[] = {
    {"mwAcianEnabled", "acian_enabled"},
    {"mwAcianApplySide", "acian_side"},
    {"mwAcianHeightMode", "acian_height_mode"},
    {"mwAcianCustomHeightM", "acian_custom_height_m"},
    {"mwAcianCoveragePerBag", "acian_coverage_per_bag"},
    {"mwCeramicEnabled", "wall_finish_enabled"},
    {"mwCeramicApplySide", "wall_finish_side"},
    {"mwCeramicHeightMode", "wall_finish_height_mode"},
    {"mwCeramicCustomHeightM", "wall_finish_custom_height_m"},
    {"mwWallFinishTemplateMark", "wall_finish_template_mark"},
    {"mwWallFinishMaterial", "wall_finish_material"},
    {"mwWallFinishSizeLabel", "wall_finish_size_label"},
    {"mwWallFinishWaste", "wall_finish_waste"},
    {"mwWallFinishCoveragePerBag", "wall_finish_coverage_per_bag"},
};

bool is_flag(std::string_view key) { return key.ends_with("Enabled"); }
bool is_text(std::string_view key) {
  return key.ends_with("Side") || key.ends_with("Mode") || key.ends_with("Mark") || key.ends_with("Material") ||
         key.ends_with("Label");
}

}  // namespace

Json finish_assignment_row_from_state(const Json& state, long long segment_index) {
  auto number = [&state](const char* key, double absent) {
    return find_key(state, key) ? segment::_safe_float(value_or_null(state, key), 0.0) : absent;
  };
  Json row = Json::object();
  row["segment_index"] = segment_index;
  row["acian_enabled"] = _truth_value(value_or_null(state, "mwAcianEnabled"));
  row["acian_side"] = segment::_normalize_finish_side_label(value_or_null(state, "mwAcianApplySide"));
  row["acian_height_mode"] = _lower_text(text_or(value_or_null(state, "mwAcianHeightMode"), "full_wall"));
  row["acian_custom_height_m"] = number("mwAcianCustomHeightM", 0.0);
  row["acian_coverage_per_bag"] = number("mwAcianCoveragePerBag", 20.0);
  row["wall_finish_enabled"] = _truth_value(value_or_null(state, "mwCeramicEnabled"));
  row["wall_finish_side"] = find_key(state, "mwCeramicApplySide")
                                ? segment::_normalize_finish_side_label(value_or_null(state, "mwCeramicApplySide"))
                                : std::string("side_a");
  row["wall_finish_height_mode"] = _lower_text(text_or(value_or_null(state, "mwCeramicHeightMode"), "custom_height"));
  row["wall_finish_custom_height_m"] = number("mwCeramicCustomHeightM", 0.0);
  row["wall_finish_template_mark"] = text_of(value_or_null(state, "mwWallFinishTemplateMark"));
  row["wall_finish_material"] = text_of(value_or_null(state, "mwWallFinishMaterial"));
  row["wall_finish_size_label"] = text_of(value_or_null(state, "mwWallFinishSizeLabel"));
  row["wall_finish_waste"] = number("mwWallFinishWaste", 0.0);
  row["wall_finish_coverage_per_bag"] = number("mwWallFinishCoveragePerBag", 4.0);
  return row;
}

Json finish_state_from_assignment_row(const Json& row, const Json& defaults) {
  Json state = defaults.is_object() ? defaults : Json::object();
  for (const FinishField& field : kFinishFields) {
    const Json* value = find_key(row, field.row_key);
    if (!value) continue;
    if (is_flag(field.state_key))
      state[field.state_key] = _truth_value(*value);
    else if (is_text(field.state_key))
      state[field.state_key] = text_of(*value);
    else
      state[field.state_key] = segment::_safe_float(*value, 0.0);
  }
  return state;
}

namespace {
constexpr const char* kFinishLayerFlags[] = {"mwAcianEnabled", "mwCeramicEnabled"};
}  // namespace

Json finish_defaults_without_layers(const Json& defaults) {
  Json out = defaults.is_object() ? defaults : Json::object();
  for (const char* flag : kFinishLayerFlags) out[flag] = false;
  return out;
}

Json finish_defaults_from_segment_state(const Json& state, const Json& defaults) {
  Json out = state.is_object() ? state : Json::object();
  for (const char* flag : kFinishLayerFlags) {
    const Json* held = defaults.is_object() ? find_key(defaults, flag) : nullptr;
    out[flag] = held ? _truth_value(*held) : false;
  }
  return out;
}

Json store_finish_assignments(const Json& assignments, const std::set<int>& indexes, const Json& state,
                              long long count) {
  std::map<long long, Json> rows = segment::_finish_assignment_map(assignments);
  bool stored = false;
  for (const int index : indexes) {
    if (index < 0 || index >= count) continue;
    stored = true;
    Json row = finish_assignment_row_from_state(state, index);
    if (!row["acian_enabled"].get<bool>() && !row["wall_finish_enabled"].get<bool>())
      rows.erase(index);
    else
      rows[index] = std::move(row);
  }
  if (!stored) return segment::_normalize_finish_assignments(assignments);
  Json out = Json::array();
  for (auto& [index, row] : rows) out.push_back(std::move(row));
  return segment::_normalize_finish_assignments(out);
}

SketchWindowSizes sketch_window_sizes(std::optional<ScreenArea> available) {
  const int aw = available ? std::max(960, available->width) : 1366;
  const int ah = available ? std::max(620, available->height) : 768;
  SketchWindowSizes sizes;
  sizes.width = std::min(1300, std::max(960, aw - 32));
  sizes.height = std::min(820, std::max(620, ah - 32));
  sizes.minimum_width = std::min(1120, std::max(840, aw - 48));
  sizes.minimum_height = std::min(720, std::max(560, ah - 48));
  sizes.canvas_height = std::min(740, std::max(590, static_cast<int>(std::floor(ah * 0.78))));
  return sizes;
}

}  // namespace kalvoro::architecture
