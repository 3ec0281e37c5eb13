/*
 * Works out the plaster, acian and wall finish quantities of a masonry wall and decides which
 * finish each of its sketch segments gets. A payload is first read into settings, where defaults
 * are resolved, and the figures are then computed from those settings, a face area and a height.
 * For a segmented wall, the assignment rows are indexed by segment and laid over the wall's
 * settings, and the segment figures are summed at the end. The override and the aggregate steps
 * exist both for JSON and for structs, and the two forms have to be changed together.
 */
#include "core/architecture/finish_metrics.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {
namespace fk = geometry::rows::finish_assignment_keys;

namespace {

// At or below this height a wall counts as having none, which keeps the height ratio from dividing
// by zero.
constexpr double kNoHeight = 1e-9;
constexpr double kMinimumCoverage = 0.01;  // m2 per bag: keeps a tiny coverage from exploding
// Applies only where the wall's payload gives no custom height, and is capped at the wall height
// when used: a wall of 1.2 m gets 1.2.
constexpr double kDefaultWallFinishHeightM = 1.8;

// A setting text: trimmed, lower case; nothing, zero or blank give the default.
std::string setting_text(const Json& value, std::string_view default_value) {
  return _lower_text(_safe_text(value, default_value));
}

// The order of the arguments matters: std::max returns its first one when the comparison is false,
// so a NaN comes out as 0.0.
double non_negative(double value) { return std::max(0.0, value); }

// The label of a wall finish of this material and size.
std::string finish_label_of(const std::string& material, const std::string& size) {
  if (!material.empty() && !size.empty()) return material + " " + size;
  if (!material.empty()) return material;
  if (!size.empty()) return size;
  return "Wall Finish";
}

// A text of the mwWallFinish key, else the mwCeramic key's when that one is empty.
std::string wall_finish_text(const engine::KeyValue& wall_finish, const engine::KeyValue& ceramic) {
  std::string text = _safe_text(wall_finish.stored(), "");
  if (text.empty()) text = _safe_text(ceramic.stored(), "");
  return text;
}

// A number or a setting of the payload with this module's rules, the key's table default
// standing for an absent or unreadable value.
double key_number(const engine::KeyValue& value) {
  return _safe_float(value.stored(), value.descriptor().number_default);
}
std::string key_setting(const engine::KeyValue& value) {
  return setting_text(value.stored(), value.descriptor().text_default);
}

// A number the value gives, or none when it gives none (absent, null, no number).
std::optional<double> optional_number(const Json& value) {
  // Reads the value twice with different defaults. A result that follows the default, 0.0 and then
  // 1.0, shows that the value gave nothing, while a stored 0 reads 0 both times and is returned as
  // a real 0.
  const double low = _safe_float(value, 0.0);
  if (low == 0.0 && _safe_float(value, 1.0) == 1.0) return std::nullopt;
  return low;
}

double bags_for(bool enabled, double area, double coverage) {
  // A coverage of zero means no bags, not endless ones; the lower bound only catches tiny positive
  // values. The result is a fraction, not rounded up: 18.9 m2 at 4 m2 per bag gives 4.725.
  if (!enabled || coverage <= 0.0 || area <= 0.0) return 0.0;
  return area / std::max(kMinimumCoverage, coverage);
}

// A number field of a finish assignment, converted as it stands: an absent field gives the
// default, nothing, false, zero or an empty text 0.0; a text must spell a number.
double assignment_number(const Json& row, std::string_view field, double absent_default,
                         long long segment_index) {
  const Json* value = find_key(row, field);
  // Absent and null differ on purpose of the result: for a coverage the default is the wall's own
  // figure, while a null gives 0.0 and so no bags.
  if (value == nullptr) return absent_default;
  if (value->is_null()) return 0.0;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    if (text.empty()) return 0.0;
    if (auto number = parse_number(text)) return *number;
  }
  // Lists, objects and text that is no number end here. Throwing instead of counting 0 tells the
  // user which segment and field to correct.
  throw InvalidInputError(fmt::format("Finishing segmen indeks {}: nilai {} '{}' bukan angka",
                                      segment_index, field,
                                      value->is_string() ? value->get<std::string>() : value->dump()));
}

