/*
 * Computes on held sketch rows and a snapshot of the form's values, without reading a widget: the
 * summary figures and their text, the saved payload and the validation message. The held sketch is
 * the shared state, and only the mark sync changes it; the other functions read it. The sync has
 * to run before the payload is built or the checks are made, so that segments and prefix agree.
 * The summary is computed from the same rows and then passed to the payload builder. Sketch
 * lengths are in metres, while names ending in _mm hold millimetres.
 */
#include "ui/architecture/masonry_wall_form_sketch_rows.h"

#include <algorithm>
#include <cmath>

#include "core/architecture/architecture_libraries.h"
#include "core/architecture/masonry_sketch_state.h"
#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/geometry/segment_rows.h"
#include "core/geometry/sketch_rows.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui {

namespace segment = geometry::segment;
namespace segment_keys = geometry::rows::segment_keys;
namespace mk = geometry::rows::marker_keys;
namespace fk = geometry::rows::finish_assignment_keys;

namespace {

// A row's qty or count: the whole part, at least 1 (missing, empty or 0 count 1).
long long whole_count(const Json& row, std::string_view key) {
  // 2.9 counts as 2, while 0.5 and -4 both end up as 1. The finite check stands before the cast
  // because converting NaN or infinity to an integer is undefined.
  const double value = std::trunc(segment::_safe_float(segment::_row_value(row, key), 0.0));
  return std::max(1LL, static_cast<long long>(std::isfinite(value) ? value : 1.0));
}

// Adds up the rows' counts, not the rows: counts of 3, 0 and a missing one give 3 + 1 + 1 = 5.
// Anything but a list gives 0.
long long count_rows(const Json& rows, std::string_view key) {
  long long total = 0;
  if (!rows.is_array()) return total;
  for (const Json& row : rows) total += whole_count(row, key);
  return total;
}

// The row's own height, or the wall height when missing, empty or 0.
double row_height_m(const Json& row, double wall_height_m) {
  const double height = geometry::rows::read_number(row, segment_keys::height_m, 0.0);
  return height != 0.0 ? height : wall_height_m;
}

QString mm_text(double metres) { return _mm_text_from_m(Json(metres)); }

QString fixed(double value, int decimals) { return to_qstring(format_fixed(value, decimals)); }

std::string utf8(const QString& text) { return to_utf8(text); }

// The whole part of a held value, or the fallback when missing or 0.
long long whole_or(const Json& map, std::string_view key, long long fallback) {
  // Truncation comes before the zero test, so 0.9 also takes the fallback, while 150.8 gives 150.
  const double value = std::trunc(segment::_safe_float(segment::_row_value(map, key), 0.0));
  return value == 0.0 || !std::isfinite(value) ? fallback : static_cast<long long>(value);
}

double real_or(const Json& map, std::string_view key, double fallback) {
  const double value = segment::_safe_float(segment::_row_value(map, key), 0.0);
  return value == 0.0 ? fallback : value;
}

// The held concrete as it is; "K225" only when the key is missing.
Json concrete_of(const Json& map) {
  if (!map.is_object() || !map.contains(mk::concrete.key)) return "K225";
  return map[mk::concrete.key];
}

bool flag_of(const Json& map, std::string_view key) { return to_bool(segment::_row_value(map, key), false); }

Json index_list(const std::vector<int>& indexes) {
  Json list = Json::array();
  for (const int index : indexes) list.push_back(index);
  return list;
}

QString lowered(const QString& text) { return text.trimmed().toLower(); }

}  // namespace

// Only the length is chosen here; the rest of the map comes from the architecture library, so the
// form keeps no second set of these defaults.
Json MasonrySketchHold::masonry_practical_member_defaults(double length_m) {
  return architecture::practical_column_default_map(length_m);
}

