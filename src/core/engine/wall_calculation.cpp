// Walls and retaining walls: vertical and horizontal bars in one or two layers; the
// retaining wall adds a heel slab with main and distribution bars and B0 under it.
#include <algorithm>

#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_values.h"
#include "core/engine/retaining_wall_payload.h"
#include "core/engine/slab_bar_lines.h"
#include "core/engine/wall_payload.h"

namespace kalvoro::engine {

namespace {

// The concrete default is taken from the payload's own key table (K225 for walls), so the header
// and the payload share one default.
constexpr ElementHeaderKeys kWallHeader{"wall", wall_keys::concrete.text_default, "W-XX", QtyReading::amount};
constexpr ElementHeaderKeys kRetainingWallHeader{"ret", retaining_wall_keys::concrete.text_default, "RW-XX",
                                                 QtyReading::amount};

// One bar line's input as read, both values in millimetres; plate_bar turns the spacing into
// metres.
struct BarKeys {
  int dia = 0;
  double spacing_mm = 0.0;
};

BarKeys read_bar(const KeyValue& dia, const KeyValue& spacing) { return {dia.count(), spacing.number()}; }

// A layer-2 line: its diameter defaults to the layer-1 one.
BarKeys read_layer2_bar(const KeyValue& dia, const KeyValue& spacing, const BarKeys& layer1) {
  // The spacing does not follow layer 1 but takes its own key's default: with 150 mm in layer 1
  // and no layer-2 spacing key, a wall's second layer is spaced at 200 mm.
  return {dia.count(layer1.dia), spacing.number()};
}

// One straight line on stock bars; the overlap and development length follow the bar.
SteelItem plate_bar(const Calculator& calculator, std::string type, const BarKeys& bar,
                    double count_distance, double net_length, double qty, double fc, double fy) {
  // count_distance is the run the bars are spread over and net_length the length of one bar, so
  // callers pass two sides at right angles to each other.
  const double overlap = calculator.get_overlap_length(bar.dia, fc, fy, 1.0, "B", false);
  const double ld = calculator.get_lapping_length(bar.dia, fc, fy, 1.0, false);
  // The distance is in metres and the spacing in millimetres, hence the division: 200 becomes 0.2.
  // The count for one wall is then scaled by the quantity, so the item covers all the walls of the
  // element.
  const int count =
      scaled_count(Calculator::calculate_bar_qty(count_distance, bar.spacing_mm / 1000.0), qty);
  return straight_bar_item({std::move(type), bar.dia, count, net_length, net_length, overlap, ld});
}

// Builds the line's label, such as "Vert-L1 (D12-200mm)" for 12 mm bars every 200 mm.
std::string wall_line_type(const char* name, const BarKeys& bar) {
  return std::string(name) + " (D" + std::to_string(bar.dia) + "-" + whole_mm_text(bar.spacing_mm) + "mm)";
}

// This label leaves out the diameter, as in "Wall Vert L1 (200mm)", so lines that differ by
// diameter alone carry the same text and must be told apart by the item's diameter.
std::string spacing_only_type(const char* name, const BarKeys& bar) {
  return std::string(name) + " (" + whole_mm_text(bar.spacing_mm) + "mm)";
}

}  // namespace

// Reads the map into the typed payload and passes it on, so both overloads give the same figures.
CalculationResult Calculator::calculate_wall(const Json& data) const {
  return calculate_wall(payload_map::borrow_for_calculation<WallPayload>(data));
}

// Lengths are in metres and the quantities cover the whole element, qty included. Two layers of
// bars differ in their input and tags alone; both use the same cover, bar lengths and count
// distances.
CalculationResult Calculator::calculate_wall(const WallPayload& data) const {
  const ElementHeader header = read_element_header(data.header(), kWallHeader);
  const double qty = header.qty_amount;
  const double fc = header.mix.fc;
  const double fy = steel_grade;
  const double length = data.length.number();
  const double height = data.height.number();
  const double thick = data.thick.number();
  const double embed = std::max(0.0, data.embed_depth.number());
  const bool layer2 = data.layer2_enabled.flag();
  const double cover = _default_cover(false, "wall");

  // The embedment is added after the clamp, so a wall lower than twice its cover still keeps it.
  // With a cover of 0.025, say, a height of 3 and an embedment of 0.5 give 2.95 + 0.5 = 3.45 m.
  const double vertical_length = std::max(0.0, height - 2.0 * cover) + embed;
  const double horizontal_length = std::max(0.0, length - 2.0 * cover);

  // Vertical bars are counted along the length and horizontal ones up the height. The count uses
  // the full side, while the cover shortens the bars themselves.
  auto layer_lines = [&](int layer, const BarKeys& vertical, const BarKeys& horizontal) {
    const char* vert_name = layer == 1 ? "Vert-L1" : "Vert-L2";
    const char* hor_name = layer == 1 ? "Hor-L1" : "Hor-L2";
    SteelItem vert = plate_bar(*this, wall_line_type(vert_name, vertical), vertical, length,
                               vertical_length, qty, fc, fy);
    SteelItem hor = plate_bar(*this, wall_line_type(hor_name, horizontal), horizontal, height,
                              horizontal_length, qty, fc, fy);
    SteelList lines;
    // The elements of a braced list are const, so the binding copies each item; that copy is
    // tagged and then moved into the list.
    for (auto [item, direction] : {std::pair{vert, "vert"}, std::pair{hor, "hor"}}) {
      item.component = "wall";
      item.layer = layer;
      item.direction = direction;
      lines.push_back(make_steel_item(std::move(item)));
    }
    return lines;
  };

  // Layer 1 is read first because its diameters are the fallback for layer 2.
  const BarKeys vert1 = read_bar(data.vert_dia_l1, data.vert_spacing_l1);
  const BarKeys hor1 = read_bar(data.hor_dia_l1, data.hor_spacing_l1);

  CalculationResult result;
  header.apply_to(result);
  result.type = "Wall";
  // The embedment adds bar length but no concrete: 10 x 3 x 0.2 m with a quantity of 2 gives 12
  // m3.
  result.volume = length * height * thick * qty;
  result.steel_layer1 = layer_lines(1, vert1, hor1);
  if (layer2) {
    const BarKeys vert2 = read_layer2_bar(data.vert_dia_l2, data.vert_spacing_l2, vert1);
    const BarKeys hor2 = read_layer2_bar(data.hor_dia_l2, data.hor_spacing_l2, hor1);
    result.steel_layer2 = layer_lines(2, vert2, hor2);
  }
  // The combined list holds copies of both layers, so a reader totals either this list or the two
  // layer lists, not both. Without layer 2 the insert adds nothing.
  result.steel = result.steel_layer1;
  result.steel.insert(result.steel.end(), result.steel_layer2.begin(), result.steel_layer2.end());
  result.has_layer2 = layer2;
  // Counts the two faces and leaves out the ends and the top: 2 x 10 x 3 m gives 60 m2 for one
  // wall.
  result.formwork = 2.0 * length * height * qty;
  result.formwork_type = "plywood";
  result.unit = "bh";
  result.bar_length_std = get_standard_bar_length();
  // Must come after the layers are joined, since it looks for the largest lap in the combined
  // list.
  result.lap_length = largest_lap(result.steel);
  result.cover_type = _format_cover_label(cover);
  return result;
}

CalculationResult Calculator::calculate_retwall(const Json& data) const {
  return calculate_retwall(payload_map::borrow_for_calculation<RetainingWallPayload>(data));
}

// The stem is worked out like a plain wall but without embedment; the heel has its own cover, bar
// list, formwork and volume. Heel bars stay in heel_steel and are not part of steel, so a full bar
// total needs both lists.
CalculationResult Calculator::calculate_retwall(const RetainingWallPayload& data) const {
  const ElementHeader header = read_element_header(data.header(), kRetainingWallHeader);
  const double qty = header.qty_amount;
  const double fc = header.mix.fc;
  const double fy = steel_grade;
  const double length = data.length.number();
  const double height = data.height.number();
  const double thick = data.thick.number();
  const double heel_length = data.heel_length.number();
  const double heel_thick = data.heel_thick.number();
  const double heel_b0 = data.heel_b0_thick.number();
  const std::string heel_form = ascii_lower(data.heel_form_type.text());
  const bool layer2 = data.layer2_enabled.flag();
  const double cover = _default_cover(false, "wall");
  const double heel_cover = _default_cover(true, "footing");

  const double stem_vertical = std::max(0.0, height - 2.0 * cover);
  const double stem_horizontal = std::max(0.0, length - 2.0 * cover);
  // Main bars lie across the heel and distribution bars along the wall, each shortened by the
  // footing cover at both ends and never below zero.
  const double heel_main = std::max(0.0, heel_length - 2.0 * heel_cover);
  const double heel_distribution = std::max(0.0, length - 2.0 * heel_cover);

  // Marks layer 2 with is_layer2 instead of the component, layer and direction tags that
  // calculate_wall sets. The items are local here, so they are moved through pointers without a
  // copy.
  auto stem_lines = [&](int layer, const BarKeys& vertical, const BarKeys& horizontal) {
    SteelList lines;
    SteelItem vert = plate_bar(*this, spacing_only_type(layer == 1 ? "Wall Vert L1" : "Wall Vert L2", vertical),
                               vertical, length, stem_vertical, qty, fc, fy);
    SteelItem hor = plate_bar(*this, spacing_only_type(layer == 1 ? "Wall Horiz L1" : "Wall Horiz L2", horizontal),
                              horizontal, height, stem_horizontal, qty, fc, fy);
    for (SteelItem* item : {&vert, &hor}) {
      item->is_layer2 = layer == 2;
      lines.push_back(make_steel_item(std::move(*item)));
    }
    return lines;
  };

  const BarKeys vert1 = read_bar(data.vert_dia_l1, data.vert_spacing_l1);
  const BarKeys hor1 = read_bar(data.hor_dia_l1, data.hor_spacing_l1);

  CalculationResult result;
  header.apply_to(result);
  result.type = "Retaining Wall";
  result.volume_wall = length * height * thick * qty;
  result.volume_heel = length * heel_length * heel_thick * qty;
  result.volume = result.volume_wall + result.volume_heel;

  // Layer 1 goes straight into steel; unlike calculate_wall, this method does not fill
  // steel_layer1.
  result.steel = stem_lines(1, vert1, hor1);
  if (layer2) {
    const BarKeys vert2 = read_layer2_bar(data.vert_dia_l2, data.vert_spacing_l2, vert1);
    const BarKeys hor2 = read_layer2_bar(data.hor_dia_l2, data.hor_spacing_l2, hor1);
    // The same records stand in both lists, so every reader counts them once.
    result.steel_layer2 = stem_lines(2, vert2, hor2);
    result.steel.insert(result.steel.end(), result.steel_layer2.begin(), result.steel_layer2.end());
  }

  // The references point into the payload, so the table is good only while data lives.
  struct HeelLine {
    const char* name;
    const KeyValue& dia;
    const KeyValue& spacing;
    bool main;
  };
  const HeelLine heel_lines[] = {
      {"Heel Utama Atas", data.heel_main_top_dia, data.heel_main_top_spacing, true},
      {"Heel Utama Bawah", data.heel_main_bottom_dia, data.heel_main_bottom_spacing, true},
      {"Heel Pembagi Atas", data.heel_dist_top_dia, data.heel_dist_top_spacing, false},
      {"Heel Pembagi Bawah", data.heel_dist_bottom_dia, data.heel_dist_bottom_spacing, false},
  };
  for (const HeelLine& line : heel_lines) {
    const BarKeys bar = read_bar(line.dia, line.spacing);
    // Main bars run across the heel and are counted along the wall; distribution bars
    // run along the wall and are counted across the heel.
    result.heel_steel.push_back(make_steel_item(
        plate_bar(*this, spacing_only_type(line.name, bar), bar, line.main ? length : heel_length,
                  line.main ? heel_main : heel_distribution, qty, fc, fy)));
  }

  result.has_layer2 = layer2;
  result.formwork = 2.0 * length * height * qty;
  // One long edge and the two ends of the heel: for a length of 10, a heel of 2 and a thickness of
  // 0.4 this is (10 + 4) x 0.4 = 5.6 m2.
  result.formwork_heel = (length + 2.0 * heel_length) * heel_thick * qty;
  result.formwork_type = "plywood";
  result.heel_formwork_type = heel_form;
  // B0 is kept in its own field and is not included in result.volume.
  result.b0_volume = length * heel_length * heel_b0 * qty;
  result.b0_thickness = heel_b0;
  result.unit = "bh";
  result.bar_length_std = get_standard_bar_length();
  // Heel bars are held apart from steel, so both lists must be searched for the largest lap.
  result.lap_length = std::max(largest_lap(result.steel), largest_lap(result.heel_steel));
  result.has_heel = true;
  result.heel_length = heel_length;
  result.heel_thickness = heel_thick;
  result.cover_type = "Wall " + _format_cover_label(cover) + " / Heel " + _format_cover_label(heel_cover);
  return result;
}

}  // namespace kalvoro::engine