// Holds the figures that can be added over segments, under the names finish_metrics_json writes.
// The coverage per bag and the two labels are left out because they have no sum; both aggregates
// choose them separately. A new additive figure must be entered here, or the wall total misses it.
constexpr std::array<std::pair<const char*, double FinishMetrics::*>, 14> kSummedKeys{{
    {"finish_face_area_per_side_m2", &FinishMetrics::finish_face_area_per_side_m2},
    {"plaster_area_m2", &FinishMetrics::plaster_area_m2},
    {"plaster_wet_volume_m3", &FinishMetrics::plaster_wet_volume_m3},
    {"plaster_cement_kg", &FinishMetrics::plaster_cement_kg},
    {"plaster_cement_bags", &FinishMetrics::plaster_cement_bags},
    {"plaster_sand_m3", &FinishMetrics::plaster_sand_m3},
    {"plaster_instant_bags", &FinishMetrics::plaster_instant_bags},
    {"plaster_bags", &FinishMetrics::plaster_bags},
    {"acian_area_m2", &FinishMetrics::acian_area_m2},
    {"acian_bags", &FinishMetrics::acian_bags},
    {"ceramic_area_m2", &FinishMetrics::ceramic_area_m2},
    {"ceramic_order_area_m2", &FinishMetrics::ceramic_order_area_m2},
    {"ceramic_adhesive_bags", &FinishMetrics::ceramic_adhesive_bags},
    {"ceramic_overlap_with_acian_m2", &FinishMetrics::ceramic_overlap_with_acian_m2},
}};

}  // namespace

// The key names are a contract with the aggregate over segment rows, which reads the figures back
// by the same spelling.
Json finish_metrics_json(const FinishMetrics& m) {
  Json json = Json::object();
  json["finish_face_area_per_side_m2"] = m.finish_face_area_per_side_m2;
  json["plaster_area_m2"] = m.plaster_area_m2;
  json["plaster_wet_volume_m3"] = m.plaster_wet_volume_m3;
  json["plaster_cement_kg"] = m.plaster_cement_kg;
  json["plaster_cement_bags"] = m.plaster_cement_bags;
  json["plaster_sand_m3"] = m.plaster_sand_m3;
  json["plaster_instant_bags"] = m.plaster_instant_bags;
  json["plaster_bags"] = m.plaster_bags;
  json["plaster_effective_coverage_per_bag"] = m.plaster_effective_coverage_per_bag;
  json["plaster_product_label"] = m.plaster_product_label;
  json["acian_area_m2"] = m.acian_area_m2;
  json["acian_bags"] = m.acian_bags;
  json["ceramic_area_m2"] = m.ceramic_area_m2;
  json["ceramic_order_area_m2"] = m.ceramic_order_area_m2;
  json["ceramic_adhesive_bags"] = m.ceramic_adhesive_bags;
  json["ceramic_finish_label"] = m.ceramic_finish_label;
  json["ceramic_overlap_with_acian_m2"] = m.ceramic_overlap_with_acian_m2;
  return json;
}

std::vector<std::string> _finish_side_keys(const Json& side) {
  const std::string text = setting_text(side, "both");
  if (text == "a" || text == "left" || text == "side_a") return {"a"};
  if (text == "b" || text == "right" || text == "side_b") return {"b"};
  // Any other text, a misspelt side included, counts as both sides.
  return {"a", "b"};
}

double _finish_side_factor(const Json& side) {
  // The factor is 1 or 2, so a face area per side times this factor is the treated area.
  return static_cast<double>(_finish_side_keys(side).size());
}

double _height_ratio_for_finish_mode(const Json& mode, const Json& wall_height_m,
                                     const Json& custom_height_m) {
  const double height = non_negative(_safe_float(wall_height_m, 0.0));
  // Checked before the mode, so even a full-height finish covers nothing on a wall without height.
  if (height <= kNoHeight) return 0.0;
  if (setting_text(mode, "") != "custom_height") return 1.0;
  // The clamp keeps the ratio between 0 and 1. On a wall of 3 m, a custom height of 1.8 gives 0.6
  // and one of 5 gives 1.0.
  return std::clamp(_safe_float(custom_height_m, 0.0), 0.0, height) / height;
}

std::string _masonry_ceramic_finish_label(const Json& payload) {
  return _masonry_finish_settings_of(MasonryWallPayload::from_json(payload)).finish_label;
}