MasonrySketchSummary masonry_sketch_summary(const MasonrySketchHold& sketch, double wall_height_m) {
  MasonrySketchSummary summary;
  if (sketch._sketch_segments.is_array()) {
    // The first row seeds both height limits. Starting from 0 instead would hold the minimum at 0
    // for every wall.
    bool first = true;
    for (const Json& row : sketch._sketch_segments) {
      const double length = geometry::rows::read_number(row, segment_keys::length_m, 0.0);
      const double height = row_height_m(row, wall_height_m);
      ++summary.segment_count;
      summary.total_length_m += length;
      // With a wall height of 3 m, a 4 m segment without a height and a 2 m segment of 2.5 m give
      // 12 + 5 = 17 m2, and heights from 2.5 to 3 m. Openings are summed separately and are not
      // taken off this gross area.
      summary.gross_area_m2 += length * height;
      summary.height_min_m = first ? height : std::min(summary.height_min_m, height);
      summary.height_max_m = first ? height : std::max(summary.height_max_m, height);
      first = false;
    }
  }
  if (sketch._sketch_openings.is_array()) {
    for (const Json& row : sketch._sketch_openings) {
      // One row can stand for several equal openings: 0.9 m by 2.1 m with qty 2 adds 3.78 m2. A
      // missing width or height reads as 0 and adds nothing.
      summary.opening_area_m2 += segment::_safe_float(segment::_row_value(row, mk::width_m.key), 0.0) *
                                 segment::_safe_float(segment::_row_value(row, mk::height_m.key), 0.0) *
                                 static_cast<double>(whole_count(row, mk::qty.key));
    }
  }
  summary.practical_column_count = count_rows(sketch._sketch_practical_columns, mk::count.key);
  summary.practical_beam_count = count_rows(sketch._sketch_practical_beams, mk::count.key);
  summary.main_column_count = count_rows(sketch._sketch_main_columns, mk::count.key);
  return summary;
}

QString masonry_sketch_summary_text(const MasonrySketchSummary& summary) {
  if (summary.segment_count == 0) return "Sketch kosong.";
  // The tolerance is a thousandth of a millimetre, so heights that differ only by floating point
  // noise show as one figure and not as a range.
  const QString height = std::abs(summary.height_max_m - summary.height_min_m) < 0.000001
                             ? mm_text(summary.height_min_m) + " mm"
                             : mm_text(summary.height_min_m) + "-" + mm_text(summary.height_max_m) + " mm";
  // Each arg call fills the lowest numbered markers still open, so the calls must follow the order
  // %1 to %8. The four texts go in together, which keeps the text of one from being searched for
  // markers by the next.
  return QString("MW %1 seg | L %2 mm | Gross %3 m2 | H %4 | OP %5 m2 | KP %6 | BP %7 | K %8")
      .arg(summary.segment_count)
      .arg(mm_text(summary.total_length_m), fixed(summary.gross_area_m2, 2), height,
           fixed(summary.opening_area_m2, 2))
      .arg(summary.practical_column_count)
      .arg(summary.practical_beam_count)
      .arg(summary.main_column_count);
}

// Moves the held context to the current mark and, before that, hands the old context to the
// backfill. With context "MW1" and a newly typed "MW2", the segments are stamped from "MW1" first.
// Otherwise those without a mark would follow the box and become active under MW2.
void masonry_sync_mark_context(MasonrySketchHold& sketch, const QString& current_mark, bool editing) {
  QString& context = sketch._sketch_segment_prefix;
  if (editing) {
    // A copy, because context is a reference to the held prefix and is overwritten below. During
    // an edit the backfill runs on each call, even when the mark has not changed.
    const QString stamp = context.isEmpty() ? current_mark : context;
    sketch._sketch_segments = segment::_backfill_segment_base_marks(sketch._sketch_segments, utf8(stamp));
    context = current_mark;
    return;
  }
  // With no earlier context there is no old mark to stamp. The segments stay as they are, and
  // unmarked ones go on counting as the current mark's.
  if (context.isEmpty()) {
    context = current_mark;
    return;
  }
  if (context == current_mark) return;
  // Must stay ahead of the assignment below, which destroys the old mark that the stamp is made
  // from.
  sketch._sketch_segments = segment::_backfill_segment_base_marks(sketch._sketch_segments, utf8(context));
  context = current_mark;
}

// The result is in millimetres, and the key is trimmed so that stray spaces do not miss the
// product.
double masonry_plaster_reference_thickness_mm(const QString& product_key) {
  return architecture::plaster_instant_product_defaults(utf8(product_key.trimmed())).reference_thickness_mm;
}

