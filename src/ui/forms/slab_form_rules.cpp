/*
 * Turns a slab's field values and its kept sketch into the calculation payload, the checks before
 * a commit and the shown texts. A sketch payload is first normalised by kept_sketch; the other
 * functions then go by its summary, and an empty summary means that the typed sizes count. payload
 * fills the engine's record from the fields and lets complete_payload put the sketch's bounding
 * sizes in their place, and problem checks that merged result. strip_texts and note_rows take a
 * finished payload together with the kept sketch, so both must describe the same slab. Fields are
 * in millimetres, the payload and the summary in metres.
 */
#include "ui/forms/slab_form_rules.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/common/convert.h"
#include "core/common/numbers.h"
#include "core/common/text.h"
#include "core/engine/aggregation.h"
#include "core/engine/calculator.h"
#include "core/geometry/boundary_chain.h"
#include "ui/forms/form_values.h"

namespace kalvoro::ui::slab_form {

namespace {

namespace boundary = kalvoro::geometry::boundary;

// Sizes differing by less than this from the defaults count as unchanged (mm).
constexpr double kSizeTolerance = 1e-9;
// Above this the slab's bars are refused (mm).
constexpr long long kMaximumSpacingMm = 300;

// A null pointer, a value that is not an array and an array without objects all come out as an
// empty array, so callers need no check of their own. The order of the remaining rows is kept: an
// object, a 5 and another object give two rows.
Json map_rows(const Json* rows) {
  Json copies = Json::array();
  if (!rows || !rows->is_array()) return copies;
  for (const Json& row : *rows) {
    if (row.is_object()) copies.push_back(row);
  }
  return copies;
}

// Gives a reference, not a copy, so kept has to outlive the result. A summary that is missing or
// not an object reads as the shared empty object, which the callers take to mean that nothing was
// drawn.
const Json& summary_of(const Json& kept) {
  static const Json empty = Json::object();
  const Json* summary = find_key(kept, "summary");
  return summary && summary->is_object() ? *summary : empty;
}

// nearbyint rounds halves to the even neighbour in the default rounding mode, so 120.5 becomes 120
// and 121.5 becomes 122.
QString whole_mm(double mm) { return to_qstring(format_fixed(std::nearbyint(mm), 0)); }

QString mm_of(const Json& summary, const char* key) { return _mm_text_from_m(Json(summary_number(summary, key))); }

// A fractional count loses its fraction, so 3.9 counts as 3, and a missing count is 0.
long long summary_count(const Json& summary, const char* key) {
  return static_cast<long long>(std::trunc(summary_number(summary, key)));
}

// The net area, or the gross area while the net one is 0.
double net_or_gross(const Json& summary) {
  // A missing net area also reads as 0 here and so falls back to the gross area too.
  const double net = summary_number(summary, "net_area_base_m2");
  return net != 0.0 ? net : summary_number(summary, "gross_area_m2");
}

// value() throws on anything but an object, so this needs a summary that came through summary_of.
bool closed(const Json& summary) { return to_bool(summary.value("boundary_closed", Json()), false); }

}  // namespace

// ---- The kept sketch ---------------------------------------------------------------------

Json empty_sketch() {
  // Both indices start at -1 because 0 is already the first row.
  return Json{{"segments", Json::array()},
              {"voids", Json::array()},
              {"summary", Json::object()},
              {"selected_segment_index", -1},
              {"selected_void_index", -1}};
}

// Builds on the empty sketch and copies only known keys, so the result has all five keys whatever
// came in, and a payload that is not an object gives the empty sketch.
Json kept_sketch(const Json& payload) {
  Json kept = empty_sketch();
  if (!payload.is_object()) return kept;
  kept["segments"] = map_rows(find_key(payload, "segments"));
  kept["voids"] = map_rows(find_key(payload, "voids"));
  if (const Json* summary = find_key(payload, "summary"); summary && summary->is_object()) kept["summary"] = *summary;
  for (const char* key : {"selected_segment_index", "selected_void_index"}) {
    kept[key] = boundary::_safe_index(payload.value(key, Json()), -1);
  }
  return kept;
}

// Only the summary decides: edge rows without a summary still count as nothing drawn.
bool has_sketch(const Json& kept) { return !summary_of(kept).empty(); }

double summary_number(const Json& summary, const char* key) {
  const Json* value = find_key(summary, key);
  return _safe_float(value);
}

Json seed_segments(const Json& kept, double length_m, double width_m) {
  Json rows = map_rows(find_key(kept, "segments"));
  // Kept rows win over the sizes. The negated test also turns away NaN, for which every comparison
  // is false, so no rectangle is built from it.
  if (!rows.empty() || !(length_m > 0.0 && width_m > 0.0)) return rows;
  return geometry::boundary::rectangle_edge_rows(length_m, width_m);
}

bool has_exportable_sketch(const Json& kept) {
  const long long counted = summary_count(summary_of(kept), "segment_count");
  // A count other than 0 settles the question, and a negative one means no. Because 0 also stands
  // for a missing count, the rows themselves decide then.
  if (counted != 0) return counted > 0;
  return !map_rows(find_key(kept, "segments")).empty();
}

// ---- From the fields ---------------------------------------------------------------------

Json sketch_props(const SlabFields& fields) {
  namespace keys = engine::slab_keys;
  // Length, width and host marks are left out: the sizes reach the sketch through seed_segments,
  // and the sketch does not carry the host marks.
  Json props = Json::object();
  props[std::string(keys::mark.key)] = fields.mark;
  props[std::string(keys::floor.key)] = fields.floor;
  props[std::string(keys::qty.key)] = fields.qty;
  props[std::string(keys::concrete.key)] = fields.concrete;
  props[std::string(keys::thick.key)] = fields.thick_mm / 1000.0;
  props[std::string(keys::b0_thick.key)] = fields.b0_mm / 1000.0;
  props[std::string(keys::on_ground.key)] = fields.on_ground;
  // The sketch's own order: X top, X bottom, Y top, Y bottom.
  for (const size_t layer : {0u, 2u, 1u, 3u}) {
    // Layers are numbered as in DIAMETER_KEYS: 0 top X, 1 top Y, 2 bottom X, 3 bottom Y. Taking 0,
    // 2, 1, 3 therefore puts each direction's top and bottom side by side.
    props[std::string(DIAMETER_KEYS[layer]->key)] = fields.diameters[layer];
    props[std::string(SPACING_KEYS[layer]->key)] = fields.spacings[layer];
  }
  return props;
}

Json payload(const SlabFields& fields, const Json& kept) {
  engine::SlabPayload data;
  data.mark.set(fields.mark);
  data.floor.set(fields.floor);
  data.qty.set(fields.qty);
  data.concrete.set(fields.concrete);
  // The engine's sizes are metres, so 5000 mm is set as 5.0 and a thickness of 120 mm as 0.12.
  data.length.set(fields.length_mm / 1000.0);
  data.width.set(fields.width_mm / 1000.0);
  data.thick.set(fields.thick_mm / 1000.0);
  data.b0_thick.set(fields.b0_mm / 1000.0);
  data.on_ground.set(fields.on_ground);
  // Relies on SLAB_MESHES listing its layers in the order of DIAMETER_KEYS; otherwise a bar would
  // be stored under another layer's keys.
  for (size_t layer = 0; layer < 4; ++layer) {
    (data.*engine::SLAB_MESHES[layer].dia).set(fields.diameters[layer]);
    (data.*engine::SLAB_MESHES[layer].spacing).set(fields.spacings[layer]);
  }
  data.host_beam_marks.set(fields.host_beam_marks);
  // Has to follow the field sizes, since it overwrites them for a drawn slab: with 5000 mm in the
  // field and a bounding length of 6.2 m, the payload carries 6.2.
  complete_payload(data, kept);
  return data.to_json();
}

void complete_payload(engine::SlabPayload& data, const Json& kept) {
  const Json& summary = summary_of(kept);
  const bool sketched = !summary.empty();
  const double bounding_length = summary_number(summary, "bounding_length_m");
  const double bounding_width = summary_number(summary, "bounding_width_m");
  // SlabFields has no grid value, so the key gets a fixed dash.
  data.grid.set("-");
  // Each size is replaced on its own: a summary with a length but no width leaves the width from
  // the field.
  if (bounding_length > 0.0) data.length.set(bounding_length);
  if (bounding_width > 0.0) data.width.set(bounding_width);
  data.geometry_source.set(sketched ? "interactive_sketch" : "manual");
  data.sketch_segments.set(map_rows(find_key(kept, "segments")));
  data.sketch_voids.set(map_rows(find_key(kept, "voids")));
  data.sketch_summary.set(summary);
  data.sketch_boundary_closed.set(sketched && closed(summary));
  // Pairs each payload member with the summary key it copies. A figure missing from the summary is
  // written as 0, so a manual slab carries zeros under these keys.
  const std::pair<engine::KeyValue engine::SlabPayload::*, const char*> figures[] = {
      {&engine::SlabPayload::sketch_gross_area, "gross_area_m2"},
      {&engine::SlabPayload::sketch_void_area, "void_area_m2"},
      {&engine::SlabPayload::sketch_net_area, "net_area_base_m2"},
      {&engine::SlabPayload::sketch_perimeter, "perimeter_m"},
      {&engine::SlabPayload::sketch_bounding_length, "bounding_length_m"},
      {&engine::SlabPayload::sketch_bounding_width, "bounding_width_m"}};
  for (const auto& [member, source] : figures) (data.*member).set(summary_number(summary, source));
}

// Stops at the first difference. The three texts count as soon as they hold more than white space,
// without a look at the defaults. The rest is compared with the defaults table, so the form's
// start values must agree with it, or an untouched form would count as edited.
bool has_manual_input(const SlabFields& fields, const Json& defaults) {
  for (const std::string* text : {&fields.mark, &fields.floor, &fields.host_beam_marks}) {
    if (!trim(*text).empty()) return true;
  }
  namespace keys = engine::slab_keys;
  if (fields.qty != value_int(defaults, keys::qty.key, 1)) return true;
  // Compared as text, so the JSON type in which a grade is stored does not decide.
  if (const Json* grade = find_key(defaults, keys::concrete.key);
      to_text(fields.concrete) != to_text(grade ? *grade : Json())) {
    return true;
  }
  const std::pair<const engine::KeyDescriptor&, double> sizes[] = {{keys::length, fields.length_mm},
                                                                   {keys::width, fields.width_mm},
                                                                   {keys::thick, fields.thick_mm},
                                                                   {keys::b0_thick, fields.b0_mm}};
  for (const auto& [key, mm] : sizes) {
    // The defaults are in metres and a product such as 0.12 * 1000 can miss the whole millimetre
    // by a rounding error, so an exact comparison could report an untouched field as changed.
    if (std::fabs(mm - value_double(defaults, key.key, 0.0) * 1000.0) > kSizeTolerance) return true;
  }
  if (fields.on_ground != value_bool(defaults, keys::on_ground.key, false)) return true;
  for (size_t layer = 0; layer < 4; ++layer) {
    // A layer missing from the defaults reads as 0, so a diameter or spacing above 0 then counts
    // as input.
    if (fields.diameters[layer] != value_int(defaults, DIAMETER_KEYS[layer]->key, 0)) return true;
    if (fields.spacings[layer] != value_int(defaults, SPACING_KEYS[layer]->key, 0)) return true;
  }
  return false;
}

// The order of the checks decides which message the user sees: an open boundary is reported before
// its edge count or area. Without a summary the sketch checks are skipped and the typed sizes
// stand alone.
std::optional<QString> problem(const SlabFields& fields, const Json& kept) {
  const Json& summary = summary_of(kept);
  if (!summary.empty()) {
    if (!closed(summary)) return QString("Boundary slab pada Sketch Workspace harus tertutup sebelum disimpan.");
    if (summary_count(summary, "segment_count") < 3) return QString("Boundary slab minimal membutuhkan 3 edge.");
    // Written as a negation so that NaN fails too; the size checks below do the same.
    if (!(summary_number(summary, "gross_area_m2") > 0.0)) return QString("Area sketch slab harus lebih besar dari 0.");
  }
  // The payload is built and read back so that the checks see the sizes to be saved. A drawn slab
  // with a bounding length of 6 m passes even if the length field holds 0.
  const engine::SlabPayload data = engine::SlabPayload::from_json(payload(fields, kept));
  if (!(data.length.number() > 0.0)) return QString("Panjang pelat harus > 0!");
  if (!(data.width.number() > 0.0)) return QString("Lebar pelat harus > 0!");
  if (!(fields.thick_mm > 0.0)) return QString("Tebal pelat harus > 0!");
  if (fields.on_ground && !(fields.b0_mm > 0.0)) return QString("Slab on ground membutuhkan tebal B0 > 0.");
  // The widest of the four layers decides: 300 mm passes, 301 mm is refused.
  if (*std::max_element(fields.spacings.begin(), fields.spacings.end()) > kMaximumSpacingMm) {
    return QString("Spacing tulangan slab disarankan <= 300 mm.");
  }
  return std::nullopt;
}

// Zero is tested before the minimum is applied. With a minimum of 50, a stored 0 gives nothing,
// 0.001 m is raised from 1 to 50, and 0.12 m gives 120.
std::optional<double> props_size_mm(const Json& props, const engine::KeyDescriptor& key, double minimum_mm) {
  const Json* value = find_key(props, key.key);
  const auto metres = value ? to_optional_double(*value) : std::nullopt;
  if (!metres || *metres == 0.0) return std::nullopt;
  return std::max(minimum_mm, *metres * 1000.0);
}

// ---- Texts and figures -------------------------------------------------------------------

QString summary_text(const Json& kept, const SlabFields& fields, bool manual_input) {
  const Json& summary = summary_of(kept);
  if (!summary.empty()) {
    // The two counts go in one at a time; the last arg call then fills %3 to %8 in the order of
    // its arguments, so a reordered text needs reordered arguments.
    return QString("Sketch slab: %1 edge | Void: %2 | Closed: %3\nSize: %4 x %5 mm | Gross: %6 m2 | Void: %7 m2 | Net: %8 m2")
        .arg(summary_count(summary, "segment_count"))
        .arg(summary_count(summary, "void_count"))
        .arg(closed(summary) ? "Ya" : "Belum", mm_of(summary, "bounding_length_m"),
             mm_of(summary, "bounding_width_m"), fixed_decimals_text(summary_number(summary, "gross_area_m2"), 2),
             fixed_decimals_text(summary_number(summary, "void_area_m2"), 2), fixed_decimals_text(net_or_gross(summary), 2));
  }
  if (!manual_input) return EMPTY_SUMMARY_TEXT;
  // The area comes from the typed sizes in metres: 5000 x 4000 mm gives 5.0 * 4.0 = 20 m2, for one
  // slab whatever the quantity.
  return QString("Manual panel: %1 x %2 mm | Area: %3 m2")
      .arg(whole_mm(fields.length_mm), whole_mm(fields.width_mm),
           fixed_decimals_text((fields.length_mm / 1000.0) * (fields.width_mm / 1000.0), 2));
}

PreviewQuantities preview_quantities(const engine::Calculator& calculator, const Json& payload) {
  PreviewQuantities quantities;
  // A throw can come after some figures are already set, which is why the handler clears them all
  // instead of leaving a partial preview.
  try {
    const engine::CalculationResult result = calculator.calculate_slab(payload);
    const engine::AggregatedTotals totals = engine::aggregate_project_data({result}, engine::LossFactors{});
    for (const auto& [dia, steel] : totals.steel_by_dia) quantities.rebar_kg += steel.total_weight;
    quantities.beton_m3 = totals.volume_nett;
    quantities.formwork_m2 = totals.formwork_nett;
    // Taken from the slab's own result and not from the totals, unlike the three figures above.
    quantities.b0_m3 = result.b0_volume;
  } catch (const std::exception&) {
    // The strip only previews: the quantities read zero and the commit reports the fault.
    quantities = {};
  }
  return quantities;
}

std::vector<std::pair<QString, QString>> strip_texts(const Json& payload, const Json& kept,
                                                     const PreviewQuantities& quantities) {
  const Json& summary = summary_of(kept);
  const engine::SlabPayload slab = engine::SlabPayload::from_json(payload);
  const QString mark = to_qstring(trim(value_text(payload, slab.mark.key())));
  const QString floor = to_qstring(trim(value_text(payload, slab.floor.key())));
  const double length = value_double(payload, slab.length.key(), 0.0);
  const double width = value_double(payload, slab.width.key(), 0.0);
  // At least one copy, so a quantity of 0 still shows the area of one slab.
  const double copies = static_cast<double>(std::max<long long>(1, value_int(payload, slab.qty.key(), 1)));
  // A drawn slab counts with its net area, a manual one with length times width: two slabs of 5 x
  // 4 m show 40 m2.
  const double area = (summary.empty() ? length * width : net_or_gross(summary)) * copies;
  // A drawn slab shows its edge and void counts in this cell, so a rectangle with one opening
  // reads Sketch-4E/1V.
  const QString host = summary.empty() ? QString("Manual")
                                       : QString("Sketch-%1E/%2V")
                                             .arg(summary_count(summary, "segment_count"))
                                             .arg(summary_count(summary, "void_count"));
  return {{"mark", mark.isEmpty() ? QString("-") : mark},
          {"floor", floor.isEmpty() ? QString("-") : floor},
          {"host", host},
          {"size", _mm_text_from_m(Json(length)) + " x " + _mm_text_from_m(Json(width)) + " x " +
                       _mm_text_from_m(slab.thick.stored())},
          {"area", fixed_decimals_text(area, 2)},
          {"rebar", fixed_decimals_text(quantities.rebar_kg, 2)},
          {"beton", fixed_decimals_text(quantities.beton_m3, 3)},
          {"formwork", fixed_decimals_text(quantities.formwork_m2, 2)},
          {"b0", fixed_decimals_text(quantities.b0_m3, 3)}};
}

DrawingNoteRows note_rows(const engine::Calculator& calculator, const Json& payload, const Json& kept,
                          double thick_mm) {
  const Json& summary = summary_of(kept);
  const engine::SlabPayload slab = engine::SlabPayload::from_json(payload);
  const QString mark = to_qstring(trim(value_text(payload, slab.mark.key())));
  const QString floor = to_qstring(trim(value_text(payload, slab.floor.key())));
  const QString grade = to_qstring(trim(to_text(slab.concrete.stored())));
  // The areas and the perimeter are the summary's figures for one slab; the quantity is only named
  // beside the grade, not multiplied in.
  const DrawingNoteRows details = {
      {"Floor", floor.isEmpty() ? QString("-") : floor},
      {"Area", QString("Gross %1 m2 | Void %2 m2 | Net %3 m2")
                   .arg(fixed_decimals_text(summary_number(summary, "gross_area_m2"), 2),
                        fixed_decimals_text(summary_number(summary, "void_area_m2"), 2),
                        fixed_decimals_text(summary_number(summary, "net_area_base_m2"), 2))},
      {"Perimeter", mm_of(summary, "perimeter_m") + " mm"},
      {"Mutu Beton", QString("%1 | Qty %2")
                         .arg(grade.isEmpty() ? QString("-") : grade)
                         .arg(value_int(payload, slab.qty.key(), 1))},
      {"On Ground", value_bool(payload, slab.on_ground.key(), false) ? "Ya" : "Tidak"},
  };
  // The calculation is not guarded here, so unlike in preview_quantities an exception from it
  // reaches the caller. A thickness of 120 mm is noted as t120.
  return compose_structure_drawing_note_rows(mark.isEmpty() ? QString("S-01") : mark, "t" + whole_mm(thick_mm),
                                             "1 area", {calculator.calculate_slab(payload)}, details);
}

QString pdf_title(const std::string& mark) {
  const std::string trimmed = trim(mark);
  return "Sketch Slab | " + (trimmed.empty() ? QString("Slab") : to_qstring(trimmed));
}

}  // namespace kalvoro::ui::slab_form