MasonryFinishSettings _masonry_finish_settings_of(const MasonryWallPayload& payload) {
  using Setting = WallFinishSetting;
  MasonryFinishSettings s;
  s.plaster_on = _truth_value(payload.plaster_enabled.stored());
  s.plaster_side = key_setting(payload.plaster_apply_side);
  s.plaster_mode = key_setting(payload.plaster_mode);
  s.plaster_thickness_mm = non_negative(key_number(payload.plaster_thickness_mm));
  std::string mix_ratio = _safe_text(payload.plaster_mix_ratio.stored(), "1:4");
  // Removes the blanks inside the ratio too, so "1 : 4" and "1:4" reach the screed calculation as
  // the same text.
  mix_ratio.erase(std::remove_if(mix_ratio.begin(), mix_ratio.end(),
                                 [](unsigned char c) { return std::isspace(c) != 0; }),
                  mix_ratio.end());
  s.plaster_mix_ratio = _lower_text(mix_ratio);
  s.plaster_product_key = key_setting(payload.plaster_instant_product);
  // The product has to be looked up before the next three settings, since its label, coverage and
  // reference thickness stand in for values the payload does not give. A stored value wins over
  // the product's.
  const PlasterInstantProduct product = plaster_instant_product_defaults(s.plaster_product_key);
  s.plaster_product_label = _safe_text(payload.plaster_instant_product_label.stored(),
                                       product.label.empty() ? "Custom / Manual" : product.label);
  s.plaster_coverage_per_bag =
      non_negative(_safe_float(payload.plaster_coverage_per_bag.stored(), product.coverage_per_bag));
  s.plaster_reference_thickness_mm =
      non_negative(_safe_float(payload.plaster_reference_thickness_mm.stored(), product.reference_thickness_mm));

  s.acian_on = _truth_value(payload.acian_enabled.stored());
  s.acian_side = key_setting(payload.acian_apply_side);
  s.acian_height_mode = key_setting(payload.acian_height_mode);
  // Stays empty when nothing is stored, because the default depends on the wall height, which is
  // known only when the metrics are computed.
  s.acian_custom_height_m = optional_number(payload.acian_custom_height.stored());
  s.acian_coverage_per_bag = non_negative(key_number(payload.acian_coverage_per_bag));

  s.finish_on = _truth_value(payload.finish_as_stored(Setting::enabled).stored());
  s.finish_side = key_setting(payload.finish_as_stored(Setting::apply_side));
  s.finish_height_mode = key_setting(payload.finish_as_stored(Setting::height_mode));
  s.finish_custom_height_m = optional_number(payload.finish_as_stored(Setting::custom_height).stored());
  s.finish_waste = key_number(payload.finish_as_stored(Setting::waste));
  s.finish_coverage_per_bag = non_negative(key_number(payload.finish_as_stored(Setting::coverage)));
  // Material and size fall back separately, so a label can join a material from one key name with
  // a size from the other.
  s.finish_label = finish_label_of(wall_finish_text(payload.wall_finish_material, payload.ceramic_material),
                                   wall_finish_text(payload.wall_finish_size_label, payload.ceramic_size_label));
  return s;
}

FinishMetrics _compute_masonry_finish_metrics(const Json& payload, double face_area_per_side_m2,
                                              double wall_height_m) {
  return _compute_masonry_finish_metrics(_masonry_finish_settings_of(MasonryWallPayload::from_json(payload)),
                                         face_area_per_side_m2, wall_height_m);
}

