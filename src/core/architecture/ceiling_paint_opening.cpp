/*
 * Turns the payload of an opening, a ceiling or a paint item into a result with its areas and main
 * quantity. Each calculation starts from the result header, reads the payload into its struct and
 * multiplies by the header's quantity. Openings and ceilings need nothing but their own payload,
 * whereas paint follows pointers to results computed earlier, so those must exist and stay alive
 * while it runs. The ceiling also writes its frame, board and accessory counts into the result's
 * data, and paint later reads the ordered area back from there. Nothing is kept between calls
 * except one constant empty map.
 */
#include "core/architecture/ceiling_paint_opening.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/architecture/boundary_summaries.h"
#include "core/architecture/ceiling_payload.h"
#include "core/architecture/opening_payload.h"
#include "core/architecture/paint_payload.h"
#include "core/common/convert.h"
#include "core/common/json_new_keys.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/payload_values.h"

namespace kalvoro::architecture {

namespace {

// These floors keep the values that are later used as divisors above zero, whatever the payload
// holds.
constexpr double kMinimumBoardSideM = 0.1;
constexpr double kMinimumBoardAreaM2 = 0.01;
constexpr double kMinimumSpacingM = 0.1;
constexpr double kMinimumProfileLengthM = 0.1;
// With a first offset of zero, a run up to this long still takes the fixed two hangers.
constexpr double kMinimumHangerSpanM = 0.01;
constexpr double kMinimumPaintCoverage = 0.1;  // m2 per litre

// Rounds up, so 2.1 gives 3; zero, negative values and NaN all fail the comparison and give 0.
long long whole_ceil(double value) { return value > 0.0 ? checked_count(std::ceil(value)) : 0; }

// Bars come from the total length, not run by run, so offcuts count as usable: 10 m from 4 m bars
// gives 3. The caller passes a profile length already held to its floor, which keeps the division
// valid.
long long bars_for(double length_m, double profile_length_m) {
  return length_m > 0.0 ? whole_ceil(length_m / profile_length_m) : 0;
}

bool has_rows(const Json& value) { return value.is_array() && !value.empty(); }

std::string host_mark_text(const KeyValue& host_mark) { return trim(to_text(host_mark.stored())); }

// The category is lower-cased but the mark keeps its case, so "W1" and "w1" name different hosts.
HostKey paint_host_key(const PaintPayload& paint) {
  return {_lower_text(key_text(paint.host_source)), host_mark_text(paint.host_mark)};
}

// The keys a ceiling writes over its payload.
constexpr std::size_t kCeilingWrittenKeys = 36;

}  // namespace

// Two openings of 0.8 m by 2.1 m give 3.36 m2 in all three areas. The quantity is already inside
// area_net, so whoever sums openings must not multiply by it again.
ArchitectureItemResult _calculate_opening(const Json& payload) {
  ArchitectureItemResult result = architecture_result_header("opening", payload);
  const OpeningPayload opening = engine::payload_map::read_for_calculation<OpeningPayload>(payload);
  const double area = checked_size_m(key_number(opening.width), "Lebar bukaan") *
                      checked_size_m(key_number(opening.height), "Tinggi bukaan") * static_cast<double>(result.qty);
  result.primary_qty = area;
  result.area_gross = area;
  result.area_net = area;
  return result;
}

// Each caller picks its own flag, so one opening can count for one kind of deduction and not for
// another. A host without an entry gives 0. The listed pointers are followed unchecked and must
// not be null.
double _sum_opening_area(const OpeningLookup& openings, std::string_view host_category, std::string_view host_mark,
                         std::string_view flag_key) {
  const auto found = openings.find({std::string(host_category), std::string(host_mark)});
  if (found == openings.end()) return 0.0;
  double area = 0.0;
  for (const ArchitectureItemResult* opening : found->second) {
    if (_truth_value(opening->data_value(flag_key))) area += opening->area_net;
  }
  return area;
}

namespace {

// The ceiling's plan: its size, gross, void and base areas and perimeter, times quantity.
struct CeilingGeometry {
  // The source actually used, including one inferred from the sketch rows.
  std::string source;
  // Length and width stay those of a single ceiling; only the areas and the perimeter below carry
  // the quantity. Frame lengths therefore still have to be multiplied by it.
  double length = 0.0;
  double width = 0.0;
  double gross = 0.0;
  double voids = 0.0;
  double base = 0.0;
  double perimeter = 0.0;
};

// A stated source wins over the rows: with "manual" a stored sketch is ignored. Any text other
// than "interactive_sketch" is computed as a rectangle.
CeilingGeometry ceiling_geometry(const CeilingPayload& ceiling, double qty) {
  CeilingGeometry geometry;
  geometry.source = _lower_text(key_text(ceiling.geometry_source, ""));
  const Json& sketch_segments = ceiling.sketch_segments.stored();
  if (geometry.source.empty()) geometry.source = has_rows(sketch_segments) ? "interactive_sketch" : "manual";
  geometry.length = checked_size_m(key_number(ceiling.length), "Panjang plafon");
  geometry.width = checked_size_m(key_number(ceiling.width), "Lebar plafon");
  if (geometry.source == "interactive_sketch") {
    // The summary takes pointers, so this empty list needs a name that lives through the call.
    const Json no_skirting = Json::array();
    const BoundarySketchSummary boundary =
        floor_finish_sketch_summary(Json::object(), {.segments = &sketch_segments,
                                                     .voids = &ceiling.sketch_voids.stored(),
                                                     .no_skirting_segments = &no_skirting});
    // The larger of the entered and drawn size counts: 5 m entered against a 6 m wide outline
    // gives 6, while 8 m entered stays 8. This affects the frame only, as the areas come from the
    // sketch.
    geometry.length = std::max(geometry.length, checked_size_m(boundary.bounding_length_m, "Panjang sketsa plafon"));
    geometry.width = std::max(geometry.width, checked_size_m(boundary.bounding_width_m, "Lebar sketsa plafon"));
    geometry.gross = std::max(0.0, boundary.gross_area_m2 * qty);
    geometry.voids = std::max(0.0, boundary.void_area_m2 * qty);
    geometry.base = std::max(0.0, boundary.net_area_base_m2 * qty);
    geometry.perimeter = std::max(0.0, boundary.perimeter_m * qty);
  } else {
    // Two ceilings of 4 m by 3 m give 24 m2 and a perimeter of 28 m; the void area stays 0.
    geometry.gross = geometry.base = geometry.length * geometry.width * qty;
    geometry.perimeter = 2.0 * (geometry.length + geometry.width) * qty;
  }
  return geometry;
}

// The board and frame values the ceiling is computed with: the payload's, else its
// system's, each held to its floor. Spacings and the offset in metres.
struct CeilingFrame {
  double board_length = 0.0;
  double board_width = 0.0;
  double main_spacing = 0.0;
  double secondary_spacing = 0.0;
  double hanger_spacing = 0.0;
  double first_hanger_offset = 0.0;
  double profile_length = 0.0;
  double screw_board_factor = 0.0;
  double screw_frame_factor = 0.0;
  double tape_factor = 0.0;
  double compound_factor = 0.0;
};

// The floor is applied after the fallback, so it holds for system values too: an entered spacing
// of 50 mm becomes 0.1 m.
CeilingFrame ceiling_frame(const CeilingPayload& ceiling, const CeilingSystem& system) {
  // The fallback is in millimetres as well, so the division comes after the choice between the
  // two.
  const auto millimetres = [](const KeyValue& value, double fallback) { return key_number(value, fallback) / 1000.0; };
  return CeilingFrame{
      .board_length = std::max(kMinimumBoardSideM, key_number(ceiling.board_length, system.board_length_m)),
      .board_width = std::max(kMinimumBoardSideM, key_number(ceiling.board_width, system.board_width_m)),
      .main_spacing = std::max(kMinimumSpacingM, millimetres(ceiling.main_spacing, system.main_spacing_mm)),
      .secondary_spacing =
          std::max(kMinimumSpacingM, millimetres(ceiling.secondary_spacing, system.secondary_spacing_mm)),
      .hanger_spacing = std::max(kMinimumSpacingM, millimetres(ceiling.hanger_spacing, system.hanger_spacing_mm)),
      .first_hanger_offset = std::max(0.0, millimetres(ceiling.first_hanger_offset, system.first_hanger_offset_mm)),
      .profile_length = std::max(kMinimumProfileLengthM, key_number(ceiling.profile_length, system.profile_length_m)),
      .screw_board_factor = std::max(0.0, key_number(ceiling.screw_board_factor, system.screw_board_factor)),
      .screw_frame_factor = std::max(0.0, key_number(ceiling.screw_frame_factor, system.screw_frame_factor)),
      .tape_factor = std::max(0.0, key_number(ceiling.joint_tape_factor, system.joint_tape_factor)),
      .compound_factor = std::max(0.0, key_number(ceiling.joint_compound_factor, system.joint_compound_factor)),
  };
}

}  // namespace

// Works from the plan to the ordered area, then to boards, frame and hangers, and writes both
// inputs and outcomes into the data. Boards and accessories follow the ordered area, while the
// frame follows length and width, so voids and waste do not change the runs.
ArchitectureItemResult _calculate_ceiling(const Json& payload) {
  ArchitectureItemResult result = architecture_result_header("ceiling", payload, kCeilingWrittenKeys);
  const CeilingPayload ceiling = engine::payload_map::read_for_calculation<CeilingPayload>(payload);
  const double qty = static_cast<double>(result.qty);
  const std::string system_key = _lower_text(key_text(ceiling.system_type));
  // The thickness goes into the choice of system, and the one written to the data below is the
  // system's, not the payload's own.
  const CeilingSystem system = ceiling_system_defaults(system_key, std::max(0.0, key_number(ceiling.board_thickness)));

  const CeilingGeometry geometry = ceiling_geometry(ceiling, qty);
  const double length = geometry.length;
  const double width = geometry.width;
  const double ordered = geometry.base * _percent_factor(ceiling.waste.stored(), 0.0);
  const CeilingFrame frame = ceiling_frame(ceiling, system);

  // An ordered 25.2 m2 with boards of 2.88 m2 is 8.75 boards, so 9 sheets.
  const double board_area = std::max(kMinimumBoardAreaM2, frame.board_length * frame.board_width);
  const long long sheets = ordered > 0.0 ? whole_ceil(ordered / board_area) : 0;
  // The main frame runs along the length, spaced across the width; the secondary the other way.
  const long long main_runs =
      width > 0.0 ? std::max(1LL, whole_ceil(width / frame.main_spacing) + 1) : 0;
  // The extra run closes the far edge: 4 m at 0.6 m spacing is 6.67 gaps, rounded up to 7, so 8
  // runs. Runs are counted for one ceiling.
  const long long secondary_runs =
      length > 0.0 ? std::max(1LL, whole_ceil(length / frame.secondary_spacing) + 1) : 0;
  // Four runs of 4 m in two ceilings make 32 m.
  const double main_length = static_cast<double>(main_runs) * length * qty;
  const double secondary_length = static_cast<double>(secondary_runs) * width * qty;
  long long hangers = 0;
  if (length > 0.0 && main_runs > 0) {
    // A 4 m run with a 0.2 m offset and 1 m spacing leaves 3.6 m between the offsets, which rounds
    // up to 4, plus 2 is 6 hangers. The short-run case also keeps that remaining span from being
    // zero or negative.
    const long long per_run = length <= std::max(kMinimumHangerSpanM, 2.0 * frame.first_hanger_offset)
                                  ? 2
                                  : whole_ceil((length - 2.0 * frame.first_hanger_offset) / frame.hanger_spacing) + 2;
    // The product is taken in double so that a huge count reaches checked_count instead of
    // overflowing integer arithmetic first.
    hangers = checked_count(static_cast<double>(main_runs) * static_cast<double>(per_run) * static_cast<double>(result.qty));
  }
  const double perimeter = geometry.perimeter;

  namespace keys = ceiling_keys;
  namespace computed = ceiling_computed_keys;
  // The payload may hold these keys from an earlier calculation: those are written over in
  // their places, the others appended in this order.
  Json& result_data = result.data();
  if (!result_data.is_object()) result_data = Json::object();
  // The count equals the number of put calls below and is also given to the header above, so a new
  // key means raising the constant.
  MergedKeys data(result_data, kCeilingWrittenKeys);
  const auto put = [&data](const KeyDescriptor& key, Json value) { data.set(key.key, std::move(value)); };
  put(keys::system_type, system_key);
  put(keys::system_label, key_text(ceiling.system_label, system.label));
  put(keys::type, key_text(ceiling.type, system.ceiling_type));
  put(keys::board_type, key_text(ceiling.board_type, system.board_type));
  put(keys::board_length, frame.board_length);
  put(keys::board_width, frame.board_width);
  put(keys::board_thickness, system.board_thickness_mm);
  put(keys::main_profile, key_text(ceiling.main_profile, system.main_profile));
  put(keys::secondary_profile, key_text(ceiling.secondary_profile, system.secondary_profile));
  put(keys::perimeter_profile, key_text(ceiling.perimeter_profile, system.perimeter_profile));
  // Writing the resolved source means a later calculation over this data reads the same choice
  // instead of inferring it again.
  put(keys::geometry_source, geometry.source);
  put(computed::gross_area, geometry.gross);
  put(computed::void_area, geometry.voids);
  put(computed::net_area, geometry.base);
  put(computed::order_area, ordered);
  put(computed::perimeter, perimeter);
  // The keys hold millimetres, so the metres are converted back; the written value is the one
  // used, after its floor.
  put(keys::main_spacing, frame.main_spacing * 1000.0);
  put(keys::secondary_spacing, frame.secondary_spacing * 1000.0);
  put(keys::hanger_spacing, frame.hanger_spacing * 1000.0);
  put(keys::first_hanger_offset, frame.first_hanger_offset * 1000.0);
  put(keys::profile_length, frame.profile_length);
  put(computed::board_sheets, sheets);
  put(computed::board_area, board_area);
  put(computed::main_runs, main_runs);
  put(computed::main_length, main_length);
  put(computed::main_bars, bars_for(main_length, frame.profile_length));
  put(computed::secondary_runs, secondary_runs);
  put(computed::secondary_length, secondary_length);
  put(computed::secondary_bars, bars_for(secondary_length, frame.profile_length));
  put(computed::perimeter_length, perimeter);
  put(computed::perimeter_bars, bars_for(perimeter, frame.profile_length));
  put(computed::hanger_sets, hangers);
  // Pieces are rounded up once over the whole order, so 10.5 m2 at 25 per m2 gives 263; tape and
  // compound keep their fractions.
  put(computed::screw_board_pcs, ordered > 0.0 ? whole_ceil(ordered * frame.screw_board_factor) : 0);
  put(computed::screw_frame_pcs, ordered > 0.0 ? whole_ceil(ordered * frame.screw_frame_factor) : 0);
  put(computed::joint_tape, ordered * frame.tape_factor);
  put(computed::joint_compound, ordered * frame.compound_factor);

  // The ceiling's area is the gross less its voids; the waste belongs to what is ordered
  // (boards, screws, tape), computed above from the area with waste.
  result.primary_qty = geometry.base;
  result.area_net = geometry.base;
  result.area_gross = geometry.gross;
  return result;
}

// The fallback to area_net covers a ceiling result whose data lacks a readable ordered area.
double _host_area(const ArchitectureItemResult& host) {
  // Paint on a ceiling covers the ceiling's area with waste, as it always has.
  if (host.element_type == "ceiling")
    return _safe_float(host.data_value(ceiling_computed_keys::order_area.key), host.area_net);
  return host.area_net;
}

// A host that is found settles the matter: the manual area is then ignored, even if the host's
// area is 0.
ResolvedHostArea _resolve_host_area(const KeyValue& host_mark, const KeyValue& manual_area, const HostMap& host_map,
                                    const OpeningLookup& openings, std::string_view host_category,
                                    std::string_view deduct_flag_key) {
  ResolvedHostArea resolved;
  resolved.host_mark = host_mark_text(host_mark);
  const auto host = host_map.find({std::string(host_category), resolved.host_mark});
  if (host != host_map.end()) {
    resolved.source = ResolvedHostArea::Source::host;
    resolved.base_area_m2 = _host_area(*host->second);
    if (!deduct_flag_key.empty()) {
      const double deducted = _sum_opening_area(openings, host_category, resolved.host_mark, deduct_flag_key);
      // Openings larger than the host, such as 12 m2 on 10 m2, leave 0 rather than a negative
      // area.
      if (deducted > 0.0) resolved.base_area_m2 = std::max(0.0, resolved.base_area_m2 - deducted);
    }
    return resolved;
  }
  // A named host that is not found falls back to the manual area like an unlinked item;
  // the source still tells the caller that the link is broken.
  if (!resolved.host_mark.empty()) resolved.source = ResolvedHostArea::Source::missing_host;
  resolved.base_area_m2 = std::max(0.0, key_number(manual_area, 0.0));
  return resolved;
}

// Host area, times quantity, coats and waste, gives the area to coat, and dividing by the coverage
// gives litres. A broken link adds a note but does not stop the calculation.
ArchitectureItemResult _calculate_paint(const Json& payload, const HostMaps& hosts, const OpeningLookup& openings) {
  ArchitectureItemResult result = architecture_result_header("paint", payload);
  const PaintPayload paint = engine::payload_map::read_for_calculation<PaintPayload>(payload);
  const std::string source = paint_host_key(paint).first;
  // A named empty map lets the reference below bind without copying; a temporary in its place
  // would make the conditional copy the found map. An unknown category then runs through the same
  // lookup as an unknown mark.
  static const HostMap no_hosts;
  const auto found = hosts.find(source);
  const HostMap& host_map = found != hosts.end() ? found->second : no_hosts;
  // A wall's net area already leaves out the openings it deducts; paint deducts its own.
  const std::string_view flag = source == "masonry_wall" ? opening_keys::deduct_paint.key : "";
  const ResolvedHostArea host = _resolve_host_area(paint.host_mark, paint.manual_area, host_map, openings, source, flag);
  if (host.source == ResolvedHostArea::Source::missing_host) {
    result.notes.push_back(fmt::format("Host tidak ditemukan: {} [{}]", source, host.host_mark));
  }
  // A purely manual area is noted even when it is 0, but behind a broken link only when it adds
  // something.
  if (host.source == ResolvedHostArea::Source::manual ||
      (host.source == ResolvedHostArea::Source::missing_host && host.base_area_m2 > 0.0)) {
    result.notes.push_back(fmt::format("Manual area: {} m2", shortest_real(host.base_area_m2)));
  }
  const double gross = host.base_area_m2 * static_cast<double>(result.qty);
  // No coats or a negative number count as one. Here 30 m2 with 2 coats becomes 60 m2, which at 10
  // m2 per litre needs 6 litres before waste.
  const double coated = gross * static_cast<double>(std::max(1LL, key_whole(paint.coats)));
  const double net = coated * _percent_factor(paint.waste.stored(), 0.0);
  // Gross is the surface once, net includes coats and waste, so net may well be the larger of the
  // two.
  result.area_gross = gross;
  result.area_net = net;
  result.primary_qty = net / std::max(kMinimumPaintCoverage, key_number(paint.coverage));
  return result;
}

// Must build the same key as the lookups in _calculate_paint; if they drifted apart, a paint could
// be reused although its real host or openings had changed.
HostKey _paint_host_key(const Json& payload) {
  return paint_host_key(engine::payload_map::read_for_calculation<PaintPayload>(payload));
}

}  // namespace kalvoro::architecture
