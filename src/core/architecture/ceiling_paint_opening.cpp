#include "core/architecture/ceiling_paint_opening.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/architecture_values.h"
#include "core/architecture/boundary_summaries.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"

namespace kalvoro::architecture {

namespace {

constexpr double kMinimumBoardSideM = 0.1;
constexpr double kMinimumBoardAreaM2 = 0.01;
constexpr double kMinimumSpacingM = 0.1;
constexpr double kMinimumProfileLengthM = 0.1;
constexpr double kMinimumHangerSpanM = 0.01;
constexpr double kMinimumPaintCoverage = 0.1;  // m2 per litre

double number(const Json& payload, std::string_view key, double default_value) {
  return _safe_float(_payload_value(payload, key), default_value);
}

std::string lowered_text(const Json& payload, std::string_view key, std::string_view default_value) {
  return _lower_text(_safe_text(_payload_value(payload, key), default_value));
}

long long whole_ceil(double value) { return value > 0.0 ? checked_count(std::ceil(value)) : 0; }

long long bars_for(double length_m, double profile_length_m) {
  return length_m > 0.0 ? whole_ceil(length_m / profile_length_m) : 0;
}

bool has_rows(const Json& value) { return value.is_array() && !value.empty(); }

}  // namespace

ArchitectureItemResult _calculate_opening(const Json& payload) {
  ArchitectureItemResult result = architecture_result_header("opening", payload);
  const double area = checked_size_m(number(payload, "opWidth", 0.0), "Lebar bukaan") *
                      checked_size_m(number(payload, "opHeight", 0.0), "Tinggi bukaan") *
                      static_cast<double>(result.qty);
  result.primary_qty = area;
  result.area_gross = area;
  result.area_net = area;
  return result;
}

double _sum_opening_area(const OpeningLookup& openings, std::string_view host_category, std::string_view host_mark,
                         std::string_view flag_key) {
  const auto found = openings.find({std::string(host_category), std::string(host_mark)});
  if (found == openings.end()) return 0.0;
  double area = 0.0;
  for (const ArchitectureItemResult* opening : found->second) {
    if (_truth_value(_payload_value(opening->data, flag_key))) area += opening->area_net;
  }
  return area;
}

ArchitectureItemResult _calculate_ceiling(const Json& payload) {
  ArchitectureItemResult result = architecture_result_header("ceiling", payload);
  const double qty = static_cast<double>(result.qty);
  const std::string system_key = lowered_text(payload, "ceilSystemType", "conventional_hollow_gypsum");
  const CeilingSystem system =
      ceiling_system_defaults(system_key, std::max(0.0, number(payload, "ceilBoardThicknessMm", 9.0)));

  std::string source = lowered_text(payload, "ceilGeometrySource", "");
  const Json& sketch_segments = _payload_value(payload, "ceilSketchSegments");
  if (source.empty()) source = has_rows(sketch_segments) ? "interactive_sketch" : "manual";

  double length = checked_size_m(number(payload, "ceilLength", 0.0), "Panjang plafon");
  double width = checked_size_m(number(payload, "ceilWidth", 0.0), "Lebar plafon");
  double gross = 0.0;
  double voids = 0.0;
  double base = 0.0;
  double perimeter = 0.0;
  if (source == "interactive_sketch") {
    const Json& sketch_voids = _payload_value(payload, "ceilSketchVoids");
    const Json no_skirting = Json::array();
    const BoundarySketchSummary boundary = floor_finish_sketch_summary(
        Json::object(), {.segments = &sketch_segments, .voids = &sketch_voids, .no_skirting_segments = &no_skirting});
    length = std::max(length, checked_size_m(boundary.bounding_length_m, "Panjang sketsa plafon"));
    width = std::max(width, checked_size_m(boundary.bounding_width_m, "Lebar sketsa plafon"));
    gross = std::max(0.0, boundary.gross_area_m2 * qty);
    voids = std::max(0.0, boundary.void_area_m2 * qty);
    base = std::max(0.0, boundary.net_area_base_m2 * qty);
    perimeter = std::max(0.0, boundary.perimeter_m * qty);
  } else {
    gross = base = length * width * qty;
    perimeter = 2.0 * (length + width) * qty;
  }
  const double ordered = base * _percent_factor(_payload_value(payload, "ceilWaste"), 0.0);

  const double board_length = std::max(kMinimumBoardSideM, number(payload, "ceilBoardLengthM", system.board_length_m));
  const double board_width = std::max(kMinimumBoardSideM, number(payload, "ceilBoardWidthM", system.board_width_m));
  const double main_spacing =
      std::max(kMinimumSpacingM, number(payload, "ceilMainSpacingMm", system.main_spacing_mm) / 1000.0);
  const double secondary_spacing =
      std::max(kMinimumSpacingM, number(payload, "ceilSecondarySpacingMm", system.secondary_spacing_mm) / 1000.0);
  const double hanger_spacing =
      std::max(kMinimumSpacingM, number(payload, "ceilHangerSpacingMm", system.hanger_spacing_mm) / 1000.0);
  const double first_hanger_offset =
      std::max(0.0, number(payload, "ceilFirstHangerOffsetMm", system.first_hanger_offset_mm) / 1000.0);
  const double profile_length =
      std::max(kMinimumProfileLengthM, number(payload, "ceilProfileLengthM", system.profile_length_m));
  const double screw_board_factor = std::max(0.0, number(payload, "ceilScrewBoardFactor", system.screw_board_factor));
  const double screw_frame_factor = std::max(0.0, number(payload, "ceilScrewFrameFactor", system.screw_frame_factor));
  const double tape_factor = std::max(0.0, number(payload, "ceilJointTapeFactor", system.joint_tape_factor));
  const double compound_factor = std::max(0.0, number(payload, "ceilJointCompoundFactor", system.joint_compound_factor));

  const double board_area = std::max(kMinimumBoardAreaM2, board_length * board_width);
  const long long sheets = ordered > 0.0 ? whole_ceil(ordered / board_area) : 0;
  // The main frame runs along the length, spaced across the width; the secondary the other way.
  const long long main_runs =
      width > 0.0 ? std::max(1LL, whole_ceil(width / main_spacing) + 1) : 0;
  const long long secondary_runs =
      length > 0.0 ? std::max(1LL, whole_ceil(length / secondary_spacing) + 1) : 0;
  const double main_length = static_cast<double>(main_runs) * length * qty;
  const double secondary_length = static_cast<double>(secondary_runs) * width * qty;
  long long hangers = 0;
  if (length > 0.0 && main_runs > 0) {
    const long long per_run = length <= std::max(kMinimumHangerSpanM, 2.0 * first_hanger_offset)
                                  ? 2
                                  : whole_ceil((length - 2.0 * first_hanger_offset) / hanger_spacing) + 2;
    hangers = checked_count(static_cast<double>(main_runs) * static_cast<double>(per_run) * static_cast<double>(result.qty));
  }

  Json& data = result.data;
  data["ceilSystemType"] = system_key;
  data["ceilSystemLabel"] = _safe_text(_payload_value(payload, "ceilSystemLabel"), system.label);
  data["ceilType"] = _safe_text(_payload_value(payload, "ceilType"), system.ceiling_type);
  data["ceilBoardType"] = _safe_text(_payload_value(payload, "ceilBoardType"), system.board_type);
  data["ceilBoardLengthM"] = board_length;
  data["ceilBoardWidthM"] = board_width;
  data["ceilBoardThicknessMm"] = system.board_thickness_mm;
  data["ceilMainProfile"] = _safe_text(_payload_value(payload, "ceilMainProfile"), system.main_profile);
  data["ceilSecondaryProfile"] = _safe_text(_payload_value(payload, "ceilSecondaryProfile"), system.secondary_profile);
  data["ceilPerimeterProfile"] = _safe_text(_payload_value(payload, "ceilPerimeterProfile"), system.perimeter_profile);
  data["ceilGeometrySource"] = source;
  data["ceilComputedGrossAreaM2"] = gross;
  data["ceilComputedVoidAreaM2"] = voids;
  data["ceilComputedNetAreaM2"] = base;
  data["ceilComputedOrderAreaM2"] = ordered;
  data["ceilComputedPerimeterM"] = perimeter;
  data["ceilMainSpacingMm"] = main_spacing * 1000.0;
  data["ceilSecondarySpacingMm"] = secondary_spacing * 1000.0;
  data["ceilHangerSpacingMm"] = hanger_spacing * 1000.0;
  data["ceilFirstHangerOffsetMm"] = first_hanger_offset * 1000.0;
  data["ceilProfileLengthM"] = profile_length;
  data["ceilComputedBoardSheets"] = sheets;
  data["ceilComputedBoardAreaM2"] = board_area;
  data["ceilComputedMainRuns"] = main_runs;
  data["ceilComputedMainLengthM"] = main_length;
  data["ceilComputedMainBars"] = bars_for(main_length, profile_length);
  data["ceilComputedSecondaryRuns"] = secondary_runs;
  data["ceilComputedSecondaryLengthM"] = secondary_length;
  data["ceilComputedSecondaryBars"] = bars_for(secondary_length, profile_length);
  data["ceilComputedPerimeterLengthM"] = perimeter;
  data["ceilComputedPerimeterBars"] = bars_for(perimeter, profile_length);
  data["ceilComputedHangerSets"] = hangers;
  data["ceilComputedScrewBoardPcs"] = ordered > 0.0 ? whole_ceil(ordered * screw_board_factor) : 0;
  data["ceilComputedScrewFramePcs"] = ordered > 0.0 ? whole_ceil(ordered * screw_frame_factor) : 0;
  data["ceilComputedJointTapeM"] = ordered * tape_factor;
  data["ceilComputedJointCompoundKg"] = ordered * compound_factor;

  // The ceiling's area is the gross less its voids; the waste belongs to what is ordered
  // (boards, screws, tape), computed above from the area with waste.
  result.primary_qty = base;
  result.area_net = base;
  result.area_gross = gross;
  return result;
}

double _host_area(const ArchitectureItemResult& host) {
  // Paint on a ceiling covers the ceiling's area with waste, as it always has.
  if (host.element_type == "ceiling")
    return _safe_float(_payload_value(host.data, "ceilComputedOrderAreaM2"), host.area_net);
  return host.area_net;
}

ResolvedHostArea _resolve_host_area(const Json& payload, const HostMap& host_map, const OpeningLookup& openings,
                                    std::string_view host_category, std::string_view host_mark_key,
                                    std::string_view manual_area_key, std::string_view deduct_flag_key) {
  ResolvedHostArea resolved;
  resolved.host_mark = trim(to_text(_payload_value(payload, host_mark_key)));
  const auto host = host_map.find({std::string(host_category), resolved.host_mark});
  if (host != host_map.end()) {
    resolved.source = ResolvedHostArea::Source::host;
    resolved.base_area_m2 = _host_area(*host->second);
    if (!deduct_flag_key.empty()) {
      const double deducted = _sum_opening_area(openings, host_category, resolved.host_mark, deduct_flag_key);
      if (deducted > 0.0) resolved.base_area_m2 = std::max(0.0, resolved.base_area_m2 - deducted);
    }
    return resolved;
  }
  // A named host that is not found falls back to the manual area like an unlinked item;
  // the source still tells the caller that the link is broken.
  if (!resolved.host_mark.empty()) resolved.source = ResolvedHostArea::Source::missing_host;
  resolved.base_area_m2 = std::max(0.0, number(payload, manual_area_key, 0.0));
  return resolved;
}

ArchitectureItemResult _calculate_paint(const Json& payload, const HostMaps& hosts, const OpeningLookup& openings) {
  ArchitectureItemResult result = architecture_result_header("paint", payload);
  const std::string source = lowered_text(payload, "paintHostSource", "wall_finish");
  static const HostMap no_hosts;
  const auto found = hosts.find(source);
  const HostMap& host_map = found != hosts.end() ? found->second : no_hosts;
  // A wall's net area already leaves out the openings it deducts; paint deducts its own.
  const std::string_view flag = source == "masonry_wall" ? "opDeductPaint" : "";
  const ResolvedHostArea host =
      _resolve_host_area(payload, host_map, openings, source, "paintHostMark", "paintManualArea", flag);
  if (host.source == ResolvedHostArea::Source::missing_host) {
    result.notes.push_back(fmt::format("Host tidak ditemukan: {} [{}]", source, host.host_mark));
  }
  if (host.source == ResolvedHostArea::Source::manual ||
      (host.source == ResolvedHostArea::Source::missing_host && host.base_area_m2 > 0.0)) {
    result.notes.push_back(fmt::format("Manual area: {} m2", shortest_real(host.base_area_m2)));
  }
  const double gross = host.base_area_m2 * static_cast<double>(result.qty);
  const double coated = gross * static_cast<double>(std::max(1LL, _safe_int(_payload_value(payload, "paintCoats"), 1)));
  const double net = coated * _percent_factor(_payload_value(payload, "paintWaste"), 0.0);
  result.area_gross = gross;
  result.area_net = net;
  result.primary_qty = net / std::max(kMinimumPaintCoverage, number(payload, "paintCoverage", 10.0));
  return result;
}

}  // namespace kalvoro::architecture