FinishMetrics _compute_masonry_finish_metrics(const MasonryFinishSettings& s, double face_area_per_side_m2,
                                              double wall_height_m) {
  const double face = non_negative(face_area_per_side_m2);
  const double height = non_negative(wall_height_m);
  // A missing acian height means the full wall, a missing wall finish height the lower band of at
  // most kDefaultWallFinishHeightM. A stored 0 is kept and gives no area in custom height mode.
  const double acian_custom_height = non_negative(s.acian_custom_height_m.value_or(height));
  const double finish_custom_height =
      non_negative(s.finish_custom_height_m.value_or(std::min(height, kDefaultWallFinishHeightM)));
  const Json height_value(height);

  FinishMetrics metrics;
  metrics.finish_face_area_per_side_m2 = face;
  metrics.plaster_area_m2 = s.plaster_on ? face * _finish_side_factor(Json(s.plaster_side)) : 0.0;

  // Each side setting read once, for its factor (the count of sides) and for the overlap.
  const std::vector<std::string> acian_sides = _finish_side_keys(Json(s.acian_side));
  const std::vector<std::string> finish_sides = _finish_side_keys(Json(s.finish_side));
  const double finish_ratio =
      _height_ratio_for_finish_mode(Json(s.finish_height_mode), height_value, Json(finish_custom_height));
  // With a face of 30 m2, a ratio of 0.6 and one side, the wall finish covers 18 m2; 5 percent
  // waste then makes an order area of 18.9 m2.
  metrics.ceramic_area_m2 = s.finish_on ? face * finish_ratio * static_cast<double>(finish_sides.size()) : 0.0;
  metrics.ceramic_order_area_m2 =
      metrics.ceramic_area_m2 > 0.0 ? metrics.ceramic_area_m2 * (1.0 + s.finish_waste / 100.0) : 0.0;
  // Adhesive is counted on the order area, waste included, whereas the acian bags below use the
  // net area, as acian has no waste setting.
  metrics.ceramic_adhesive_bags = bags_for(s.finish_on, metrics.ceramic_order_area_m2, s.finish_coverage_per_bag);
  metrics.ceramic_finish_label = s.finish_label;

  const double acian_ratio =
      _height_ratio_for_finish_mode(Json(s.acian_height_mode), height_value, Json(acian_custom_height));
  const double acian_raw_area = s.acian_on ? face * acian_ratio * static_cast<double>(acian_sides.size()) : 0.0;
  // Both layers start at the foot of the wall, so they overlap in the lower band, on the
  // sides both cover; acian is not applied under the wall finish.
  const auto overlap_sides = std::count_if(acian_sides.begin(), acian_sides.end(), [&](const std::string& side) {
    return std::find(finish_sides.begin(), finish_sides.end(), side) != finish_sides.end();
  });
  // Both switches are tested because the side lists are filled even for a layer that is off;
  // without the test a disabled finish would still reduce the acian.
  if (s.acian_on && s.finish_on && overlap_sides > 0) {
    // The smaller ratio is the height of the shared band. Acian at full height on both sides of a
    // 30 m2 face is 60 m2; a finish at 0.6 on side a overlaps 30 x 0.6 x 1 = 18 m2, which leaves
    // 42 m2 of acian.
    metrics.ceramic_overlap_with_acian_m2 =
        face * std::min(acian_ratio, finish_ratio) * static_cast<double>(overlap_sides);
  }
  metrics.acian_area_m2 = non_negative(acian_raw_area - metrics.ceramic_overlap_with_acian_m2);
  metrics.acian_bags = bags_for(s.acian_on, metrics.acian_area_m2, s.acian_coverage_per_bag);

  // Plaster lies under acian and wall finish alike and is never reduced by them.
  const double instant_coverage = s.plaster_coverage_per_bag;
  // Coverage and label are set even when plaster is off or conventional, so a segment row can
  // always show them. Only the instant branch below adjusts the coverage.
  metrics.plaster_effective_coverage_per_bag = instant_coverage;
  metrics.plaster_product_label = s.plaster_product_label;
  if (s.plaster_on && metrics.plaster_area_m2 > 0.0) {
    // A mode that is neither of the two, or a conventional layer without thickness, keeps its
    // plaster area but gets no material figures.
    if (s.plaster_mode == "conventional_plaster" && s.plaster_thickness_mm > 0.0) {
      // The thickness is divided by ten, so 15 mm is passed on as 1.5.
      const ScreedBreakdown layer = floor_screed_breakdown(metrics.plaster_area_m2, s.plaster_thickness_mm / 10.0,
                                                           s.plaster_mix_ratio.empty() ? "1:4" : s.plaster_mix_ratio);
      metrics.plaster_wet_volume_m3 = layer.wet_volume_m3;
      metrics.plaster_sand_m3 = layer.sand_m3;
      metrics.plaster_cement_kg = layer.cement_kg;
      metrics.plaster_cement_bags = layer.cement_bags;
      metrics.plaster_bags = layer.cement_bags;
    } else if (s.plaster_mode == "instant_plaster" && instant_coverage > 0.0) {
      if (s.plaster_thickness_mm > 0.0 && s.plaster_reference_thickness_mm > 0.0) {
        // Coverage shrinks as the layer grows thicker. A product that covers 2 m2 per bag at 10 mm
        // covers 1 m2 at 20 mm, so 60 m2 take 60 bags. Without both thicknesses the nominal
        // coverage stays.
        metrics.plaster_effective_coverage_per_bag =
            instant_coverage * s.plaster_reference_thickness_mm / s.plaster_thickness_mm;
      }
      metrics.plaster_instant_bags =
          metrics.plaster_area_m2 / std::max(kMinimumCoverage, metrics.plaster_effective_coverage_per_bag);
      // plaster_bags carries the bag count of whichever mode applies, cement or instant, so
      // readers need not know the mode.
      metrics.plaster_bags = metrics.plaster_instant_bags;
    }
  }
  return metrics;
}