Json build_masonry_payload(architecture::MasonryWallPayload payload, const MasonryFormValues& v,
                           const MasonrySketchHold& sketch, const MasonrySketchSummary& summary,
                           std::optional<long long> edit_item_id) {
  using architecture::WallFinishSetting;
  // The payload arrives by value, already filled by collect_fields. What follows writes over the
  // fields that need normalising or come from the sketch, and copies others from what is already
  // there.
  const auto adhesive = [&v](const char* key) { return utf8(v.adhesive_row.value(key).toString()); };
  // Limits the selection to the segments that exist and adds the primary one. The primary index
  // itself is written below as held, so -1 still says that no segment is primary.
  const std::vector<int> selected =
      _masonry_selected_segment_indexes(sketch._selected_sketch_segment_indices, sketch._selected_sketch_segment_index,
                                        sketch._sketch_segments.is_array() ? static_cast<int>(sketch._sketch_segments.size()) : 0);
  // After the sync in get_data the held prefix is filled; the form's mark serves a sketch whose
  // context has not been set yet.
  const QString prefix = sketch._sketch_segment_prefix.isEmpty() ? v.mark : sketch._sketch_segment_prefix;
  const Json selection = index_list(selected);

  architecture::MasonryWallPayload& p = payload;
  p.mark.set(utf8(v.mark.trimmed()));
  p.floor.set(utf8(v.floor.trimmed()));
  // Zone and quantity are fixed, as the form values filled in _form_values carry neither.
  p.zone.set("");
  p.qty.set(1);
  // The same normalisation is used when a workspace payload is applied, so a stored type name
  // finds its entry in the type box again.
  p.type_name.set(architecture::normalize_masonry_wall_type_name(Json(utf8(v.type_name))));
  p.core_material.set(utf8(v.core_material.trimmed()));
  p.mortar_coeff.set(v.mortar_coeff);
  p.coverage_mode.set(v.coverage_manual ? "manual" : "system_default");
  // Taken from the summed segments in metres, not from the length box, which shows a rounded
  // figure in millimetres.
  p.length.set(summary.total_length_m);
  p.layer_factor.set(v.layer_factor);
  // Its box shows millimetres and the key keeps them: a box read back as metres would not.
  p.plaster_thickness_mm.set(v.plaster_thickness_mm);
  p.plaster_instant_product_label.set(utf8(v.plaster_instant_product_label.trimmed()));
  p.plaster_reference_thickness_mm.set(masonry_plaster_reference_thickness_mm(v.plaster_instant_product));
  p.wall_finish_template_mark.set(utf8(v.template_mark));
  p.wall_finish_template_label.set(utf8(v.template_label.trimmed()));
  // The wall finish's switch, side and height come from its fields; their twins copy them.
  for (const WallFinishSetting setting : {WallFinishSetting::enabled, WallFinishSetting::apply_side,
                                          WallFinishSetting::height_mode, WallFinishSetting::custom_height}) {
    // Held as a copy and not as a reference, since set_finish writes into the same payload that
    // the value is read from.
    const Json held = p.finish_as_written(setting).stored();
    p.set_finish(setting, held);
  }
  // Material and size come from the form values, but waste and coverage come from the ceramic
  // fields, which collect_fields must have filled by now.
  p.set_finish(WallFinishSetting::material, utf8(v.wall_finish_material));
  p.set_finish(WallFinishSetting::size_label, utf8(v.wall_finish_size_label));
  p.set_finish(WallFinishSetting::waste, Json(p.ceramic_waste.stored()));
  p.set_finish(WallFinishSetting::coverage, Json(p.ceramic_coverage_per_bag.stored()));
  // Sent through the sanitiser once more, so texts are trimmed, display is rebuilt and blank rows
  // are left out. Repeats stay, because nothing is merged here.
  p.workspace_material_rows.set(_workspace_material_rows_json(_sanitize_workspace_material_database_rows(
      _workspace_material_rows_json(v.workspace_material_rows), false)));
  p.finish_selected_segment_index.set(sketch._selected_sketch_segment_index);
  // The same list goes under this key and under the sketch's own selection key below; both must
  // name the same segments.
  p.finish_selected_segment_indexes.set(selection);
  p.adhesive_product.set(adhesive("product_name"));
  p.adhesive_brand.set(adhesive("brand"));
  p.adhesive_coverage.set(adhesive("coverage"));
  p.adhesive_thickness.set(adhesive("thickness"));
  p.sketch_segment_prefix.set(utf8(prefix));
  p.sketch_segments.set(segment::_copy_rows(sketch._sketch_segments));
  p.sketch_openings.set(segment::_copy_rows(sketch._sketch_openings));
  p.sketch_practical_columns.set(segment::_copy_rows(sketch._sketch_practical_columns));
  p.sketch_practical_beams.set(segment::_copy_rows(sketch._sketch_practical_beams));
  p.sketch_main_columns.set(segment::_copy_rows(sketch._sketch_main_columns));
  p.sketch_finish_assignments.set(segment::_copy_rows(sketch._sketch_finish_assignments));
  p.sketch_selected_segment_index.set(sketch._selected_sketch_segment_index);
  p.sketch_selected_segment_indices.set(selection);
  // These figures repeat what the rows above imply, so the summary passed in must have been
  // computed from this very sketch. A summary from before a change would be stored beside rows it
  // does not match.
  p.sketch_total_length.set(summary.total_length_m);
  p.sketch_gross_area.set(summary.gross_area_m2);
  p.sketch_opening_area.set(summary.opening_area_m2);
  p.sketch_practical_column_count.set(summary.practical_column_count);
  p.sketch_practical_beam_count.set(summary.practical_beam_count);
  p.sketch_main_column_count.set(summary.main_column_count);
  p.sketch_height_min.set(summary.height_min_m);
  p.sketch_height_max.set(summary.height_max_m);

  // The keys are pointers to payload members, so one body writes both the column and the beam set.
  // Missing or zero values take the fallback: a held width of 0 writes 100 and one of 120 writes
  // 120. Only the length fallback differs between the two sets; an empty concrete is kept.
  const auto members = [&p](const Json& defaults, const architecture::PracticalMemberDefaultKeys& keys) {
    (p.*keys.length).set(real_or(defaults, mk::length_m.key, keys.fallback_length_m));
    (p.*keys.width).set(whole_or(defaults, mk::width_mm.key, 100));
    (p.*keys.depth).set(whole_or(defaults, mk::depth_mm.key, 150));
    (p.*keys.concrete).set(concrete_of(defaults));
    (p.*keys.main_bar_count).set(whole_or(defaults, mk::main_bar_count.key, 4));
    (p.*keys.main_dia).set(whole_or(defaults, mk::main_dia_mm.key, 8));
    (p.*keys.stirrup_dia).set(whole_or(defaults, mk::stirrup_dia_mm.key, 6));
    (p.*keys.stirrup_spacing).set(whole_or(defaults, mk::stirrup_spacing_mm.key, 200));
    (p.*keys.wiremesh).set(flag_of(defaults, mk::wiremesh.key));
  };
  members(sketch._practical_column_defaults, architecture::PRACTICAL_COLUMN_DEFAULT_KEYS);
  members(sketch._practical_beam_defaults, architecture::PRACTICAL_BEAM_DEFAULT_KEYS);
  // The main column writes only its width and depth, with larger fallbacks, and so does not go
  // through the lambda above.
  p.main_column_width.set(whole_or(sketch._main_column_defaults, mk::width_mm.key, 300));
  p.main_column_depth.set(whole_or(sketch._main_column_defaults, mk::depth_mm.key, 600));
  // Set only for an item under edit; for a new one the field is left untouched.
  if (edit_item_id) p.edit_item_id.set(*edit_item_id);
  return p.to_json();
}

