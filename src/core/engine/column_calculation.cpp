/*
 * Turns a column payload into a result holding concrete volume, formwork, main bars, ties and
 * cross-ties. Both public entry points lead to calculate_resolved_column, which reads the stack
 * rows and takes the stack path when there are rows, the single-level path otherwise. The two
 * paths share column_section for area and perimeter and compute_ties for one level's ties, while
 * main bars come from the column main bar helpers. The payload struct borrows from the JSON it was
 * read from, so that JSON has to outlive the calculation.
 */
#include "core/engine/column_calculation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/common/convert.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/engine/calculator.h"
#include "core/engine/column_main_bars.h"
#include "core/engine/column_payload.h"
#include "core/engine/column_sources.h"
#include "core/engine/element_header.h"
#include "core/engine/payload_values.h"

namespace kalvoro::engine {
namespace {

constexpr ElementHeaderKeys kColumnHeader{"col", column_keys::concrete.text_default, "C-XX"};
constexpr ElementHeaderKeys kColumnStackHeader{"col", column_keys::concrete.text_default, "C-STACK",
                                             QtyReading::tolerant};

// The tie zones: H multiplied by these doubles of 2/3 and 1/3. H × 2 ÷ 3 would change
// some counts at exact spacing boundaries.
constexpr double kSupportZoneFactor = 0.6666666666666666;
constexpr double kMidZoneFactor = 0.3333333333333333;

// Multiplied by a level's height, the area gives concrete volume and the perimeter gives formwork.
struct Section {
  double area = 0.0;
  double perimeter = 0.0;
};

// Only the exact shape "custom" is measured from the profile; every other shape counts as a full
// rectangle, so 0.3 by 0.5 gives area 0.15 and perimeter 1.6. Ties do not use this result:
// compute_ties works from b and h for custom shapes too.
Section column_section(const ColumnShapeMetadata& shape, const Json& profile, double b, double h) {
  if (shape.shape == "custom") {
    const SectionMetrics metrics = _column_custom_section_metrics(profile, b, h);
    return {metrics.area, metrics.perimeter};
  }
  return {b * h, 2.0 * (b + h)};
}

// Ties and cross-ties of one level (or of a single-level column).
struct TieInput {
  // Height, b, h and cover are in metres.
  double height = 0.0;
  double b = 0.0;
  double h = 0.0;
  double cover = 0.025;
  // The number of identical columns; counts are worked out for one column and then multiplied by
  // this.
  int qty = 1;
  int support_dia = 0;
  // Spacings are kept in millimetres and divided by 1000 in compute_ties, so 150 becomes 0.15.
  double support_space_mm = 0.0;
  int mid_dia = 0;
  double mid_space_mm = 0.0;
  int hook_dia = 0;
  // Cross-ties per tier along each axis; zero or less means the axis gets no entries at all.
  int hook_count_x = 0;
  int hook_count_y = 0;
  double hook_support_space_mm = 0.0;
  double hook_mid_space_mm = 0.0;
};

// The weight and total count take in ties and cross-ties together and are already multiplied by
// the number of columns. The support and midspan entries are filled even when a count is zero,
// whereas cross_ties stays empty if neither axis has any.
struct TieLines {
  StirrupEntry support;
  StirrupEntry midspan;
  std::vector<StirrupEntry> cross_ties;  // x support, x mid, y support, y mid (positive axes only)
  double weight = 0.0;
  int total_count = 0;
};

// Wording that differs between a single column and a stack. The pieces are joined as they stand,
// so the prefix must bring its own trailing space.
struct TieLabels {
  std::string tie_prefix;  // "STIRRUP " or "BEGEL "
  std::string support;     // "SUPPORT" or "TUMPUAN"
  std::string midspan;     // "MIDSPAN" or "LAPANGAN"
  std::string segment;
  std::string from_level;
  std::string to_level;
};

StirrupEntry line(const std::string& type, const std::string& zone, int dia, int count, double space, double length,
                  const TieInput& input, const TieLabels& labels) {
  StirrupEntry entry;
  entry.type = type;
  entry.zone = zone;
  entry.dia = dia;
  entry.count = count;
  entry.space = space;
  entry.length = length;
  entry.width = input.b;
  // This height is the section depth h, not the height of the level or zone.
  entry.height = input.h;
  entry.cover = input.cover;
  entry.segment = labels.segment;
  entry.from_level = labels.from_level;
  entry.to_level = labels.to_level;
  return entry;
}

// Splits the height into two zones, counts ties in each from that zone's spacing, then adds
// cross-ties per axis on top of the same weight and total. A height of 3 m gives a support zone of
// 2 m and a midspan zone of 1 m.
TieLines compute_ties(const TieInput& input, const TieLabels& labels) {
  TieLines out;
  const double support_zone = input.height * kSupportZoneFactor;
  const double mid_zone = input.height * kMidZoneFactor;
  const double support_space = input.support_space_mm / 1000.0;
  const double mid_space = input.mid_space_mm / 1000.0;
  // The bar count is a whole number for one column before it is multiplied, so two columns get
  // exactly twice the ties of one rather than the count of a zone twice as long.
  const int support_count =
      column_count_product(Calculator::calculate_bar_qty(support_zone, support_space, input.cover), input.qty);
  const int mid_count =
      column_count_product(Calculator::calculate_bar_qty(mid_zone, mid_space, input.cover), input.qty);
  const double support_length =
      Calculator::calculate_stirrup_length(input.b, input.h, input.cover, input.support_dia).total_length;
  const double mid_length =
      Calculator::calculate_stirrup_length(input.b, input.h, input.cover, input.mid_dia).total_length;
  out.support = line(labels.tie_prefix + labels.segment + " " + labels.support, "support", input.support_dia,
                     support_count, support_space, support_length, input, labels);
  out.midspan = line(labels.tie_prefix + labels.segment + " " + labels.midspan, "midspan", input.mid_dia, mid_count,
                     mid_space, mid_length, input, labels);
  out.weight = support_count * support_length * steel_weight(input.support_dia) +
               mid_count * mid_length * steel_weight(input.mid_dia);
  // The sum is formed in long long and narrowed by column_count_product, which throws instead of
  // wrapping when the total does not fit an int.
  out.total_count = column_count_product(1, static_cast<long long>(support_count) + mid_count);

  const double hook_support_space = input.hook_support_space_mm / 1000.0;
  const double hook_mid_space = input.hook_mid_space_mm / 1000.0;
  // Tiers are counted for one column and shared by both axes; the number of columns enters only
  // with the pieces below.
  const int support_tiers = Calculator::calculate_bar_qty(support_zone, hook_support_space, input.cover);
  const int mid_tiers = Calculator::calculate_bar_qty(mid_zone, hook_mid_space, input.cover);
  struct Axis {
    const char* name;
    const char* letter;
    int per_tier;
    double span;
  };
  // An x cross-tie spans the depth, a y cross-tie the width.
  const Axis axes[] = {{"x", "X", input.hook_count_x, input.h}, {"y", "Y", input.hook_count_y, input.b}};
  for (const Axis& axis : axes) {
    if (axis.per_tier <= 0) continue;
    const double length = Calculator::calculate_column_hook_length(axis.span, input.cover, input.hook_dia).total_length;
    // With 15 tiers, 2 columns and 3 cross-ties per tier this gives 90 pieces.
    const int support_pieces = column_count_product(support_tiers, input.qty, axis.per_tier);
    const int mid_pieces = column_count_product(mid_tiers, input.qty, axis.per_tier);
    const std::string prefix = std::string("KAIT ") + axis.letter + " " + labels.segment + " ";
    StirrupEntry support = line(prefix + labels.support, "support", input.hook_dia, support_pieces, hook_support_space,
                                length, input, labels);
    StirrupEntry mid =
        line(prefix + labels.midspan, "midspan", input.hook_dia, mid_pieces, hook_mid_space, length, input, labels);
    // Set after line() has built the entries, because plain ties carry neither an axis nor a count
    // per tier.
    support.axis = mid.axis = axis.name;
    support.count_per_tier = mid.count_per_tier = axis.per_tier;
    out.cross_ties.push_back(support);
    out.cross_ties.push_back(mid);
    out.weight += (support_pieces + mid_pieces) * length * steel_weight(input.hook_dia);
    out.total_count = column_count_product(1, static_cast<long long>(out.total_count) + support_pieces + mid_pieces);
  }
  return out;
}

// Keeps only the figures the summary needs; the label, section size and levels stay behind in the
// full entry.
StirrupZone zone_map(const StirrupEntry& entry) {
  return {.dia = entry.dia, .count = entry.count, .space = entry.space, .length = entry.length, .zone = entry.zone};
}

// A cross-tie count: null and "" count as 0; a fraction is cut toward zero; never below 0.
int cross_tie_count(const KeyValue& value) {
  const Json* stored = value.stored_or_null();
  // The text is trimmed first, so a value of only spaces also counts as empty.
  if (stored == nullptr || stored->is_null() || (stored->is_string() && trim(stored->get<std::string>()).empty())) {
    return 0;
  }
  return std::max(0, value.count(0));
}

// Computes a column without stack rows: the payload's own fields fill one TieInput, and the main
// bars form one item running the whole height.
CalculationResult single_level_column(const Calculator& calculator, const ColumnPayload& data,
                                      const ColumnShapeMetadata& shape) {
  const double height = data.height.number();
  // A negative embedment counts as zero. It lengthens the main bars only; volume, formwork and
  // ties use the plain height.
  const double embedment = std::max(0.0, data.embed_depth.number());
  const double b = data.width.number();
  const double h = data.depth.number();
  const ElementHeader header = read_element_header(data.header(), kColumnHeader);
  const int qty = header.qty();
  const std::string& floor = header.floor;
  const int main_bar = data.main_bar.count();
  const int main_dia = data.main_dia.count();
  const double cover = calculator._default_cover(false, "column");

  TieInput ties;
  ties.height = height;
  ties.b = b;
  ties.h = h;
  ties.cover = cover;
  ties.qty = qty;
  ties.support_dia = data.support_tie_dia.count();
  ties.support_space_mm = data.support_tie_space.number();
  ties.mid_dia = data.mid_tie_dia.count();
  ties.mid_space_mm = data.mid_tie_space.number();
  ties.hook_dia = data.hook_dia.count();
  ties.hook_count_x = cross_tie_count(data.hook_count_x);
  ties.hook_count_y = cross_tie_count(data.hook_count_y);
  // Absent cross-tie spacings are those of the ties of the zone.
  ties.hook_support_space_mm = data.hook_support_space.number(data.support_tie_space.number());
  ties.hook_mid_space_mm = data.hook_mid_space.number(data.mid_tie_space.number());

  CalculationResult result;
  header.apply_to(result);
  // Must come before the main bars are added, since they take the standard bar length from the
  // result.
  fill_column_result_defaults(result, "Column", cover);

  const Section section = column_section(shape, data.custom_profile.stored(), b, h);
  // A 3 m column with area 0.15 and a quantity of 2 gives 0.9 here, and with perimeter 1.6 it
  // gives 9.6 of formwork below.
  result.volume = height * section.area * qty;
  result.formwork = section.perimeter * height * qty;

  // The length passed is net: hooks at both ends and any splice laps are added by the helper.
  add_single_level_main_bars(calculator, result, "Tul. Utama", main_dia, main_bar, qty, height + embedment);

  TieLabels labels;
  labels.tie_prefix = "STIRRUP ";
  labels.support = "SUPPORT";
  labels.midspan = "MIDSPAN";
  // A blank floor shows as "-" in the labels, while the level fields below keep the floor as it
  // was read.
  labels.segment = trim(floor).empty() ? "-" : floor;
  labels.from_level = floor;
  labels.to_level = floor;
  const TieLines lines = compute_ties(ties, labels);

  StirrupData stirrup;
  stirrup.support = zone_map(lines.support);
  stirrup.midspan = zone_map(lines.midspan);
  stirrup.total_count = lines.total_count;
  stirrup.cover = cover;
  stirrup.width = b;
  stirrup.height = h;
  stirrup.nett_weight = lines.weight;
  stirrup.weight_with_loss = lines.weight;
  stirrup.loss_applied = calculator.loss_stirrup_enabled;
  result.stirrup = stirrup;
  // The detailed segments are listed only when there are cross-ties; without them the two tie
  // zones appear solely in the summary above.
  if (!lines.cross_ties.empty()) {
    result.stirrup_segments.push_back(lines.support);
    result.stirrup_segments.push_back(lines.midspan);
    for (const StirrupEntry& entry : lines.cross_ties) result.stirrup_segments.push_back(entry);
  }
  result.item_shape = shape.shape;
  result.custom_profile_name = shape.profile_name;
  return result;
}

}  // namespace

// The calculator plays no part in reading the rows, which depend on the payload alone.
std::vector<ColumnStackSegmentRow> _coerce_column_stack_segments(const Calculator& /*calculator*/,
                                                                 const Json& payload) {
  return _coerce_column_stack_segments(ColumnPayload::from_json(payload));
}

std::vector<ColumnStackSegmentRow> _coerce_column_stack_segments(const ColumnPayload& payload) {
  return read_column_stack_segments(payload.segments.stored());
}

// Has no single-level fallback: a payload without rows reaches the check in
// calculate_column_stack_of and throws.
CalculationResult _calculate_column_stack(const Calculator& calculator, const Json& payload) {
  const ColumnPayload data = ColumnPayload::from_json(payload);
  return calculate_column_stack_of(calculator, data, _coerce_column_stack_segments(data));
}

// Works level by level for concrete, formwork and ties, but gathers the main bars of all levels
// first and computes them once, because a bar can run through several levels.
CalculationResult calculate_column_stack_of(const Calculator& calculator, const ColumnPayload& payload,
                                            const std::vector<ColumnStackSegmentRow>& segments) {
  const ElementHeader header = read_element_header(payload.header(), kColumnStackHeader);
  const int qty = header.qty();
  // A stack's embedment is read tolerantly, as its segments are.
  const double embedment = std::max(0.0, _safe_float(payload.embed_depth.stored_or_null()));
  const ColumnShapeMetadata shape = _column_shape_metadata(payload);
  // One profile serves the whole stack, measured anew for each level with that level's width and
  // depth.
  const Json& stack_profile = payload.custom_profile.stored();
  const double cover = calculator._default_cover(false, "column");

  // Has to precede the front() and back() calls below, which need at least one row.
  if (segments.empty()) throw InvalidInputError("Stack kolom tidak memiliki segmen.");

  CalculationResult result;
  header.apply_to(result);
  // A stack spans its levels: the stored floor does not apply.
  result.floor = segments.front().from_level + "-" + segments.back().to_level;
  fill_column_result_defaults(result, "Column", cover);

  double tie_weight = 0.0;
  std::vector<MainBarLevel> levels;
  for (const ColumnStackSegmentRow& segment : segments) {
    const Section section = column_section(shape, stack_profile, segment.width, segment.depth);
    result.volume += segment.height * section.area * qty;
    result.formwork += section.perimeter * segment.height * qty;

    TieInput ties;
    ties.height = segment.height;
    ties.b = segment.width;
    ties.h = segment.depth;
    ties.cover = cover;
    ties.qty = qty;
    ties.support_dia = segment.support_tie_dia;
    ties.support_space_mm = segment.support_tie_space;
    ties.mid_dia = segment.mid_tie_dia;
    ties.mid_space_mm = segment.mid_tie_space;
    ties.hook_dia = segment.hook_dia;
    ties.hook_count_x = segment.hook_count_x;
    ties.hook_count_y = segment.hook_count_y;
    // Taken as the row holds it; the fallback to the tie spacing that the single-level path
    // applies is not repeated here.
    ties.hook_support_space_mm = segment.hook_support_space;
    ties.hook_mid_space_mm = segment.hook_mid_space;
    TieLabels labels;
    labels.tie_prefix = "BEGEL ";
    labels.support = "TUMPUAN";
    labels.midspan = "LAPANGAN";
    labels.segment = segment.from_level + "-" + segment.to_level;
    labels.from_level = segment.from_level;
    labels.to_level = segment.to_level;
    const TieLines lines = compute_ties(ties, labels);
    // Recorded for every level, with or without cross-ties, so after the loop the list holds at
    // least two entries and front() below is valid.
    result.stirrup_segments.push_back(lines.support);
    result.stirrup_segments.push_back(lines.midspan);
    for (const StirrupEntry& entry : lines.cross_ties) result.stirrup_segments.push_back(entry);
    tie_weight += lines.weight;

    levels.push_back({segment.from_level, segment.to_level, segment.height, segment.main_bar, segment.main_dia});
  }

  // The embedment applies once, below the first level. This call replaces the steel list of the
  // result, so steel added earlier would be lost.
  apply_main_bar_runs(
      result, _calculate_column_main_bar_runs(calculator, levels, qty, embedment, rectangular_main_bar_wording()));

  StirrupData stirrup;
  // Summed in long long so that many levels cannot wrap before the narrowing check. The entries
  // already include the number of columns, hence the factor 1.
  long long total_count = 0;
  for (const StirrupEntry& entry : result.stirrup_segments) total_count += entry.count;
  stirrup.total_count = column_count_product(1, total_count);
  stirrup.cover = cover;
  // The summary carries the section of the lowest row only; each segment entry keeps its own width
  // and height.
  stirrup.width = result.stirrup_segments.front().width;
  stirrup.height = result.stirrup_segments.front().height;
  stirrup.nett_weight = tie_weight;
  stirrup.weight_with_loss = tie_weight;
  stirrup.loss_applied = calculator.loss_stirrup_enabled;
  result.stirrup = stirrup;
  result.item_shape = shape.shape;
  result.custom_profile_name = shape.profile_name;
  return result;
}

namespace {

// A column payload resolved for computing it, computed; its struct refers to the resolved
// payload's values, the stack of many levels too, rather than copying them.
// The keys in `left_out` are passed over, as the resolved copy would not hold them.
CalculationResult calculate_resolved_column(const Calculator& calculator, const Json& resolved,
                                            std::span<const std::string_view> left_out = {}) {
  // The struct refers to values inside the resolved JSON, so it must not outlive this call's
  // argument.
  const ColumnPayload payload = payload_map::borrow_for_calculation<ColumnPayload>(resolved, left_out);
  const ColumnShapeMetadata shape = _column_shape_metadata(payload);
  const std::vector<ColumnStackSegmentRow> segments = _coerce_column_stack_segments(payload);
  // Computed from the rows as read: written back into a copy of the payload, they would
  // read back as the same rows.
  if (!segments.empty()) return calculate_column_stack_of(calculator, payload, segments);
  return single_level_column(calculator, payload, shape);
}

}  // namespace

// A payload that resolves against no row is computed from its own keys less the sketch
// keys, as its resolved copy would hold them, without making that copy.
CalculationResult Calculator::calculate_column(const Json& data) const {
  const std::size_t row = column_calculation_row(data);
  if (row == kNoSketchRow) return calculate_resolved_column(*this, data, column_sketch_keys());
  // The resolved JSON is a temporary that lives until the full expression ends, long enough for
  // the borrowing payload inside the call.
  return calculate_resolved_column(*this, resolve_column_calculation_source(data, row));
}

// For a caller that already knows the row: the lookup is skipped and the same two branches follow.
CalculationResult Calculator::calculate_column(const Json& data, std::size_t sketch_row) const {
  if (sketch_row == kNoSketchRow) return calculate_resolved_column(*this, data, column_sketch_keys());
  return calculate_resolved_column(*this, resolve_column_calculation_source(data, sketch_row));
}

}  // namespace kalvoro::engine