// Indexes the assignment rows by segment. Whether the map is empty matters to segment_finish: one
// usable row is enough to take the wall's finish away from every segment without a row of its own.
std::map<long long, Json> _normalize_masonry_finish_assignments(const Json& rows) {
  std::map<long long, Json> assignments;
  if (!rows.is_array()) return assignments;
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    // A missing or unreadable index becomes -1 and is dropped with the negative ones, so a broken
    // row does not land on segment 0.
    const long long index = _safe_int(_payload_value(row, fk::segment_index.key.data()), -1);
    if (index < 0) continue;
    Json copy = row;
    // Written back as an integer, so the copy agrees with its map key even if the row stored the
    // index as text.
    copy[fk::segment_index.key.data()] = index;
    // Assignment replaces an earlier entry, so the last of several rows for one segment wins.
    assignments[index] = std::move(copy);
  }
  return assignments;
}

Json _masonry_segment_finish_override(const Json& payload, long long segment_index) {
  // Indexes the assignments anew on each call. A caller that goes through many segments can build
  // the map once and use the overload that takes it.
  return _masonry_segment_finish_override(
      payload, _normalize_masonry_finish_assignments(_payload_value(payload, masonry_keys::sketch_finish_assignments.key)),
      segment_index);
}

namespace {

// A segment's own finish, as its assignment row gives it.
struct SegmentFinish {
  bool acian_on = false;
  std::string acian_side;
  std::string acian_height_mode;
  double acian_custom_height_m = 0.0;
  double acian_coverage_per_bag = 0.0;
  bool finish_on = false;
  std::string finish_side;
  std::string finish_height_mode;
  double finish_custom_height_m = 0.0;
  std::string template_mark;
  std::string material;
  std::string size_label;
  double waste = 0.0;
  // A row without its own coverage takes the wall's, read under each name on its own.
  double ceramic_coverage_per_bag = 0.0;
  double wall_finish_coverage_per_bag = 0.0;
};

// Which finish a segment gets: the wall's (no segment has an assignment), none (others
// have one, it has not), or its own.
enum class SegmentFinishSource { wall, none, own };

// Decides the source of a segment's finish and fills own only when the answer is
// SegmentFinishSource::own; otherwise own is left untouched. Every number of the row is converted,
// whether its layer is on or off, so an unreadable one throws even for a disabled finish.
SegmentFinishSource segment_finish(const MasonryWallPayload& payload, const std::map<long long, Json>& assignments,
                                   long long segment_index, SegmentFinish& own) {
  const auto found = assignments.find(segment_index);
  // With rows for segments 0 and 2, segment 1 gets no finish; with no rows at all it gets the
  // wall's.
  if (found == assignments.end()) return assignments.empty() ? SegmentFinishSource::wall : SegmentFinishSource::none;
  const Json& row = found->second;
  auto text = [&](std::string_view field) { return _safe_text(_payload_value(row, field), ""); };
  auto lowered = [&](std::string_view field, std::string_view default_value) {
    return setting_text(_payload_value(row, field), default_value);
  };
  auto number = [&](std::string_view field, double absent_default) {
    return assignment_number(row, field, absent_default, segment_index);
  };
  own.finish_on = _truth_value(_payload_value(row, fk::wall_finish_enabled.key.data()));
  own.finish_side = lowered(fk::wall_finish_side.key.data(), "side_a");
  own.finish_height_mode = lowered(fk::wall_finish_height_mode.key.data(), "custom_height");
  // An absent height is 0.0 here and the mode defaults to custom height, so a row that enables the
  // finish without either one covers no area. The wall's own settings use the default band
  // instead.
  own.finish_custom_height_m = number(fk::wall_finish_custom_height_m.key.data(), 0.0);
  own.material = text(fk::wall_finish_material.key.data());
  own.size_label = text(fk::wall_finish_size_label.key.data());
  own.waste = number(fk::wall_finish_waste.key.data(), 0.0);
  own.acian_on = _truth_value(_payload_value(row, fk::acian_enabled.key.data()));
  own.acian_side = lowered(fk::acian_side.key.data(), "both");
  own.acian_height_mode = lowered(fk::acian_height_mode.key.data(), "full_wall");
  own.acian_custom_height_m = number(fk::acian_custom_height_m.key.data(), 0.0);
  // The payload is needed for these coverages: a row that lacks the field takes the wall's figure.
  own.acian_coverage_per_bag =
      number(fk::acian_coverage_per_bag.key.data(), key_number(payload.acian_coverage_per_bag));
  own.template_mark = text(fk::wall_finish_template_mark.key.data());
  own.ceramic_coverage_per_bag =
      number(fk::wall_finish_coverage_per_bag.key.data(), key_number(payload.ceramic_coverage_per_bag));
  own.wall_finish_coverage_per_bag =
      number(fk::wall_finish_coverage_per_bag.key.data(), key_number(payload.wall_finish_coverage_per_bag));
  return SegmentFinishSource::own;
}

}  // namespace

