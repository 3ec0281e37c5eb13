/*
 * Turns one sketch segment into label and value text pairs, plus audit strings that spell out how
 * each deduction was reached. The segment's length and height are read and clamped first, because
 * gross area, finish quantities and member runs rest on them. Practical columns and beams pass
 * through one shared member list, while main columns are picked and measured by the geometry
 * helpers. The audit strings walk the rows again with the same fallbacks and formulas as the
 * totals, so a change to one must be made to the other. Results are built afresh on each call and
 * nothing is written back to the input.
 */
#include "core/architecture/masonry_segment_properties.h"

#include <algorithm>
#include <set>

#include "core/architecture/architecture_values.h"
#include "core/architecture/finish_metrics.h"
#include "core/architecture/masonry_wall_payload.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/segment_markers.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"

namespace kalvoro::architecture {
namespace mk = geometry::rows::marker_keys;
namespace fk = geometry::rows::finish_assignment_keys;
namespace sk = geometry::rows::segment_keys;
namespace {

namespace segment = kalvoro::geometry::segment;

// In metres: the floor for a segment's height and for a beam's length, so a zero or negative entry
// still gives a small positive run. Segment length is not raised to it and stops at 0.
constexpr double kMinimumRun = 0.1;

// Anything but an array counts as no rows, so the index checks below fail before the list is
// addressed.
int row_count(const Json& rows) { return rows.is_array() ? static_cast<int>(rows.size()) : 0; }

// A row stands for at least one item, so a count of 0 or -3 becomes 1 and cannot cancel or reverse
// a deduction. The key is a parameter because openings keep their number under a different one.
long long count_of(const Json& row, std::string_view key = mk::count.key) {
  return std::max<long long>(1, segment::_safe_index(segment::_row_value(row, key), 1));
}

// Takes metres and prints whole millimetres, so 0.15 becomes "150".
std::string whole(double metres) { return std::to_string(segment::_mm_value_from_m(metres)); }

// For values already in millimetres: it goes through metres so that both helpers use the same
// conversion.
std::string whole_mm(double millimetres) { return std::to_string(segment::_mm_value_from_m(millimetres / 1000.0)); }

// Only a null value takes the caller's default; a flag that is present and false overrides a
// default of true.
bool truth(const Json& row, std::string_view key, bool absent) {
  const Json& value = segment::_row_value(row, key);
  return value.is_null() ? absent : _truth_value(value);
}

// A number or null reads as empty text, and so does a string of blanks, which lets callers test
// for emptiness alone.
std::string text_of(const Json& row, std::string_view key) {
  const Json& value = segment::_row_value(row, key);
  return value.is_string() ? trim(value.get<std::string>()) : std::string();
}

std::string side_text(const Json& side) {
  return segment::_finish_side_text(segment::_normalize_finish_side_label(side));
}

// Both sizes are in metres and already clamped by segment_of, so their product is never negative.
struct Segment {
  double length = 0.0;
  double height = 0.0;
};

// The index is used without a check, so the caller must have tested it against the segment list. A
// missing length gives 0, while a missing height takes the default wall height.
Segment segment_of(const SegmentPropertiesInput& input, int index) {
  const Json& row = input.model.segments[static_cast<size_t>(index)];
  return {std::max(0.0, segment::_row_float(row, sk::length_m.key, 0.0)),
          std::max(kMinimumRun, segment::_row_float(row, sk::height_m.key, input.default_wall_height_m))};
}

// One practical member of the segment as the properties count it.
struct Member {
  double width_m = 0.0;
  double depth_m = 0.0;
  // For a column this is the segment's height, for a beam its length. Width times run is the wall
  // area taken away; depth enters only the volume and the size text.
  double run_m = 0.0;
  // One row can stand for several equal members, so area, volume and wiremesh length are all
  // multiplied by this.
  long long count = 1;
  bool wiremesh = false;
};

// Gathers the rows hosted by the given segment, skipping entries that are not objects. The width
// and depth arguments are fallbacks in millimetres, whereas the resulting members are in metres.
// The fallback run means different things: a column takes it outright, a beam only when its row
// has no length.
std::vector<Member> members_of(const Json& rows, int index, double width_mm, double depth_mm, bool wiremesh,
                               bool columns, double fallback_run_m) {
  std::vector<Member> members;
  if (!rows.is_array()) return members;
  for (const Json& row : rows) {
    if (!row.is_object() || segment::_marker_host_index(row) != index) continue;
    Member member;
    // Negative sizes are cut to 0 before the conversion, so a bad width cannot add area back to
    // the wall; 150 mm becomes 0.15.
    member.width_m = std::max(0.0, segment::_row_float(row, mk::width_mm.key, width_mm)) / 1000.0;
    member.depth_m = std::max(0.0, segment::_row_float(row, mk::depth_mm.key, depth_mm)) / 1000.0;
    // A practical column always stands over its host's height; a beam runs its own length.
    member.run_m =
        columns ? fallback_run_m : std::max(kMinimumRun, segment::_row_float(row, mk::length_m.key, fallback_run_m));
    member.count = count_of(row);
    // The row's own flag wins over the workspace default, so one member can opt out of wiremesh.
    member.wiremesh = truth(row, mk::wiremesh.key, wiremesh);
    members.push_back(member);
  }
  return members;
}

// The set lists a size once however many members share it. The order is that of text, not of
// numbers: "100x150" comes before "90x150".
std::string sizes_text(std::set<std::string> sizes) {
  if (sizes.empty()) return "-";
  return join(std::vector<std::string>(sizes.begin(), sizes.end()), ", ");
}

// Numbers follow the position within this segment's members, not within the sketch list. The area
// comes from the unrounded metres: 0.15 x 3.0 x 2 prints "0.90 m2", while a product of the printed
// whole millimetres may differ slightly when a size was rounded.
std::string member_audit(const std::vector<Member>& members, const char* prefix) {
  std::vector<std::string> parts;
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    parts.push_back(std::string(prefix) + "-" + std::to_string(i + 1) + ": " + whole(m.width_m) + " mm x " +
                    whole(m.run_m) + " mm x " + std::to_string(m.count) + " = " +
                    format_fixed(m.width_m * m.run_m * double(m.count), 2) + " m2");
  }
  return parts.empty() ? "-" : join(parts, " | ");
}

// Filled by position, width before depth. Selection and width deduction both receive this same
// pair, which keeps the audit and the totals on the same sizes.
segment::MainColumnDefaults column_defaults(const SegmentPropertiesInput& input) {
  return {input.k_width_mm, input.k_depth_mm};
}

std::string point_text(const std::string& key) {
  try {
    const geometry::PointXY point = segment::_parse_node_key(key);
    return "(" + format_fixed(point.x, 2) + ", " + format_fixed(point.y, 2) + ")";
  } catch (const std::exception&) {
    // A key that cannot be parsed is shown as it stands, so one odd node name does not stop the
    // whole property list.
    return key;
  }
}

// A small negative angle such as -0.3 rounds to "-0". Left so, it would put a second entry beside
// "rot 0" in the set of main column sizes.
std::string rotation_text(double rotation) {
  std::string text = format_fixed(rotation, 0);
  return text == "-0" ? "0" : text;
}

}  // namespace

