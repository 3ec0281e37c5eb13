// Stairs: flight 1, an optional landing ("bordes") and, for L and U stairs with a landing,
// flight 2. Slope lengths come from the manual fields or from the stair form's profile.
#include "core/engine/stairs_calculation.h"

#include <algorithm>
#include <cmath>

#include "core/common/convert.h"
#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/constants.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_values.h"
#include "core/engine/slab_bar_lines.h"
#include "core/engine/stairs_payload.h"

namespace kalvoro::engine {

namespace {

constexpr ElementHeaderKeys kStairsHeader{"stairs", stairs_keys::concrete.text_default, "T-XX"};

struct StairBar {
  int dia = 0;
  double spacing = 0.0;  // m
};

// A stored spacing is used as stored; an absent one takes the fallback (m).
StairBar read_stair_bar(const KeyValue& dia, int default_dia, const KeyValue& spacing, double default_spacing_m) {
  // The payload holds millimetres and the fallback metres, so only the stored value is divided:
  // 150 becomes 0.15.
  const double spacing_m = spacing.present() ? spacing.number() / 1000.0 : default_spacing_m;
  return {dia.count(default_dia), spacing_m};
}

// A bar of flight 1, whose fallbacks are its table's defaults.
StairBar read_stair_bar(const KeyValue& dia, const KeyValue& spacing) {
  // The table's default spacing is in millimetres and must be converted here, because the general
  // overload takes its fallback in metres.
  return read_stair_bar(dia, static_cast<int>(dia.descriptor().number_default), spacing,
                        spacing.descriptor().number_default / 1000.0);
}

// A bar that falls back to another one's diameter and spacing.
StairBar read_stair_bar(const KeyValue& dia, const KeyValue& spacing, const StairBar& fallback) {
  // The fallback bar already has its spacing in metres, so it is passed on unconverted. Diameter
  // and spacing fall back separately: a bar may keep its own diameter and borrow only the spacing.
  return read_stair_bar(dia, fallback.dia, spacing, fallback.spacing);
}

// The steps that stand on a flight's waist slab: n prisms of riser R and tread T = run ÷ n
// across the width, each with a riser board; a flight without steps has none.
struct FlightSteps {
  // Kept as a real number, since a step count from the profile is not cut to a whole one.
  double count = 0.0;
  double riser = 0.0;
  double run = 0.0;

