// The properties of one span: its code, lengths, size, bar zones and stirrups, and what the
// structural engine computes for the span as an element of its own.
#include <algorithm>
#include <cmath>

#include "core/engine/beam_payload.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/engine/records.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/kit/themed_dialogs.h"
#include "ui/sketches/masonry_properties_dialog.h"
#include "ui/sketches/sketch_launcher.h"
#include "ui/sketches/tie_beam_sketch_dialog.h"

namespace kalvoro::ui {
namespace {

namespace segment = kalvoro::geometry::segment;
namespace bs = kalvoro::beam_sketch;
namespace sk = kalvoro::geometry::rows::segment_keys;

// The first of the keys holding a readable number, as a whole number; 0 when none does.
long long prop_int(const Json& record, std::initializer_list<std::string_view> keys) {
  // The first readable number wins even when it is 0, so a stored 0 under an earlier key hides a
  // later key. Fractions are cut towards zero: 12.9 gives 12 and -1.5 gives -1.
  for (const std::string_view key : keys)
    if (const std::optional<double> value = segment::_safe_float(segment::_row_value(record, key), std::optional<double>()))
      return static_cast<long long>(std::trunc(*value));
  return 0;
}

double prop_real(const Json& record, std::string_view key, double fallback) {
  return segment::_safe_float(segment::_row_value(record, key), fallback);
}

// Unlike prop_int, this passes over values of the wrong type and empty strings, so a number stored
// under a text key counts as missing. Text made only of blanks is not empty and is returned as it
// stands.
std::string prop_text(const Json& record, std::initializer_list<std::string_view> keys, std::string_view fallback) {
  for (const std::string_view key : keys)
    if (const Json& value = segment::_row_value(record, key); value.is_string() && !value.get<std::string>().empty())
      return value.get<std::string>();
  return std::string(fallback);
}

// A stirrup zone's diameter and cut length; 0 for a missing zone.
std::pair<long long, double> zone_of(const std::optional<engine::StirrupZone>& zone) {
  if (!zone) return {0, 0.0};
  return {zone->dia, zone->length};
}

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Picks the record a span is calculated from: the stored one for its mark, else the values now in
// the widgets, whichever mark those belong to. An index outside the rows gives the normalised form
// of an empty record rather than an error.
Json LegacyTieBeamSketchDialog::_segment_properties_mark_props(int index) const {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return _normalize_mark_props(Json());
  const QString mark = _segment_mark_text(_segments[static_cast<size_t>(index)]);
  if (const auto found = _mark_props_map.find(mark); found != _mark_props_map.end())
    return _normalize_mark_props(found->second);
  return _collect_mark_props_from_widgets();
}

// The stored length itself, raised to 0 when negative; no support width is taken off here, so both
// length rows of the dialog come from the same field.
double LegacyTieBeamSketchDialog::_segment_properties_clear_length_m(const Json& row) const {
  return std::max(0.0, segment::_row_float(row, sk::length_m.key));
}

// Builds a separate calculator, so the settings made here do not reach the form's own preview
// calculators. With no launcher or no preview calculator, it keeps the values it was constructed
// with, apart from the stirrup loss switch.
std::unique_ptr<engine::Calculator> LegacyTieBeamSketchDialog::_segment_properties_calculator() const {
  auto calculator = std::make_unique<engine::Calculator>();
  const SketchLauncher* form = launcher_of(_launcher);
  const engine::Calculator* source = nullptr;
  if (form) source = form->_tie_preview_calculator();
  if (form && !source) source = form->_beam_preview_calculator();
  if (source) {
    // Settings of zero or below count as unset. The grade then stays at the new calculator's own
    // value, while the overlap factor and the covers get fixed fallbacks.
    if (source->get_steel_grade() > 0) calculator->set_steel_grade(source->get_steel_grade());
    calculator->set_splice_overlap_factor(source->splice_overlap_factor > 0 ? source->splice_overlap_factor : 1.3);
    const double above = source->cover_above_ground_m > 0 ? source->cover_above_ground_m : 0.025;
    const double buried = source->cover_buried_m > 0 ? source->cover_buried_m : 0.07;
    // Covers are held in metres on the source but passed on times 100, so the fallbacks 0.025 and
    // 0.07 arrive as 2.5 and 7.
    calculator->set_cover_defaults(above * 100.0, buried * 100.0);
  }
  calculator->loss_stirrup_enabled = false;
  return calculator;
}

// Turns a span and its mark's record into the engine's tie beam input. The record supplies sizes,
// bars and stirrups; the span supplies code and length. The lambdas differ in how they treat a
// gap, so the choice between them decides whether a stored 0 survives.
Json LegacyTieBeamSketchDialog::_segment_properties_calc_data(int index, const Json& row, const Json& props,
                                                              double clear_length_m) const {
  auto text_or = [&](std::string_view key, const char* fallback) {
    const std::string text = prop_text(props, {key}, "");
    return text.empty() ? std::string(fallback) : text;
  };
  // A 0 means not set and takes the fallback, while other values are only raised to 0.1. With the
  // width's fallback of 0.25, 0 gives 0.25, 0.05 gives 0.1 and 0.3 stays.
  auto positive = [&](std::string_view key, double zero_fallback) {
    const double value = prop_real(props, key, 0.0);
    return std::max(0.1, value == 0.0 ? zero_fallback : value);
  };
  auto count = [&](std::string_view key) { return prop_int(props, {key}); };
  // Only a null value takes the fallback. A stored 0 stays 0, and a value that is present but not
  // readable as a number also becomes 0 through prop_int.
  auto or_default = [&](std::string_view key, long long fallback) {
    const Json& value = segment::_row_value(props, key);
    return value.is_null() ? fallback : prop_int(props, {key});
  };
  namespace keys = engine::tie_beam_keys;
  namespace header = bs::beam_header_keys;
  // Quantity is at least 1, and the lengths and B0 thickness are at least 0. Bar counts have no
  // default, so a missing count means no bars, whereas missing diameters and spacings get one.
  return Json{{keys::mark.key, _segment_code(index, row).toStdString()},
              {keys::floor.key, text_or(header::beam_floor.key, "-")},
              {keys::grid.key, text_or(header::beam_grid.key, "-")},
              {keys::qty.key, std::max(1LL, prop_int(props, {header::beam_qty.key}))},
              {keys::concrete.key, text_or(header::beam_concrete.key, "K250")},
              {keys::length.key, std::max(0.0, segment::_row_float(row, sk::length_m.key))},
              {keys::width.key, positive(header::beam_width_m.key, 0.25)},
              {keys::height.key, positive(header::beam_height_m.key, 0.4)},
              {keys::b0_thick.key, std::max(0.0, prop_real(props, header::tie_b0_thick_m.key, 0.0))},
              {keys::form_type.key, text_or(header::tie_form_type.key, "batako")},
              {keys::bar_length.key, 12.0},
              {keys::hook_type.key, 12},
              {keys::support_count.key, 2},
              {keys::support_top_bar.key, count("tie_support_top_bar")},
              {keys::support_bot_bar.key, count("tie_support_bot_bar")},
              {keys::mid_top_bar.key, count("tie_mid_top_bar")},
              {keys::mid_bot_bar.key, count("tie_mid_bot_bar")},
              {keys::support_top_dia.key, or_default("tie_support_top_dia", 13)},
              {keys::support_bot_dia.key, or_default("tie_support_bot_dia", 13)},
              {keys::mid_top_dia.key, or_default("tie_mid_top_dia", 13)},
              {keys::mid_bot_dia.key, or_default("tie_mid_bot_dia", 13)},
              {keys::support_stirrup_dia.key, or_default("tie_support_stirrup_dia", 10)},
              {keys::mid_stirrup_dia.key, or_default("tie_mid_stirrup_dia", 10)},
              {keys::support_stirrup_space.key, or_default("tie_support_stirrup_space", 100)},
              {keys::mid_stirrup_space.key, or_default("tie_mid_stirrup_space", 150)},
              {"_segment_clear_length_m", std::max(0.0, clear_length_m)}};
}

engine::CalculationResult LegacyTieBeamSketchDialog::_segment_properties_calculate_result(const Json& calc_data) const {
  return _segment_properties_calculator()->calculate_tiebeam(calc_data);
}

// Sums count times length times the unit weight for the diameter. Empty entries are skipped and
// negative counts or lengths count as 0, so one bad item cannot lower the total. Two bars of
// length 6 add 12 times their unit weight.
double LegacyTieBeamSketchDialog::_segment_properties_total_main_rebar_weight(
    const engine::CalculationResult& result) const {
  double total = 0.0;
  for (const auto& item : result.steel)
    if (item) total += std::max(0, item->qty) * std::max(0.0, item->len) * engine::steel_weight(item->dia);
  return total;
}

// Runs the whole chain for one span: record, input data, engine result, then display text. An
// empty list means the index matches no span, and _show_segment_properties relies on that to open
// nothing.
MasonrySketchDialog::PropertyRows LegacyTieBeamSketchDialog::_segment_properties_rows(int index) const {
  if (index < 0 || index >= static_cast<int>(_segments.size())) return {};
  const Json& row = _segments[static_cast<size_t>(index)];
  const Json props = _segment_properties_mark_props(index);
  const double length = std::max(0.0, segment::_row_float(row, sk::length_m.key));
  const double clear = _segment_properties_clear_length_m(row);
  const Json data = _segment_properties_calc_data(index, row, props, clear);
  const engine::CalculationResult result = _segment_properties_calculate_result(data);
  const double volume = std::max(0.0, result.volume);
  const double formwork = std::max(0.0, result.formwork);

  // The beam key first, the tie-beam key second: the beam workspace's records carry both.
  auto zone = [&](const char* zone_name) {
    const std::string beam = std::string("beam_") + zone_name;
    const std::string tie = std::string("tie_") + zone_name;
    return bs::_segment_properties_bar_zone_text(prop_int(props, {beam + "_top_bar", tie + "_top_bar"}),
                                                 prop_int(props, {beam + "_top_dia", tie + "_top_dia"}),
                                                 prop_int(props, {beam + "_bot_bar", tie + "_bot_bar"}),
                                                 prop_int(props, {beam + "_bot_dia", tie + "_bot_dia"}));
  };
  auto stirrup = [&](const char* zone_name) {
    const std::string beam = std::string("beam_") + zone_name;
    const std::string tie = std::string("tie_") + zone_name;
    return bs::_segment_properties_stirrup_text(prop_int(props, {beam + "_stirrup_dia", tie + "_stirrup_dia"}),
                                                prop_int(props, {beam + "_stirrup_space", tie + "_stirrup_space"}));
  };
  std::string size_text = "-";
  std::string cutting_text = "-";
  int stirrup_count = 0;
  // The engine may return no stirrup result; size and cutting length then show a dash and the
  // count is 0. Within a result either zone may still be missing, which zone_of turns into zeros.
  if (result.stirrup) {
    const auto [support_dia, support_length] = zone_of(result.stirrup->support);
    const auto [mid_dia, mid_length] = zone_of(result.stirrup->midspan);
    size_text = bs::_segment_properties_stirrup_size_text(support_dia, mid_dia);
    cutting_text = bs::_segment_properties_stirrup_cutting_text(support_length, mid_length);
    stirrup_count = result.stirrup->total_count;
  }
  namespace beam_keys = engine::beam_keys;
  namespace tie_keys = engine::tie_beam_keys;
  // Read from the engine input rather than from the record, so the size shown includes the
  // fallbacks and minimums applied there: a record with width 0 and height 0 shows 250X400.
  const long long width_mm =
      segment::_mm_value_from_m(prop_real(data, beam_keys::width.key, prop_real(data, tie_keys::width.key, 0.0)));
  const long long height_mm =
      segment::_mm_value_from_m(prop_real(data, beam_keys::height.key, prop_real(data, tie_keys::height.key, 0.0)));
  // The grade reported by the engine comes first; the input's grade fills in when it reports none.
  std::string grade = result.concrete;
  if (grade.empty()) grade = prop_text(data, {beam_keys::concrete.key, tie_keys::concrete.key}, "K250");
  // Mix amounts are per unit of concrete, so each is multiplied by the span's volume: a volume of
  // 0.5 and a sand amount of 0.4 put 0.2 in the sand row.
  return {
      {"Kode", _segment_code(index, row)},
      {"Panjang Segment", q(bs::_properties_mm_text(length))},
      {"Panjang Segment Bersih", q(bs::_properties_mm_text(clear))},
      {"Ukuran Beam", QStringLiteral("%1X%2").arg(width_mm).arg(height_mm)},
      {"Tul Tumpuan", q(zone("support"))},
      {"Tul Lapangan", q(zone("mid"))},
      {"Stirrup Tumpuan", q(stirrup("support"))},
      {"Stirrup Lapangan", q(stirrup("mid"))},
      {"Qty Beton (m3)", q(bs::_properties_decimal_text(volume, 3))},
      {"Qty Formwork (m2)", q(bs::_properties_decimal_text(formwork, 2))},
      {"Stirrup Size (D)", q(size_text)},
      {"Cutting Stirrup (mm)", q(cutting_text)},
      {"Qty Stirrup (pcs)", QString::number(stirrup_count)},
      {"Qty Main Rebar (Kg)", q(bs::_properties_decimal_text(_segment_properties_total_main_rebar_weight(result), 2))},
      {"Mutu Beton", q(grade)},
      {"Pasir (m3)", q(bs::_properties_decimal_text(volume * result.mix.sand, 3))},
      {"Sement (sak)", q(bs::_properties_decimal_text(volume * result.mix.cement, 2))},
      {"Batu split (m3)", q(bs::_properties_decimal_text(volume * result.mix.gravel, 3))},
  };
}

void LegacyTieBeamSketchDialog::_show_segment_properties(int index) {
  const PropertyRows rows = _segment_properties_rows(index);
  if (rows.empty()) return;
  MasonryPropertiesDialog dialog("Tie Beam Properties - " + _segment_code(index), rows, this);
  exec_dialog(dialog);
}

}  // namespace kalvoro::ui