// The mode is compared trimmed and in lower case. An empty or unknown mode counts as the full
// wall, and a negative custom height prints as "H 0 mm".
std::string masonry_finish_height_text(const std::string& mode, double custom_height_m) {
  std::string name = ascii_lower(trim(mode));
  if (name.empty()) name = "full_wall";
  if (name == "custom_height") return "H " + whole(std::max(0.0, custom_height_m)) + " mm";
  return "Full Wall";
}

// The index is only compared with each row's host, never used to address the segment list, so it
// needs no range check here. Pass the same height as for the totals, or the audit will not match
// them.
std::string masonry_kp_audit_text(const SegmentPropertiesInput& input, int segment_index, double segment_height_m) {
  return member_audit(members_of(input.model.practical_columns, segment_index, input.kp_width_mm, input.kp_depth_mm,
                                 input.kp_wiremesh, true, segment_height_m),
                      "KP");
}

// The length serves only beams whose row has none of its own; the 0.1 m floor applies to either.
std::string masonry_bp_audit_text(const SegmentPropertiesInput& input, int segment_index, double segment_length_m) {
  return member_audit(members_of(input.model.practical_beams, segment_index, input.bp_width_mm, input.bp_depth_mm,
                                 input.bp_wiremesh, false, segment_length_m),
                      "BP");
}