  bool any() const { return count > 0.0; }
  // The check on count avoids dividing by zero. A run of 3.0 m with 10 steps gives a tread of 0.3
  // m.
  double tread() const { return any() ? run / count : 0.0; }
  // Each step is a triangular prism, hence the factor 0.5. With 10 steps, riser 0.17, tread 0.3
  // and width 1.2 this is 10 × 0.5 × 0.17 × 0.3 × 1.2 = 0.306 m3.
  double volume(double width) const { return any() ? count * 0.5 * riser * tread() * width : 0.0; }
  // One upright board per step: 10 × 0.17 × 1.2 = 2.04 m2 for the same flight.
  double riser_boards(double width) const { return any() ? count * riser * width : 0.0; }
};

// Filled by position wherever it is built, so the order main top, distribution top, main bottom,
// distribution bottom must stay as it is.
struct FlightBars {
  StairBar main_top;
  StairBar dist_top;
  StairBar main_bottom;
  StairBar dist_bottom;
};

// Builds one finished bar line for a flight or landing. count_distance is the side the bars are
// spread over and gives their number, while net_length is the length of a single bar with cover
// already deducted; the two belong to perpendicular directions and must not be swapped.
SteelItemPtr stair_line(const Calculator& calculator, const std::string& prefix, const char* role,
                        const char* position, const StairBar& bar, double count_distance,
                        double net_length, double cover, double bar_length_std, double fc,
                        double fy, int qty, bool top) {
  const std::string type = prefix + " " + role + " D" + std::to_string(bar.dia) + "-" +
                           whole_mm_text_from_m(bar.spacing) + "mm";
  // The count for one stair is found first and then multiplied by the number of stairs, so the
  // line holds the total.
  const int count = scaled_count(Calculator::calculate_bar_qty(count_distance, bar.spacing, cover), qty);
  // Filled by position in the order of StraightBar's fields. net_length stands for both the net
  // length and the run before laps, as these bars have no hooks or legs.
  StraightBar bar_line{type,
                   bar.dia,
                   count,
                   net_length,
                   net_length,
                   calculator.get_overlap_length(bar.dia, fc, fy, 1.0, "A", false),
                   calculator.get_lapping_length(bar.dia, fc, fy, 1.0, false),
                   bar_length_std};
  SteelItem item = straight_bar_item(bar_line);
  item.position = position;
  item.is_top_bar = top;
  return make_steel_item(std::move(item));
}

// The flight 2 run as stored: absent takes the fallback, empty or 0 count as 0.
double flight2_length_value(const StairsPayload& data, double absent_fallback) {
  // The two callers pass different fallbacks for an absent run: 0 with a profile, the span with
  // manual fields.
  return data.flight2_length.present() ? data.flight2_length.number(0.0) : absent_fallback;
}

}  // namespace

// Gives the slope length from the horizontal run and the total rise. A run of 2.4 with a rise of
// 1.8 gives 3.0. Without a rise the slope is estimated as 1.2 times the run, so 2.4 gives 2.88,
// and without a run the result is 0 whatever the rise.
double _resolve_slant(double run, double rise) {
  if (run > 0.0 && rise > 0.0) return std::sqrt(run * run + rise * rise);
  if (run > 0.0) return 1.2 * run;
  return 0.0;
}

SteelList Calculator::_calculate_flight_steel(double slope_length, double width, double cover,
                                              double bar_length_std, double fc, double fy, int qty,
                                              int main_top_dia, double main_top_space,
                                              int dist_top_dia, double dist_top_space,
                                              int main_bot_dia, double main_bot_space,
                                              int dist_bot_dia, double dist_bot_space,
                                              const std::string& prefix) const {
  // Cover comes off both ends, and a flight shorter than two covers gives 0 rather than a negative
  // length. A slope of 4 m with 0.02 m cover leaves 3.96 m.
  const double main_length = std::max(0.0, slope_length - 2.0 * cover);
  const double dist_length = std::max(0.0, width - 2.0 * cover);
  // Main bars run down the slope and are counted across the width; distribution bars
  // run across and are counted along the slope.
  return {
      stair_line(*this, prefix, "Ut-Atas", "ut_atas", {main_top_dia, main_top_space}, width,
                 main_length, cover, bar_length_std, fc, fy, qty, true),
      stair_line(*this, prefix, "Bg-Atas", "bg_atas", {dist_top_dia, dist_top_space}, slope_length,
                 dist_length, cover, bar_length_std, fc, fy, qty, true),
      stair_line(*this, prefix, "Ut-Bawah", "ut_bawah", {main_bot_dia, main_bot_space}, width,
                 main_length, cover, bar_length_std, fc, fy, qty, false),
      stair_line(*this, prefix, "Bg-Bawah", "bg_bawah", {dist_bot_dia, dist_bot_space}, slope_length,
                 dist_length, cover, bar_length_std, fc, fy, qty, false),
  };
}

// The flat counterpart of _calculate_flight_steel, used for the landing. Main bars run along the
// length and are counted across the width; distribution bars do the reverse. There is a single
// distribution line, not one per face, and it is not marked as a top bar.
SteelList Calculator::_calculate_slab_steel(double length, double width, double cover,
                                            double bar_length_std, double fc, double fy, int qty,
                                            int main_top_dia, double main_top_space,
                                            int main_bot_dia, double main_bot_space, int dist_dia,
                                            double dist_space, const std::string& prefix) const {
  const double main_length = std::max(0.0, length - 2.0 * cover);
  const double dist_length = std::max(0.0, width - 2.0 * cover);
  return {
      stair_line(*this, prefix, "Ut-Atas", "ut_atas", {main_top_dia, main_top_space}, width,
                 main_length, cover, bar_length_std, fc, fy, qty, true),
      stair_line(*this, prefix, "Ut-Bawah", "ut_bawah", {main_bot_dia, main_bot_space}, width,
                 main_length, cover, bar_length_std, fc, fy, qty, false),
      stair_line(*this, prefix, "Bg", "bg", {dist_dia, dist_space}, length, dist_length, cover,
                 bar_length_std, fc, fy, qty, false),
  };
}

CalculationResult Calculator::calculate_stairs(const Json& data) const {
  return calculate_stairs_payload(*this, payload_map::borrow_for_calculation<StairsPayload>(data));
}

// Settles the geometry first, from the profile or from the manual fields, and then adds flight 1,
// the landing and flight 2 in that order. Both geometry branches leave the same values behind (two
// slopes, the landing length and the steps on each flight), so everything after them works the
// same for either source.
CalculationResult calculate_stairs_payload(const Calculator& calculator, const StairsPayload& data) {
  const ElementHeader header = read_element_header(data.header(), kStairsHeader);
  const int qty = header.qty();
  const double fc = header.mix.fc;
  const double fy = calculator.steel_grade;
  const double cover = calculator._default_cover(false, "stairs");
  const double bar_length_std = Calculator::get_standard_bar_length();

  std::string model = data.model.text();
  double width = data.width.number();
  double thick = data.thick.number();
  const double span = data.span.number();
  const double riser = data.riser.number();
  const double tread = data.tread.number();
  // A fractional step count is cut, so 10.9 counts as 10 steps.
  const double steps = std::trunc(data.steps.number());
  const double landing_length_field = data.landing_length.number();

  const Json& profile_value = data.profile_data.stored();
  // An empty profile object counts as no profile, and the manual fields are used.
  const bool profile_mode = profile_value.is_object() && !profile_value.empty();

  double slope1 = 0.0;
  double slope2 = 0.0;
  double landing_length = 0.0;
  // The steps standing on each flight's waist: their count, riser and the flight's run.
  FlightSteps steps_on1;
  FlightSteps steps_on2;
  if (profile_mode) {
    const StairsProfileRecord profile = payload_map::borrow_for_calculation<StairsProfileRecord>(profile_value);
    // Width and thickness are replaced before anything uses them, so the profile's figures reach
    // the volumes, the formwork, the bar lengths and the landing's own fallbacks.
    width = profile.stair_width.number(width);
    thick = profile.waist_thickness.number(thick);
    const std::string profile_type = trim(profile.stair_type.text());
    // A blank profile type leaves the payload's model in place. The model decides later whether
    // there is a flight 2.
    if (!profile_type.empty()) model = profile_type;
    const double run1 = profile.flight1_run.number(span);
    const double rise = profile.rise.number();
    const double steps1 = profile.flight1_step_count.number(steps);
    slope1 = profile.flight1_slope.number();
    // A slope given by the profile is used as it is; only a 0 is worked out from run and rise. The
    // profile's rise is per step, so it is multiplied by the count: 10 steps of 0.18 rise 1.8,
    // which over a run of 2.4 gives 3.0.
    if (slope1 == 0.0) slope1 = _resolve_slant(run1, rise * steps1);
    landing_length = profile.landing_length.number(landing_length_field);
    const double flight2_fallback = flight2_length_value(data, 0.0);
    const double run2 = profile.flight2_run.number(flight2_fallback);
    // Flight 2 has its own step count here and does not take over flight 1's.
    const double steps2 = profile.flight2_step_count.number();
    slope2 = profile.flight2_slope.number();
    if (slope2 == 0.0) slope2 = _resolve_slant(run2, rise * steps2);
    steps_on1 = {steps1, rise, run1};
    steps_on2 = {steps2, rise, run2};
  } else {
    // Steps and tread together decide the run, so 10 steps of 0.3 give 3.0 even if the span says
    // otherwise. The span is used only when one of them is not positive.
    const double run1 = (steps > 0.0 && tread > 0.0) ? steps * tread : span;
    // The rise counts whenever there are risers and steps, with or without a tread.
    const double rise_length = riser * steps;
    slope1 = _resolve_slant(run1, rise_length);
    landing_length = landing_length_field;
    // An absent flight 2 run takes the span, not flight 1's run, which may have come from steps ×
    // tread.
    const double run2 = flight2_length_value(data, span);
    slope2 = _resolve_slant(run2, rise_length);
    // Flight 2 climbs flight 1's rise: as many risers of the same height.
    steps_on1 = {steps, riser, run1};
    steps_on2 = {steps, riser, run2};
  }

  const bool has_landing = data.bordes_enabled.flag();
  // The second flight starts from the landing, so without one it is left out, although slope2 has
  // been worked out by then.
  const bool has_flight2 = has_landing && (model == "L" || model == "U");
  // These fallbacks must be read after the profile has been applied, so that a landing without
  // figures of its own follows the width and thickness in effect.
  const double landing_width = data.landing_width.number(width);
  const double landing_thick = data.landing_thick.number(thick);

  const FlightBars flight1{read_stair_bar(data.f1_main_top_dia, data.f1_main_top_spacing),
                           read_stair_bar(data.f1_dist_top_dia, data.f1_dist_top_spacing),
                           read_stair_bar(data.f1_main_bottom_dia, data.f1_main_bottom_spacing),
                           read_stair_bar(data.f1_dist_bottom_dia, data.f1_dist_bottom_spacing)};
  // Captures by reference, so width must have its final value before the first call. Both flights
  // share the width, cover and quantity and differ only in slope, bars and prefix.
  auto flight_lines = [&](double slope, const FlightBars& bars, const std::string& prefix) {
    return calculator._calculate_flight_steel(slope, width, cover, bar_length_std, fc, fy, qty,
                                   bars.main_top.dia, bars.main_top.spacing, bars.dist_top.dia,
                                   bars.dist_top.spacing, bars.main_bottom.dia,
                                   bars.main_bottom.spacing, bars.dist_bottom.dia,
                                   bars.dist_bottom.spacing, prefix);
  };

  CalculationResult result;
  header.apply_to(result);
  result.type = "Stair " + ascii_upper(model);
  result.stair_model = model;
  result.has_bordes = has_landing;

  // The waist slab alone: 3.0 × 1.2 × 0.12 is 0.432 m3 per stair. The steps on top of it are kept
  // as a separate volume.
  result.volume_flight1 = slope1 * width * thick * qty;
  result.volume_steps = steps_on1.volume(width) * qty;
  // Formwork is gathered for a single stair and multiplied by the quantity once at the end, unlike
  // the volumes, which include the quantity right away. A new formwork term must therefore leave
  // qty out.
  double formwork = slope1 * width + steps_on1.riser_boards(width);
  // This assigns the list where the landing and flight 2 append to it, so flight 1 has to come
  // first.
  result.steel = flight_lines(slope1, flight1, "F1");

  if (has_landing) {
    StairBar main_top = flight1.main_top;
    StairBar main_bottom = flight1.main_bottom;
    // The landing has one distribution bar where a flight has two, and it starts from flight 1's
    // top one.
    StairBar distribution = flight1.dist_top;
    if (data.bordes_manual.flag()) {
      // Each value missing from the landing's own fields still falls back to flight 1's bar, so a
      // partly filled set works.
      main_top = read_stair_bar(data.bd_main_top_dia, data.bd_main_top_spacing, main_top);
      main_bottom = read_stair_bar(data.bd_main_bottom_dia, data.bd_main_bottom_spacing, main_bottom);
      distribution = read_stair_bar(data.bd_dist_dia, data.bd_dist_spacing, distribution);
    }
    result.volume_bordes = landing_length * landing_width * landing_thick * qty;
    // Only the underside of the landing is counted, with no boards along its edges.
    formwork += landing_length * landing_width;
    SteelList landing = calculator._calculate_slab_steel(landing_length, landing_width, cover, bar_length_std,
                                              fc, fy, qty, main_top.dia, main_top.spacing,
                                              main_bottom.dia, main_bottom.spacing,
                                              distribution.dia, distribution.spacing, "Bordes");
    result.steel.insert(result.steel.end(), landing.begin(), landing.end());
  }

  if (has_flight2) {
    // Flight 2 repeats flight 1's bars unless it has its own; even then, each missing diameter or
    // spacing is taken from the matching bar of flight 1.
    FlightBars flight2 = flight1;
    if (data.flight2_manual.flag()) {
      flight2 = {read_stair_bar(data.f2_main_top_dia, data.f2_main_top_spacing, flight1.main_top),
                 read_stair_bar(data.f2_dist_top_dia, data.f2_dist_top_spacing, flight1.dist_top),
                 read_stair_bar(data.f2_main_bottom_dia, data.f2_main_bottom_spacing, flight1.main_bottom),
                 read_stair_bar(data.f2_dist_bottom_dia, data.f2_dist_bottom_spacing, flight1.dist_bottom)};
    }
    result.volume_flight2 = slope2 * width * thick * qty;
    // Added to the volume flight 1 has already set, so the result holds the steps of both flights
    // together.
    result.volume_steps += steps_on2.volume(width) * qty;
    formwork += slope2 * width + steps_on2.riser_boards(width);
    SteelList lines = flight_lines(slope2, flight2, "F2");
    result.steel.insert(result.steel.end(), lines.begin(), lines.end());
  }

  // The parts already include the quantity, so it must not be applied again here. A skipped
  // landing or flight 2 leaves its part as CalculationResult initialised it.
  result.volume = result.volume_flight1 + result.volume_bordes + result.volume_flight2 + result.volume_steps;
  result.formwork = formwork * qty;
  result.formwork_type = "plywood";
  result.unit = "bh";
  result.use_hook = false;
  result.bar_length_std = bar_length_std;
  // Has to wait until flight 1, landing and flight 2 lines are all in the list, because the
  // longest lap may be in any of them.
  result.lap_length = largest_lap(result.steel);
  result.has_heel = false;
  result.cover_type = Calculator::_format_cover_label(cover);
  return result;
}

}  // namespace kalvoro::engine
