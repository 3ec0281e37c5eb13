/*
 * Turns loosely typed sketch settings of a masonry wall into complete, bounded values, and moves
 * finish settings between the editor's state and the rows assigned to segments. Each normalize
 * function has a Json form that only builds a MasonryWallPayload and hands it to the payload form,
 * which fills values and notes in given which numbers were readable. State becomes a row in
 * finish_assignment_row_from_state and comes back through finish_state_from_assignment_row, while
 * store_finish_assignments merges such rows into the existing list. The defaults, selection and
 * window size helpers stand alone and keep no state between calls.
 */
#include "core/architecture/masonry_sketch_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string_view>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {
namespace mk = geometry::rows::marker_keys;
namespace fk = geometry::rows::finish_assignment_keys;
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
  // Numbers arrive here, and so do arrays and objects, which come out as their JSON text.
  return trimmed(value.dump());
}

// Anything that is not a map counts as a map without the key, so callers need no type check. A key
// holding null is still found, which lets callers tell it from a missing one.
const Json* find_key(const Json& map, std::string_view key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

// Gives missing keys and null values the same result. The static null keeps the returned reference
// valid; a found value lives only as long as the map does.
const Json& value_or_null(const Json& map, std::string_view key) {
  static const Json null_value;
  const Json* found = find_key(map, key);
  return found ? *found : null_value;
}

// A tolerant number, at least the floor; records the key as given when it was readable.
double read_number(NormalisedSketchMap& out, const std::string& key, const Json& value, double fallback,
                   double floor_value) {
  // The floor applies to the fallback too, and a readable value below the floor still counts as
  // given: waste of -3 becomes 0 with its key recorded, while unreadable waste becomes 0 without
  // it.
  const std::optional<double> read = segment::_safe_float(value, std::optional<double>{});
  if (read) out.given.insert(key);
  return std::max(floor_value, read.value_or(fallback));
}

std::string text_or(const Json& value, std::string_view fallback) {
  std::string text = text_of(value);
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace

std::string sketch_segment_prefix(std::string_view prefix) {
  std::string text = trimmed(prefix);
  return text.empty() ? std::string(segment::kDefaultSegmentMark) : text;
}

// The prefix stands in only for a mark of no characters; a mark of blanks alone goes to the
// default segment mark.
std::string sketch_initial_mark(std::string_view mark, std::string_view prefix) {
  std::string text = trimmed(mark.empty() ? prefix : mark);
  return text.empty() ? std::string(segment::kDefaultSegmentMark) : text;
}

// Text is returned untrimmed, unlike in text_of, so an option keeps its exact spelling.
std::string sketch_option_text(const Json& value) {
  return value.is_string() ? value.get<std::string>() : text_of(value);
}

// A NaN or infinite height takes the default before the minimum is applied, so the result is
// finite and never below the minimum. The wall thickness below follows the same rule.
double sketch_default_wall_height_m(double value) {
  return std::max(kSketchMinimumWallHeightM, std::isfinite(value) ? value : kSketchDefaultWallHeightM);
}

double sketch_default_wall_height_m(const Json& value) {
  return sketch_default_wall_height_m(segment::_safe_float(value, kSketchDefaultWallHeightM));
}

double sketch_wall_thickness_m(double value) {
  return std::max(kSketchMinimumWallThicknessM, std::isfinite(value) ? value : kSketchDefaultWallThicknessM);
}

double sketch_wall_thickness_m(const Json& value) {
  return sketch_wall_thickness_m(segment::_safe_float(value, kSketchDefaultWallThicknessM));
}

// Keeps the indices from 0 to count - 1, sorted and without duplicates, and adds the primary one
// if it is in range. Indices 5, 2, 2, -1 with primary 7 and count 6 give 2 and 5.
std::set<int> sketch_selection_set(const std::vector<int>& indices, long long primary, long long count) {
  std::set<int> selection;
  for (const int index : indices)
    if (index >= 0 && index < count) selection.insert(index);
  if (primary >= 0 && primary < count) selection.insert(static_cast<int>(primary));
  return selection;
}

// The length starts as the wall height, so a practical column spans the whole wall until a length
// is entered.
Json practical_column_default_map(double default_wall_height_m) {
  return Json{{mk::length_m.key, default_wall_height_m},
              {mk::width_mm.key, 100},
              {mk::depth_mm.key, 150},
              {mk::concrete.key, "K225"},
              {mk::main_bar_count.key, 4},
              {mk::main_dia_mm.key, 8},
              {mk::stirrup_dia_mm.key, 6},
              {mk::stirrup_spacing_mm.key, 200},
              {mk::wiremesh.key, false}};
}

Json practical_beam_default_map() {
  // A beam takes the column's section and bars; only the length differs, 1.0 instead of a wall
  // height.
  Json map = practical_column_default_map(1.0);
  return map;
}

Json main_column_default_map() { return Json{{mk::width_mm.key, 300}, {mk::depth_mm.key, 600}}; }

// Chooses one map whole and does not merge: a given map with a single key comes back with just
// that key, and only an empty map or another type yields the defaults.
Json sketch_member_defaults(const Json& given, const Json& default_map) {
  return given.is_object() && !given.empty() ? given : default_map;
}

namespace {

// Writes a value of the normalised map under the key's name.
void put(Json& map, const engine::KeyDescriptor& key, Json value) { map[std::string(key.key)] = std::move(value); }

// A tolerant number of the key, at least the floor; records the key when it was readable.
double read_key_number(NormalisedSketchMap& out, const engine::KeyDescriptor& key, const Json& value, double fallback,
                       double floor_value) {
  return read_number(out, std::string(key.key), value, fallback, floor_value);
}

}  // namespace

NormalisedSketchMap normalize_sketch_spec_data(const Json& spec_data, double wall_thickness_m) {
  return normalize_sketch_spec_data(MasonryWallPayload::from_json(spec_data), wall_thickness_m);
}

NormalisedSketchMap normalize_sketch_spec_data(const MasonryWallPayload& spec, double wall_thickness_m) {
  namespace keys = masonry_keys;
  NormalisedSketchMap out;
  Json& v = out.values;
  // The type name is settled first, because the wall type looked up from it supplies the core
  // material and coverage fallbacks below.
  const std::string type_name = normalize_masonry_wall_type_name(spec.type_name.stored());
  const WallType wall_type = masonry_wall_type_defaults(type_name);
  put(v, keys::type_name, type_name);
  // Only an absent key takes the wall type's material; one that is present but blank stays blank.
  put(v, keys::core_material,
      spec.core_material.present() ? text_of(spec.core_material.stored()) : trimmed(wall_type.core_material));
  put(v, keys::thickness,
      read_key_number(out, keys::thickness, spec.thickness.stored(), wall_thickness_m, kSketchMinimumWallThicknessM));
  put(v, keys::waste, read_key_number(out, keys::waste, spec.waste.stored(), 0.0, 0.0));
  put(v, keys::coverage_mode, text_or(spec.coverage_mode.stored(), "system_default"));
  const std::string adhesive_coverage = text_of(spec.adhesive_coverage.stored());
  // The first number of the product's text, as the form and the engine read it.
  const double coverage_fallback = _parse_numeric_text(Json(adhesive_coverage), wall_type.coverage_per_bag);
  // The coverage falls back in three steps: its own number, then the number in the adhesive's
  // coverage text, then the wall type's figure. Only the first step records the key as given.
  put(v, keys::coverage_per_bag,
      read_key_number(out, keys::coverage_per_bag, spec.coverage_per_bag.stored(), coverage_fallback, 0.0));
  put(v, keys::adhesive_product, text_of(spec.adhesive_product.stored()));
  put(v, keys::adhesive_brand, text_of(spec.adhesive_brand.stored()));
  put(v, keys::adhesive_coverage, adhesive_coverage);
  put(v, keys::adhesive_thickness, text_of(spec.adhesive_thickness.stored()));
  return out;
}

NormalisedSketchMap normalize_sketch_plaster_defaults(const Json& plaster) {
  return normalize_sketch_plaster_defaults(MasonryWallPayload::from_json(plaster));
}

NormalisedSketchMap normalize_sketch_plaster_defaults(const MasonryWallPayload& plaster) {
  namespace keys = masonry_keys;
  NormalisedSketchMap out;
  Json& v = out.values;
  // Plaster is on unless the key is present and says otherwise.
  put(v, keys::plaster_enabled,
      plaster.plaster_enabled.present() ? _truth_value(plaster.plaster_enabled.stored()) : true);
  put(v, keys::plaster_apply_side, segment::_normalize_finish_side_label(plaster.plaster_apply_side.stored()));
  put(v, keys::plaster_mode, _lower_text(text_or(plaster.plaster_mode.stored(), "conventional_plaster")));
  put(v, keys::plaster_thickness_mm,
      read_key_number(out, keys::plaster_thickness_mm, plaster.plaster_thickness_mm.stored(), 15.0, 0.0));
  std::string mix = text_of(plaster.plaster_mix_ratio.stored());
  // Drops every blank inside the ratio, so 1 : 4 and 1:4 store the same text. The cast is needed
  // because isspace is undefined for negative char values.
  std::erase_if(mix, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
  put(v, keys::plaster_mix_ratio, mix.empty() ? std::string("1:4") : _lower_text(mix));
  put(v, keys::plaster_instant_product, _lower_text(text_or(plaster.plaster_instant_product.stored(), "custom")));
  put(v, keys::plaster_instant_product_label, text_of(plaster.plaster_instant_product_label.stored()));
  put(v, keys::plaster_coverage_per_bag,
      read_key_number(out, keys::plaster_coverage_per_bag, plaster.plaster_coverage_per_bag.stored(), 2.0, 0.0));
  put(v, keys::plaster_reference_thickness_mm,
      read_key_number(out, keys::plaster_reference_thickness_mm, plaster.plaster_reference_thickness_mm.stored(), 10.0,
                      0.0));
  return out;
}

NormalisedSketchMap normalize_sketch_finish_editor_defaults(const Json& d, double default_wall_height_m) {
  return normalize_sketch_finish_editor_defaults(MasonryWallPayload::from_json(d), default_wall_height_m);
}

// The two layers differ in their fallbacks: acian covers the full wall and its custom height
// starts at the wall height, while the ceramic finish uses a custom height of 1.5 on side_a.
NormalisedSketchMap normalize_sketch_finish_editor_defaults(const MasonryWallPayload& d, double default_wall_height_m) {
  namespace keys = masonry_keys;
  using Setting = WallFinishSetting;
  NormalisedSketchMap out;
  Json& v = out.values;
  // The return type is spelled out so that the lambda hands on a reference; plain deduction would
  // copy each KeyValue.
  const auto finish = [&d](Setting setting) -> const engine::KeyValue& { return d.finish_as_written(setting); };
  put(v, keys::acian_enabled, _truth_value(d.acian_enabled.stored()));
  put(v, keys::acian_apply_side, segment::_normalize_finish_side_label(d.acian_apply_side.stored()));
  put(v, keys::acian_height_mode, _lower_text(text_or(d.acian_height_mode.stored(), "full_wall")));
  put(v, keys::acian_custom_height,
      read_key_number(out, keys::acian_custom_height, d.acian_custom_height.stored(), default_wall_height_m, 0.0));
  put(v, keys::acian_coverage_per_bag,
      read_key_number(out, keys::acian_coverage_per_bag, d.acian_coverage_per_bag.stored(), 20.0, 0.0));
  put(v, keys::ceramic_enabled, _truth_value(finish(Setting::enabled).stored()));
  const engine::KeyValue& side = finish(Setting::apply_side);
  put(v, keys::ceramic_apply_side,
      side.present() ? segment::_normalize_finish_side_label(side.stored()) : std::string("side_a"));
  put(v, keys::ceramic_height_mode, _lower_text(text_or(finish(Setting::height_mode).stored(), "custom_height")));
  put(v, keys::ceramic_custom_height,
      read_key_number(out, keys::ceramic_custom_height, finish(Setting::custom_height).stored(), 1.5, 0.0));
  put(v, keys::wall_finish_template_mark, text_of(d.wall_finish_template_mark.stored()));
  put(v, keys::wall_finish_material, text_of(finish(Setting::material).stored()));
  put(v, keys::wall_finish_size_label, text_of(finish(Setting::size_label).stored()));
  put(v, keys::wall_finish_waste, read_key_number(out, keys::wall_finish_waste, finish(Setting::waste).stored(), 5.0, 0.0));
  put(v, keys::wall_finish_coverage_per_bag,
      read_key_number(out, keys::wall_finish_coverage_per_bag, finish(Setting::coverage).stored(), 4.0, 0.0));
  return out;
}

namespace {

// Pairs a key of the editor state with the key of the same setting in an assignment row. Both are
// used as C strings taken from data(), so the descriptors' keys must be null-terminated.
struct FinishField {
  const char* state_key;
  const char* row_key;
};
constexpr FinishField kFinishFields[] = {
    {masonry_keys::acian_enabled.key.data(), fk::acian_enabled.key.data()},
    {masonry_keys::acian_apply_side.key.data(), fk::acian_side.key.data()},
    {masonry_keys::acian_height_mode.key.data(), fk::acian_height_mode.key.data()},
    {masonry_keys::acian_custom_height.key.data(), fk::acian_custom_height_m.key.data()},
    {masonry_keys::acian_coverage_per_bag.key.data(), fk::acian_coverage_per_bag.key.data()},
    {masonry_keys::ceramic_enabled.key.data(), fk::wall_finish_enabled.key.data()},
    {masonry_keys::ceramic_apply_side.key.data(), fk::wall_finish_side.key.data()},
    {masonry_keys::ceramic_height_mode.key.data(), fk::wall_finish_height_mode.key.data()},
    {masonry_keys::ceramic_custom_height.key.data(), fk::wall_finish_custom_height_m.key.data()},
    {masonry_keys::wall_finish_template_mark.key.data(), fk::wall_finish_template_mark.key.data()},
    {masonry_keys::wall_finish_material.key.data(), fk::wall_finish_material.key.data()},
    {masonry_keys::wall_finish_size_label.key.data(), fk::wall_finish_size_label.key.data()},
    {masonry_keys::wall_finish_waste.key.data(), fk::wall_finish_waste.key.data()},
    {masonry_keys::wall_finish_coverage_per_bag.key.data(), fk::wall_finish_coverage_per_bag.key.data()},
};

// The ending of the state key decides how finish_state_from_assignment_row reads a value: flag,
// text or, for every other ending, number. A new text or flag setting in kFinishFields therefore
// needs one of these endings, or it is stored as a number.
bool is_flag(std::string_view key) { return key.ends_with("Enabled"); }
bool is_text(std::string_view key) {
  return key.ends_with("Side") || key.ends_with("Mode") || key.ends_with("Mark") || key.ends_with("Material") ||
         key.ends_with("Label");
}

}  // namespace

// Writes every key of the row whatever the state holds, with both enabled flags as real booleans;
// store_finish_assignments relies on that when it reads them back.
Json finish_assignment_row_from_state(const Json& state, long long segment_index) {
  // The absent value is only for a missing key. A key that is there but unreadable gives 0, so
  // acian coverage is 20 when missing and 0 when it holds text without a number.
  auto number = [&state](std::string_view key, double absent) {
    return find_key(state, key) ? segment::_safe_float(value_or_null(state, key), 0.0) : absent;
  };
  Json row = Json::object();
  row[fk::segment_index.key.data()] = segment_index;
  row[fk::acian_enabled.key.data()] = _truth_value(value_or_null(state, masonry_keys::acian_enabled.key));
  row[fk::acian_side.key.data()] =
      segment::_normalize_finish_side_label(value_or_null(state, masonry_keys::acian_apply_side.key));
  row[fk::acian_height_mode.key.data()] =
      _lower_text(text_or(value_or_null(state, masonry_keys::acian_height_mode.key), "full_wall"));
  row[fk::acian_custom_height_m.key.data()] = number(masonry_keys::acian_custom_height.key, 0.0);
  row[fk::acian_coverage_per_bag.key.data()] = number(masonry_keys::acian_coverage_per_bag.key, 20.0);
  row[fk::wall_finish_enabled.key.data()] = _truth_value(value_or_null(state, masonry_keys::ceramic_enabled.key));
  row[fk::wall_finish_side.key.data()] =
      find_key(state, masonry_keys::ceramic_apply_side.key)
          ? segment::_normalize_finish_side_label(value_or_null(state, masonry_keys::ceramic_apply_side.key))
          : std::string("side_a");
  row[fk::wall_finish_height_mode.key.data()] =
      _lower_text(text_or(value_or_null(state, masonry_keys::ceramic_height_mode.key), "custom_height"));
  row[fk::wall_finish_custom_height_m.key.data()] = number(masonry_keys::ceramic_custom_height.key, 0.0);
  row[fk::wall_finish_template_mark.key.data()] =
      text_of(value_or_null(state, masonry_keys::wall_finish_template_mark.key));
  row[fk::wall_finish_material.key.data()] = text_of(value_or_null(state, masonry_keys::wall_finish_material.key));
  row[fk::wall_finish_size_label.key.data()] = text_of(value_or_null(state, masonry_keys::wall_finish_size_label.key));
  row[fk::wall_finish_waste.key.data()] = number(masonry_keys::wall_finish_waste.key, 0.0);
  row[fk::wall_finish_coverage_per_bag.key.data()] = number(masonry_keys::wall_finish_coverage_per_bag.key, 4.0);
  return row;
}

// Lays the row over a copy of the defaults. Settings the row lacks keep their default, but a null
// in the row counts as a value and replaces the default with false, blank text or 0.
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
// The switches that turn the two finish layers on; the defaults helpers below treat them apart
// from the other settings.
constexpr const char* kFinishLayerFlags[] = {masonry_keys::acian_enabled.key.data(), masonry_keys::ceramic_enabled.key.data()};
}  // namespace

Json finish_defaults_without_layers(const Json& defaults) {
  Json out = defaults.is_object() ? defaults : Json::object();
  for (const char* flag : kFinishLayerFlags) out[flag] = false;
  return out;
}

// Carries a segment's settings over as the new defaults but leaves the layer switches as the
// defaults had them, or off if they had none. A segment with acian on and coverage 18, over
// defaults with acian off, gives coverage 18 and acian still off.
Json finish_defaults_from_segment_state(const Json& state, const Json& defaults) {
  Json out = state.is_object() ? state : Json::object();
  for (const char* flag : kFinishLayerFlags) {
    const Json* held = defaults.is_object() ? find_key(defaults, flag) : nullptr;
    out[flag] = held ? _truth_value(*held) : false;
  }
  return out;
}

// Gives the state to every listed segment and leaves the rows of the others in place. With rows
// for 1 and 3, indexes 1 and 4, count 5 and a layer on, row 1 is replaced, 3 kept and 4 added;
// with both layers off, row 1 is removed and only 3 remains.
Json store_finish_assignments(const Json& assignments, const std::set<int>& indexes, const Json& state,
                              long long count) {
  std::map<long long, Json> rows = segment::_finish_assignment_map(assignments);
  bool stored = false;
  for (const int index : indexes) {
    if (index < 0 || index >= count) continue;
    stored = true;
    Json row = finish_assignment_row_from_state(state, index);
    // A segment with neither layer on is held as having no row at all, and erasing one that had
    // none does nothing.
    if (!row[fk::acian_enabled.key.data()].get<bool>() && !row[fk::wall_finish_enabled.key.data()].get<bool>())
      rows.erase(index);
    else
      rows[index] = std::move(row);
  }
  // No listed index was in range, so the list is only normalised.
  if (!stored) return segment::_normalize_finish_assignments(assignments);
  Json out = Json::array();
  // The map is ordered by segment index, so the rows are handed on in ascending order.
  for (auto& [index, row] : rows) out.push_back(std::move(row));
  return segment::_normalize_finish_assignments(out);
}

// Each size is the screen less a margin, held between a lower and an upper limit. Without a
// screen, 1366 by 768 gives a window of 1300 by 736, a minimum of 1120 by 720 and a canvas height
// of floor(768 * 0.78) = 599. The smaller margin and larger limits of the window keep its size
// from falling below the minimum.
SketchWindowSizes sketch_window_sizes(std::optional<ScreenArea> available) {
  // A screen smaller than 960 by 620 is counted as that size.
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
