/*
 * Turns what the ceiling form has collected into a summary line, a refusal text or the JSON item
 * to store, with no widget involved. The measured sketch is the shared input:
 * ceiling_sketch_summary makes it from the edges and voids, and the summary text, the validation
 * and the payload builder all read it, so the summary has to belong to the same edges and voids
 * passed beside it. The payload builder checks nothing and stores what it is given, so validation
 * has to come first. The other functions supply choices and defaults, with a system's sizes turned
 * into whole millimetres.
 */
#include "ui/architecture/ceiling_form_rows.h"

#include "core/architecture/architecture_libraries.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/boundary_chain.h"
#include "core/geometry/boundary_slab.h"
#include "core/geometry/segment_rows.h"
#include "ui/architecture/architecture_payload_fields.h"

namespace kalvoro::ui {

namespace segment = geometry::segment;

const std::vector<CeilingBoardSize>& _board_size_options() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference. Width comes before length in each row.
  static const std::vector<CeilingBoardSize> options{
      {"1200 x 2400 mm", 1.2, 2.4},
      {"1200 x 3000 mm", 1.2, 3.0},
  };
  return options;
}

std::vector<std::pair<QString, QString>> ceiling_system_options() {
  std::vector<std::pair<QString, QString>> options;
  for (const auto& [key, row] : architecture::ceiling_system_library()) {
    // An alias row only points to another system, so listing it would offer the same system twice.
    if (row.alias_to.empty()) options.emplace_back(to_qstring(row.label), to_qstring(key));
  }
  return options;
}

CeilingSystemFields ceiling_system_fields(const QString& system_key, double board_thickness_mm) {
  const architecture::CeilingSystem row = architecture::ceiling_system_defaults(to_utf8(system_key), board_thickness_mm);
  // Rounding comes before the cast because a cast to int cuts off the fraction: 2999.9999 would
  // become 2999. An exact half goes to the even neighbour, so 412.5 gives 412.
  const auto whole = [](double value) { return static_cast<int>(round_half_even(value, 0)); };
  return CeilingSystemFields{
      .main_profile = to_qstring(row.main_profile),
      .secondary_profile = to_qstring(row.secondary_profile),
      .perimeter_profile = to_qstring(row.perimeter_profile),
      .profile_length_mm = whole(row.profile_length_m * 1000.0),
      .main_spacing_mm = whole(row.main_spacing_mm),
      .secondary_spacing_mm = whole(row.secondary_spacing_mm),
      .hanger_spacing_mm = whole(row.hanger_spacing_mm),
      .first_hanger_offset_mm = whole(row.first_hanger_offset_mm),
  };
}

architecture::BoundarySketchSummary ceiling_sketch_summary(const Json& segments, const Json& voids) {
  // The summary takes its three lists by address, so the empty list needs an object that outlives
  // the expression.
  static const Json no_skirting = Json::array();
  return architecture::floor_finish_sketch_summary(Json::object(), {&segments, &voids, &no_skirting});
}

QString ceiling_sketch_summary_text(const architecture::BoundarySketchSummary& summary, bool has_edges) {
  if (!has_edges) return "Sketch kosong.";
  return QString("Boundary: %1 edge | Void: %2 | Closed: %3")
      .arg(summary.segment_count)
      .arg(summary.void_count)
      .arg(summary.boundary_closed ? "Ya" : "Belum");
}

namespace {

namespace keys = architecture::ceiling_keys;

}  // namespace

Json build_ceiling_payload(const CeilingFormValues& values, const Json& segments, const Json& voids,
                           const architecture::BoundarySketchSummary& summary, std::optional<long long> edit_item_id) {
  architecture::CeilingPayload payload = values.fields;
  trim_text_values({&payload.mark, &payload.floor, &payload.perimeter_profile});
  // From here on the sketch and its summary overwrite whatever the copied fields held under these
  // keys. The caller's values stay as they were.
  payload.zone.set("");
  payload.qty.set(1);
  payload.geometry_source.set("interactive_sketch");
  payload.sketch_segments.set(segment::_copy_rows(segments));
  payload.sketch_voids.set(segment::_copy_rows(voids));
  payload.sketch_gross_area.set(summary.gross_area_m2);
  payload.sketch_void_area.set(summary.void_area_m2);
  payload.sketch_net_area.set(summary.net_area_base_m2);
  payload.sketch_perimeter.set(summary.perimeter_m);
  payload.sketch_boundary_closed.set(summary.boundary_closed);
  payload.length.set(summary.bounding_length_m);
  payload.width.set(summary.bounding_width_m);
  keep_text_values({&payload.system_type, &payload.type, &payload.board_type, &payload.main_profile,
                    &payload.secondary_profile});
  payload.system_label.set(to_utf8(values.system_label.trimmed()));
  payload.board_length.set(values.board_length_m);
  payload.board_width.set(values.board_width_m);
  // The test is for a stored number, not for a positive one, so a stored 0 is left alone.
  if (!payload.board_thickness.stored().is_number()) payload.board_thickness.set(keys::board_thickness.number_default);
  Json data = payload.to_json();
  // Presence decides, not the value: an id of 0 is still written.
  if (edit_item_id) data["_edit_item_id"] = *edit_item_id;
  return data;
}

std::optional<QString> ceiling_validation_error(const CeilingFormValues& values, const Json& segments,
                                                const Json& voids, const architecture::BoundarySketchSummary& summary) {
  if (!segments.is_array() || segments.empty()) return "Sketch ceiling masih kosong. Tambah boundary terlebih dahulu.";
  if (!summary.boundary_closed) return "Boundary ceiling harus tertutup sebelum disimpan.";
  if (summary.net_area_base_m2 <= 0.0) return "Luas netto ceiling harus > 0.";
  // A crossing outline gives an area that is no ceiling's, and a void outside it would be
  // taken off the boards all the same.
  if (geometry::boundary::_chain_self_intersects(segments))
    return "Boundary ceiling saling berpotongan dan tidak valid. Perbaiki sketch sebelum disimpan.";
  // Being inside has a clear meaning only for a closed outline that does not cross itself, so this
  // check follows those two.
  if (!geometry::boundary::_placed_voids_inside_chain(segments, voids))
    return "Ada void yang keluar dari boundary ceiling. Pindahkan void ke dalam boundary sebelum disimpan.";
  const architecture::CeilingPayload& fields = values.fields;
  if (architecture::key_whole(fields.main_spacing, 0) <= 0 || architecture::key_whole(fields.secondary_spacing, 0) <= 0)
    return "Spacing rangka ceiling harus > 0.";
  if (architecture::key_whole(fields.hanger_spacing, 0) <= 0) return "Hanger spacing ceiling harus > 0.";
  // The profile length is in metres and is read with its fraction: 0.6 m is a valid length, while
  // the spacings above are whole millimetres.
  if (architecture::key_number(fields.profile_length, 0.0) <= 0.0) return "Panjang profil ceiling harus > 0.";
  return std::nullopt;
}

Json ceiling_rectangle_rows(double length_m, double width_m) {
  return geometry::boundary::rectangle_edge_rows(length_m, width_m);
}

}  // namespace kalvoro::ui