// Gives a segment's finish as payload keys to lay over the wall's. Plaster keys are not among
// them, so the wall's plaster holds for every segment.
Json _masonry_segment_finish_override(const Json& payload, const std::map<long long, Json>& assignments,
                                      long long segment_index) {
  namespace keys = masonry_keys;
  const MasonryWallPayload wall = MasonryWallPayload::from_json(payload);
  SegmentFinish own;
  const SegmentFinishSource source = segment_finish(wall, assignments, segment_index, own);
  Json written = Json::object();
  const auto put = [&written](const engine::KeyDescriptor& key, Json value) {
    written[std::string(key.key)] = std::move(value);
  };
  // An empty object means that the segment changes nothing.
  if (source == SegmentFinishSource::wall) return written;
  // The switches have to be written as false explicitly, since leaving them out would let the
  // wall's finish through. The emptied texts keep the wall's material from being named on a bare
  // segment.
  if (source == SegmentFinishSource::none) {
    put(keys::acian_enabled, false);
    put(keys::ceramic_enabled, false);
    put(keys::wall_finish_enabled, false);
    put(keys::ceramic_material, "");
    put(keys::wall_finish_material, "");
    put(keys::ceramic_size_label, "");
    put(keys::wall_finish_size_label, "");
    return written;
  }
  put(keys::acian_enabled, own.acian_on);
  put(keys::acian_apply_side, own.acian_side);
  put(keys::acian_height_mode, own.acian_height_mode);
  put(keys::acian_custom_height, own.acian_custom_height_m);
  put(keys::acian_coverage_per_bag, own.acian_coverage_per_bag);
  // The finish is written under the ceramic and the wall finish names alike, so a reader of either
  // set sees the same choice. Only the coverages can differ, as each falls back to the wall's
  // value under its own name.
  put(keys::ceramic_enabled, own.finish_on);
  put(keys::wall_finish_enabled, own.finish_on);
  put(keys::ceramic_apply_side, own.finish_side);
  put(keys::wall_finish_apply_side, own.finish_side);
  put(keys::ceramic_height_mode, own.finish_height_mode);
  put(keys::wall_finish_height_mode, own.finish_height_mode);
  put(keys::ceramic_custom_height, own.finish_custom_height_m);
  put(keys::wall_finish_custom_height, own.finish_custom_height_m);
  put(keys::wall_finish_template_mark, own.template_mark);
  put(keys::ceramic_material, own.material);
  put(keys::wall_finish_material, own.material);
  put(keys::ceramic_size_label, own.size_label);
  put(keys::wall_finish_size_label, own.size_label);
  put(keys::ceramic_waste, own.waste);
  put(keys::wall_finish_waste, own.waste);
  put(keys::ceramic_coverage_per_bag, own.ceramic_coverage_per_bag);
  put(keys::wall_finish_coverage_per_bag, own.wall_finish_coverage_per_bag);
  return written;
}