// Unlike the two audits above, this one reads the segment row itself, so an index outside the list
// has to be turned away first.
std::string masonry_main_column_audit_text(const SegmentPropertiesInput& input, int segment_index,
                                           double segment_height_m) {
  if (segment_index < 0 || segment_index >= row_count(input.model.segments)) return "-";
  const auto [start_key, end_key] = segment::_segment_node_keys(input.model.segments[static_cast<size_t>(segment_index)]);
  std::vector<std::string> parts;
  int number = 0;
  // The helper yields positions in the main column list, not in the segment list.
  for (const int i : segment::_main_column_indexes_for_segment(input.model.main_columns, input.model.segments, segment_index,
                                                                column_defaults(input))) {
    const Json& row = input.model.main_columns[static_cast<size_t>(i)];
    // The width is asked for this segment in particular rather than read from the row's size. The
    // deduction total makes the same call, so both show the same area.
    const double width = segment::_main_column_segment_deduct_width_m(row, input.model.segments, segment_index,
                                                                      column_defaults(input));
    const std::string node = segment::_main_column_effective_node_key(row, input.model.segments);
    std::string host;
    if (!node.empty()) {
      // Only the start key is compared; an effective node that differs from it is named as the
      // end.
      host = std::string(node == start_key ? "node start " : "node end ") + point_text(node);
      // The row names no node itself, so the effective node was worked out from the segments; the
      // tag tells the reader it was not entered by hand.
      if (segment::_main_column_node_key(row).empty()) host += " [auto-node]";
    } else {
      // Without a node the column is placed by its ratio along the segment, with 0.5, the middle,
      // as the fallback.
      host = "segmen ratio " +
             format_fixed(segment::_clamp_ratio(segment::_row_value(row, mk::position_ratio.key), 0.5), 2);
    }
    const long long count = count_of(row);
    parts.push_back("K-" + std::to_string(++number) + ": " + host + " -> " + whole(width) + " mm x " +
                    whole(segment_height_m) + " mm x " + std::to_string(count) + " = " +
                    format_fixed(width * segment_height_m * double(count), 2) + " m2");
  }
  return parts.empty() ? "-" : join(parts, " | ");
}

