// Pad footings: top bars with a standard hook at both ends, bottom bars turned up into
// vertical legs as high as the pad less the covers; and the fast total of the form's
// preview over the same meshes.
#include "core/engine/footing_calculation.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/common/numbers.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_values.h"
#include "core/engine/slab_bar_lines.h"

namespace kalvoro::engine {

namespace {
constexpr ElementHeaderKeys kFootingHeader{"foot", footing_keys::concrete.text_default, "F-XX", QtyReading::amount};

// Both the preview and calculate_footing build their pad here, so the meshes see the same sizes in
// metres. The caller settles qty and cover beforehand; the hook factor falls back to 12 bar
// diameters when the bend table gives no value.
FootingPad read_pad(const FootingPayload& data, double qty, double cover) {
  FootingPad pad;
  pad.length = data.length.number();
  pad.width = data.width.number();
  pad.thick = data.thick.number();
  pad.qty = qty;
  pad.cover = cover;
  pad.hook_factor = bend_allowance("mainBarHook").value_or(12.0);
  return pad;
}

}  // namespace

// Works in metres from diameters and spacings in mm. For an X mesh on a pad 2.0 long and 1.5 wide
// with 0.075 cover, the span is 2.0 - 0.15 = 1.85, while the count is taken over the full width of
// 1.5, covers not deducted.
FootingMeshBars footing_mesh_bars(const FootingMesh& mesh, const FootingPad& pad, const FootingPayload& data) {
  FootingMeshBars bars;
  bars.dia = (data.*mesh.dia).count();
  bars.spacing_mm = (data.*mesh.spacing).number();
  // The string_view makes this a comparison of text; comparing the const char* directly would
  // compare addresses.
  const bool along_x = std::string_view(mesh.direction) == "X";
  bars.span = std::max(0.0, (along_x ? pad.length : pad.width) - 2.0 * pad.cover);
  // The count already covers all pads, so callers must not multiply bar totals by the quantity
  // again.
  bars.count = scaled_count(Calculator::calculate_bar_qty(along_x ? pad.width : pad.length, bars.spacing_mm / 1000.0),
                            pad.qty);
  if (mesh.top) {
    // A 16 mm bar with factor 12 gives 16 * 12 / 1000 = 0.192 per end, so a span of 1.85 is cut at
    // 2.234.
    bars.hook_per_end = pad.hook_factor * bars.dia / 1000.0;
    bars.cut_before_laps = bars.span + 2.0 * bars.hook_per_end;
  } else {
    // Floored at 0 so that a pad thinner than its two covers cannot shorten the bar. Thickness 0.4
    // with cover 0.075 gives a leg of 0.25 and, on a span of 1.85, a cut of 2.35.
    bars.leg = std::max(0.0, pad.thick - 2.0 * pad.cover);
    bars.cut_before_laps = bars.span + 2.0 * bars.leg;
  }
  return bars;
}

// Converts the whole payload on each call; loops over several meshes should convert once and use
// the typed overload.
FootingMeshBars footing_mesh_bars(const FootingMesh& mesh, const FootingPad& pad, const Json& data) {
  return footing_mesh_bars(mesh, pad, FootingPayload::from_json(data));
}

FootingPreviewTotals _fast_aggregate_footing_preview(const Calculator& calculator, const std::vector<Json>& payloads) {
  FootingPreviewTotals totals;
  const double cover = calculator._default_cover(true, "footing");
  const double fy = calculator.get_steel_grade();
  const double stock = calculator.get_standard_bar_length();
  for (const Json& stored : payloads) {
    const FootingPayload data = payload_map::borrow_for_calculation<FootingPayload>(stored);
    // The fraction is dropped before the test: 2.7 counts as 2 pads, and 0.5 becomes 0 and is
    // skipped.
    const double qty = std::trunc(data.qty.number());
    if (!(qty > 0.0)) continue;
    const FootingPad pad = read_pad(data, qty, cover);
    // Written as negated comparisons so that NaN is rejected along with zero and negative sizes.
    if (!(pad.length > 0.0) || !(pad.width > 0.0) || !(pad.thick > 0.0)) continue;
    const double fc = mix_row(Calculator::safe_concrete_key(data.concrete.text())).fc;
    totals.beton_m3 += pad.length * pad.width * pad.thick * qty;
    // Side faces only: 2.0 x 1.5 x 0.4 gives 2 * 3.5 * 0.4 = 2.8 m2 per pad.
    totals.formwork_m2 += 2.0 * (pad.length + pad.width) * pad.thick * qty;
    totals.b0_m3 += pad.length * pad.width * data.b0_thick.number() * qty;
    for (const FootingMesh& mesh : FOOTING_MESHES) {
      const FootingMeshBars bars = footing_mesh_bars(mesh, pad, data);
      if (bars.dia <= 0 || bars.count <= 0) continue;
      // These arguments must match the overlap call in calculate_footing, or the preview's steel
      // weight departs from the detailed result.
      const double lap = calculator.get_overlap_length(bars.dia, fc, fy, 1.0, "B", false);
      const SpliceInfo splice = Calculator::get_splice_info(bars.cut_before_laps, stock, lap);
      // No qty factor here, unlike the concrete sums above, because bars.count includes it.
      totals.rebar_kg += bars.count * (bars.cut_before_laps + splice.lap) * steel_weight(bars.dia);
    }
  }
  return totals;
}

CalculationResult Calculator::calculate_footing(const Json& data) const {
  return calculate_footing(payload_map::borrow_for_calculation<FootingPayload>(data));
}

// Turns each mesh into one bar line, then fills in the quantities for all pads. The loop skips no
// mesh, so one with no bars still gets its line.
CalculationResult Calculator::calculate_footing(const FootingPayload& data) const {
  const ElementHeader header = read_element_header(data.header(), kFootingHeader);
  const double qty = header.qty_amount;
  const double fc = header.mix.fc;
  const double fy = steel_grade;
  const double cover = _default_cover(true, "footing");
  const FootingPad pad = read_pad(data, qty, cover);
  const double b0_thick = data.b0_thick.number();
  const std::string hook_factor_text = number_text(pad.hook_factor);

  CalculationResult result;
  for (const FootingMesh& line : FOOTING_MESHES) {
    const FootingMeshBars bars = footing_mesh_bars(line, pad, data);
    const int dia = bars.dia;
    const std::string type = std::string(line.label) + " (D" + std::to_string(dia) + "-" +
                             whole_mm_text(bars.spacing_mm) + "mm)";

    // The cut length passed in already contains the hooks or legs; the hook fields set below
    // describe that length and do not extend it.
    SteelItem item = straight_bar_item({type, dia, bars.count, bars.span, bars.cut_before_laps,
                                        get_overlap_length(dia, fc, fy, 1.0, "B", false),
                                        get_lapping_length(dia, fc, fy, 1.0, false)});
    item.position = line.position;
    item.direction = line.direction;
    const std::string span_note = "bentang bersih " + whole_mm_text_from_m(bars.span) + "mm";
    if (line.top) {
      // Both ends together, whereas hook_detail gives the length per end: 0.384 here goes with
      // 192mm in the text.
      item.hook = 2.0 * bars.hook_per_end;
      item.hook_detail = hook_factor_text + "D (" + whole_mm_text_from_m(bars.hook_per_end) + "mm/ujung)";
      item.is_hook_mode = true;
      item.is_top_bar = true;
      item.detail_note = "2 hook @ " + hook_factor_text + "D | " + span_note;
    } else {
      // The legs belong to the cut length only; they are not hooks.
      item.detail_note = "2 leg vertikal @ " + whole_mm_text_from_m(bars.leg) + "mm | " + span_note;
    }
    SteelItemPtr record = make_steel_item(std::move(item));
    // The general list and the layer list point to the same record, so adding up both would count
    // the steel twice.
    result.steel.push_back(record);
    (line.top ? result.steel_layer1 : result.steel_layer2).push_back(record);
  }

  // Applied before the fields below, so the values assigned there are the ones that stand.
  header.apply_to(result);
  result.type = "Footing";
  result.volume = pad.length * pad.width * pad.thick * qty;
  result.formwork = 2.0 * (pad.length + pad.width) * pad.thick * qty;
  result.formwork_type = data.form_type.text();
  result.b0_volume = pad.length * pad.width * b0_thick * qty;
  result.b0_thickness = b0_thick;
  result.unit = "bh";
  result.use_hook = false;
  result.bar_length_std = get_standard_bar_length();
  // Read from the finished bar lines, so it has to follow the mesh loop.
  result.lap_length = largest_lap(result.steel);
  result.has_heel = false;
  result.cover_type = _format_cover_label(cover);
  return result;
}

}  // namespace kalvoro::engine