MasonryFinishSettings _masonry_segment_finish_settings(const MasonryFinishSettings& wall_settings,
                                                       const MasonryWallPayload& payload,
                                                       const std::map<long long, Json>& assignments,
                                                       long long segment_index) {
  // Starts as a copy, so whatever the switch does not assign, plaster above all, stays as the wall
  // has it. The wall settings and the payload should describe the same wall, because the payload
  // supplies the coverages a row lacks.
  MasonryFinishSettings s = wall_settings;
  SegmentFinish own;
  switch (segment_finish(payload, assignments, segment_index, own)) {
    case SegmentFinishSource::wall: break;
    case SegmentFinishSource::none:
      s.acian_on = false;
      s.finish_on = false;
      // Two empty texts give the neutral label "Wall Finish" in place of the wall's material.
      s.finish_label = finish_label_of("", "");
      break;
    case SegmentFinishSource::own:
      s.acian_on = own.acian_on;
      s.acian_side = own.acian_side;
      s.acian_height_mode = own.acian_height_mode;
      s.acian_custom_height_m = own.acian_custom_height_m;
      s.acian_coverage_per_bag = non_negative(own.acian_coverage_per_bag);
      s.finish_on = own.finish_on;
      s.finish_side = own.finish_side;
      s.finish_height_mode = own.finish_height_mode;
      s.finish_custom_height_m = own.finish_custom_height_m;
      s.finish_waste = own.waste;
      // The calculation uses the wall finish coverage; the ceramic one and the template mark serve
      // only the JSON override.
      s.finish_coverage_per_bag = non_negative(own.wall_finish_coverage_per_bag);
      s.finish_label = finish_label_of(own.material, own.size_label);
      break;
  }
  return s;
}

std::string _normalize_masonry_finish_scope(const Json& scope) {
  std::string text = setting_text(scope, "all_segments");
  if (text == "selected_segment" || text == "selected_segments") return text;
  // An unknown scope falls back to the whole mark.
  return "all_segments";
}

// Turns the requested scope into segment indexes that exist in the active set. The last member of
// the result is true only when a selection was asked for but no active segment matched, so that
// all segments are taken instead.
FinishTargets _resolve_masonry_finish_target_indexes(const Json& payload,
                                                     const std::set<long long>& active_indexes) {
  const std::string requested = _normalize_masonry_finish_scope(_payload_value(payload, masonry_keys::finish_scope.key));
  const std::vector<long long> all_active(active_indexes.begin(), active_indexes.end());
  // Without active segments the targets are empty, and this is not reported as a fallback.
  if (active_indexes.empty()) return {requested, {}, false};
  if (requested == "all_segments") return {requested, all_active, false};

  const Json* list = find_key(payload, masonry_keys::finish_selected_segment_indexes.key);
  // The sketch selection steps in when the finish list is missing, no list or empty. A filled list
  // whose entries are all inactive does not bring it back.
  if (list == nullptr || !list->is_array() || list->empty()) {
    list = find_key(payload, masonry_keys::sketch_selected_segment_indices.key);
  }
  std::vector<long long> selected;
  if (list != nullptr && list->is_array()) {
    for (const Json& value : *list) {
      const long long index = _safe_int(value, -1);
      if (active_indexes.count(index) != 0) selected.push_back(index);
    }
  }
  // Presence decides, not content: a finish key that is there but unreadable gives -1, and the
  // sketch's index is not tried.
  const std::string_view primary_key =
      has_key(payload, masonry_keys::finish_selected_segment_index.key) ? masonry_keys::finish_selected_segment_index.key : masonry_keys::sketch_selected_segment_index.key;
  const long long primary = _safe_int(_payload_value(payload, primary_key), -1);
  const bool primary_active = active_indexes.count(primary) != 0;

  if (requested == "selected_segment") {
    if (primary_active) return {requested, {primary}, false};
    // Takes the first active entry in stored order, not the lowest: with segments 0, 1 and 3
    // active, the list 3, 7, 1 gives 3.
    if (!selected.empty()) return {requested, {selected.front()}, false};
  } else {
    if (!selected.empty()) {
      std::sort(selected.begin(), selected.end());
      // std::unique removes only neighbouring duplicates, so the sort has to come first. The list
      // 3, 3, 7, 1 ends as 1, 3 when 7 is not active.
      selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
      return {requested, selected, false};
    }
    if (primary_active) return {requested, {primary}, false};
  }
  return {"all_segments", all_active, true};
}

