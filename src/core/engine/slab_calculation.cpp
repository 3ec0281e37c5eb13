#include "core/engine/slab_calculation.h"

#include <algorithm>
#include <functional>
#include <map>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/constants.h"
#include "core/engine/element_header.h"
#include "core/engine/slab_bar_lines.h"
#include "core/engine/slab_geometry.h"

namespace kalvoro::engine {

namespace {

const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

const Json& empty_array() {
  static const Json empty = Json::array();
  return empty;
}

const Json& object_or_empty(const Json& data, std::string_view key) {
  const Json* value = find_key(data, key);
  return value && value->is_object() ? *value : empty_object();
}

const Json& array_or_empty(const Json& data, std::string_view key) {
  const Json* value = find_key(data, key);
  return value && value->is_array() ? *value : empty_array();
}

struct BarSetKeys {
  const char* label;
  const char* position;
  const char* direction;
  const char* dia_key;
  const char* spacing_key;
  double default_spacing;
};

constexpr ElementHeaderKeys kSlabHeader{"slab", "K225", "S-XX", QtyReading::amount};

constexpr BarSetKeys kSlabBarSets[] = {
    {"Atas-X", "atas", "X", "slab_d_atas_x", "slab_s_atas_x", 150},
    {"Atas-Y", "atas", "Y", "slab_d_atas_y", "slab_s_atas_y", 150},
    {"Bawah-X", "bawah", "X", "slab_d_bawah_x", "slab_s_bawah_x", 200},
    {"Bawah-Y", "bawah", "Y", "slab_d_bawah_y", "slab_s_bawah_y", 200},
};

}  // namespace

SteelList build_slab_rebar_items(const Calculator& calculator, const SlabBarSet& set,
                                 const std::vector<double>& pieces, double slab_qty, double fc,
                                 double fy) {
  const double overlap = calculator.get_overlap_length(set.dia, fc, fy, 1.0, "A", false);
  const double ld = calculator.get_lapping_length(set.dia, fc, fy, 1.0, false);
  const std::string type =
      set.label + " (D" + std::to_string(set.dia) + "-" + whole_mm_text(set.spacing_mm) + "mm)";

  auto make_line = [&](int qty, double length, std::string note) {
    SteelItem item = straight_bar_item({type, set.dia, qty, length, length, overlap, ld});
    item.position = set.position;
    item.direction = set.direction;
    item.is_top_bar = set.is_top_bar;
    item.detail_note = std::move(note);
    return make_steel_item(std::move(item));
  };

  std::map<double, int, std::greater<>> counts;
  for (double piece : pieces) {
    const double rounded = round_half_even(std::max(0.0, piece), 6);
    if (rounded > 0.0) ++counts[rounded];
  }
  SteelList lines;
  if (counts.empty()) {
    lines.push_back(make_line(scaled_count(set.default_count, 1.0), set.default_length, ""));
    return lines;
  }
  for (const auto& [length, count] : counts) {
    lines.push_back(make_line(scaled_count(count, slab_qty), length, "geometry-clipped"));
  }
  return lines;
}

CalculationResult Calculator::calculate_slab(const Json& data) const {
  const ElementHeader header = read_element_header(data, kSlabHeader);
  const double qty = header.qty_amount;
  const double fc = header.mix.fc;
  const double fy = steel_grade;
  const bool on_ground = payload_flag(data, "slabOnGround", false);
  const double cover = _default_cover(on_ground, "slab");
  const double length = payload_number(data, "slabLength", 0.0);
  const double width = payload_number(data, "slabWidth", 0.0);
  const double thick = payload_number(data, "slabThick", 0.0);
  const double b0_thick = payload_number(data, "slabB0Thick", 0.0);

  const std::string source = ascii_lower(trim(payload_text(data, "slabGeometrySource", "")));
  const Json& summary = object_or_empty(data, "slabSketchSummary");
  const bool sketched = source == "interactive_sketch" && value_bool(summary, "boundary_closed");
  const Json& edges = array_or_empty(data, "slabSketchSegments");
  const Json& voids = array_or_empty(data, "slabSketchVoids");
  const bool clipped = sketched && !edges.empty();
  const double net_area = sketched
                              ? std::max(0.0, number_or_fallback(summary, "net_area_base_m2", 0.0))
                              : std::max(0.0, length * width);

  CalculationResult result;
  header.apply_to(result);
  result.type = on_ground ? "Slab on Ground" : "Slab";
  result.volume = net_area * thick * qty;
  result.formwork = on_ground ? 0.0 : net_area * qty;
  result.formwork_type = "plywood";
  result.b0_volume = on_ground ? net_area * b0_thick * qty : 0.0;
  result.b0_thickness = b0_thick;
  result.unit = "area";
  result.on_ground = on_ground;
  result.use_hook = false;
  result.bar_length_std = get_standard_bar_length();
  result.has_heel = false;
  result.cover_type = _format_cover_label(cover);

  for (const BarSetKeys& keys : kSlabBarSets) {
    const bool along_x = std::string_view(keys.direction) == "X";
    SlabBarSet set;
    set.label = keys.label;
    set.position = keys.position;
    set.direction = keys.direction;
    set.dia = payload_count(data, keys.dia_key, 10);
    set.spacing_mm = payload_number(data, keys.spacing_key, keys.default_spacing);
    set.is_top_bar = set.position == "atas";
    const double spacing = set.spacing_mm / 1000.0;
    set.default_count = scaled_count(calculate_bar_qty(along_x ? width : length, spacing), qty);
    set.default_length = std::max(0.0, (along_x ? length : width) - 2.0 * cover);

    std::vector<double> pieces;
    if (clipped) {
      pieces = _calc_slab_rebar_piece_lengths({.edge_rows = edges,
                                               .void_rows = voids,
                                               .axis = keys.direction,
                                               .bounding_length = length,
                                               .bounding_width = width,
                                               .spacing = spacing,
                                               .cover = cover});
    }
    SteelList lines = build_slab_rebar_items(*this, set, pieces, qty, fc, fy);
    SteelList& layer = set.is_top_bar ? result.steel_layer1 : result.steel_layer2;
    layer.insert(layer.end(), lines.begin(), lines.end());
  }
  result.steel = result.steel_layer1;
  result.steel.insert(result.steel.end(), result.steel_layer2.begin(), result.steel_layer2.end());
  result.lap_length = largest_lap(result.steel);
  return result;
}

}  // namespace kalvoro::engine
