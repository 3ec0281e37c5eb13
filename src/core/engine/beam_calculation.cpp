// Beams and tie beams (sloof): one shared detailing engine for both.
#include <algorithm>
#include <array>
#include <climits>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/numbers.h"
#include "core/engine/beam_payload.h"
#include "core/engine/beam_spans.h"
#include "core/engine/calculator.h"
#include "core/engine/element_header.h"

namespace kalvoro::engine {

namespace {

// One bar line of the beam-like layout before it becomes a SteelItem.
struct BarLinePlan {
  const char* label;
  int dia;
  int bars_per_member;
  double run;
  bool top;
  int hook_ends;
  double zone_lap;
  int span = -1;
};

// Counts multiplied by the element quantity; a product beyond an int is bad input,
// not a wrapped-around count.
int count_product(long long a, long long b, long long c = 1) {
  const long double product = static_cast<long double>(a) * b * c;
  if (product > INT_MAX || product < INT_MIN) {
    throw InvalidInputError("Jumlah batang atau sengkang terlalu besar untuk dihitung");
  }
  return static_cast<int>(a * b * c);
}

std::string bar_label(const BarLinePlan& plan) {
  return std::string(plan.label) + " (" + std::to_string(plan.bars_per_member) + "D" +
         std::to_string(plan.dia) + ")";
}

}  // namespace

namespace {

double stirrup_length(const BeamLikeInput& in, int dia) {
  return Calculator::calculate_stirrup_length(in.width, in.height, in.cover, dia).total_length;
}

StirrupData stirrup_totals(const BeamLikeInput& in, int support_stirrups, int midspan_stirrups,
                           bool loss_stirrup_enabled) {
  const double support_mass =
      support_stirrups * stirrup_length(in, in.support_stirrup_dia) * steel_weight(in.support_stirrup_dia);
  const double midspan_mass =
      midspan_stirrups * stirrup_length(in, in.mid_stirrup_dia) * steel_weight(in.mid_stirrup_dia);

  StirrupData stirrup;
  stirrup.total_count = count_product(static_cast<long long>(support_stirrups) + midspan_stirrups, 1);
  stirrup.cover = in.cover;
  stirrup.width = in.width;
  stirrup.height = in.height;
  stirrup.nett_weight = support_mass + midspan_mass;
  stirrup.weight_with_loss = stirrup.nett_weight;
  stirrup.loss_applied = loss_stirrup_enabled;
  return stirrup;
}

StirrupData equal_span_stirrups(const BeamLikeInput& in, int supports, double span_length, bool loss_stirrup_enabled) {
  const int spans = supports - 1;
  const int internal_supports = supports - 2;
  const double end_zone = 0.25 * span_length;
  // An internal support zone takes a quarter span on each side.
  const double internal_zone = 0.5 * span_length;
  const double midspan_zone = 0.5 * span_length;

  // Stirrups: support zones at the support spacing, midspan zones at the midspan spacing.
  const int end_count = Calculator::calculate_stirrup_count(end_zone, in.support_stirrup_space, in.cover);
  const int internal_count = internal_supports > 0
                                 ? Calculator::calculate_stirrup_count(internal_zone, in.support_stirrup_space, in.cover)
                                 : 0;
  const int mid_count = Calculator::calculate_stirrup_count(midspan_zone, in.mid_stirrup_space, in.cover);
  const int support_stirrups =
      count_product(2LL * end_count + static_cast<long long>(internal_count) * internal_supports, in.qty);
  const int midspan_stirrups = count_product(mid_count, spans, in.qty);

  StirrupData stirrup = stirrup_totals(in, support_stirrups, midspan_stirrups, loss_stirrup_enabled);
  stirrup.support = StirrupZone{
      .dia = in.support_stirrup_dia,
      .count = support_stirrups,
      .space = in.support_stirrup_space,
      .length = stirrup_length(in, in.support_stirrup_dia),
      .zone = "support",
      .count_left = count_product(end_count, in.qty),
      .count_right = count_product(end_count, in.qty),
      .count_internal_each = count_product(internal_count, in.qty),
      .count_internal_total = count_product(internal_count, internal_supports, in.qty),
      .support_count = supports,
      .zone_left_length = end_zone,
      .zone_right_length = end_zone,
      .zone_internal_length = internal_zone,
  };
  stirrup.midspan = StirrupZone{
      .dia = in.mid_stirrup_dia,
      .count = midspan_stirrups,
      .space = in.mid_stirrup_space,
      .length = stirrup_length(in, in.mid_stirrup_dia),
      .zone = "midspan",
      .count_each_span = count_product(mid_count, in.qty),
      .span_count = spans,
      .zone_length = midspan_zone,
  };
  return stirrup;
}

StirrupData sketched_stirrups(const BeamLikeInput& in, const std::vector<double>& span_lengths,
                              bool loss_stirrup_enabled) {
  // Each span holds its own stirrups: a support zone of a quarter of it at each end (the
  // support between two spans parts them) and a midspan zone of half of it. A span
  // without clear length holds none.
  auto zone_count = [&](double zone, double space) {
    return zone > 0.0 ? Calculator::calculate_stirrup_count(zone, space, in.cover) : 0;
  };
  std::vector<int> support_counts;
  std::vector<int> midspan_counts;
  support_counts.reserve(span_lengths.size());
  midspan_counts.reserve(span_lengths.size());
  long long support_total = 0;
  long long midspan_total = 0;
  for (double length : span_lengths) {
    const int support = count_product(2LL * zone_count(0.25 * length, in.support_stirrup_space), in.qty);
    const int midspan = count_product(zone_count(0.5 * length, in.mid_stirrup_space), in.qty);
    support_counts.push_back(support);
    midspan_counts.push_back(midspan);
    support_total += support;
    midspan_total += midspan;
  }
  const int spans = static_cast<int>(span_lengths.size());
  const int first_end = count_product(zone_count(0.25 * span_lengths.front(), in.support_stirrup_space), in.qty);
  const int last_end = count_product(zone_count(0.25 * span_lengths.back(), in.support_stirrup_space), in.qty);

  const int support_stirrups = count_product(support_total, 1);
  const int midspan_stirrups = count_product(midspan_total, 1);
  StirrupData stirrup = stirrup_totals(in, support_stirrups, midspan_stirrups, loss_stirrup_enabled);
  stirrup.support = StirrupZone{
      .dia = in.support_stirrup_dia,
      .count = support_stirrups,
      .space = in.support_stirrup_space,
      .length = stirrup_length(in, in.support_stirrup_dia),
      .zone = "support",
      .count_left = first_end,
      .count_right = last_end,
      .count_internal_total = count_product(support_total - first_end - last_end, 1),
      .support_count = spans + 1,
      .zone_left_length = 0.25 * span_lengths.front(),
      .zone_right_length = 0.25 * span_lengths.back(),
      .span_counts = std::move(support_counts),
  };
  stirrup.midspan = StirrupZone{
      .dia = in.mid_stirrup_dia,
      .count = midspan_stirrups,
      .space = in.mid_stirrup_space,
      .length = stirrup_length(in, in.mid_stirrup_dia),
      .zone = "midspan",
      .span_count = spans,
      .span_counts = std::move(midspan_counts),
  };
  return stirrup;
}

}  // namespace

BeamLikeReinforcement Calculator::_build_beam_like_reinforcement(const BeamLikeInput& in) const {
  // A sketched member is detailed span by span on each span's own length; a member given by
  // its length and support count has that many equal spans.
  const bool sketched = !in.span_lengths.empty();
  const int supports =
      sketched ? static_cast<int>(in.span_lengths.size()) + 1 : std::max(2, in.support_count == 0 ? 2 : in.support_count);
  const int spans = supports - 1;
  const int internal_supports = supports - 2;
  std::vector<double> span_lengths = in.span_lengths;
  if (!sketched) span_lengths.assign(static_cast<size_t>(spans), in.total_length / spans);

  // A negative bar count would otherwise turn into extra bars of the other zone.
  const int support_top_bar = std::max(0, in.support_top_bar);
  const int support_bot_bar = std::max(0, in.support_bot_bar);
  const int mid_top_bar = std::max(0, in.mid_top_bar);
  const int mid_bot_bar = std::max(0, in.mid_bot_bar);

  // Bars of one diameter that run through both zones are laid continuous; the rest
  // are extras of their zone.
  const int continuous_top =
      in.support_top_dia == in.mid_top_dia ? std::min(support_top_bar, mid_top_bar) : 0;
  const int continuous_bot =
      in.support_bot_dia == in.mid_bot_dia ? std::min(support_bot_bar, mid_bot_bar) : 0;
  const int extra_top_support = support_top_bar - continuous_top;
  const int extra_top_mid = mid_top_bar - continuous_top;
  const int extra_bot_support = support_bot_bar - continuous_bot;
  const int extra_bot_mid = mid_bot_bar - continuous_bot;

  // A single span has no zone joints to lap.
  const bool multi_span = spans > 1;
  auto lap_of = [&](int dia, double share) {
    return multi_span ? get_main_bar_overlap_length(dia) * share : 0.0;
  };

  std::vector<BarLinePlan> plans = {
      {"Tul. Atas Kontinu", in.support_top_dia, continuous_top, in.total_length, true, 2, 0.0},
      {"Tul. Bawah Kontinu", in.support_bot_dia, continuous_bot, in.total_length, false, 2, 0.0},
  };
  // The end zones are a quarter of their span, an internal zone a quarter of each
  // neighbour, a midspan zone half of its span.
  auto add_support_lines = [&](bool top) {
    const char* end_label = top ? "Tul. Atas Tumpuan Ujung" : "Tul. Bawah Tumpuan Ujung";
    const char* internal_label = top ? "Tul. Atas Tumpuan Tengah" : "Tul. Bawah Tumpuan Tengah";
    const int dia = top ? in.support_top_dia : in.support_bot_dia;
    const int extra = top ? extra_top_support : extra_bot_support;
    if (!sketched || spans == 1) {
      plans.push_back({end_label, dia, count_product(extra, 2), 0.25 * span_lengths.front(), top, 1,
                       lap_of(dia, 0.5), sketched ? 0 : -1});
    } else {
      plans.push_back({end_label, dia, extra, 0.25 * span_lengths.front(), top, 1, lap_of(dia, 0.5), 0});
      plans.push_back({end_label, dia, extra, 0.25 * span_lengths.back(), top, 1, lap_of(dia, 0.5), spans - 1});
    }
    if (internal_supports <= 0) return;
    if (!sketched) {
      plans.push_back({internal_label, dia, count_product(extra, internal_supports), 0.5 * span_lengths.front(),
                       top, 0, lap_of(dia, 1.0)});
      return;
    }
    for (int k = 0; k + 1 < spans; ++k) {
      plans.push_back({internal_label, dia, extra,
                       0.25 * span_lengths[static_cast<size_t>(k)] + 0.25 * span_lengths[static_cast<size_t>(k) + 1],
                       top, 0, lap_of(dia, 1.0), k});
    }
  };
  add_support_lines(true);
  add_support_lines(false);
  for (bool top : {true, false}) {
    const char* label = top ? "Tul. Atas Lapangan Tambahan" : "Tul. Bawah Lapangan Tambahan";
    const int dia = top ? in.mid_top_dia : in.mid_bot_dia;
    const int extra = top ? extra_top_mid : extra_bot_mid;
    if (!sketched) {
      plans.push_back({label, dia, count_product(extra, spans), 0.5 * span_lengths.front(), top, 0, lap_of(dia, 1.0)});
      continue;
    }
    for (int i = 0; i < spans; ++i) {
      plans.push_back({label, dia, extra, 0.5 * span_lengths[static_cast<size_t>(i)], top, 0, lap_of(dia, 1.0), i});
    }
  }

  BeamLikeReinforcement out;
  out.hook_type = in.hook_type_d;
  out.bar_length_std = in.bar_length_std;
  out.use_hook = true;

  for (const BarLinePlan& plan : plans) {
    if (plan.dia <= 0 || plan.bars_per_member <= 0 || plan.run <= 0.0) continue;
    const double hook_per_end = in.hook_type_d * plan.dia / 1000.0;
    const double overlap = get_main_bar_overlap_length(plan.dia);
    // Splices are counted on the run with its zone laps; hooks and the splice laps
    // themselves do not use up stock length.
    const SpliceInfo splice = get_splice_info(plan.run + plan.zone_lap, in.bar_length_std, overlap);

    SteelItem item;
    item.type = bar_label(plan);
    item.dia = plan.dia;
    item.qty = count_product(plan.bars_per_member, in.qty);
    item.hook = plan.hook_ends * hook_per_end;
    item.lap = plan.zone_lap + splice.lap;
    item.len = plan.run + item.lap + item.hook;
    item.len_net = plan.run;
    item.hook_detail = plan.hook_ends > 0 ? std::to_string(in.hook_type_d) + "D (" +
                                                format_fixed(hook_per_end * 1000.0, 0) + "mm/ujung)"
                                          : "-";
    item.overlap_per_splice = overlap;
    item.num_bars = splice.num_bars;
    item.splice_count = splice.num_bars - 1;
    item.needs_splicing = splice.needs_splicing;
    item.is_hook_mode = true;
    item.ld = get_ld_40d(plan.dia);
    item.is_top_bar = plan.top;
    item.span = plan.span;
    out.lap_length = std::max(out.lap_length, item.lap);
    out.steel.push_back(make_steel_item(std::move(item)));
  }

  out.stirrup = sketched ? sketched_stirrups(in, span_lengths, loss_stirrup_enabled)
                         : equal_span_stirrups(in, supports, span_lengths.front(), loss_stirrup_enabled);
  return out;
}

namespace {

// The supports and the bar and stirrup values of one member; the counts and diameters as
// stored, cut to whole numbers, the spacings in metres.
BeamLikeInput read_beam_like_bars(const KeyValue& support_count, const KeyValue& hook_type, const BeamLikeBars& bars) {
  BeamLikeInput in;
  in.support_count = std::max(2, stored_whole_or(support_count));
  in.hook_type_d = stored_whole_or(hook_type);
  in.support_top_bar = bars.support_top_bar.count();
  in.support_top_dia = bars.support_top_dia.count();
  in.support_bot_bar = bars.support_bot_bar.count();
  in.support_bot_dia = bars.support_bot_dia.count();
  in.mid_top_bar = bars.mid_top_bar.count();
  in.mid_top_dia = bars.mid_top_dia.count();
  in.mid_bot_bar = bars.mid_bot_bar.count();
  in.mid_bot_dia = bars.mid_bot_dia.count();
  in.support_stirrup_dia = bars.support_stirrup_dia.count();
  in.support_stirrup_space = bars.support_stirrup_space.number() / 1000.0;
  in.mid_stirrup_dia = bars.mid_stirrup_dia.count();
  in.mid_stirrup_space = bars.mid_stirrup_space.number() / 1000.0;
  return in;
}

// An override length: absent or null means "not set".
double optional_length(const KeyValue& value, double fallback) {
  if (!value.present() || value.stored().is_null()) return fallback;
  return value.number(fallback);
}

// The detailing lengths of the spans a sketched member carries; none when it carries no
// span of any length, so that it is detailed by its length and support count.
std::vector<double> sketch_span_lengths(const KeyValue& segments, const KeyValue& support_nodes, bool tie_beam) {
  std::vector<double> lengths =
      beam_sketch_clear_lengths(segments.stored_or_null(), support_nodes.stored_or_null(), tie_beam);
  if (std::none_of(lengths.begin(), lengths.end(), [](double length) { return length > 0.0; })) lengths.clear();
  return lengths;
}

struct MemberSize {
  double length = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// The detailing input of a beam or tie beam: its size, count and cover, then its supports,
// bars and stirrups, stock bar length and sketched spans, read in that order.
template <class Payload>
BeamLikeInput member_input(const Payload& data, const MemberSize& size, int qty, double cover, bool tie_beam) {
  BeamLikeInput in = read_beam_like_bars(data.support_count, data.hook_type, data.bars);
  in.total_length = size.length;
  in.width = size.width;
  in.height = size.height;
  in.qty = qty;
  in.cover = cover;
  in.bar_length_std = data.bar_length.number(Calculator::get_standard_bar_length());
  in.span_lengths = sketch_span_lengths(data.sketch_segments, data.sketch_support_nodes, tie_beam);
  return in;
}

void apply_detailing(CalculationResult& result, BeamLikeReinforcement&& bars) {
  result.steel = std::move(bars.steel);
  result.stirrup = std::move(bars.stirrup);
  result.use_hook = bars.use_hook;
  result.hook_type = bars.hook_type;
  result.bar_length_std = bars.bar_length_std;
  result.lap_length = bars.lap_length;
  result.has_heel = false;
}

constexpr ElementHeaderKeys kTieBeamHeader{"tie", tie_beam_keys::concrete.text_default, "TB-XX"};
constexpr ElementHeaderKeys kBeamHeader{"beam", beam_keys::concrete.text_default, "B-XX"};

}  // namespace

CalculationResult Calculator::calculate_tiebeam(const Json& data) const {
  return calculate_tiebeam(TieBeamPayload::borrow_for_calculation(data));
}

CalculationResult Calculator::calculate_tiebeam(const TieBeamPayload& data) const {
  const double length = data.length.number();
  const double width = data.width.number();
  const double height = data.height.number();
  const ElementHeader header = read_element_header(data.header(), kTieBeamHeader);
  const int qty = header.qty();
  const double b0_thick = data.b0_thick.number();

  // A tie beam is formed above its blinding: it takes the above-ground cover. Its spans
  // are detailed on their axis.
  const BeamLikeInput in = member_input(data, {length, width, height}, qty, _default_cover(false, "beam"), true);

  CalculationResult result;
  header.apply_to(result);
  result.type = "Tie Beam / Sloof";
  result.volume = length * width * height * qty;
  // Both sides over the full height; the soffit rests on the blinding.
  result.formwork = 2.0 * length * height * qty;
  result.formwork_type = data.form_type.text();
  result.b0_volume = length * width * b0_thick * qty;
  result.b0_thickness = b0_thick;
  result.unit = "bh";
  result.cover_type = _format_cover_label(in.cover);
  apply_detailing(result, _build_beam_like_reinforcement(in));
  return result;
}

CalculationResult Calculator::calculate_beam(const Json& data) const {
  return calculate_beam(BeamPayload::borrow_for_calculation(data));
}

CalculationResult Calculator::calculate_beam(const BeamPayload& data) const {
  const double length = data.length.number();
  const double width = data.width.number();
  const double height = data.height.number();
  const ElementHeader header = read_element_header(data.header(), kBeamHeader);
  const int qty = header.qty();
  const double concrete_length = optional_length(data.concrete_length, length);
  const double formwork_length = optional_length(data.formwork_length, concrete_length);
  const bool on_ground = data.on_ground.flag();
  const double slab_thick = data.slab_thick.number();
  const double b0_thick = data.b0_thick.number();

  // The bars run over the full length into the supports; a sketched span is detailed
  // between its support faces.
  const BeamLikeInput in = member_input(data, {length, width, height}, qty, _default_cover(on_ground, "beam"), false);

  CalculationResult result;
  header.apply_to(result);
  result.type = "Beam";
  result.volume = concrete_length * width * height * qty;
  // Two sides below the slab plus the soffit; a beam on the ground is cast on its B0.
  result.formwork =
      on_ground ? 0.0
                : (2.0 * formwork_length * std::max(0.0, height - slab_thick) + formwork_length * width) * qty;
  result.formwork_type = "plywood";
  result.b0_volume = on_ground ? length * width * b0_thick * qty : 0.0;
  result.b0_thickness = b0_thick;
  result.unit = "bh";
  result.on_ground = on_ground;
  result.cover_type = _format_cover_label(in.cover);
  apply_detailing(result, _build_beam_like_reinforcement(in));
  return result;
}

}  // namespace kalvoro::engine