FinishMetrics _aggregate_masonry_finish_metrics_from_segment_rows(const Json& segment_rows,
                                                                  const FinishMetrics& fallback) {
  if (!segment_rows.is_array() || segment_rows.empty()) return fallback;
  FinishMetrics total;
  for (const Json& row : segment_rows) {
    for (const auto& [key, field] : kSummedKeys) total.*field += _safe_float(_payload_value(row, key), 0.0);
  }
  const Json& first = segment_rows.front();
  const Json* coverage = find_key(first, "plaster_effective_coverage_per_bag");
  // The fallback counts only when the key is absent; a stored value that is no number reads as 0.
  total.plaster_effective_coverage_per_bag =
      coverage != nullptr ? _safe_float(*coverage, 0.0) : fallback.plaster_effective_coverage_per_bag;
  total.plaster_product_label = _safe_text(_payload_value(first, "plaster_product_label"),
                                           _safe_text(Json(fallback.plaster_product_label), "-"));
  // The label comes from the first segment that has finish area, so a bare first segment does not
  // name the whole wall. If none has any, the first row's label is used.
  const Json* finish_row = &first;
  for (const Json& row : segment_rows) {
    if (_safe_float(_payload_value(row, "ceramic_area_m2"), 0.0) > 0.0) {
      finish_row = &row;
      break;
    }
  }
  total.ceramic_finish_label = _safe_text(_payload_value(*finish_row, "ceramic_finish_label"),
                                          _safe_text(Json(fallback.ceramic_finish_label), "Wall Finish"));
  return total;
}

namespace {

// A figure as a row's key gives it back: what is not finite reads as 0.
double as_read_back(double figure) { return std::isfinite(figure) ? figure : 0.0; }

std::string label_read_back(const std::string& label, const std::string& fallback) {
  return _safe_text(Json(label.empty() ? "-" : label), fallback);
}

}  // namespace

// Sums the same table of fields as the row version and picks coverage and labels by the same
// rules, without a detour through JSON. The pointers must not be null.
FinishMetrics _aggregate_masonry_finish_metrics(const std::vector<const FinishMetrics*>& segment_finishes,
                                                const FinishMetrics& fallback) {
  if (segment_finishes.empty()) return fallback;
  FinishMetrics total;
  for (const FinishMetrics* finish : segment_finishes) {
    for (const auto& [key, field] : kSummedKeys) total.*field += as_read_back(finish->*field);
  }
  const FinishMetrics& first = *segment_finishes.front();
  total.plaster_effective_coverage_per_bag = as_read_back(first.plaster_effective_coverage_per_bag);
  total.plaster_product_label =
      label_read_back(first.plaster_product_label, _safe_text(Json(fallback.plaster_product_label), "-"));
  const FinishMetrics* finish_row = &first;
  for (const FinishMetrics* finish : segment_finishes) {
    if (as_read_back(finish->ceramic_area_m2) > 0.0) {
      finish_row = finish;
      break;
    }
  }
  total.ceramic_finish_label =
      label_read_back(finish_row->ceramic_finish_label, _safe_text(Json(fallback.ceramic_finish_label), "Wall Finish"));
  return total;
}

std::string _masonry_finish_scope_label(std::string_view scope, const std::vector<std::string>& codes) {
  constexpr std::size_t kListedCodes = 4;
  // A selection scope with no codes falls through to the last line and reads as all segments, with
  // a count of 0.
  if (scope == "selected_segment" && !codes.empty()) return "Selected segment: " + codes.front();
  if (scope == "selected_segments" && !codes.empty()) {
    // The smaller count keeps the end iterator inside the list. Six codes show the first four and
    // then ", ... (+2)".
    const std::size_t listed = std::min(codes.size(), kListedCodes);
    std::string label = "Selected segments: " +
                        join(std::vector<std::string>(codes.begin(), codes.begin() + static_cast<long>(listed)), ", ");
    if (codes.size() > kListedCodes) label += fmt::format(", ... (+{})", codes.size() - kListedCodes);
    return label;
  }
  return fmt::format("All segments in mark ({} seg)", codes.size());
}

}  // namespace kalvoro::architecture