// Plaster is read from the wall-wide defaults and is the same for every segment; the other two
// layers come from the segment's own assignment. A layer that is off still gets its row, marked
// "Tidak aktif", so only the template row can be absent.
PropertyPairs masonry_segment_finish_properties_rows(const SegmentPropertiesInput& input, int segment_index) {
  PropertyPairs rows;
  if (segment_index < 0 || segment_index >= row_count(input.model.segments)) return rows;
  const Json& plaster = input.plaster_defaults;
  // A missing flag means plaster is on, the opposite of the two assignment layers below, which
  // must be switched on.
  if (truth(plaster, masonry_keys::plaster_enabled.key, true)) {
    std::vector<std::string> parts;
    const Json& side = segment::_row_value(plaster, masonry_keys::plaster_apply_side.key);
    parts.push_back(side_text(side.is_null() ? Json("both") : side));
    // Only "instant_plaster" selects the instant label; an empty or unknown mode reads as
    // conventional.
    parts.push_back(ascii_lower(text_of(plaster, masonry_keys::plaster_mode.key)) == "instant_plaster" ? "Instant Mortar"
                                                                                    : "Conventional");
    if (const double thickness = segment::_row_float(plaster, masonry_keys::plaster_thickness_mm.key, 0.0); thickness > 0.0)
      parts.push_back("t " + format_fixed(thickness, 0) + " mm");
    rows.emplace_back("Plaster", join(parts, " | "));
  } else {
    rows.emplace_back("Plaster", "Tidak aktif");
  }

  const auto assignments = segment::_finish_assignment_map(input.model.finish_assignments);
  const auto found = assignments.find(segment_index);
  // A segment without an assignment gets an empty object, so the lookups below find no flags and
  // both layers come out inactive without a separate branch.
  const Json assignment = found == assignments.end() ? Json::object() : found->second;
  if (truth(assignment, fk::acian_enabled.key, false)) {
    rows.emplace_back(
        "Acian", side_text(segment::_row_value(assignment, fk::acian_side.key)) + " | " +
                     masonry_finish_height_text(text_of(assignment, fk::acian_height_mode.key),
                                                segment::_row_float(assignment, fk::acian_custom_height_m.key)));
  } else {
    rows.emplace_back("Acian", "Tidak aktif");
  }
  if (truth(assignment, fk::wall_finish_enabled.key, false)) {
    // Blank parts are left out before joining, so a finish with only a size label shows no stray
    // space.
    std::vector<std::string> name;
    for (std::string_view key : {fk::wall_finish_material.key, fk::wall_finish_size_label.key})
      if (const std::string part = text_of(assignment, key); !part.empty()) name.push_back(part);
    std::vector<std::string> parts;
    if (!name.empty()) parts.push_back(join(name, " "));
    parts.push_back(side_text(segment::_row_value(assignment, fk::wall_finish_side.key)));
    parts.push_back(
        masonry_finish_height_text(text_of(assignment, fk::wall_finish_height_mode.key),
                                   segment::_row_float(assignment, fk::wall_finish_custom_height_m.key)));
    // The figure is printed as a percentage without scaling: 5 gives "Waste 5.0%", and 0 or less
    // drops the part.
    if (const double waste = segment::_row_float(assignment, fk::wall_finish_waste.key); waste > 0.0)
      parts.push_back("Waste " + format_fixed(waste, 1) + "%");
    rows.emplace_back("Wall Finish", join(parts, " | "));
    if (const std::string mark = text_of(assignment, fk::wall_finish_template_mark.key); !mark.empty())
      rows.emplace_back("Template Finish", mark);
  } else {
    rows.emplace_back("Wall Finish", "Tidak aktif");
  }
  return rows;
}

// Merges the wall-wide finish settings with the segment's assignment and computes quantities on
// the result. A segment without an assignment gives no rows, even when plaster is on, since no
// plaster quantity is listed here.
PropertyPairs masonry_segment_finish_metric_rows(const SegmentPropertiesInput& input, int segment_index,
                                                 double gross_area_m2, double opening_area_m2, double height_m) {
  PropertyPairs rows;
  if (segment_index < 0 || segment_index >= row_count(input.model.segments)) return rows;
  const auto assignments = segment::_finish_assignment_map(input.model.finish_assignments);
  const auto found = assignments.find(segment_index);
  if (found == assignments.end()) return rows;
  const MasonryWallPayload wall = MasonryWallPayload::from_json(input.plaster_defaults);
  const MasonryFinishSettings settings =
      _masonry_segment_finish_settings(_masonry_finish_settings_of(wall), wall,
                                       _normalize_masonry_finish_assignments(input.model.finish_assignments),
                                       segment_index);
  // Columns and beams are not subtracted from the finish area, only openings: 12 m2 gross with 2
  // m2 of openings gives 10. Openings larger than the wall give 0.
  const FinishMetrics metrics =
      _compute_masonry_finish_metrics(settings, std::max(0.0, gross_area_m2 - opening_area_m2), height_m);
  // The flags are read from the assignment just as in the finish list, so quantities appear only
  // for layers shown there as active.
  if (truth(found->second, fk::acian_enabled.key, false)) {
    rows.emplace_back("Luas Acian", format_fixed(metrics.acian_area_m2, 2) + " m2");
    rows.emplace_back("Kebutuhan Acian", format_fixed(metrics.acian_bags, 2) + " sak");
  }
  if (truth(found->second, fk::wall_finish_enabled.key, false)) {
    rows.emplace_back("Luas Wall Finish", format_fixed(metrics.ceramic_area_m2, 2) + " m2");
    rows.emplace_back("Order Wall Finish", format_fixed(metrics.ceramic_order_area_m2, 2) + " m2");
    rows.emplace_back("Adhesive Finish", format_fixed(metrics.ceramic_adhesive_bags, 2) + " sak");
  }
  return rows;
}

