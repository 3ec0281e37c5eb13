// Pad footings: top bars with a standard hook at both ends, bottom bars turned up into
// vertical legs as high as the pad less the covers.
#include <algorithm>

#include "core/common/numbers.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/engine/element_header.h"
#include "core/engine/slab_bar_lines.h"

namespace kalvoro::engine {

namespace {
constexpr ElementHeaderKeys kFootingHeader{"foot", "K250", "F-XX", QtyReading::amount};
}  // namespace

CalculationResult Calculator::calculate_footing(const Json& data) const {
  const ElementHeader header = read_element_header(data, kFootingHeader);
  const double qty = header.qty_amount;
  const double fc = header.mix.fc;
  const double fy = steel_grade;
  const double length = payload_number(data, "footLength", 0.0);
  const double width = payload_number(data, "footWidth", 0.0);
  const double thick = payload_number(data, "footThick", 0.0);
  const double b0_thick = payload_number(data, "footB0Thick", 0.0);
  const double cover = _default_cover(true, "footing");
  const double hook_factor = bend_allowance("mainBarHook").value_or(12.0);

  const double span_x = std::max(0.0, length - 2.0 * cover);
  const double span_y = std::max(0.0, width - 2.0 * cover);
  const double leg = std::max(0.0, thick - 2.0 * cover);
  const std::string hook_factor_text = number_text(hook_factor);

  struct FootingLine {
    const char* label;
    const char* position;
    const char* direction;
    const char* dia_key;
    int default_dia;
    const char* spacing_key;
    bool top;
  };
  constexpr FootingLine kLines[] = {
      {"Atas-X", "atas", "X", "foot_d_atas_x", 13, "foot_s_atas_x", true},
      {"Atas-Y", "atas", "Y", "foot_d_atas_y", 13, "foot_s_atas_y", true},
      {"Bawah-X", "bawah", "X", "foot_d_bawah_x", 16, "foot_s_bawah_x", false},
      {"Bawah-Y", "bawah", "Y", "foot_d_bawah_y", 16, "foot_s_bawah_y", false},
  };

  CalculationResult result;
  for (const FootingLine& line : kLines) {
    const int dia = payload_count(data, line.dia_key, line.default_dia);
    const double spacing_mm = payload_number(data, line.spacing_key, 150.0);
    const bool along_x = std::string_view(line.direction) == "X";
    const double span = along_x ? span_x : span_y;
    // Bars along X are counted across the width, bars along Y across the length.
    const int count = scaled_count(calculate_bar_qty(along_x ? width : length, spacing_mm / 1000.0), qty);
    const double hook_per_end = hook_factor * dia / 1000.0;
    const double cut_before_laps = line.top ? span + 2.0 * hook_per_end : span + 2.0 * leg;
    const std::string type = std::string(line.label) + " (D" + std::to_string(dia) + "-" +
                             whole_mm_text(spacing_mm) + "mm)";

    SteelItem item = straight_bar_item({type, dia, count, span, cut_before_laps,
                                        get_overlap_length(dia, fc, fy, 1.0, "B", false),
                                        get_lapping_length(dia, fc, fy, 1.0, false)});
    item.position = line.position;
    item.direction = line.direction;
    const std::string span_note = "bentang bersih " + whole_mm_text_from_m(span) + "mm";
    if (line.top) {
      item.hook = 2.0 * hook_per_end;
      item.hook_detail = hook_factor_text + "D (" + whole_mm_text_from_m(hook_per_end) + "mm/ujung)";
      item.is_hook_mode = true;
      item.is_top_bar = true;
      item.detail_note = "2 hook @ " + hook_factor_text + "D | " + span_note;
    } else {
      // The legs belong to the cut length only; they are not hooks.
      item.detail_note = "2 leg vertikal @ " + whole_mm_text_from_m(leg) + "mm | " + span_note;
    }
    SteelItemPtr record = make_steel_item(std::move(item));
    result.steel.push_back(record);
    (line.top ? result.steel_layer1 : result.steel_layer2).push_back(record);
  }

  header.apply_to(result);
  result.type = "Footing";
  result.volume = length * width * thick * qty;
  result.formwork = 2.0 * (length + width) * thick * qty;
  result.formwork_type = payload_text(data, "footFormType", "plywood");
  result.b0_volume = length * width * b0_thick * qty;
  result.b0_thickness = b0_thick;
  result.unit = "bh";
  result.use_hook = false;
  result.bar_length_std = get_standard_bar_length();
  result.lap_length = largest_lap(result.steel);
  result.has_heel = false;
  result.cover_type = _format_cover_label(cover);
  return result;
}

}  // namespace kalvoro::engine