std::optional<QString> masonry_validation_error(const MasonryFormValues& v, const MasonrySketchHold& sketch,
                                                const std::vector<int>& finish_targets, const QString& current_mark) {
  const Json& segments = sketch._sketch_segments;
  const long long segment_count = segments.is_array() ? static_cast<long long>(segments.size()) : 0;
  // Checks run from the whole form to the single rows and stop at the first problem: sketch and
  // thickness, the form's own plaster, acian and wall finish, the assignments, the scope and last
  // the openings. The returned text is shown to the user as it is.
  const double height_m = segment::_length_input_to_m(Json(v.height_mm));
  const double thickness_m = segment::_length_input_to_m(Json(v.thickness_mm));
  if (segment_count == 0) return "Sketch masonry wall masih kosong. Tambah segmen MW terlebih dahulu.";
  // Passing this also shows that the height is positive, since 0 < thickness < height. The opening
  // check below can then use it for segments without a height of their own.
  if (thickness_m <= 0.0 || thickness_m >= height_m) return "Thickness masonry wall harus lebih kecil dari height.";
  if (v.plaster_enabled && v.plaster_thickness_mm <= 0.0) return "Thickness plaster masonry harus > 0 mm.";
  if (v.plaster_enabled && lowered(v.plaster_mode) == "instant_plaster" && v.plaster_coverage_per_bag <= 0.0) {
    return "Coverage mortar instant plaster masonry harus > 0.";
  }
  // A custom height matters only in custom_height mode, so 0 may stand in the box under the other
  // modes. The coverage below is required in each mode.
  if (v.acian_enabled && lowered(v.acian_height_mode) == "custom_height" && v.acian_custom_height_mm <= 0.0) {
    return "Custom height acian masonry harus > 0 mm.";
  }
  if (v.acian_enabled && v.acian_coverage_per_bag <= 0.0) return "Coverage acian masonry harus > 0.";
  if (v.ceramic_enabled && lowered(v.ceramic_height_mode) == "custom_height" && v.ceramic_custom_height_mm <= 0.0) {
    return "Custom height wall finish harus > 0 mm.";
  }
  if (v.ceramic_enabled && v.wall_finish_coverage_per_bag <= 0.0) return "Coverage adhesive wall finish harus > 0.";

  // Assignments carry their own finish values for a segment, so the checks on the form's boxes
  // above do not cover them and are repeated row by row.
  if (sketch._sketch_finish_assignments.is_array()) {
    for (const Json& row : sketch._sketch_finish_assignments) {
      if (!row.is_object()) continue;
      const long long index = segment::_safe_index(segment::_row_value(row, fk::segment_index.key.data()), -1);
      // An index within the list is named by its segment code. One outside it has no row to take a
      // code from, so index 7 in a shorter list is called "segmen 8", counted from 1 for the
      // reader.
      const QString label = index >= 0 && index < segment_count
                                ? to_qstring(segment::_segment_code_from_rows(segments, index, utf8(current_mark)))
                                : QString("segmen %1").arg(index + 1);
      const auto number = [&row](std::string_view key) { return segment::_row_float(row, key, 0.0); };
      // The helper takes a key and an alternate; passing the same key twice means there is no
      // alternate.
      const auto mode = [&row](std::string_view key) {
        return lowered(to_qstring(segment::_first_text(row, key, key)));
      };
      const bool acian = flag_of(row, fk::acian_enabled.key.data());
      const bool finish = flag_of(row, fk::wall_finish_enabled.key.data());
      // The stored height is in metres while the message speaks of millimetres; testing against 0
      // works the same in either unit.
      if (acian && mode(fk::acian_height_mode.key.data()) == "custom_height" &&
          number(fk::acian_custom_height_m.key.data()) <= 0.0) {
        return QString("Custom height acian pada %1 harus > 0 mm.").arg(label);
      }
      if (acian && number(fk::acian_coverage_per_bag.key.data()) <= 0.0)
        return QString("Coverage acian pada %1 harus > 0.").arg(label);
      if (finish && mode(fk::wall_finish_height_mode.key.data()) == "custom_height" &&
          number(fk::wall_finish_custom_height_m.key.data()) <= 0.0) {
        return QString("Custom height wall finish pada %1 harus > 0 mm.").arg(label);
      }
      // Needed whatever the height mode is, just as for the form's own wall finish.
      if (finish && number(fk::wall_finish_coverage_per_bag.key.data()) <= 0.0) {
        return QString("Coverage wall finish pada %1 harus > 0.").arg(label);
      }
    }
  }

  // Normalised in the same way as in _masonry_finish_target_indexes, so a blank or oddly cased
  // scope means the same in both places.
  QString scope = lowered(v.finish_scope);
  if (scope.isEmpty()) scope = "all_segments";
  // Only the two selection scopes can fail here. With selected_segment and a selection that holds
  // no active segment the target list is empty, and the finish would apply to nothing.
  if ((scope == "selected_segment" || scope == "selected_segments") && finish_targets.empty()) {
    return "Finish scope dipilih ke segmen tertentu, tetapi belum ada segmen host yang dipilih di sketch masonry.";
  }

  if (sketch._sketch_openings.is_array()) {
    for (const Json& row : sketch._sketch_openings) {
      const long long index = segment::_safe_index(segment::_row_value(row, mk::segment_index.key), -1);
      // Without a host segment there are no dimensions to compare with, so such an opening is
      // passed over. The check also guards the element access below.
      if (index < 0 || index >= segment_count) continue;
      const Json& host = segments[static_cast<std::size_t>(index)];
      const double host_length = geometry::rows::read_number(host, segment_keys::length_m, 0.0);
      // Uses the same height rule as the summary, so an opening is judged against the height that
      // the gross area was computed with.
      const double host_height = row_height_m(host, height_m);
      const double width = segment::_row_float(row, mk::width_m.key, 0.0);
      const double height = segment::_row_float(row, mk::height_m.key, 0.0);
      // The small margin absorbs floating point noise: a width of 0.1 + 0.2 m is stored slightly
      // above 0.3 and must still fit a host of 0.3 m. Each row is compared by itself, without its
      // qty or its neighbours.
      if (width > host_length + 0.000000001) {
        return QString("Opening lebih lebar dari dinding host pada segmen %1: %2 mm > %3 mm.")
            .arg(index + 1)
            .arg(mm_text(width), mm_text(host_length));
      }
      if (height > host_height + 0.000000001) {
        return QString("Opening lebih tinggi dari dinding host pada segmen %1: %2 mm > %3 mm.")
            .arg(index + 1)
            .arg(mm_text(height), mm_text(host_height));
      }
    }
  }
  // No value means that every check passed, which validate turns into true.
  return std::nullopt;
}

}  // namespace kalvoro::ui