// The order of work matters: openings come before the finish quantities that need their area, and
// the net comes last because it needs every deduction.
PropertyPairs masonry_segment_properties_rows(const SegmentPropertiesInput& input, int segment_index,
                                              const std::string& code) {
  PropertyPairs rows;
  if (segment_index < 0 || segment_index >= row_count(input.model.segments)) return rows;
  const Json& row = input.model.segments[static_cast<size_t>(segment_index)];
  const Segment s = segment_of(input, segment_index);
  const double gross = s.length * s.height;

  std::string direction = ascii_lower(text_of(row, sk::direction.key));
  // The empty case must be filled before the next line touches the first character.
  if (direction.empty()) direction = "right";
  // The cast is needed because toupper has undefined behaviour for a negative char value.
  direction[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(direction[0])));
  const auto node_text = [&row](std::string_view x, std::string_view y) {
    return "(" + format_fixed(segment::_row_float(row, x), 2) + ", " + format_fixed(segment::_row_float(row, y), 2) +
           ") m";
  };
  rows.emplace_back("Kode", code);
  rows.emplace_back("Arah", direction);
  rows.emplace_back("Start Node", node_text(sk::start_x.key, sk::start_y.key));
  rows.emplace_back("End Node", node_text(sk::end_x.key, sk::end_y.key));
  rows.emplace_back("Dimensi Dinding",
                    whole(s.length) + " x " + whole(s.height) + " x " + whole(input.wall_thickness_m) + " mm");

  // Counts rows, not pieces: one row with a quantity of 3 shows as 1 item, though its area is
  // taken three times.
  int opening_rows = 0;
  double opening_area = 0.0;
  if (input.model.openings.is_array())
    for (const Json& opening : input.model.openings) {
      if (!opening.is_object() || segment::_marker_host_index(opening) != segment_index) continue;
      ++opening_rows;
      // Each side is clamped by itself, as two negative sides would otherwise multiply into a
      // positive area. A 1.2 x 1.5 m opening with quantity 2 adds 3.60 m2.
      opening_area += std::max(0.0, segment::_row_float(opening, mk::width_m.key)) *
                      std::max(0.0, segment::_row_float(opening, mk::height_m.key)) *
                      double(count_of(opening, mk::qty.key));
    }

  for (auto& pair : masonry_segment_finish_properties_rows(input, segment_index)) rows.push_back(std::move(pair));
  // Takes the unrounded gross and opening areas, not the printed ones.
  for (auto& pair : masonry_segment_finish_metric_rows(input, segment_index, gross, opening_area, s.height))
    rows.push_back(std::move(pair));
  rows.emplace_back("Luas Gross", format_fixed(gross, 2) + " m2");
  rows.emplace_back("Opening", std::to_string(opening_rows) + " item | " + format_fixed(opening_area, 2) + " m2");

  struct Totals {
    long long count = 0;
    double deduct = 0.0;
    double volume = 0.0;
    double wiremesh = 0.0;
    std::set<std::string> sizes;
  };
  // Sums in metres, so two members of 0.1 x 0.15 m over a 3 m run give a deduction of 0.60 m2, a
  // volume of 0.090 m3 and, if flagged, 6 m of wiremesh.
  const auto totals_of = [](const std::vector<Member>& members) {
    Totals totals;
    for (const Member& m : members) {
      totals.count += m.count;
      totals.deduct += m.width_m * m.run_m * double(m.count);
      totals.volume += m.width_m * m.depth_m * m.run_m * double(m.count);
      if (m.wiremesh) totals.wiremesh += m.run_m * double(m.count);
      // Sizes are compared as whole millimetres, so widths that round alike share one entry.
      totals.sizes.insert(whole(m.width_m) + "x" + whole(m.depth_m));
    }
    return totals;
  };
  // The clamped segment height is the run here, and the audit call below gets the same value.
  const Totals kp = totals_of(members_of(input.model.practical_columns, segment_index, input.kp_width_mm, input.kp_depth_mm,
                                         input.kp_wiremesh, true, s.height));
  const Totals bp = totals_of(members_of(input.model.practical_beams, segment_index, input.bp_width_mm, input.bp_depth_mm,
                                         input.bp_wiremesh, false, s.length));
  rows.emplace_back("Kolom Praktis / KP", std::to_string(kp.count) + " bh | deduct " + format_fixed(kp.deduct, 2) +
                                              " m2 | " + sizes_text(kp.sizes));
  rows.emplace_back("Volume KP", format_fixed(kp.volume, 3) + " m3");
  // The row appears only when at least one counted member carries wiremesh.
  if (kp.wiremesh > 0.0) rows.emplace_back("Wiremesh KP", format_fixed(kp.wiremesh, 2) + " m");
  rows.emplace_back("Audit KP", masonry_kp_audit_text(input, segment_index, s.height));
  rows.emplace_back("Balok Praktis / BP",
                    std::to_string(bp.count) + " bh | deduct " + format_fixed(bp.deduct, 2) + " m2");
  rows.emplace_back("Volume BP", format_fixed(bp.volume, 3) + " m3");
  if (bp.wiremesh > 0.0) rows.emplace_back("Wiremesh BP", format_fixed(bp.wiremesh, 2) + " m");
  rows.emplace_back("Audit BP", masonry_bp_audit_text(input, segment_index, s.length));

  // Main columns are summed apart from the practical members because their deducted width depends
  // on the segment and cannot come from the size alone.
  long long k_count = 0;
  double k_deduct = 0.0;
  std::set<std::string> k_sizes;
  for (const int i : segment::_main_column_indexes_for_segment(input.model.main_columns, input.model.segments, segment_index,
                                                                column_defaults(input))) {
    const Json& column = input.model.main_columns[static_cast<size_t>(i)];
    const long long count = count_of(column);
    k_count += count;
    k_deduct += segment::_main_column_segment_deduct_width_m(column, input.model.segments, segment_index,
                                                             column_defaults(input)) *
                s.height * double(count);
    // This is the column's own size, used for display only; the deduction above does not use it.
    const segment::MainColumnSize size = segment::_main_column_size_mm(column, input.k_width_mm, input.k_depth_mm);
    // Rotation is part of the text, so equal columns turned differently are listed separately.
    std::string text = whole_mm(std::max(0.0, size.width_mm)) + "x" + whole_mm(std::max(0.0, size.depth_mm)) +
                       " rot " + rotation_text(segment::_main_column_rotation_deg(column)) + "°";
    if (segment::_main_column_host_mode(column) == "node") text += " [node]";
    k_sizes.insert(text);
  }
  rows.emplace_back("Kolom Utama / K", std::to_string(k_count) + " bh | deduct " + format_fixed(k_deduct, 2) +
                                           " m2 | " + sizes_text(k_sizes));
  rows.emplace_back("Audit K", masonry_main_column_audit_text(input, segment_index, s.height));

  // With 12 m2 gross, 1.8 of openings, 0.6 and 0.4 of practical members and 0.45 of main columns,
  // the net is 8.75 m2. Deductions beyond the gross area give 0.
  const double net = std::max(0.0, gross - opening_area - kp.deduct - bp.deduct - k_deduct);
  rows.emplace_back("Luas Net", format_fixed(net, 2) + " m2");
  // Uses the unrounded net, so 8.75 m2 at a thickness of 0.1 m gives 0.875 m3.
  rows.emplace_back("Volume Net", format_fixed(net * input.wall_thickness_m, 3) + " m3");
  return rows;
}

}  // namespace kalvoro::architecture
