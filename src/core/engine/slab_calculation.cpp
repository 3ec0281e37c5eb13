/*
 * Works out the concrete, formwork and reinforcement of a slab, either as a plain rectangle or
 * from a closed sketch. The payload gives the quantities first; then each of the four meshes
 * becomes a bar set, which is clipped against the sketch when there are edges to clip with. The
 * resulting lines go to the top or bottom layer, and the two layers are joined at the end, top
 * first. The slab quantity must enter each bar count exactly once, and it does so at a different
 * place for rectangular and for clipped bars.
 */
#include "core/engine/slab_calculation.h"

#include <algorithm>
#include <functional>
#include <map>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/constants.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_values.h"
#include "core/engine/slab_bar_lines.h"
#include "core/engine/slab_geometry.h"
#include "core/engine/slab_payload.h"

namespace kalvoro::engine {

namespace {

constexpr ElementHeaderKeys kSlabHeader{"slab", slab_keys::concrete.text_default, "S-XX", QtyReading::amount};

// The static object outlives the call, so callers can hold the returned reference without owning
// anything.
const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

const Json& empty_array() {
  static const Json empty = Json::array();
  return empty;
}

// A sketch document of the payload as stored, or an empty one of its kind.
const Json& object_or_empty(const KeyValue& value) {
  return value.stored().is_object() ? value.stored() : empty_object();
}

const Json& array_or_empty(const KeyValue& value) {
  return value.stored().is_array() ? value.stored() : empty_array();
}

}  // namespace

SteelList build_slab_rebar_items(const Calculator& calculator, const SlabBarSet& set,
                                 const std::vector<double>& pieces, double slab_qty, double fc,
                                 double fy) {
  const double overlap = calculator.get_overlap_length(set.dia, fc, fy, 1.0, "A", false);
  const double ld = calculator.get_lapping_length(set.dia, fc, fy, 1.0, false);
  const std::string type =
      set.label + " (D" + std::to_string(set.dia) + "-" + whole_mm_text(set.spacing_mm) + "mm)";

  auto make_line = [&](int qty, double length, std::string note) {
    // The length is passed twice, as net length and as the run before laps, because these bars
    // have no hooks or legs. The cut length is therefore the length plus splice laps.
    SteelItem item = straight_bar_item({type, set.dia, qty, length, length, overlap, ld});
    item.position = set.position;
    item.direction = set.direction;
    item.is_top_bar = set.is_top_bar;
    item.detail_note = std::move(note);
    return make_steel_item(std::move(item));
  };

  // Rounding before the lookup lets lengths that differ only by floating-point noise share a key:
  // 3.95 and 3.9500000001 become one line of 2 bars. std::greater puts the longest length first.
  std::map<double, int, std::greater<>> counts;
  for (double piece : pieces) {
    const double rounded = round_half_even(std::max(0.0, piece), 6);
    if (rounded > 0.0) ++counts[rounded];
  }
  SteelList lines;
  if (counts.empty()) {
    // default_count already includes the slab quantity, so the factor here is 1.0; using slab_qty
    // would multiply by it twice. This branch also runs when clipping was tried but left no
    // pieces.
    lines.push_back(make_line(scaled_count(set.default_count, 1.0), set.default_length, ""));
    return lines;
  }
  for (const auto& [length, count] : counts) {
    // Pieces are counted for a single slab, so the quantity comes in here: 12 equal pieces in 3
    // slabs give 36 bars.
    lines.push_back(make_line(scaled_count(count, slab_qty), length, "geometry-clipped"));
  }
  return lines;
}

CalculationResult Calculator::calculate_slab(const Json& data) const {
  return calculate_slab_payload(*this, payload_map::borrow_for_calculation<SlabPayload>(data));
}

CalculationResult calculate_slab_payload(const Calculator& calculator, const SlabPayload& data) {
  const ElementHeader header = read_element_header(data.header(), kSlabHeader);
  const double qty = header.qty_amount;
  const double fc = header.mix.fc;
  const double fy = calculator.steel_grade;
  const bool on_ground = data.on_ground.flag();
  const double cover = calculator._default_cover(on_ground, "slab");
  const double length = data.length.number();
  const double width = data.width.number();
  const double thick = data.thick.number();
  const double b0_thick = data.b0_thick.number();

  const std::string source = ascii_lower(trim(data.geometry_source.text()));
  const Json& summary = object_or_empty(data.sketch_summary);
  // Both conditions are needed: a sketch whose boundary is not closed is calculated as a rectangle
  // from the length and width fields.
  const bool sketched = source == "interactive_sketch" && value_bool(summary, "boundary_closed");
  const Json& edges = array_or_empty(data.sketch_segments);
  const Json& voids = array_or_empty(data.sketch_voids);
  // A closed sketch without edge rows still takes its area from the summary, but its bars use the
  // rectangular count and length.
  const bool clipped = sketched && !edges.empty();
  const double net_area = sketched
                              ? std::max(0.0, number_or_fallback(summary, "net_area_base_m2", 0.0))
                              : std::max(0.0, length * width);

  CalculationResult result;
  header.apply_to(result);
  result.type = on_ground ? "Slab on Ground" : "Slab";
  result.volume = net_area * thick * qty;
  // A slab on ground has no formwork under it and gets the b0 layer volume below instead.
  result.formwork = on_ground ? 0.0 : net_area * qty;
  result.formwork_type = "plywood";
  result.b0_volume = on_ground ? net_area * b0_thick * qty : 0.0;
  result.b0_thickness = b0_thick;
  result.unit = "area";
  result.on_ground = on_ground;
  result.use_hook = false;
  result.bar_length_std = Calculator::get_standard_bar_length();
  result.has_heel = false;
  result.cover_type = Calculator::_format_cover_label(cover);

  for (const SlabMesh& mesh : SLAB_MESHES) {
    const bool along_x = std::string_view(mesh.direction) == "X";
    SlabBarSet set;
    set.label = mesh.label;
    set.position = mesh.position;
    set.direction = mesh.direction;
    // The mesh table holds pointers to members, so one loop body reads the diameter and spacing of
    // all four meshes.
    set.dia = (data.*mesh.dia).count();
    set.spacing_mm = (data.*mesh.spacing).number();
    set.is_top_bar = set.position == "atas";
    const double spacing = set.spacing_mm / 1000.0;
    // Bars running along X are spread over the width, and bars along Y over the length. The slab
    // quantity is applied here for the rectangular case.
    set.default_count = scaled_count(Calculator::calculate_bar_qty(along_x ? width : length, spacing), qty);
    // Cover comes off both ends: a 5 m side with 0.025 m cover gives 4.95 m. A side shorter than
    // two covers gives 0.
    set.default_length = std::max(0.0, (along_x ? length : width) - 2.0 * cover);

    std::vector<double> pieces;
    if (clipped) {
      pieces = _calc_slab_rebar_piece_lengths({.edge_rows = edges,
                                               .void_rows = voids,
                                               .axis = mesh.direction,
                                               .bounding_length = length,
                                               .bounding_width = width,
                                               .spacing = spacing,
                                               .cover = cover});
    }
    SteelList lines = build_slab_rebar_items(calculator, set, pieces, qty, fc, fy);
    SteelList& layer = set.is_top_bar ? result.steel_layer1 : result.steel_layer2;
    layer.insert(layer.end(), lines.begin(), lines.end());
  }
  result.steel = result.steel_layer1;
  result.steel.insert(result.steel.end(), result.steel_layer2.begin(), result.steel_layer2.end());
  // Read only after both layers are joined, so that it covers top and bottom bars alike.
  result.lap_length = largest_lap(result.steel);
  return result;
}

}  // namespace kalvoro::engine
